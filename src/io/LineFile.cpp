/*
 * Splits a file's bytes into lines and joins lines back into bytes. Reading cuts at LF bytes first
 * and decodes each piece afterwards; a rewrite passes the format found by lineFileFormatOf to
 * lineFileBytes.
 */
#include "io/LineFile.h"

namespace urok {

// Members are initialised in declaration order, so m_encoding must stay declared before m_bytes,
// which needs it to drop the BOM.
LineReader::LineReader(QByteArrayView bytes)
    : m_encoding(textEncodingOf(bytes))
    , m_bytes(withoutBom(bytes, m_encoding))
{
}

QByteArrayView LineReader::nextRaw()
{
    const qsizetype start = m_pos;
    const qsizetype lf = m_bytes.indexOf('\n', start);
    qsizetype end;
    if (lf < 0) {
        end = m_bytes.size();
        m_pos = end;
    } else {
        end = lf;
        m_pos = lf + 1;
        // In "ab\r\ncd" the LF is at 3, so the line is bytes 0 to 1 and the next starts at 4. The
        // test against start keeps an empty line from looking at the byte before it.
        if (end > start && m_bytes[end - 1] == '\r')
            --end;
    }
    return m_bytes.sliced(start, end - start);
}

QString LineReader::next()
{
    // A line of UTF-8 is UTF-8 on its own: an LF byte is never inside a
    // character.
    return decodeText(nextRaw(), m_encoding);
}

QString trimSpaces(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line.at(begin) == u' ')
        ++begin;
    while (end > begin && line.at(end - 1) == u' ')
        --end;
    if (begin == 0 && end == line.size())
        return line;
    return line.mid(begin, end - begin);
}

LineFileFormat lineFileFormatOf(QByteArrayView bytes)
{
    LineFileFormat format;
    format.encoding = textEncodingOf(bytes);
    const qsizetype lf = bytes.indexOf('\n');
    // An LF at position 0 has no byte before it and counts as a lone LF.
    format.crlf = lf < 0 || (lf > 0 && bytes[lf - 1] == '\r');
    return format;
}

QByteArray lineFileBytes(const QStringList &lines, const LineFileFormat &format, bool *ok)
{
    const QByteArray lineEnd = format.crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray bytes;
    if (format.encoding.isUtf8() && format.encoding.bom)
        bytes += Utf8Bom;
    bool clean = true;
    for (const QString &line : lines) {
        bool lineOk = true;
        bytes += encodeText(line, format.encoding, &lineOk);
        bytes += lineEnd;
        // A bad line does not stop the loop: the result still holds all the lines, and one failure
        // keeps `clean` false.
        clean = clean && lineOk;
    }
    if (ok)
        *ok = clean;
    return bytes;
}

} // namespace urok
