// The judge of picture files is core code; it is tested here, beside the
// windows, because its promise is about Qt's image readers: what it admits
// decodes, with the format it names, to no more than the size it gives.

#include "pages/PagePictures.h"

#include "support/PictureFiles.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

using namespace urok;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(urok::PagePicture::Code)

namespace {

// A BMP of the OS/2 kind, whose header has 16-bit sides.
QByteArray os2Bitmap(int width, int height)
{
    const int row = (width * 3 + 3) / 4 * 4;
    QByteArray bmp = "BM" + little32(26 + row * height) + little32(0) + little32(26);
    bmp += little32(12) + little16(width) + little16(height) + little16(1) + little16(24);
    return bmp + QByteArray(row * height, '\x10');
}

QImage decoded(const QByteArray &bytes, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

class PagePicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void judgedAsTheDecoderReadsThem_data();
    void judgedAsTheDecoderReadsThem();
    void scansAreBounded();
};

void PagePicturesTest::judgedAsTheDecoderReadsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PagePicture::Code>("code");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size"); // judged
    QTest::addColumn<QSize>("decodes"); // what the decoder makes of it, where it is admitted

    using Code = PagePicture::Code;
    const QSize none;
    const QByteArray png = encoded(filled({ 30, 20 }), "png");
    QTest::newRow("PNG") << png << Code::Ok << "png"_ba << QSize(30, 20) << QSize(30, 20);
    QTest::newRow("PNG cut short in its header") << png.first(20) << Code::NoSize << "png"_ba << none << none;
    QTest::newRow("PNG of no width") << pngHeader(0, 5) << Code::NoSize << "png"_ba << none << none;
    QTest::newRow("PNG of 100000 x 100000")
        << pngHeader(100000, 100000) << Code::Ok << "png"_ba << QSize(100000, 100000) << none;

    QTest::newRow("GIF") << gifOf({ 7, 5 }, 0, 0, { 7, 5 }) << Code::Ok << "gif"_ba << QSize(7, 5) << QSize(7, 5);
    // The screen, not the frame: a frame beyond it is cut to it.
    QTest::newRow("GIF of a screen smaller than its frame")
        << gifOf({ 1, 1 }, 0, 0, { 40, 30 }) << Code::Ok << "gif"_ba << QSize(1, 1) << QSize(1, 1);
    QTest::newRow("GIF of no screen, after an extension")
        << gifOf({ 0, 0 }, 3, 2, { 40, 30 }, true) << Code::Ok << "gif"_ba << QSize(43, 32) << QSize(43, 32);
    QTest::newRow("GIF of a screen of no width")
        << gifOf({ 0, 9 }, 0, 0, { 40, 30 }) << Code::Ok << "gif"_ba << QSize(40, 9) << QSize(40, 9);
    QTest::newRow("GIF of no screen, cut short before its frame")
        << gifOf({ 0, 0 }, 0, 0, { 40, 30 }, true).first(24) << Code::NoSize << "gif"_ba << none << none;

    const QByteArray bmp = encoded(filled({ 9, 4 }), "bmp");
    QByteArray topDown = bmp;
    topDown.replace(22, 4, little32(-4));
    QTest::newRow("BMP") << bmp << Code::Ok << "bmp"_ba << QSize(9, 4) << QSize(9, 4);
    QTest::newRow("BMP top down") << topDown << Code::Ok << "bmp"_ba << QSize(9, 4) << QSize(9, 4);
    QTest::newRow("BMP of the OS/2 kind") << os2Bitmap(7, 3) << Code::Ok << "bmp"_ba << QSize(7, 3) << QSize(7, 3);
    QTest::newRow("BMP cut short in its header") << bmp.first(25) << Code::NoSize << "bmp"_ba << none << none;

    QTest::newRow("JPEG") << encoded(filled({ 33, 17 }), "jpeg") << Code::Ok << "jpeg"_ba << QSize(33, 17)
                          << QSize(33, 17);
    QTest::newRow("progressive JPEG") << encoded(filled({ 33, 17 }), "jpeg", true) << Code::Ok << "jpeg"_ba
                                      << QSize(33, 17) << QSize(33, 17);
    QTest::newRow("JPEG cut short before its frame header")
        << encoded(filled({ 33, 17 }), "jpeg").first(20) << Code::NoSize << "jpeg"_ba << none << none;
    QTest::newRow("JPEG of 30000 scans") << progressiveJpegOfScans({ 64, 48 }, 30000) << Code::TooManyScans << "jpeg"_ba
                                         << QSize(64, 48) << none;

