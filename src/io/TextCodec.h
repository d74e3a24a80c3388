#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

// The Windows code page that a page's charset label stands for, the labels
// matched in any case as browsers match them; 0 for a label not in the table.
// Windows-1251 is not in it: that is always the program's own table.
uint windowsCodePage(QByteArrayView charset);

// Bytes read as the named charset: Windows-1251 with the program's table,
// another charset with Qt's decoder, and where Qt has none for it (a Qt
// without ICU) on Windows with the system's code page for the label. Nothing
// when none of them knows the charset. `invalid`, when given, tells whether
// some bytes are not in the charset.
std::optional<QString> decodeCharset(QByteArrayView charset, QByteArrayView bytes, bool *invalid = nullptr);

// True when every byte is a defined Windows-1251 character (0x98 is not).
bool isValidCp1251(QByteArrayView bytes);

} // namespace urok
