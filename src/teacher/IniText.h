#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace urok {

// The settings files are INI text read the way QSettings (IniFormat) reads
// it; they are edited as bytes so that a teacher's own lines and comments stay.

// One line of an INI file as QSettings reads it: blank and comment lines one
// by one, an entry or a section header from the start of its first line to
// where its text ends. A backslash or an open quote carries that text on over
// line ends; an unquoted ";" ends it, the rest of that line being a comment.
// `end` is where the text ends, `next` is after its line end (and comment).
struct IniLine
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// Where the text begins: after a UTF-8 byte order mark, which Notepad writes
// and QSettings skips.
qsizetype iniTextStart(QByteArrayView bytes);

// The lines of an INI file, one after the other from iniTextStart() to the
// end; lines end with CR LF, LF or a lone CR.
QList<IniLine> iniLines(const QByteArray &bytes);

// What one line says: a section header, an entry, or nothing (blank, a
// comment, a line without "=" outside quotes: ignored, as QSettings ignores
// them; "#" starts no comment).
struct IniItem
{
    enum class Kind { None, Section, Entry } kind = Kind::None;
    // The section ("" for [General]) or the entry's key as QSettings compares
    // them: %XX and %UXXXX decoded, "\" read as "/", on Windows in lower case.
    QString name;
    QByteArrayView rawValue;
};

IniItem iniItem(QByteArrayView line);

// Whether `name` of an item is the plain name `plain` (letters, digits, "_").
bool isIniName(const QString &name, QByteArrayView plain);

// An entry's value as QSettings reads it and QVariant::toString() gives it:
// quotes anywhere, C escapes, "@String(...)", "@ByteArray(...)", "@@". None
// for "@Invalid()", which QSettings reads as no value. Commas outside quotes
// split a list, whose items we join again (a hash written by hand without
// quotes holds commas). "@Variant(...)" and "@DateTime(...)" stay as they are
// written: never a hash, and never decoded from a stranger's file.
std::optional<QString> iniValue(QByteArrayView raw);

// `text` as an entry's value that iniValue() and QSettings both read back as
// `text`: quoted, with quotes, backslashes and control characters escaped,
// the rest as UTF-8, and a leading "@" doubled.
QByteArray iniQuotedValue(const QString &text);

// `ini` with `key=rawValue` in `section` (plain names), everything else kept
// byte for byte: an existing entry replaced in place (later duplicates
// dropped), else the entry added after the first such section's entries,
// else the section added at the end. The line end the file already uses is
// kept. A file whose last line has no line end gets one, and a quote or
// escape left open at its very end is closed without changing what it reads.
QByteArray withIniEntry(
    const QByteArray &ini, const QByteArray &section, const QByteArray &key, const QByteArray &rawValue);

// `ini` without any `key` entry of `section`, everything else kept byte for byte.
QByteArray withoutIniEntry(const QByteArray &ini, const QByteArray &section, const QByteArray &key);

} // namespace urok
