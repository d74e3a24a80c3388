// The figures by which scripts/checks/compare-pages.sh compares a page as the
// page view shows it with a browser's picture of it. Header-only, on QImage,
// so the tool and its test share the maths and nothing else.
#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace urok::pagecompare {

// Rows down to the last one that has a pixel unlike the background, taken as
// the colour of the bottom-left pixel: the pictures are taken taller than the
// page, so their last row is the page's background.
inline int contentHeight(const QImage &image)
{
    if (image.isNull())
        return 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const QRgb background = img.pixel(0, img.height() - 1);
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xffffff) != (background & 0xffffff))
                return y + 1;
    }
    return 0;
}

// Luma by Rec. 601, 0..255.
inline std::vector<double> luma(const QImage &image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    std::vector<double> out(size_t(img.width()) * size_t(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            out[size_t(y) * size_t(img.width()) + size_t(x)]
                = 0.299 * qRed(row[x]) + 0.587 * qGreen(row[x]) + 0.114 * qBlue(row[x]);
    }
    return out;
}

constexpr int SsimWindow = 11;
constexpr double SsimSigma = 1.5;

inline std::vector<double> gaussianWeights()
{
    std::vector<double> w(SsimWindow);
    double sum = 0;
    for (int i = 0; i < SsimWindow; ++i) {
        const double d = i - SsimWindow / 2;
        w[size_t(i)] = std::exp(-d * d / (2 * SsimSigma * SsimSigma));
        sum += w[size_t(i)];
    }
    for (double &v : w)
        v /= sum;
    return w;
}

// The 11 x 11 window is separable: filter rows, then columns, keeping only the
// windows wholly inside the picture.
inline std::vector<double> filterValid(const std::vector<double> &in, int width, int height)
{
    const std::vector<double> w = gaussianWeights();
    const int ow = width - SsimWindow + 1;
    const int oh = height - SsimWindow + 1;
    std::vector<double> rows(size_t(ow) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < ow; ++x) {
            double s = 0;
            for (int k = 0; k < SsimWindow; ++k)
                s += w[size_t(k)] * in[size_t(y) * size_t(width) + size_t(x + k)];
            rows[size_t(y) * size_t(ow) + size_t(x)] = s;
        }
    std::vector<double> out(size_t(ow) * size_t(oh));
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            double s = 0;
            for (int k = 0; k < SsimWindow; ++k)
                s += w[size_t(k)] * rows[size_t(y + k) * size_t(ow) + size_t(x)];
            out[size_t(y) * size_t(ow) + size_t(x)] = s;
        }
    return out;
}

// Mean SSIM of two pictures of one size on luma, with the constants of Wang
// et al. (K1 0.01, K2 0.03, L 255); -1 when a picture is smaller than a window.
inline double ssim(const QImage &a, const QImage &b)
{
    const int width = a.width();
    const int height = a.height();
    if (b.size() != a.size() || width < SsimWindow || height < SsimWindow)
        return -1;
    const std::vector<double> x = luma(a);
    const std::vector<double> y = luma(b);
    std::vector<double> xx(x.size()), yy(x.size()), xy(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        xx[i] = x[i] * x[i];
        yy[i] = y[i] * y[i];
        xy[i] = x[i] * y[i];
    }
    const std::vector<double> mx = filterValid(x, width, height);
    const std::vector<double> my = filterValid(y, width, height);
    const std::vector<double> mxx = filterValid(xx, width, height);
    const std::vector<double> myy = filterValid(yy, width, height);
    const std::vector<double> mxy = filterValid(xy, width, height);
    const double c1 = (0.01 * 255) * (0.01 * 255);
    const double c2 = (0.03 * 255) * (0.03 * 255);
    double sum = 0;
    for (size_t i = 0; i < mx.size(); ++i) {
        const double vx = mxx[i] - mx[i] * mx[i];
        const double vy = myy[i] - my[i] * my[i];
        const double cxy = mxy[i] - mx[i] * my[i];
        sum += ((2 * mx[i] * my[i] + c1) * (2 * cxy + c2)) / ((mx[i] * mx[i] + my[i] * my[i] + c1) * (vx + vy + c2));
    }
    return sum / double(mx.size());
}

// The picture scaled to 1/factor by the mean of each factor x factor block,
// RGB in 0..1; a block cut by the edge is the mean of the pixels it has.
inline std::vector<double> shrink(const QImage &image, int factor)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const int ow = (img.width() + factor - 1) / factor;
    const int oh = (img.height() + factor - 1) / factor;
    std::vector<double> out(size_t(ow) * size_t(oh) * 3, 0.0);
    std::vector<int> count(size_t(ow) * size_t(oh), 0);
    for (int y = 0; y < img.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const size_t cell = size_t(y / factor) * size_t(ow) + size_t(x / factor);
            out[cell * 3] += qRed(row[x]) / 255.0;
            out[cell * 3 + 1] += qGreen(row[x]) / 255.0;
            out[cell * 3 + 2] += qBlue(row[x]) / 255.0;
            ++count[cell];
        }
    }
    for (size_t cell = 0; cell < count.size(); ++cell)
        for (size_t c = 0; c < 3; ++c)
            out[cell * 3 + c] /= count[cell];
    return out;
}

// Root-mean-square difference over the channels of two pictures of one size
// scaled to 1/factor; -1 for pictures of different sizes or none.
inline double rmseScaled(const QImage &a, const QImage &b, int factor = 8)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    const std::vector<double> x = shrink(a, factor);
    const std::vector<double> y = shrink(b, factor);
    double sum = 0;
    for (size_t i = 0; i < x.size(); ++i)
        sum += (x[i] - y[i]) * (x[i] - y[i]);
    return std::sqrt(sum / double(x.size()));
}

struct Figures
{
    int pageViewHeight = 0;
    int browserHeight = 0;
    double heightRatio = 0; // the page view's over the browser's
    double ssim = -1;
    double rmse8 = -1;
};

// Both pictures cropped to the browser's width (or the page view's, if
// narrower) and to the lower of the two content heights.
inline Figures compare(const QImage &pageView, const QImage &browser)
{
    Figures f;
    f.pageViewHeight = contentHeight(pageView);
    f.browserHeight = contentHeight(browser);
    f.heightRatio = f.browserHeight > 0 ? double(f.pageViewHeight) / f.browserHeight : 0;
    const int width = std::min(browser.width(), pageView.width());
    const int height = std::min(f.pageViewHeight, f.browserHeight);
    if (width <= 0 || height <= 0)
        return f;
    const QImage a = pageView.copy(0, 0, width, height);
    const QImage b = browser.copy(0, 0, width, height);
    f.ssim = ssim(a, b);
    f.rmse8 = rmseScaled(a, b, 8);
    return f;
}

} // namespace urok::pagecompare
