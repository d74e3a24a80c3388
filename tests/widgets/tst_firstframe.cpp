#include "widgets/FirstFrame.h"

#include <QtTest>

using namespace urok;

namespace {

// Counts the paint events of a widget, and notes how many had passed when
// the first-frame call came.
struct Paints : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

class TestFirstFrame : public QObject
{
    Q_OBJECT

private slots:
    void calledOnceAfterTheFirstPaint();
};

void TestFirstFrame::calledOnceAfterTheFirstPaint()
{
    QWidget window;
    window.resize(200, 100);
    Paints paints;
    window.installEventFilter(&paints);
    int calls = 0;
    int paintsAtCall = -1;
    afterFirstFrame(&window, [&] {
        ++calls;
        paintsAtCall = paints.count;
    });
    QCoreApplication::processEvents();
    QTest::qWait(20);
    QCOMPARE(calls, 0); // not before the window is shown and painted

    window.show();
    QVERIFY(QTest::qWaitFor([&] { return calls > 0; }));
    QCOMPARE(paintsAtCall, 1);
    window.repaint();
    window.hide();
    window.show();
    QTest::qWait(20);
    QCOMPARE(calls, 1);
}

QTEST_MAIN(TestFirstFrame)
#include "tst_firstframe.moc"
