// open_page_<case>_ms: pages made to stall the page window. Each case writes
// its page (and what lies beside it) into a lesson folder, opens frmSLOVAR on
// it and sends a click on its close button 200 ms later; the figure is the
// time from creating the window until that click has closed it. A window that
// answers closes within a second. open_page_<case>_mib is the peak resident
// memory of that opening, less what the process had before it.
//
// prepass_<input>_<size>_ms: the pre-passes alone (decoding, the browser-like
// rewrite and the layout's bounds) on one shape of input at two sizes: a
// linear pass takes about four times as long on four times the input.
//
// Every case runs in a child process (this program again, with --case NAME
// or --prepass NAME), so that a page that never finishes laying out is ended
// after TimeLimitMs and reported as taking that long, and memory is measured
// apart.

#include "io/FileAccess.h"
#include "pages/PageHtml.h"
#include "pages/ui/frmSLOVAR.h"

#include "../tests/support/PictureFiles.h"
#include "BenchUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int TimeLimitMs = 20000;
constexpr int ClickAfterMs = 200;

using Files = QMap<QString, QByteArray>; // file name in the lesson folder -> bytes

QByteArray repeated(const QByteArray &piece, qsizetype times)
{
    QByteArray out;
    out.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        out += piece;
    return out;
}

QByteArray page(const QByteArray &body, const QByteArray &head = {})
{
    return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

Files dictionary(const QByteArray &html)
{
    return { { QStringLiteral("slovar1.htm"), html } };
}

struct PageCase
{
    const char *name;
    std::function<Files()> files;
};

// The pages, each made to stall the window in its own way.
const std::vector<PageCase> &pageCases()
{
    static const std::vector<PageCase> cases = {
        // Heights each within their clamp, the page's sum beyond any screen.
        { "tall_line_height",
            [] { return dictionary(page(repeated("<p style=\"line-height: 4000px\">x</p>\n", 2200))); } },
        { "tall_margins",
            [] { return dictionary(page(repeated("<p style=\"margin-bottom: 4000px\">x</p>\n", 2300))); } },
        { "many_line_breaks", [] { return dictionary(page(repeated("x<br>", 629000))); } },
        { "many_paragraphs", [] { return dictionary(page(repeated("<p>x</p>", 2500 * 1024 / 8))); } },
        // Pictures that cost more than their headers say: twenty icons whose
        // directories say 1x1, each holding a PNG of 5600x5600 (125 MB
        // decoded); four progressive JPEGs of 30000 scans (about 1 MB each),
        // which the decoder goes over whole once a scan.
        { "ico_large_entry",
            [] {
                const QByteArray icon = iconOf({ { 1, 1, encoded(filled({ 5600, 5600 }), "png") } });
                QByteArray body;
                Files files;
                for (int n = 0; n < 20; ++n) {
                    files.insert(QStringLiteral("icon%1.ico").arg(n), icon);
                    body += "<img src=icon" + QByteArray::number(n) + ".ico>";
                }
                files.insert(QStringLiteral("slovar1.htm"), page(body));
                return files;
            } },
        { "jpeg_many_scans",
            [] {
                const QByteArray jpeg = progressiveJpegOfScans({ 2000, 2000 }, 30000);
                QByteArray body;
                Files files;
                for (int n = 0; n < 4; ++n) {
                    files.insert(QStringLiteral("scans%1.jpg").arg(n), jpeg);
                    body += "<img src=scans" + QByteArray::number(n) + ".jpg>";
                }
                files.insert(QStringLiteral("slovar1.htm"), page(body));
                return files;
            } },
        // One tag of 8 million attributes, as large as a page may be.
        { "many_attributes",
            [] { return dictionary(page("<p" + repeated(" a", (16 * 1024 * 1024 - 64) / 2) + ">x</p>")); } },
        // The page bounded as a whole: heights the sheets, text sizes and
        // pictures give, lines of one paragraph, cells, elements.
        { "tall_sheet_margins",
            [] {
                return dictionary(page(
                    repeated("<p>x</p>\n", 2300), "<style>p { margin-bottom: 4000px; margin-top: 4000px }</style>"));
            } },
        { "tall_fonts", [] { return dictionary(page(repeated("<p style=\"font-size: 4000px\">x</p>\n", 2200))); } },
        { "tall_pictures", [] { return dictionary(page(repeated("<img width=1 height=4000><br>", 2200))); } },
        { "long_paragraph", [] { return dictionary(page("<p>" + repeated("xx ", 15 * 1024 * 1024 / 3) + "</p>")); } },
        { "many_cells",
            [] {
                return dictionary(page("<table>"
                    + repeated("<tr>" + repeated("<td>x</td>", 10) + "</tr>", 15 * 1024 * 1024 / 109) + "</table>"));
            } },
        { "many_elements", [] { return dictionary(page(repeated("<b>x</b>", 15 * 1024 * 1024 / 8))); } },
    };
    return cases;
}

struct PrepassCase
{
    const char *name;
    std::function<QByteArray(qsizetype bytes)> page;
};

const std::vector<PrepassCase> &prepassCases()
{
    static const std::vector<PrepassCase> cases = {
        { "style_rules",
            [](qsizetype bytes) { return page({}, "<style>" + repeated("a{}", bytes / 3) + "</style>"); } },
        // Each pass on the shapes that cost it most: many of what it reads,
        // or one of it that never ends.
        { "at_rules", [](qsizetype bytes) { return page({}, "<style>" + repeated("@a;", bytes / 3) + "</style>"); } },
        { "many_selectors",
            [](qsizetype bytes) { return page({}, "<style>" + repeated("a,", bytes / 2) + "{color:red}</style>"); } },
        { "many_style_elements", [](qsizetype bytes) { return page(repeated("<style>a{}</style>", bytes / 18)); } },
        { "many_attributes", [](qsizetype bytes) { return page("<p" + repeated(" a", bytes / 2) + ">x</p>"); } },
        { "many_styled_attributes",
            [](qsizetype bytes) { return page("<td" + repeated(" width=99999", bytes / 12) + ">x</td>"); } },
        { "many_entities", [](qsizetype bytes) { return page(repeated("&amp;", bytes / 5)); } },
        { "attribute_entities",
            [](qsizetype bytes) { return page("<a href=\"" + repeated("&amp;", bytes / 5) + "\">x</a>"); } },
        { "long_comment", [](qsizetype bytes) { return page("<!--" + repeated("x", bytes) + "-->"); } },
        { "unclosed_comments", [](qsizetype bytes) { return page(repeated("<!--", bytes / 4)); } },
        { "many_tags", [](qsizetype bytes) { return page(repeated("<b>x</b>", bytes / 8)); } },
        { "unclosed_quotes", [](qsizetype bytes) { return page(repeated("<p title=\"", bytes / 10)); } },
        { "word_paragraphs",
            [](qsizetype bytes) {
                return page(repeated("<p class=MsoNormal style='margin:0cm;font-size:12.0pt'><span lang=EN-US>"
                                     "word&nbsp;</span></p>\n",
                                bytes / 96),
                    "<style>p.MsoNormal{margin:0cm}</style>");
            } },
    };
    return cases;
}

// A figure of /proc/self/status (VmRSS, VmHWM) in MiB.
double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Starts the peak anew from what is resident now, so that making the case's
// files does not count.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// In the child: opens the case's page, clicks close, prints the figures.
int runPageCase(const PageCase &pageCase)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    {
        const Files files = pageCase.files();
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            if (!urok::writeFileAtomically(urok::lessonFilePath(dir.path(), file.key()), file.value()).ok())
                return 1;
        }
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    resetPeak();
    const double before = statusMiB("VmRSS");

    QElapsedTimer timer;
    timer.start();
    auto *window = new urok::frmSLOVAR(dir.path());
    window->show();
    // The click comes a moment after the window shows, as a teacher's
    // would, from another thread: while the window's thread lays out, its
    // timers do not run, and the click waits in its queue like a real one.
    QPushButton *close = window->Комманда1;
    const QPointF centre = QRectF(close->rect()).center();
    const QPointF global = close->mapToGlobal(centre);
    // Made here: an event made on another thread would make Qt's pointing
    // device there, a child of the application.
    auto *press = new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, {});
    auto *release = new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, {});
    std::thread teacher([close, press, release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ClickAfterMs));
        QCoreApplication::postEvent(close, press);
        QCoreApplication::postEvent(close, release);
    });
    while (window->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    teacher.join();
    std::printf("open_page_%s_ms %.1f ms\n", pageCase.name, ms);
    std::printf("open_page_%s_mib %.1f MiB\n", pageCase.name, statusMiB("VmHWM") - before);
    std::fflush(stdout);
    delete window;
    return 0;
}

