#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace urok {

// The settings files are INI text that QSettings would read the same way;
// they are edited as bytes so that a teacher's own lines and comments stay.

// One line of an INI file; `end` is where its line end begins.
struct IniLine
{
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype next = 0; // after the line end
};

// Where the text begins: after a UTF-8 byte order mark, which Notepad writes
// and QSettings skips.
qsizetype iniTextStart(QByteArrayView bytes);

// Lines end with CR LF, LF or a lone CR, as QSettings reads them; a byte
// order mark is no part of the first line.
QList<IniLine> iniLines(const QByteArray &bytes);

// What one line says: a section header, an entry, or nothing (blank, a
// comment, a line without "=": ignored, as QSettings ignores them).
struct IniItem
{
    enum class Kind { None, Section, Entry } kind = Kind::None;
    QByteArray name; // the section, or the entry's key
    QByteArrayView rawValue;
};

IniItem iniItem(QByteArrayView line);

// A value as QSettings reads a string: quoted with \" and \\ escapes, or
// bare up to a ";" comment, where commas split a list whose items we join
// again (a hash written by hand without quotes holds commas).
QString iniValue(QByteArrayView raw);

// `ini` with `key=rawValue` in `section`, everything else kept byte for byte:
// an existing entry replaced in place (later duplicates dropped), else the
// entry added after the first such section's entries, else the section added
// at the end. The line end the file already uses is kept.
QByteArray withIniEntry(
    const QByteArray &ini, const QByteArray &section, const QByteArray &key, const QByteArray &rawValue);

// `ini` without any `key` entry of `section`, everything else kept byte for byte.
QByteArray withoutIniEntry(const QByteArray &ini, const QByteArray &section, const QByteArray &key);

} // namespace urok
