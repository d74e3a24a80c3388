#include "io/TextCodec.h"

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <limits>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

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

struct CodePageLabel
{
    const char *label; // lower case
    uint codePage;
};

// The labels browsers and Word write, for the code pages Windows has. Where
// Windows has no code page for a charset (ISO 8859-10, -14, -16), it is left
// out rather than approximated.
constexpr CodePageLabel CodePageLabels[] = {
    { "866", 866 },
    { "cp866", 866 },
    { "csibm866", 866 },
    { "ibm866", 866 },
    { "437", 437 },
    { "cp437", 437 },
    { "ibm437", 437 },
    { "koi8-r", 20866 },
    { "koi8_r", 20866 },
    { "koi8", 20866 },
    { "koi", 20866 },
    { "cskoi8r", 20866 },
    { "koi8-u", 21866 },
    { "koi8-ru", 21866 },
    { "x-mac-cyrillic", 10007 },
    { "x-mac-ukrainian", 10007 },
    { "macintosh", 10000 },
    { "mac", 10000 },
    { "x-mac-roman", 10000 },
    { "csmacintosh", 10000 },
    { "us-ascii", 20127 },
    { "ascii", 20127 },
    { "iso-8859-1", 28591 },
    { "iso8859-1", 28591 },
    { "iso_8859-1", 28591 },
    { "latin1", 28591 },
    { "l1", 28591 },
    { "iso-8859-2", 28592 },
    { "iso8859-2", 28592 },
    { "iso_8859-2", 28592 },
    { "latin2", 28592 },
    { "l2", 28592 },
    { "iso-8859-3", 28593 },
    { "iso8859-3", 28593 },
    { "iso_8859-3", 28593 },
    { "latin3", 28593 },
    { "l3", 28593 },
    { "iso-8859-4", 28594 },
    { "iso8859-4", 28594 },
    { "iso_8859-4", 28594 },
    { "latin4", 28594 },
    { "l4", 28594 },
    { "iso-8859-5", 28595 },
    { "iso8859-5", 28595 },
    { "iso_8859-5", 28595 },
    { "cyrillic", 28595 },
    { "iso-8859-6", 28596 },
    { "iso8859-6", 28596 },
    { "iso_8859-6", 28596 },
    { "arabic", 28596 },
    { "iso-8859-7", 28597 },
    { "iso8859-7", 28597 },
    { "iso_8859-7", 28597 },
    { "greek", 28597 },
    { "iso-8859-8", 28598 },
    { "iso8859-8", 28598 },
    { "iso_8859-8", 28598 },
    { "hebrew", 28598 },
    { "iso-8859-8-i", 38598 },
    { "iso-8859-9", 28599 },
    { "iso8859-9", 28599 },
    { "iso_8859-9", 28599 },
    { "latin5", 28599 },
    { "l5", 28599 },
    { "iso-8859-13", 28603 },
    { "iso8859-13", 28603 },
    { "iso_8859-13", 28603 },
    { "iso-8859-15", 28605 },
    { "iso8859-15", 28605 },
    { "iso_8859-15", 28605 },
    { "latin9", 28605 },
    { "l9", 28605 },
    { "windows-874", 874 },
    { "tis-620", 874 },
    { "iso-8859-11", 874 },
    { "windows-1250", 1250 },
    { "cp1250", 1250 },
    { "x-cp1250", 1250 },
    { "windows-1252", 1252 },
    { "cp1252", 1252 },
    { "x-cp1252", 1252 },
    { "windows-1253", 1253 },
    { "cp1253", 1253 },
    { "x-cp1253", 1253 },
    { "windows-1254", 1254 },
    { "cp1254", 1254 },
    { "x-cp1254", 1254 },
    { "windows-1255", 1255 },
    { "cp1255", 1255 },
    { "x-cp1255", 1255 },
    { "windows-1256", 1256 },
    { "cp1256", 1256 },
    { "x-cp1256", 1256 },
    { "windows-1257", 1257 },
    { "cp1257", 1257 },
    { "x-cp1257", 1257 },
    { "windows-1258", 1258 },
    { "cp1258", 1258 },
    { "x-cp1258", 1258 },
    { "shift_jis", 932 },
    { "shift-jis", 932 },
    { "sjis", 932 },
    { "x-sjis", 932 },
    { "ms_kanji", 932 },
    { "csshiftjis", 932 },
    { "windows-31j", 932 },
    { "cp932", 932 },
    { "euc-jp", 20932 },
    { "x-euc-jp", 20932 },
    { "gb2312", 936 },
    { "gbk", 936 },
    { "x-gbk", 936 },
    { "csgb2312", 936 },
    { "gb_2312-80", 936 },
    { "chinese", 936 },
    { "cp936", 936 },
    { "gb18030", 54936 },
    { "big5", 950 },
    { "cn-big5", 950 },
    { "csbig5", 950 },
    { "x-x-big5", 950 },
    { "cp950", 950 },
    { "euc-kr", 949 },
    { "cseuckr", 949 },
    { "ks_c_5601-1987", 949 },
    { "korean", 949 },
    { "windows-949", 949 },
    { "cp949", 949 },
};

#ifdef Q_OS_WIN
// Through the system's own tables; nothing when this Windows lacks the code
// page (Wine, or a Windows without the East Asian ones).
std::optional<QString> decodeCodePage(uint codePage, QByteArrayView bytes, bool *invalid)
{
    if (!IsValidCodePage(codePage) || bytes.size() > std::numeric_limits<int>::max())
        return std::nullopt;
    bool bad = false;
    QString text;
    if (!bytes.isEmpty()) {
        const int size = int(bytes.size());
        int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
        DWORD flags = MB_ERR_INVALID_CHARS;
        if (length == 0) {
            // Not all in the code page: read it all the same, as Qt's decoder does.
            bad = true;
            flags = 0;
            length = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
        }
        if (length <= 0)
            return std::nullopt;
        text.resize(length);
        length = MultiByteToWideChar(
            codePage, flags, bytes.data(), size, reinterpret_cast<wchar_t *>(text.data()), length);
        text.resize(qMax(length, 0));
    }
    if (invalid)
        *invalid = bad;
    return text;
}
#endif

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

uint windowsCodePage(QByteArrayView charset)
{
    // Browsers match labels in ASCII case only; toLower() touches nothing else.
    const QByteArray lower = charset.toByteArray().toLower();
    for (const CodePageLabel &entry : CodePageLabels) {
        if (lower == entry.label)
            return entry.codePage;
    }
    return 0;
}

std::optional<QString> decodeCharset(QByteArrayView charset, QByteArrayView bytes, bool *invalid)
{
    if (isCp1251Charset(charset)) {
        if (invalid)
            *invalid = !isValidCp1251(bytes);
        return decodeCp1251(bytes);
    }
    if (charset.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(charset.toByteArray().constData());
    if (decoder.isValid()) {
        QString text = decoder.decode(bytes);
        if (invalid)
            *invalid = decoder.hasError();
        return text;
    }
#ifdef Q_OS_WIN
    if (const uint codePage = windowsCodePage(charset))
        return decodeCodePage(codePage, bytes, invalid);
#endif
    return std::nullopt;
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
