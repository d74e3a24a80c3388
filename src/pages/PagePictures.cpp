#include "pages/PagePictures.h"

#include <climits>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

// Reads the bytes of a picture file; every read is checked against its end.
class Bytes
{
public:
    explicit Bytes(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    qsizetype size() const { return m_bytes.size(); }
    bool has(qsizetype at, qsizetype count) const { return at >= 0 && count <= size() && at <= size() - count; }
    uint byte(qsizetype at) const { return uint(uchar(m_bytes.at(at))); }
    uint big16(qsizetype at) const { return byte(at) << 8 | byte(at + 1); }
    uint little16(qsizetype at) const { return byte(at) | byte(at + 1) << 8; }
    qint64 big32(qsizetype at) const { return qint64(big16(at)) << 16 | big16(at + 2); }
    qint64 little32(qsizetype at) const { return qint64(little16(at + 2)) << 16 | little16(at); }
    bool startsWith(qsizetype at, QByteArrayView what) const
    {
        return has(at, what.size()) && m_bytes.sliced(at, what.size()) == what;
    }
    qsizetype indexOf(char c, qsizetype from) const { return m_bytes.indexOf(c, from); }

private:
    QByteArrayView m_bytes;
};

// A size the decoder can make; invalid for nothing or more than it can.
QSize sizeOf(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX ? QSize(int(width), int(height)) : QSize();
}

qint64 pixelsOf(QSize size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

constexpr QByteArrayView PngSignature("\x89PNG\r\n\x1a\n", 8);

QSize pngSize(const Bytes &bytes, qsizetype at)
{
    if (!bytes.has(at, 24) || !bytes.startsWith(at + 12, "IHDR"))
        return {};
    return sizeOf(bytes.big32(at + 16), bytes.big32(at + 20));
}

PagePicture judged(const char *format, QSize size)
{
    PagePicture picture;
    picture.format = format;
    picture.size = size;
    if (size.isValid()) {
        picture.code = PagePicture::Code::Ok;
    } else {
        picture.code = PagePicture::Code::NoSize;
        picture.reason = u"в файле не сказан размер картинки (он оборван или повреждён)"_s;
    }
    return picture;
}

// The GIF reader makes a picture of the logical screen; a side the screen
// leaves at 0 reaches as far as the first frame does.
QSize gifSize(const Bytes &bytes)
{
    if (!bytes.has(0, 13))
        return {};
    const uint width = bytes.little16(6);
    const uint height = bytes.little16(8);
    if (width > 0 && height > 0)
        return sizeOf(width, height);
    const uint flags = bytes.byte(10);
    qsizetype at = 13 + ((flags & 0x80) != 0 ? 3 << ((flags & 7) + 1) : 0);
    while (bytes.has(at, 1)) {
        const uint block = bytes.byte(at);
        if (block == 0x2C) { // the first frame
            if (!bytes.has(at, 10))
                return {};
            return sizeOf(width > 0 ? width : bytes.little16(at + 1) + bytes.little16(at + 5),
                height > 0 ? height : bytes.little16(at + 3) + bytes.little16(at + 7));
        }
        if (block != 0x21) // the trailer, or what the reader takes for an error
            return {};
        at += 2; // an extension: its label, then blocks up to an empty one
        for (uint length = 1; length > 0 && bytes.has(at, 1); at += 1 + length)
            length = bytes.byte(at);
    }
    return {};
}

QSize bmpSize(const Bytes &bytes)
{
    if (!bytes.has(0, 26))
        return {};
    if (bytes.little32(14) == 12) // an OS/2 header, of 16-bit sides
        return sizeOf(bytes.little16(18), bytes.little16(20));
    const qint64 height = qint32(quint32(bytes.little32(22)));
    return sizeOf(qint32(quint32(bytes.little32(18))), qAbs(height)); // a negative height runs top down
}

// The decoder reads the first entry of an icon, but an icon is judged by its
// largest. A bitmap entry decodes at the size its directory gives (0 for
// 256), whatever its own header says; a PNG entry at its own size, which
// its directory must agree with (0 standing for 256 and more).
PagePicture icoPicture(const Bytes &bytes)
{
    PagePicture picture = judged("ico", {});
    const uint count = bytes.has(0, 6) ? bytes.little16(4) : 0;
    if (count == 0 || !bytes.has(6, qsizetype(count) * 16))
        return picture;
    QSize largest;
    for (uint i = 0; i < count; ++i) {
        const qsizetype entry = 6 + qsizetype(i) * 16;
        const uint listedWidth = bytes.byte(entry);
        const uint listedHeight = bytes.byte(entry + 1);
        const QSize listed(listedWidth == 0 ? 256 : int(listedWidth), listedHeight == 0 ? 256 : int(listedHeight));
        const qint64 offset = bytes.little32(entry + 12);
        QSize size = listed;
        if (bytes.startsWith(offset, PngSignature)) {
            size = pngSize(bytes, offset);
            if (!size.isValid())
                return picture;
            if ((listedWidth != 0 && uint(size.width()) != listedWidth)
                || (listedHeight != 0 && uint(size.height()) != listedHeight)
                || (listedWidth == 0 && size.width() < 256) || (listedHeight == 0 && size.height() < 256)) {
                picture.code = PagePicture::Code::SizeDisagrees;
                picture.size = size;
                picture.headerSize = listed;
                picture.reason
                    = u"в заголовке файла сказан размер %1×%2, а картинка в нём другого размера"_s.arg(listed.width())
                          .arg(listed.height());
                return picture;
            }
        }
        if (pixelsOf(size) > pixelsOf(largest))
            largest = size;
    }
    return judged("ico", largest);
}

// The segments of a JPEG as the decoder walks them: it passes over any byte
// between markers (the entropy-coded data of a scan, with its stuffed zeros
// and restart markers, and stray bytes alike) up to the next marker, and
// stops at the end of the image. Each start of scan is one pass over the
// whole picture.
PagePicture jpegPicture(const Bytes &bytes)
{
    QSize frame;
    bool haveFrame = false;
    int scans = 0;
    for (qsizetype at = 2;;) {
        at = bytes.indexOf('\xFF', at);
        if (at < 0)
            break;
        while (bytes.has(at, 1) && bytes.byte(at) == 0xFF)
            ++at;
        if (!bytes.has(at, 1))
            break;
        const uint marker = bytes.byte(at++);
        if (marker == 0xD9) // the end of the image
            break;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // a stuffed zero, or a marker of no length
        if (!bytes.has(at, 2))
            break;
        // A frame header: SOF0 to SOF15 but DHT, JPG and DAC.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC && !haveFrame) {
            if (!bytes.has(at, 7))
                break;
            haveFrame = true;
            frame = sizeOf(bytes.big16(at + 5), bytes.big16(at + 3));
        }
        if (marker == 0xDA) {
            if (!haveFrame) // a scan before any frame is an error to the decoder
                break;
            if (scans < INT_MAX)
                ++scans;
        }
        at += qMax(qsizetype(bytes.big16(at)), qsizetype(2));
    }
    PagePicture picture = judged("jpeg", frame);
    picture.scans = scans;
    if (picture.ok() && scans > MaxJpegScans) {
        picture.code = PagePicture::Code::TooManyScans;
        picture.reason = u"число проходов (scans) в JPEG — %1, а окно страниц показывает картинки не больше чем из %2 "
                         u"проходов"_s.arg(scans)
                             .arg(MaxJpegScans);
    }
    return picture;
}

} // namespace

