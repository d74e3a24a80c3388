#pragma once

#include "io/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace urok {

// Reads a line file: CR LF ends a line, and so does a lone LF. A last line
// without a line end is still a line; a line end at the very end of the file
// opens no further line. A lone CR stays part of its line. The whole file is
// in one encoding (textEncodingOf), and a BOM is no part of the first line.
class LineReader
{
public:
    explicit LineReader(QByteArrayView bytes);
    // The reader keeps a view of the bytes: a temporary would be gone
    // before the first line is read.
    explicit LineReader(QByteArray &&) = delete;

    const TextEncoding &encoding() const { return m_encoding; }
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    // The next line's bytes without its line end. Call only when !atEnd().
    QByteArrayView nextRaw();
    // The next line as text, without its line end.
    QString next();

private:
    TextEncoding m_encoding;
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
};

// Drops spaces (code 32) at both ends; tabs and everything else stay.
QString trimSpaces(const QString &line);

// How a line file is written. A new file is Windows-1251 with CR LF, as the
// lessons have always been for the schools whose tools read nothing else; a
// file that is rewritten keeps its own encoding, BOM and line end.
struct LineFileFormat
{
    TextEncoding encoding;
    bool crlf = true;
};

// The format of an existing file's bytes: its encoding by the rule, and the
// line end of its first line (CR LF when no line has one).
LineFileFormat lineFileFormatOf(QByteArrayView bytes);

// The lines in `format`, each with its line end, after the BOM when the
// format has one. Characters the encoding lacks make ok false (when given).
QByteArray lineFileBytes(const QStringList &lines, const LineFileFormat &format = {}, bool *ok = nullptr);

} // namespace urok
