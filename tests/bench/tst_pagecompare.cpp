// The figures by which a page view's picture is compared with a browser's.

#include "PageCompare.h"

#include <QPainter>
#include <QTest>

#include <cmath>

using namespace urok::pagecompare;

namespace {

QImage filled(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// Blocks of 4 x 3 pixels in four greys, shifted right by dx.
QImage blocks(int w, int h, int dx)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = (((x + dx) / 4) * 7 + (y / 3) * 3) % 4 * 80;
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

// SSIM straight from its definition: each 11 x 11 window's weighted means,
// variances and covariance summed afresh, no separable filtering.
double referenceSsim(const QImage &a, const QImage &b)
{
    const double sigma = 1.5;
    double w[11][11];
    double total = 0;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 11; ++j)
            total += w[i][j] = std::exp(-((i - 5) * (i - 5) + (j - 5) * (j - 5)) / (2 * sigma * sigma));
    const auto lum = [](QRgb p) { return 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p); };
    const double c1 = 2.55 * 2.55, c2 = 7.65 * 7.65;
    double sum = 0;
    int n = 0;
    for (int y0 = 0; y0 + 11 <= a.height(); ++y0)
        for (int x0 = 0; x0 + 11 <= a.width(); ++x0) {
            double mx = 0, my = 0;
            for (int i = 0; i < 11; ++i)
                for (int j = 0; j < 11; ++j) {
                    mx += w[i][j] / total * lum(a.pixel(x0 + j, y0 + i));
                    my += w[i][j] / total * lum(b.pixel(x0 + j, y0 + i));
                }
            double vx = 0, vy = 0, cxy = 0;
            for (int i = 0; i < 11; ++i)
                for (int j = 0; j < 11; ++j) {
                    const double dx = lum(a.pixel(x0 + j, y0 + i)) - mx;
                    const double dy = lum(b.pixel(x0 + j, y0 + i)) - my;
                    vx += w[i][j] / total * dx * dx;
                    vy += w[i][j] / total * dy * dy;
                    cxy += w[i][j] / total * dx * dy;
                }
            sum += (2 * mx * my + c1) * (2 * cxy + c2) / ((mx * mx + my * my + c1) * (vx + vy + c2));
            ++n;
        }
    return sum / n;
}

} // namespace

class TestPageCompare : public QObject
{
    Q_OBJECT
private slots:
    void contentHeight_data();
    void contentHeight();
    void ssimValues_data();
    void ssimValues();
    void rmse_data();
    void rmse();
    void compareCropsToTheLowerPage();
};

void TestPageCompare::contentHeight_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("expected");
    QTest::newRow("blank") << filled(20, 30, Qt::white) << 0;
    QImage mark = filled(20, 30, Qt::white);
    mark.setPixel(19, 11, qRgb(254, 255, 255));
    QTest::newRow("one pixel off white, far right") << mark << 12;
    QImage grey = filled(20, 30, QColor(200, 200, 200));
    grey.setPixel(0, 0, qRgb(0, 0, 0));
    grey.setPixel(5, 27, qRgb(255, 255, 255));
    QTest::newRow("white on a grey page") << grey << 28;
}

void TestPageCompare::contentHeight()
{
    QFETCH(QImage, image);
    QFETCH(int, expected);
    QCOMPARE(urok::pagecompare::contentHeight(image), expected);
}

void TestPageCompare::ssimValues_data()
{
    QTest::addColumn<QImage>("a");
    QTest::addColumn<QImage>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("a picture with itself") << blocks(40, 30, 0) << blocks(40, 30, 0) << 1.0;
    // Flat windows: only the means count, (2ab + C1) / (a² + b² + C1).
    const double c1 = 2.55 * 2.55;
    QTest::newRow("black against white") << filled(16, 12, Qt::black) << filled(16, 12, Qt::white)
                                         << c1 / (255.0 * 255.0 + c1);
    QTest::newRow("grey 100 against grey 200")
        << filled(16, 12, QColor(100, 100, 100)) << filled(16, 12, QColor(200, 200, 200))
        << (2 * 100.0 * 200.0 + c1) / (100.0 * 100.0 + 200.0 * 200.0 + c1);
    // Rec. 601 luma: pure green is 0.587 * 255, pure red 0.299 * 255.
    const double g = 0.587 * 255, r = 0.299 * 255;
    QTest::newRow("green against red, by luma")
        << filled(12, 12, Qt::green) << filled(12, 12, Qt::red) << (2 * g * r + c1) / (g * g + r * r + c1);
    QTest::newRow("blocks shifted by one pixel")
        << blocks(40, 30, 0) << blocks(40, 30, 1) << referenceSsim(blocks(40, 30, 0), blocks(40, 30, 1));
    QTest::newRow("blocks shifted by two pixels")
        << blocks(40, 30, 0) << blocks(40, 30, 2) << referenceSsim(blocks(40, 30, 0), blocks(40, 30, 2));
    QTest::newRow("smaller than a window") << filled(10, 30, Qt::white) << filled(10, 30, Qt::white) << -1.0;
}

