// The one rule that puts a window in the middle of the screen's work area,
// used by the main window, the page and card windows and the password dialogs.
#include "widgets/ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace urok;

// Checks the centring arithmetic on bare sizes first, then that a real widget is moved to the
// position that arithmetic gives, so the second test relies on the first.
class TestScreenCentre : public QObject
{
    Q_OBJECT

private slots:
    void rectangleLiesInTheMiddle_data();
    void rectangleLiesInTheMiddle();
    void withoutScreenAtTheOrigin();
    void windowMovesToTheMiddle_data();
    void windowMovesToTheMiddle();
};

void TestScreenCentre::rectangleLiesInTheMiddle_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("even") << QSize(200, 100);
    QTest::newRow("odd") << QSize(201, 99);
    QTest::newRow("one pixel") << QSize(1, 1);
    // An oversized rectangle must keep its size and overhang both sides equally: 5000 wide on a
    // work area spanning 0 to 1919, it starts at -1540.
    QTest::newRow("larger than the screen") << QSize(5000, 4000);
}

void TestScreenCentre::rectangleLiesInTheMiddle()
{
    QFETCH(QSize, size);
    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect work = screen->availableGeometry();
    const QRect placed = centredOnScreen(size, screen);
    QCOMPARE(placed.size(), size);
    // QRect::center() rounds to whole pixels, so even and odd sizes can both match exactly: widths
    // 200 and 201 starting at 860 and 859 both centre on 959.
    QCOMPARE(placed.center(), work.center());
}

void TestScreenCentre::withoutScreenAtTheOrigin()
{
    QCOMPARE(centredOnScreen(QSize(300, 200), nullptr), QRect(0, 0, 300, 200));
}

void TestScreenCentre::windowMovesToTheMiddle_data()
{
    QTest::addColumn<bool>("givenScreen");
    QTest::newRow("primary screen by default") << false;
    QTest::newRow("the screen given") << true;
}

void TestScreenCentre::windowMovesToTheMiddle()
{
    QFETCH(bool, givenScreen);
    const QScreen *screen = QGuiApplication::primaryScreen();
    QWidget window;
    window.setFixedSize(321, 123);
    window.move(3, 4);
    // Null here means the primary screen, unlike in centredOnScreen, where it yields the origin.
    centreOnScreen(&window, givenScreen ? screen : nullptr);
    QCOMPARE(window.pos(), centredOnScreen(window.size(), screen).topLeft());
    // Guards against a move that never happened.
    QVERIFY(window.pos() != QPoint(3, 4));
}

QTEST_MAIN(TestScreenCentre)
#include "tst_screencentre.moc"
