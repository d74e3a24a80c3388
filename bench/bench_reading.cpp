// Re-flow and scrolling in the real main window, on lesson texts of 1000 and
// 100 lines (the ratio shows how the cost grows with the text).
#include "reading/WordNavigation.h"
#include "shell/frmTranslate.h"
#include "widgets/Twips.h"
#include "widgets/WrapButton.h"

#include "BenchUtil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace urok;

namespace {

struct Window
{
    QTemporaryDir dir;
    SharedState state;
    SystemRandomSource random;
    AppContext context { state, random };
    std::unique_ptr<frmTranslate> window;

    bool open(int lines)
    {
        QByteArray text = "The Words of the Benchmark\r\n";
        const char *words[] = { "the", "bridge", "was", "built", "by", "workers", "who", "wanted", "to", "finish", "it",
            "quickly,", "#", "building", "stone", "bridges", "takes", "years." };
        for (int i = 1; i < lines; ++i)
            text += QByteArray(words[size_t(i) % std::size(words)]) + "\r\n";
        QFile file(QDir(dir.path()).filePath(QStringLiteral("tt.dll")));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
        file.close();
        context.lessonDir = dir.path();
        window = std::make_unique<frmTranslate>(context);
        window->resize(1280, 800);
        if (!window->Form_Load().ok())
            return false;
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
};

// A resize alternating between two widths. The resize is delivered at once:
// the resize() call runs the whole resize sequence (frame, re-flow, band).
// The repaint that follows is the toolkit's and is timed on its own.
bool measureReflow(frmTranslate &window, double &reflowMs, double &repaintMs)
{
    const QSize sizes[] = { QSize(1280, 800), QSize(1000, 800) };
    for (int i = 0; i < 10; ++i) {
        window.resize(sizes[i % 2]);
        QCoreApplication::processEvents();
    }
    std::vector<double> reflow, repaint;
    for (int i = 0; i < 201; ++i) {
        QElapsedTimer timer;
        timer.start();
        window.resize(sizes[(i + 1) % 2]);
        reflow.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (window.btnUP->x() != twipsToPx(window.outerWidth() - 800))
            return false; // the resize was not handled at once
        timer.restart();
        QCoreApplication::processEvents();
        repaint.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    reflowMs = bench::median(reflow);
    repaintMs = bench::median(repaint);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::offscreenWithoutDisplay();
    QApplication app(argc, argv);

    Window large, small;
    if (!large.open(1000) || !small.open(100)) {
        std::fprintf(stderr, "bench_reading: the lesson windows could not be opened\n");
        return 1;
    }
    small.window->hide();
    double reflow = 0, repaint = 0, reflow100 = 0, repaint100 = 0;
    if (!measureReflow(*large.window, reflow, repaint)) {
        std::fprintf(stderr, "bench_reading: the resize was not handled at once\n");
        return 1;
    }
    large.window->hide();
    small.window->show();
    if (!QTest::qWaitForWindowExposed(small.window.get()) || !measureReflow(*small.window, reflow100, repaint100))
        return 1;
    small.window->hide();
    large.window->show();
    if (!QTest::qWaitForWindowExposed(large.window.get()))
        return 1;

    // One press of the down button; back to the top when it reaches the end.
    frmTranslate &window = *large.window;
    const double scroll = bench::medianMs(301, [&](int) {
        if (!window.btnDown->isEnabled()) { // at the end: back to the top (a rare outlier)
            while (window.btnUP->isEnabled())
                window.btnUP->click();
            window.btnDown->setEnabled(true);
        }
        window.btnDown->click();
    });

    // One Down key in the reading text, from the band's last line on: each
    // moves the text a line through the buttons. Sent to the focus stop and
    // passed on to the window as a key press is; like the press of the button
    // above, the repaint that follows is not timed.
    window.activateWindow();
    const int wordCount = window.labelModel().count() - 1;
    const auto below
        = [&] { return stepWord(window.labelModel(), wordCount, window.textFocusWord(), WordStep::LineBelow); };
    const auto toBandBottom = [&] {
        while (window.btnUP->isEnabled())
            window.btnUP->click();
        window.btnDown->setEnabled(true);
        window.btnexit->setFocus();
        window.textFocusStop()->setFocus(Qt::TabFocusReason);
        while (window.textFocusWord() >= 0 && below() != window.textFocusWord() && window.labelModel().visible(below()))
            QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    };
    toBandBottom();
    if (window.textFocusWord() < 0) {
        std::fprintf(stderr, "bench_reading: no word took the keyboard focus\n");
        return 1;
    }
    int moved = 0;
    const double keyStep = bench::medianMs(301, [&](int) {
        if (below() == window.textFocusWord())
            toBandBottom(); // at the last line: back to the top (a rare outlier)
        const float top = window.labelModel().top(1);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(window.textFocusStop(), &down);
        moved += window.labelModel().top(1) != top;
    });
    if (moved < 250) {
        std::fprintf(stderr, "bench_reading: only %d of the Down keys moved the text\n", moved);
        return 1;
    }

    bench::report("reflow_1000_ms", reflow, "ms");
    bench::report("reflow_100_ms", reflow100, "ms");
    bench::report("repaint_1000_ms", repaint, "ms");
    bench::report("scroll_step_ms", scroll, "ms");
    bench::report("key_scroll_step_ms", keyStep, "ms");
    return 0;
}