    // The decoder shows an icon's first entry; it is judged by its largest.
    QTest::newRow("icon of three bitmaps")
        << iconOf({ { 16, 16, iconBitmap(16, 16) }, { 48, 48, iconBitmap(48, 48) }, { 32, 32, iconBitmap(32, 32) } })
        << Code::Ok << "ico"_ba << QSize(48, 48) << QSize(16, 16);
    QTest::newRow("icon of a bitmap and a PNG of 256 and more")
        << iconOf({ { 16, 16, iconBitmap(16, 16) }, { 0, 0, encoded(filled({ 300, 260 }), "png") } }) << Code::Ok
        << "ico"_ba << QSize(300, 260) << QSize(16, 16);
    QTest::newRow("icon of a PNG first") << iconOf({ { 0, 0, encoded(filled({ 300, 260 }), "png") } }) << Code::Ok
                                         << "ico"_ba << QSize(300, 260) << QSize(300, 260);
    // A bitmap entry is decoded at its directory's size, whatever it says itself.
    QTest::newRow("icon of a bitmap larger than its directory says")
        << iconOf({ { 8, 8, iconBitmap(200, 200) } }) << Code::Ok << "ico"_ba << QSize(8, 8) << QSize(8, 8);
    QTest::newRow("cursor") << iconOf({ { 32, 32, iconBitmap(32, 32) } }, 2) << Code::Ok << "ico"_ba << QSize(32, 32)
                            << QSize(32, 32);
    QTest::newRow("icon saying 1x1 of a PNG of 600x600") << iconOf({ { 1, 1, encoded(filled({ 600, 600 }), "png") } })
                                                         << Code::SizeDisagrees << "ico"_ba << QSize(600, 600) << none;
    QTest::newRow("icon saying 16x16 of a PNG of 5600x5600, second")
        << iconOf({ { 16, 16, iconBitmap(16, 16) }, { 16, 16, pngHeader(5600, 5600) } }) << Code::SizeDisagrees
        << "ico"_ba << QSize(5600, 5600) << none;
    QTest::newRow("icon saying 256 and more of a PNG of 40x40")
        << iconOf({ { 0, 0, encoded(filled({ 40, 40 }), "png") } }) << Code::SizeDisagrees << "ico"_ba << QSize(40, 40)
        << none;
    QTest::newRow("icon cut short in its directory")
        << iconOf({ { 16, 16, iconBitmap(16, 16) }, { 32, 32, iconBitmap(32, 32) } }).first(30) << Code::NoSize
        << "ico"_ba << none << none;
    QTest::newRow("icon of a PNG cut short in its header")
        << iconOf({ { 0, 0, pngHeader(300, 300).first(20) } }) << Code::NoSize << "ico"_ba << none << none;
    QTest::newRow("icon of no entries") << iconOf({}) << Code::NoSize << "ico"_ba << none << none;

    // Formats Qt reads but that are not judged are not decoded: an XBM
    // names its size in C, and Qt would make 4000 x 4000 of a few bytes.
    QTest::newRow("XBM") << "#define a_width 4000\n#define a_height 4000\nstatic char a_bits[] = { 0x00 };\n"_ba
                         << Code::UnknownFormat << QByteArray() << none << none;
    QTest::newRow("PPM") << encoded(filled({ 4, 4 }), "ppm") << Code::UnknownFormat << QByteArray() << none << none;
    QTest::newRow("empty file") << QByteArray() << Code::UnknownFormat << QByteArray() << none << none;
}

void PagePicturesTest::judgedAsTheDecoderReadsThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(PagePicture::Code, code);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(QSize, decodes);

    const PagePicture picture = pagePicture(bytes);
    QCOMPARE(picture.code, code);
    QCOMPARE(picture.format, format);
    QCOMPARE(picture.size, size);
    QCOMPARE(picture.reason.isEmpty(), picture.ok());
    // (A Windows build has no reader of icons.)
    if (decodes.isValid() && QImageReader::supportedImageFormats().contains(format)) {
        QVERIFY(picture.ok());
        const QImage image = decoded(bytes, picture.format);
        QCOMPARE(image.size(), decodes);
        QVERIFY(qint64(image.width()) * image.height() <= qint64(size.width()) * size.height());
    }
}

void PagePicturesTest::scansAreBounded()
{
    // The decoder counts scans by their markers, not by their data: a
    // stuffed zero or a restart marker in a scan starts none, stray bytes
    // between segments hide none, and what follows the end of the image is
    // never read.
    QCOMPARE(pagePicture(jpegOfScans({ 8, 8 }, MaxJpegScans)).code, PagePicture::Code::Ok);
    QCOMPARE(pagePicture(jpegOfScans({ 8, 8 }, MaxJpegScans)).scans, MaxJpegScans);
    QCOMPARE(pagePicture(jpegOfScans({ 8, 8 }, MaxJpegScans + 1)).code, PagePicture::Code::TooManyScans);
    QByteArray stray = jpegOfScans({ 8, 8 }, MaxJpegScans + 1);
    stray.replace("\xFF\xDA", "garbage\xFF\xDA");
    QCOMPARE(pagePicture(stray).scans, MaxJpegScans + 1);
    QByteArray withFill = jpegOfScans({ 8, 8 }, 3);
    withFill.replace("\xFF\xDA", "\xFF\xFF\xFF\xDA");
    QCOMPARE(pagePicture(withFill).scans, 3);
    QCOMPARE(pagePicture(jpegOfScans({ 8, 8 }, 2) + jpegOfScans({ 8, 8 }, 500).sliced(2)).scans, 2);
    // A picture cut short counts the scans it has.
    QCOMPARE(pagePicture(jpegOfScans({ 8, 8 }, 5).chopped(9)).scans, 5);

    // Qt's own progressive JPEG: libjpeg's scans, ten for colour, six for grey.
    QCOMPARE(pagePicture(encoded(filled({ 64, 64 }), "jpeg", true)).scans, 10);
    QCOMPARE(pagePicture(encoded(filled({ 64, 64 }, QImage::Format_Grayscale8), "jpeg", true)).scans, 6);
    QCOMPARE(pagePicture(encoded(filled({ 64, 64 }), "jpeg")).scans, 1);

    const PagePicture many = pagePicture(progressiveJpegOfScans({ 64, 48 }, 30000));
    QCOMPARE(many.scans, 30000);
    QCOMPARE(many.reason,
        u"число проходов (scans) в JPEG — 30000, а окно страниц показывает картинки не больше чем из 100 проходов"_s);
}

QTEST_MAIN(PagePicturesTest)
#include "tst_pagepictures.moc"
