// open_page_ms: opening frmSLOVAR on a 200 KB dictionary page, from creating
// the window until its page has been painted for the first time; the median
// of several openings. The page is a word processor's two-column table; two
// more figures show the same size as a bare table (three times the rows) and
// as plain paragraphs, since table layout is what costs most.
//
// open_page_corpus_ms: the same for the slowest page of the word-processor
// corpus (tests/fixtures/pages/wordprocessor/), its pictures beside it.
// rewrite_page_ms: of open_page_ms, the time of rewriting the page as a
// browser shows it (pages/WordPages.h). rss_tables_window_mib: the resident
// memory with the tables window open on the sample lesson, and after it has
// shown every corpus page.

#include "io/FileAccess.h"
#include "io/TextCodec.h"
#include "pages/PageHtml.h"
#include "pages/WordPages.h"
#include "pages/ui/PageView.h"
#include "pages/ui/frmSLOVAR.h"
#include "pages/ui/frmTAB.h"

#include "BenchUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

enum class Shape { WordTable, DenseTable, Paragraphs };

// A dictionary page of about `targetBytes`, in Windows-1251 with no charset
// declared and its style sheet inside a comment, as older editors write it.
// WordTable is a two-column table with a word processor's markup around each
// cell; DenseTable the same table with bare cells, so three times the rows;
// Paragraphs one paragraph per word.
QByteArray dictionaryPage(Shape shape, qsizetype targetBytes)
{
    QString html = QStringLiteral(
        "<html><head><title>Словарь</title>\r\n<style>\r\n<!--\r\n"
        "p.MsoNormal, li.MsoNormal {margin:0cm; font-size:12.0pt; font-family:\"Times New Roman\";}\r\n"
        "td {border:solid windowtext 1.0pt; padding:0cm 5.4pt 0cm 5.4pt;}\r\n-->\r\n</style></head>\r\n"
        "<body lang=RU><div class=Section1>\r\n");
    QString row;
    QString tail = QStringLiteral("</div></body></html>\r\n");
    switch (shape) {
    case Shape::WordTable:
        html += QStringLiteral("<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0 "
                               "style='border-collapse:collapse;border:none'>\r\n");
        row = QStringLiteral(
            "<tr>\r\n  <td width=295 valign=top style='width:221.4pt;border:solid windowtext 1.0pt;\r\n"
            "  padding:0cm 5.4pt 0cm 5.4pt'>\r\n  <p class=MsoNormal><span lang=EN-US style='font-size:12.0pt;\r\n"
            "  font-family:\"Times New Roman\"'>locomotive %1<o:p></o:p></span></p>\r\n  </td>\r\n"
            "  <td width=295 valign=top style='width:221.4pt;border:solid windowtext 1.0pt;\r\n"
            "  border-left:none;padding:0cm 5.4pt 0cm 5.4pt'>\r\n  <p class=MsoNormal><span "
            "style='font-size:12.0pt;\r\n"
            "  font-family:\"Times New Roman\"'>паровоз, локомотив %1<o:p></o:p></span></p>\r\n  </td>\r\n </tr>\r\n");
        tail.prepend(QStringLiteral("</table>\r\n"));
        break;
    case Shape::DenseTable:
        html += QStringLiteral("<table border=1 cellspacing=0 cellpadding=0>\r\n");
        row = QStringLiteral("<tr><td width=295><p class=MsoNormal>locomotive %1</p></td>"
                             "<td width=295><p class=MsoNormal>паровоз, локомотив %1</p></td></tr>\r\n");
        tail.prepend(QStringLiteral("</table>\r\n"));
        break;
    case Shape::Paragraphs:
        row = QStringLiteral("<p class=MsoNormal><b>locomotive %1</b> — паровоз, локомотив %1</p>\r\n");
        break;
    }
    for (int n = 1; html.size() + tail.size() < targetBytes; ++n)
        html += row.arg(n);
    html += tail;
    return urok::encodeCp1251(html);
}