int runPrepassCase(const PrepassCase &prepassCase)
{
#ifdef __GLIBC__
    // A fixed threshold: every large string comes fresh from the system, as
    // when a page first opens. Left to adjust itself, glibc keeps a freed
    // 2 MB string for the next run but not an 8 MB one, and a pass that
    // only copies seems to grow ten times on four times the input.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    for (const qsizetype mib : { 1, 4 }) {
        const QByteArray bytes = prepassCase.page(mib * 1024 * 1024);
        const double ms = bench::medianMs(3, [&](int) { urok::pageHtml(bytes); });
        std::printf("prepass_%s_%lldmb_ms %.1f ms\n", prepassCase.name, static_cast<long long>(mib), ms);
    }
    std::fflush(stdout);
    return 0;
}

// In the parent: runs one case in a child, passes its figures on, and
// reports a child that did not end in time as taking the time limit.
bool runChild(const QString &program, const QString &kind, const QString &name, const QStringList &figures)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, { kind, name });
    if (!child.waitForFinished(TimeLimitMs + 5000)) {
        child.kill();
        child.waitForFinished();
        for (const QString &figure : figures)
            std::printf("%s %d ms (not closed within %d s)\n", qPrintable(figure), TimeLimitMs, TimeLimitMs / 1000);
        std::fflush(stdout);
        return true;
    }
    const QByteArray out = child.readAllStandardOutput();
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fflush(stdout);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args.at(1) == u"--case") {
        for (const PageCase &pageCase : pageCases())
            if (args.at(2) == QLatin1String(pageCase.name))
                return runPageCase(pageCase);
        return 2;
    }
    if (args.size() == 3 && args.at(1) == u"--prepass") {
        for (const PrepassCase &prepassCase : prepassCases())
            if (args.at(2) == QLatin1String(prepassCase.name))
                return runPrepassCase(prepassCase);
        return 2;
    }

    bool ok = true;
    const QString program = QCoreApplication::applicationFilePath();
    for (const PageCase &pageCase : pageCases()) {
        const QString name = QLatin1String(pageCase.name);
        ok &= runChild(program, u"--case"_qs, name, { u"open_page_"_qs + name + u"_ms"_qs });
    }
    for (const PrepassCase &prepassCase : prepassCases()) {
        const QString name = QLatin1String(prepassCase.name);
        ok &= runChild(program, u"--prepass"_qs, name,
            { u"prepass_"_qs + name + u"_1mb_ms"_qs, u"prepass_"_qs + name + u"_4mb_ms"_qs });
    }
    return ok ? 0 : 1;
}