PagePicture pagePicture(QByteArrayView view)
{
    const Bytes bytes(view);
    if (bytes.startsWith(0, PngSignature))
        return judged("png", pngSize(bytes, 0));
    if (bytes.startsWith(0, "GIF87a") || bytes.startsWith(0, "GIF89a"))
        return judged("gif", gifSize(bytes));
    if (bytes.startsWith(0, "BM"))
        return judged("bmp", bmpSize(bytes));
    if (bytes.startsWith(0, "\xFF\xD8"))
        return jpegPicture(bytes);
    // An icon or a cursor, which the same reader reads.
    if (bytes.startsWith(0, QByteArrayView("\0\0\1\0", 4)) || bytes.startsWith(0, QByteArrayView("\0\0\2\0", 4)))
        return icoPicture(bytes);
    PagePicture picture;
    picture.reason = u"окно страниц показывает только картинки PNG, JPEG, GIF, BMP и ICO"_s;
    return picture;
}

bool PageImageBudget::admit(const QString &file, QSize size)
{
    const auto known = m_decided.constFind(file);
    if (known != m_decided.cend())
        return known.value();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : -1;
    const bool admitted = pixels > 0 && pixels <= m_max - m_used;
    if (admitted)
        m_used += pixels;
    m_decided.insert(file, admitted);
    return admitted;
}

void PageImageBudget::clear()
{
    m_used = 0;
    m_decided.clear();
}

} // namespace urok
