#pragma once

// Picture files written byte by byte in a test, honest ones and the ones
// that lie about their size or cost the decoder minutes. The ones made by
// Qt's own writers need Qt Gui and are there only for a test that links it.

#include "ZipBuilder.h"

#include <QByteArray>
#include <QList>
#include <QSize>

#ifdef QT_GUI_LIB
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#endif

inline QByteArray little16(int value)
{
    QByteArray bytes(1, char(value & 0xFF));
    return bytes + char((value >> 8) & 0xFF);
}

inline QByteArray little32(qint64 value)
{
    return little16(int(value & 0xFFFF)) + little16(int((value >> 16) & 0xFFFF));
}

inline QByteArray big16(int value)
{
    QByteArray bytes(1, char((value >> 8) & 0xFF));
    return bytes + char(value & 0xFF);
}

// The signature and header chunk of a PNG: enough to tell its size, nothing
// to decode.
inline QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray chunk("IHDR");
    for (const quint32 side : { width, height }) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk += char((side >> shift) & 0xFF);
    }
    chunk += QByteArray("\x08\x06\0\0\0", 5);
    const quint32 crc = zipCrc32(chunk); // the same CRC as a zip's
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
    png += chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        png += char((crc >> shift) & 0xFF);
    return png;
}

// An icon's bitmap entry as icons hold them: a header of twice the height
// (the mask's too), 32-bit pixels, the mask.
inline QByteArray iconBitmap(int width, int height)
{
    QByteArray bitmap
        = little32(40) + little32(width) + little32(2 * height) + little16(1) + little16(32) + QByteArray(24, '\0');
    bitmap += QByteArray(qsizetype(width) * height * 4, '\x40');
    return bitmap + QByteArray(qsizetype((width + 31) / 32) * 4 * height, '\0');
}

struct IconEntry
{
    int listedWidth; // as the directory gives it: 0 stands for 256
    int listedHeight;
    QByteArray data; // a PNG or a bitmap
};

// An icon (type 1) or a cursor (type 2) of these entries, in this order.
inline QByteArray iconOf(const QList<IconEntry> &entries, int type = 1)
{
    QByteArray directory = little16(0) + little16(type) + little16(int(entries.size()));
    QByteArray data;
    const qint64 first = 6 + 16 * entries.size();
    for (const IconEntry &entry : entries) {
        directory += char(entry.listedWidth) + QByteArray(1, char(entry.listedHeight)) + QByteArray(2, '\0');
        directory += little16(1) + little16(32) + little32(entry.data.size()) + little32(first + data.size());
        data += entry.data;
    }
    return directory + data;
}

// A progressive JPEG of `scans` scans of one byte each, for a reader that
// counts them: the decoder would take it for a broken picture. Each scan's
// data holds a stuffed zero and a restart marker, which are not markers.
inline QByteArray jpegOfScans(QSize size, int scans)
{
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += QByteArray("\xFF\xC2\x00\x0B\x08", 5) + big16(size.height()) + big16(size.width())
        + QByteArray("\x01\x01\x11\x00", 4);
    for (int i = 0; i < scans; ++i)
        jpeg += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00"
                           "\x12\xFF\x00\x34\xFF\xD0\x56",
            17);
    return jpeg + QByteArray("\xFF\xD9", 2);
}

// A GIF of a logical screen and one frame in it, every pixel of the frame
// the first colour. The data sends a clear code before every pixel, so that
// its codes stay three bits wide. An extension block before the frame if
// asked for.
inline QByteArray gifOf(QSize screen, int left, int top, QSize frame, bool extension = false)
{
    QByteArray gif = "GIF89a" + little16(screen.width()) + little16(screen.height());
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9); // a table of two colours
    if (extension)
        gif += QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);
    gif += ',' + little16(left) + little16(top) + little16(frame.width()) + little16(frame.height()) + '\0';
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](quint32 code) {
        bits |= code << count;
        for (count += 3; count >= 8; count -= 8, bits >>= 8)
            codes += char(bits & 0xFF);
    };
    for (qint64 pixel = 0; pixel < qint64(frame.width()) * frame.height(); ++pixel) {
        put(4); // clear
        put(0);
    }
    put(5); // end of information
    if (count > 0)
        codes += char(bits & 0xFF);
    gif += '\x02'; // the smallest code size
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size()) + block;
    }
    return gif + QByteArray("\x00;", 2);
}

#ifdef QT_GUI_LIB
inline QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

inline QImage filled(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(Qt::darkCyan);
    return image;
}

// A real progressive JPEG of a grey picture with its last scan (and the
// Huffman tables before it) repeated until it has `scans`: the decoder
// warns of a progression out of order and goes over the whole picture for
// every one of them.
inline QByteArray progressiveJpegOfScans(QSize size, int scans)
{
    const QByteArray jpeg = encoded(filled(size, QImage::Format_Grayscale8), "jpeg", true);
    const int written = int(jpeg.count("\xFF\xDA"));
    const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");
    const qsizetype before = jpeg.lastIndexOf("\xFF\xDA", last - 1);
    qsizetype start = last;
    // The tables of the last scan, written just before it.
    for (qsizetype table = jpeg.lastIndexOf("\xFF\xC4", start - 1); table > before;
         table = jpeg.lastIndexOf("\xFF\xC4", start - 1)) {
        if (table + 2 + (uchar(jpeg.at(table + 2)) << 8 | uchar(jpeg.at(table + 3))) != start)
            break;
        start = table;
    }
    const qsizetype end = jpeg.size() - 2; // the end of image marker
    const QByteArray scan = jpeg.sliced(start, end - start);
    QByteArray out = jpeg.first(end);
    out.reserve(end + scan.size() * (scans - written) + 2);
    for (int i = written; i < scans; ++i)
        out += scan;
    return out + jpeg.sliced(end);
}
#endif
