#include "io/TextCodec.h"

#include <QHash>

#include <array>

namespace urok {

namespace {

// Bytes 0x80 to 0xBF of Windows-1251 as Unicode, as ICU maps them (0x98, which
// the code page leaves undefined, to U+0098). From 0xC0 on the code page is
// the Russian alphabet in order: А (U+0410) to я (U+044F). The table is the
// program's own, so that the lesson files read and write alike on every
// platform, whether or not Qt was built with ICU.
constexpr std::array<char16_t, 64> UpperHalf = {
    0x0402,
    0x0403,
    0x201A,
    0x0453,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x20AC,
    0x2030,
    0x0409,
    0x2039,
    0x040A,
    0x040C,
    0x040B,
    0x040F,
    0x0452,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x0098,
    0x2122,
    0x0459,
    0x203A,
    0x045A,
    0x045C,
    0x045B,
    0x045F,
    0x00A0,
    0x040E,
    0x045E,
    0x0408,
    0x00A4,
    0x0490,
    0x00A6,
    0x00A7,
    0x0401,
    0x00A9,
    0x0404,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x0407,
    0x00B0,
    0x00B1,
    0x0406,
    0x0456,
    0x0491,
    0x00B5,
    0x00B6,
    0x00B7,
    0x0451,
    0x2116,
    0x0454,
    0x00BB,
    0x0458,
    0x0405,
    0x0455,
    0x0457,
};

char16_t fromByte(uchar byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return char16_t(0x0410 + (byte - 0xC0));
    return UpperHalf[size_t(byte - 0x80)];
}

// The byte of `c`, or 0 when Windows-1251 has none for it (NUL itself is 0
// and handled by the caller).
uchar toByte(char16_t c)
{
    if (c < 0x80)
        return uchar(c);
    if (c >= 0x0410 && c <= 0x044F)
        return uchar(0xC0 + (c - 0x0410));
    static const QHash<char16_t, uchar> upper = [] {
        QHash<char16_t, uchar> map;
        for (size_t i = 0; i < UpperHalf.size(); ++i)
            map.insert(UpperHalf[i], uchar(0x80 + i));
        return map;
    }();
    return upper.value(c, 0);
}

} // namespace

QString decodeCp1251(QByteArrayView bytes)
{
    // Plain ASCII, the usual case for the English text, is Latin-1 too.
    bool ascii = true;
    for (char c : bytes) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = fromByte(uchar(bytes[i]));
    return text;
}

QByteArray encodeCp1251(QStringView text, bool *ok)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    bool clean = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const uchar byte = c == 0 ? 0 : toByte(c);
        if (c != 0 && byte == 0) {
            clean = false;
            out[i] = '?';
        } else {
            out[i] = char(byte);
        }
    }
    if (ok)
        *ok = clean;
    return out;
}

bool isCp1251Charset(QByteArrayView charset)
{
    const QByteArray lower = charset.toByteArray().toLower();
    return lower == "windows-1251" || lower == "cp1251" || lower == "x-cp1251";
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
