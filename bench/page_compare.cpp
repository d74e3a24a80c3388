// page_compare: the figures of a page as the page view shows it against a
// browser's picture of it (scripts/checks/compare-pages.sh writes the table).
//
//   page_compare PAGEVIEW.png BROWSER.png
//
// Prints one figure a line, NAME VALUE: both content heights in pixels, their
// ratio, SSIM on luma and the RMSE at 1/8 scale (see PageCompare.h).

#include "PageCompare.h"

#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: page_compare PAGEVIEW.png BROWSER.png\n", stderr);
        return 2;
    }
    const QImage pageView(QString::fromLocal8Bit(argv[1]));
    const QImage browser(QString::fromLocal8Bit(argv[2]));
    if (pageView.isNull() || browser.isNull()) {
        std::fprintf(stderr, "page_compare: cannot read %s\n", pageView.isNull() ? argv[1] : argv[2]);
        return 1;
    }
    const urok::pagecompare::Figures f = urok::pagecompare::compare(pageView, browser);
    std::printf("page_view_height %d\nbrowser_height %d\nheight_ratio %.4f\nssim %.4f\nrmse8 %.4f\n", f.pageViewHeight,
        f.browserHeight, f.heightRatio, f.ssim, f.rmse8);
    return 0;
}
