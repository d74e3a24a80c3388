// page_shot: a page as the page view shows it, as a PNG, for comparing with
// a browser's rendering (scripts/checks/compare-pages.sh).
//
//   page_shot PAGE OUT.png [WIDTH HEIGHT]   the view's text area WIDTH x HEIGHT
//   page_shot --html PAGE                   the HTML the view is given
//
// The lesson folder is the page's own folder, so images beside it show.

#include "io/FileAccess.h"
#include "pages/PageHtml.h"
#include "pages/ui/PageView.h"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>
#include <QStyle>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);

    if (args.size() == 2 && args[0] == QLatin1String("--html")) {
        QByteArray bytes;
        if (!urok::readWholeFile(args[1], bytes, urok::MaxPageBytes).ok())
            return 1;
        std::fputs(urok::pageHtml(bytes).toUtf8().constData(), stdout);
        return 0;
    }
    if (args.size() != 2 && args.size() != 4) {
        std::fputs("usage: page_shot PAGE OUT.png [WIDTH HEIGHT] | page_shot --html PAGE\n", stderr);
        return 2;
    }
    const int width = args.size() == 4 ? args[2].toInt() : 585;
    const int height = args.size() == 4 ? args[3].toInt() : 800;
    if (width <= 0 || height <= 0)
        return 2;

    const QFileInfo page(args[0]);
    urok::PageView view(page.absolutePath());
    // The viewport, not the frame, is WIDTH x HEIGHT, as a browser's window.
    const int bar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view.verticalScrollBar());
    view.resize(width + 2 * view.frameWidth() + bar, height + 2 * view.frameWidth());
    view.show();
    view.navigate(page.absoluteFilePath());
    QCoreApplication::processEvents();
    if (!view.viewport()->grab().save(args[1]))
        return 1;
    return 0;
}
