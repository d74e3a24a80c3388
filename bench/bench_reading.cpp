// Re-flow and scrolling of a 1000-line lesson text in the real main window.
#include "shell/frmTranslate.h"
#include "state/Twips.h"

#include "BenchUtil.h"

#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace urok;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    QByteArray text = "The Thousand Words of the Benchmark\r\n";
    const char *words[] = {"the", "bridge", "was", "built", "by", "workers", "who", "wanted", "to", "finish",
                           "it", "quickly,", "#", "building", "stone", "bridges", "takes", "years."};
    for (int i = 1; i < 1000; ++i)
        text += QByteArray(words[i % std::size(words)]) + "\r\n";
    QFile file(QDir(dir.path()).filePath(QStringLiteral("tt.dll")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return 1;
    file.close();

    SharedState state;
    SystemRandomSource random;
    AppContext context{state, dir.path(), random, false, {}};
    frmTranslate window(context);
    window.resize(1280, 800);
    if (!window.Form_Load().ok()) {
        std::fprintf(stderr, "bench_reading: the lesson text was not read\n");
        return 1;
    }
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "bench_reading: the window was not shown\n");
        return 1;
    }

    // A resize alternating between two widths; each runs the whole resize
    // sequence (frame, re-flow, band) and updates the labels.
    const QSize sizes[] = {QSize(1280, 800), QSize(1000, 800)};
    for (int i = 0; i < 10; ++i) // warm up
        window.resize(sizes[i % 2]);
    // The resize is delivered synchronously: the resize() call runs the whole
    // resize sequence. The repaint that follows is timed on its own.
    std::vector<double> reflow, repaint;
    for (int i = 0; i < 201; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.resize(sizes[(i + 1) % 2]);
        reflow.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (window.btnUP->x() != twipsToPx(window.outerWidth() - 800)) {
            std::fprintf(stderr, "bench_reading: the resize was not handled at once\n");
            return 1;
        }
        timer.restart();
        QCoreApplication::processEvents();
        repaint.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    bench::report("reflow_1000_ms", bench::median(reflow), "ms");
    bench::report("repaint_1000_ms", bench::median(repaint), "ms");

    // One press of the down button; back to the top when it reaches the end.
    const double scroll = bench::medianMs(301, [&](int) {
        if (!window.btnDown->isEnabled()) { // at the end: back to the top (a rare outlier)
            while (window.btnUP->isEnabled())
                window.btnUP->click();
            window.btnDown->setEnabled(true);
        }
        window.btnDown->click();
    });
    bench::report("scroll_step_ms", scroll, "ms");
    return 0;
}