void TestPageCompare::ssimValues()
{
    QFETCH(QImage, a);
    QFETCH(QImage, b);
    QFETCH(double, expected);
    const double got = ssim(a, b);
    QVERIFY2(std::abs(got - expected) < 1e-9,
        qPrintable(QString("%1 != %2").arg(got, 0, 'g', 12).arg(expected, 0, 'g', 12)));
    // The shifted blocks must really differ, or the reference proves nothing.
    if (QByteArray(QTest::currentDataTag()).startsWith("blocks"))
        QVERIFY(got < 0.9);
}

void TestPageCompare::rmse_data()
{
    QTest::addColumn<QImage>("a");
    QTest::addColumn<QImage>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("black against white") << filled(24, 16, Qt::black) << filled(24, 16, Qt::white) << 1.0;
    QImage half = filled(8, 8, Qt::black);
    QPainter(&half).fillRect(4, 0, 4, 8, Qt::white);
    QTest::newRow("a half-white block against black") << half << filled(8, 8, Qt::black) << 0.5;
    // Stripes one pixel wide against their inverse: every pixel differs, no block does.
    QImage stripes = filled(16, 16, Qt::black), inverse = filled(16, 16, Qt::white);
    for (int x = 0; x < 16; x += 2)
        for (int y = 0; y < 16; ++y) {
            stripes.setPixel(x, y, qRgb(255, 255, 255));
            inverse.setPixel(x, y, qRgb(0, 0, 0));
        }
    QTest::newRow("stripes against their inverse") << stripes << inverse << 0.0;
    // One channel of three off by the whole range: sqrt(1/3).
    QTest::newRow("red against black") << filled(16, 8, Qt::red) << filled(16, 8, Qt::black) << std::sqrt(1.0 / 3);
    // 12 x 8: the right-hand block is cut to 4 x 8 and is the mean of those.
    QImage cut = filled(12, 8, Qt::black);
    QPainter(&cut).fillRect(8, 0, 4, 8, Qt::white);
    QTest::newRow("a block cut by the edge") << cut << filled(12, 8, Qt::black) << std::sqrt(3.0 / 6);
    QTest::newRow("different sizes") << filled(8, 8, Qt::black) << filled(8, 9, Qt::black) << -1.0;
}

void TestPageCompare::rmse()
{
    QFETCH(QImage, a);
    QFETCH(QImage, b);
    QFETCH(double, expected);
    QVERIFY(std::abs(rmseScaled(a, b, 8) - expected) < 1e-9);
}

void TestPageCompare::compareCropsToTheLowerPage()
{
    // Both pages are a block pattern over white; the browser's is 20 rows
    // taller and 10 pixels narrower, and the rows below the page view's end
    // must not count.
    QImage view = filled(60, 200, Qt::white), browser = filled(50, 200, Qt::white);
    QPainter(&view).drawImage(0, 0, blocks(60, 100, 0));
    QPainter(&browser).drawImage(0, 0, blocks(50, 120, 1));
    const Figures f = compare(view, browser);
    QCOMPARE(f.pageViewHeight, 100);
    QCOMPARE(f.browserHeight, 120);
    QCOMPARE(f.heightRatio, 100.0 / 120.0);
    const QImage a = blocks(50, 100, 0), b = blocks(50, 100, 1);
    QVERIFY(std::abs(f.ssim - referenceSsim(a, b)) < 1e-9);
    QVERIFY(std::abs(f.rmse8 - rmseScaled(a, b, 8)) < 1e-12);
}

QTEST_APPLESS_MAIN(TestPageCompare)
#include "tst_pagecompare.moc"
