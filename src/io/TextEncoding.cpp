#include "io/TextEncoding.h"

#include "io/TextCodec.h"

#include <QStringDecoder>

namespace urok {

namespace {

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

bool hasHighByte(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (uchar(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

QString TextEncoding::name() const
{
    return isUtf8() ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1251");
}

QString Utf16Text::name() const
{
    return form == Form::BigEndian ? QStringLiteral("UTF-16 BE") : QStringLiteral("UTF-16 LE");
}

Utf16Text utf16Of(QByteArrayView bytes)
{
    Utf16Text text;
    if (bytes.startsWith("\xFF\xFE")) {
        text.form = Utf16Text::Form::LittleEndian;
        text.bom = true;
        return text;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        text.form = Utf16Text::Form::BigEndian;
        text.bom = true;
        return text;
    }
    // A text has no zero bytes, but for the high half of its ASCII
    // characters in UTF-16, all at odd places (LE) or all at even ones (BE).
    // A stray zero or two is no such text, nor is a binary file's mix.
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 ? odd : even);
    }
    const qsizetype enough = qMax<qsizetype>(2, bytes.size() / 32);
    if (even == 0 && odd >= enough)
        text.form = Utf16Text::Form::LittleEndian;
    else if (odd == 0 && even >= enough)
        text.form = Utf16Text::Form::BigEndian;
    return text;
}

QString decodeUtf16(QByteArrayView bytes, const Utf16Text &form, bool *ok)
{
    QByteArrayView body = form.bom ? bytes.sliced(qMin<qsizetype>(2, bytes.size())) : bytes;
    if (ok)
        *ok = body.size() % 2 == 0;
    body.truncate(body.size() - body.size() % 2);
    QStringDecoder decoder(form.form == Utf16Text::Form::BigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(body);
}

qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    if (lead < 0x80)
        return 1;
    qsizetype length;
    // The second byte's range, which rules out overlong forms, the
    // surrogates (ED A0 to ED BF) and code points above U+10FFFF.
    uchar low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() - at < length)
        return 0;
    const uchar second = uchar(bytes[at + 1]);
    if (second < low || second > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k) {
        if (!isContinuation(uchar(bytes[at + k])))
            return 0;
    }
    return length;
}

bool isValidUtf8(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = utf8SequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

TextEncoding textEncodingOf(QByteArrayView bytes)
{
    TextEncoding encoding;
    const bool bom = bytes.startsWith(Utf8Bom);
    const QByteArrayView body = bom ? bytes.sliced(3) : bytes;
    const bool high = hasHighByte(body);
    if ((bom || high) && isValidUtf8(body)) {
        encoding.kind = TextEncoding::Kind::Utf8;
        encoding.bom = bom;
        encoding.ascii = !high;
    } else {
        encoding.ascii = !bom && !high;
    }
    return encoding;
}

QByteArrayView withoutBom(QByteArrayView bytes, const TextEncoding &encoding)
{
    return encoding.bom && bytes.startsWith(Utf8Bom) ? bytes.sliced(3) : bytes;
}

QString decodeText(QByteArrayView bytes, const TextEncoding &encoding)
{
    if (!encoding.isUtf8())
        return decodeCp1251(bytes);
    // QString::fromUtf8 drops a BOM at the start of every piece it is given;
    // the BOM of a file is dropped once, by withoutBom, and any other stays.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

QString decodeTextFile(QByteArrayView bytes)
{
    const TextEncoding encoding = textEncodingOf(bytes);
    return decodeText(withoutBom(bytes, encoding), encoding);
}

QByteArray encodeText(QStringView text, const TextEncoding &encoding, bool *ok)
{
    if (!encoding.isUtf8())
        return encodeCp1251(text, ok);
    if (ok)
        *ok = true;
    return text.toUtf8();
}

} // namespace urok