class FirstPaint final : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

const QString Corpus = QStringLiteral(UROK_FIXTURES "/pages/wordprocessor");

// The resident memory of this process.
double rssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Copies the files of `from` (one level of subfolders: Word's NAME_files)
// into `to`.
bool copyFolder(const QString &from, const QString &to)
{
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir()) {
            if (!QDir().mkpath(target))
                return false;
            for (const QFileInfo &file : QDir(entry.filePath()).entryInfoList(QDir::Files))
                if (!QFile::copy(file.filePath(), target + u'/' + file.fileName()))
                    return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// The median time over several openings of frmSLOVAR on `page`; -1 on failure.
// The files of `besides` lie beside it.
double medianOpening(const QByteArray &page, const QString &besides = QString())
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return -1;
    if (!besides.isEmpty() && !copyFolder(besides, dir.path()))
        return -1;
    if (!urok::writeFileAtomically(urok::lessonFilePath(dir.path(), QStringLiteral("slovar1.htm")), page).ok())
        return -1;

    constexpr int Runs = 25;
    std::vector<double> times;
    for (int run = 0; run < Runs + 1; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto *window = new urok::frmSLOVAR(dir.path());
        FirstPaint paint;
        window->WebBrowser1->viewport()->installEventFilter(&paint);
        window->show();
        while (!paint.painted && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        window->WebBrowser1->viewport()->removeEventFilter(&paint);
        delete window;
        QCoreApplication::processEvents();
        if (!paint.painted)
            return -1;
        if (run > 0) // the first opening warms caches and fonts
            times.push_back(ms);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);

    const struct
    {
        const char *figure;
        Shape shape;
    } figures[] = {
        { "open_page_ms", Shape::WordTable },
        { "open_page_dense_table_ms", Shape::DenseTable },
        { "open_page_paragraphs_ms", Shape::Paragraphs },
    };
    for (const auto &figure : figures) {
        const double ms = medianOpening(dictionaryPage(figure.shape, 200 * 1024));
        if (ms < 0)
            return 1;
        std::printf("%s %.1f ms\n", figure.figure, ms);
        std::fflush(stdout);
    }

    const QByteArray dictionary = dictionaryPage(Shape::WordTable, 200 * 1024);
    const QString decoded = urok::unwrapStyleSheets(urok::decodePage(dictionary));
    bench::report("rewrite_page_ms", bench::medianMs(25, [&](int) { urok::browserLikeHtml(decoded); }), "ms");

    // The slowest corpus page, opened as the dictionary.
    double slowest = 0;
    QString slowestName;
    for (const QFileInfo &page : QDir(Corpus).entryInfoList({ QStringLiteral("*.htm") }, QDir::Files)) {
        QByteArray bytes;
        if (!urok::readWholeFile(page.filePath(), bytes, urok::MaxPageBytes).ok())
            return 1;
        const double ms = medianOpening(bytes, Corpus);
        if (ms < 0)
            return 1;
        if (ms > slowest) {
            slowest = ms;
            slowestName = page.fileName();
        }
    }
    std::printf("open_page_corpus_ms %.1f ms (%s)\n", slowest, qPrintable(slowestName));
    std::fflush(stdout);

    // The tables window on the sample lesson, then on every corpus page.
    {
        urok::frmTAB window(QStringLiteral(UROK_SAMPLE_LESSON));
        window.show();
        QCoreApplication::processEvents();
        bench::report("rss_tables_window_mib", rssMiB(), "MiB");
        for (const QFileInfo &page : QDir(Corpus).entryInfoList({ QStringLiteral("*.htm") }, QDir::Files)) {
            window.WebBrowser1->navigate(page.filePath());
            QCoreApplication::processEvents();
        }
        bench::report("rss_tables_window_corpus_mib", rssMiB(), "MiB");
    }
    return 0;
}
