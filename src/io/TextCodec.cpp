#include "io/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace urok {

namespace {
constexpr const char *CodePage = "windows-1251";
}

QString decodeCp1251(QByteArrayView bytes)
{
    // Plain ASCII, the usual case for the English text, needs no converter.
    bool ascii = true;
    for (char c : bytes) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(CodePage);
    return decoder.decode(bytes);
}

QByteArray encodeCp1251(QStringView text, bool *ok)
{
    QStringEncoder encoder(CodePage, QStringConverter::Flag::Stateless);
    QByteArray out = encoder.encode(text);
    const bool clean = !encoder.hasError();
    if (ok)
        *ok = clean;
    return out;
}

bool isValidCp1251(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (uchar(c) == 0x98)
            return false;
    }
    return true;
}

} // namespace urok
