#pragma once

#include <QByteArray>
#include <QString>

// `text` as Notepad's "Unicode" saves it: UTF-16 in the byte order given,
// without the BOM, which the caller puts in front where it wants one.
inline QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}
