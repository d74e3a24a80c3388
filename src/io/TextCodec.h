#pragma once

#include <QByteArray>
#include <QString>

namespace urok {

// Every lesson file is single-byte Windows-1251; this is the one place that
// converts it.
QString decodeCp1251(QByteArrayView bytes);

// Encodes text as Windows-1251. Characters the code page lacks make ok false
// (when given) and come out as '?', one for each UTF-16 unit.
QByteArray encodeCp1251(QStringView text, bool *ok = nullptr);

// Whether a page's declared charset names Windows-1251: the labels browsers
// take for it, in any case. Such a page is read with decodeCp1251, never with
// a QStringDecoder, so that it reads alike whether or not Qt has ICU.
bool isCp1251Charset(QByteArrayView charset);

// True when every byte is a defined Windows-1251 character (0x98 is not).
bool isValidCp1251(QByteArrayView bytes);

} // namespace urok
