#pragma once

#include "io/TextEncoding.h"

#include <QByteArray>
#include <QString>

namespace urok {

// Reads a line file: CR LF ends a line, and so does a lone LF. A last line
// without a line end is still a line; a line end at the very end of the file
// opens no further line. A lone CR stays part of its line. The whole file is
// in one encoding (textEncodingOf), and a BOM is no part of the first line.
class LineReader
{
public:
    explicit LineReader(QByteArrayView bytes);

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

} // namespace urok
