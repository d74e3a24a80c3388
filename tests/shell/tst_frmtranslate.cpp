#include "shell/Application.h"
#include "shell/frmTranslate.h"
#include "widgets/Twips.h"
#include "widgets/WordLabel.h"
#include "widgets/WrapButton.h"

#include "support/LessonFixture.h"
#include "support/MainWindow.h"
#include "support/Modal.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using namespace urok;

namespace {

struct MainWindow : MainWindowFixture<>
{
    explicit MainWindow(const QStringList &lines = LessonFixture::longText(300), QSize size = QSize(800, 600))
    {
        lesson.writeLines(QStringLiteral("tt.dll"), lines);
        open(size);
    }
};

int px(double twips)
{
    return twipsToPx(twips);
}

// Counts every message box that comes up while it lives and answers it No,
// so that a box opened by accident neither hangs the test nor ends the run.
class MessageBoxWatch
{
public:
    MessageBoxWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++opened;
                box->button(QMessageBox::No)->click();
            }
        });
        m_timer.start(5);
    }
    int opened = 0;

private:
    QTimer m_timer;
};

// The index of the lowest and of the highest word label shown, or -1.
std::pair<int, int> shownRange(const frmTranslate &w)
{
    int first = -1, last = -1;
    for (int i = 0; i < int(w.text.size()); ++i) {
        if (w.text[size_t(i)]->isVisible()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return { first, last };
}

// A point between the frame lines, over a word shown there: the label
// passes the wheel on to the window.
QPoint textArea(const frmTranslate &w)
{
    for (size_t i = 2; i < w.text.size(); ++i) {
        if (w.text[i]->isVisible() && !w.text[i]->text().isEmpty())
            return w.text[i]->geometry().center();
    }
    return QPoint(px(2000), px((w.lineUp.Y1 + w.LineDown.Y1) / 2));
}

// A wheel turn as the window system delivers it: to the window, which hands
// it to the widget under the pointer. Only a spontaneous event goes on from
// a label or button that ignores it to the main window, and sendEvent()
// would clear that flag, hence notify().
void turnWheel(frmTranslate &w, int angleDelta, QPoint at)
{
    QWheelEvent event(
        at, w.mapToGlobal(at), QPoint(), QPoint(0, angleDelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(w.windowHandle(), &event);
}

} // namespace

class TestFrmTranslate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void design();
    void focusOrder();
    void frameFollowsOuterSize_data();
    void frameFollowsOuterSize();
    void startsMaximised();
    void shownMaximisedDuringTheLoad();
    void labelsShowTheModel();
    void scrollButtons();
    void resizeAfterScrollingKeepsOffset();
    void reflowEnablesButtonsWithTextBeyond();
    void readToTheEndThenMaximised();
    void spaceNeverReachesExit_data();
    void spaceNeverReachesExit();
    void wheelAndKeysPressTheButtons_data();
    void wheelAndKeysPressTheButtons();
    void wheelAndKeysStopAtTheEnds();
    void exitConfirmation_data();
    void exitConfirmation();
    void closeBoxLeavesOtherWindowsOpen();
};

void TestFrmTranslate::initTestCase()
{
    installTranslations();
}

void TestFrmTranslate::design()
{
    MainWindow w;
    QCOMPARE(w->windowTitle(), QStringLiteral("Задание №1"));

    QLabel *instruction = w->met1[0];
    QCOMPARE(instruction->objectName(), QStringLiteral("met1"));
    QCOMPARE(instruction->text(), QStringLiteral("Пользуясь словарем новых слов, переведите текст на экране."));
    QCOMPARE(instruction->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    QVERIFY(instruction->wordWrap());
    QVERIFY(instruction->alignment() & Qt::AlignHCenter);
    QVERIFY(instruction->font().bold());
    QCOMPARE(instruction->font().pointSizeF(), 12.0);

    const QCursor hand = w->btnUP->cursor();
    QCOMPARE(hand.shape(), Qt::BitmapCursor);
    struct Expected
    {
        QPushButton *button;
        const char *name;
        const char *caption;
        bool shown;
        bool handCursor;
    };
    const Expected expected[] = {
        { w->btn1, "btn1", "Задание 1", true, true },
        { w->btnSlovar, "btnSlovar", "словарь", true, true },
        { w->btnGOOD, "btnGOOD", "показать перевод", true, true },
        { w->btnVOPenglish, "btnVOPenglish", "Задание 2", true, true },
        { w->btnTRANSengl, "btnTRANSengl", "Задание 3", true, true },
        { w->btn4, "btn4", "Задание 4", true, true },
        { w->btnTAB, "btnTAB", "таблицы", true, true },
        { w->btnEND4, "btnEND4", "я закончил 4 задание", false, true },
        { w->btnexit, "btnexit", "Выход", true, true },
        { w->Комманда1, "Комманда1", "настройка", false, false },
        { w->Комманда2, "Комманда2", "сбросить все флаги", false, false },
        { w->btnUP, "btnUP", "", true, true },
        { w->btnDown, "btnDown", "", true, true },
    };
    for (const Expected &e : expected) {
        QCOMPARE(e.button->objectName(), QString::fromUtf8(e.name));
        QCOMPARE(e.button->text(), QString::fromUtf8(e.caption));
        QCOMPARE(e.button->isVisible(), e.shown);
        QCOMPARE(e.button->cursor().shape(), e.handCursor ? Qt::BitmapCursor : Qt::ArrowCursor);
        if (e.handCursor)
            QCOMPARE(e.button->cursor().pixmap().cacheKey(), hand.pixmap().cacheKey());
    }
    QCOMPARE(w->btnUP->accessibleName(), QStringLiteral("Прокрутить вверх"));
    QCOMPARE(w->btnDown->accessibleName(), QStringLiteral("Прокрутить вниз"));
    QVERIFY(!w->btnUP->icon().isNull());
    QVERIFY(w->btnUP->isEnabled() && w->btnDown->isEnabled());

    // The word labels: 0 empty, 1 the title, k line k.
    QCOMPARE(int(w->text.size()), 302);
    QCOMPARE(w->text[0]->text(), QString());
    QCOMPARE(w->text[1]->text(), QStringLiteral("A Long Title"));
    QCOMPARE(w->text[2]->text(), QStringLiteral("word0"));
    QCOMPARE(w->text[301]->objectName(), QStringLiteral("text"));
    QCOMPARE(w->text[301]->index(), 301);
    QCOMPARE(w->text[301]->property("index"), QVariant(301));
    QCOMPARE(instruction->property("index"), QVariant(0));
}

void TestFrmTranslate::focusOrder()
{
    LessonFixture lesson;
    lesson.writeLines(QStringLiteral("tt.dll"), { QStringLiteral("T") });
    SharedState state;
    SystemRandomSource random;
    // With the authoring buttons shown, all but btnEND4 take part.
    AppContext context(state, random);
    context.lessonDir = lesson.path();
    context.authorMode = true;
    frmTranslate w(context);
    QVERIFY(w.Form_Load().ok());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.btnUP);

    QStringList order;
    QWidget *widget = w.btnUP;
    do {
        if (qobject_cast<QPushButton *>(widget) && widget->isVisible())
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != w.btnUP);
    QCOMPARE(order,
        QStringList({ "btnUP", "btnDown", "btnexit", "btnSlovar", "btnGOOD", "btnVOPenglish", "btnTRANSengl", "btn4",
            "btn1", "btnTAB", "Комманда1", "Комманда2" }));
}

void TestFrmTranslate::frameFollowsOuterSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1024, 700);
    QTest::newRow("narrower than the command bar") << QSize(500, 400);
    QTest::newRow("lower than 2500 twips") << QSize(400, 150);
}

void TestFrmTranslate::frameFollowsOuterSize()
{
    QFETCH(QSize, size);
    MainWindow w;
    w->resize(size);
    QTRY_COMPARE(w->size(), size);
    // W and H are the whole window's, frame included.
    const float W = w->outerWidth();
    const float H = w->outerHeight();
    QCOMPARE(W, float(w->frameGeometry().width() * 15));
    QCOMPARE(H, float(w->frameGeometry().height() * 15));

    QCOMPARE(w->btnUP->pos(), QPoint(px(W - 800), px(1000)));
    QCOMPARE(w->btnDown->pos(), QPoint(px(W - 800), px(H - 2500)));
    QCOMPARE(w->btnUP->size(), twipsSize(615, 1095));
    QCOMPARE(w->lineUp.X1, 350.0f);
    QCOMPARE(w->lineUp.X2, W - 350);
    QCOMPARE(w->lineUp.Y1, 720.0f);
    QCOMPARE(w->lineUp.Y2, 720.0f);
    QCOMPARE(w->LineDown.X1, 350.0f);
    QCOMPARE(w->LineDown.X2, W - 350);
    QCOMPARE(w->LineDown.Y1, H - 1350);
    QCOMPARE(w->LineDown.Y2, H - 1350);
    QCOMPARE(w->met1[0]->geometry(), QRect(px(350), 0, px(W - 700), px(615)));
    QCOMPARE(w->Комманда1->pos(), QPoint(w->btnUP->x(), px(2640)));
    QCOMPARE(w->Комманда2->pos(), QPoint(w->btnUP->x(), px(3480)));

    // The command bar moves only up and down, never sideways.
    const std::pair<QPushButton *, int> bar[] = { { w->btn1, 120 }, { w->btnSlovar, 1200 }, { w->btnGOOD, 2280 },
        { w->btnVOPenglish, 3480 }, { w->btnTRANSengl, 4560 }, { w->btn4, 5760 }, { w->btnTAB, 6840 },
        { w->btnEND4, 7920 }, { w->btnexit, 9240 } };
    for (const auto &[button, left] : bar)
        QCOMPARE(button->geometry(), QRect(px(left), px(H - 1215), button == w->btnexit ? px(855) : px(975), px(615)));
}

void TestFrmTranslate::startsMaximised()
{
    MainWindow w;
    w->showAtStart();
    QTRY_VERIFY(w->isMaximized());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_COMPARE(w->frameGeometry().width(), screen.width());
    QCOMPARE(w->btnUP->x(), px(w->outerWidth() - 800));

    w->showNormal();
    QTRY_VERIFY(!w->isMaximized());
    QTRY_COMPARE(w->size(), twipsSize(10155, 6975));
    QTRY_COMPARE(w->geometry().center(), screen.center());
    QCOMPARE(w->btnUP->x(), px(w->outerWidth() - 800));
}

void TestFrmTranslate::shownMaximisedDuringTheLoad()
{
    // As at start: shown, maximised, once the text is read and before the
    // words are laid out. The window system has the new size at once; the
    // widget hears of it with the next events.
    MainWindowFixture<> fixture;
    fixture.lesson.writeLines(QStringLiteral("tt.dll"), LessonFixture::longText(300));
    fixture.window = std::make_unique<frmTranslate>(fixture.context);
    frmTranslate &w = *fixture.window;
    QVERIFY(w.Form_Load([&w] { w.showAtStart(); }).ok());
    if (w.windowHandle()->geometry().size() == w.size())
        QSKIP("this platform tells the widget its maximised size at once");

    // Painted before that news arrives, the window still shows its words.
    const QImage early = w.grab().toImage();
    const auto [first, last] = shownRange(w);
    QVERIFY(first >= 0 && last > first + 10);
    const QRect word = w.text[size_t(last)]->geometry();
    bool inked = false;
    for (int y = word.top(); y <= word.bottom() && !inked; ++y)
        for (int x = word.left(); x <= word.right() && !inked; ++x)
            inked = early.pixelColor(x, y).lightness() < 128;
    QVERIFY2(inked, "the last word shown was not painted");

    // Once it arrives, the words are laid out at the size shown.
    QTRY_VERIFY(w.isMaximized());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.size(), w.windowHandle()->geometry().size());
    const WordLabelModel &model = w.labelModel();
    for (int i = 0; i < model.count(); ++i) {
        QCOMPARE(w.text[size_t(i)]->pos(), QPoint(px(model.left(i)), px(model.top(i))));
        QCOMPARE(w.text[size_t(i)]->isVisible(), model.visible(i));
    }
    QCOMPARE(w.btnUP->x(), px(w.outerWidth() - 800));
}

void TestFrmTranslate::labelsShowTheModel()
{
    MainWindow w;
    w->resize(640, 480);
    const WordLabelModel &model = w->labelModel();
    int shown = 0;
    for (int i = 0; i < model.count(); ++i) {
        QCOMPARE(w->text[size_t(i)]->text(), model.caption(i));
        QCOMPARE(w->text[size_t(i)]->pos(), QPoint(px(model.left(i)), px(model.top(i))));
        QCOMPARE(w->text[size_t(i)]->isVisible(), model.visible(i));
        // Auto-size: the label is as wide as its caption.
        QCOMPARE(w->text[size_t(i)]->width(), w->text[size_t(i)]->fontMetrics().horizontalAdvance(model.caption(i)));
        if (model.visible(i)) {
            ++shown;
            QVERIFY(model.top(i) >= 800 && model.top(i) <= w->outerHeight() - 1700);
        }
    }
    QVERIFY(shown > 10);
    QVERIFY(!w->text.back()->isVisible());
}

void TestFrmTranslate::scrollButtons()
{
    MainWindow w;
    const float titleTop = w->labelModel().top(1);
    QTest::mouseClick(w->btnUP, Qt::LeftButton);
    QVERIFY(!w->btnUP->isEnabled()); // the title was shown: nothing moves
    QCOMPARE(w->labelModel().top(1), titleTop);

    QTest::mouseClick(w->btnDown, Qt::LeftButton);
    QVERIFY(w->btnUP->isEnabled());
    QCOMPARE(w->text[1]->y(), px(titleTop) - 27); // 400 twips, on the pixel grid
    QVERIFY(!w->text[1]->isVisible());

    int presses = 0;
    while (w->btnDown->isEnabled() && presses < 1000) {
        QTest::mouseClick(w->btnDown, Qt::LeftButton);
        ++presses;
    }
    QVERIFY(!w->btnDown->isEnabled());
    QVERIFY(w->text.back()->isVisible());

    QTest::mouseClick(w->btnUP, Qt::LeftButton);
    QVERIFY(w->btnDown->isEnabled());
}

void TestFrmTranslate::resizeAfterScrollingKeepsOffset()
{
    MainWindow w;
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w->btnDown, Qt::LeftButton);
    const int titleY = w->text[1]->y();
    w->resize(700, 500);
    QTRY_COMPARE(w->width(), 700);
    QCOMPARE(w->text[1]->y(), titleY);
    QCOMPARE(w->text[1]->x(), px(std::fabs(w->labelModel().width(1) / 2 - w->outerWidth() / 2)));
}

void TestFrmTranslate::reflowEnablesButtonsWithTextBeyond()
{
    MainWindow w({ "Title", "one", "two", "three", "four", "five", "six" });
    QTest::mouseClick(w->btnDown, Qt::LeftButton);
    QTest::mouseClick(w->btnUP, Qt::LeftButton);
    QVERIFY(!w->btnDown->isEnabled());
    QVERIFY(!w->btnUP->isEnabled());
    // Narrower and lower: the words no longer fit, and the way to them opens.
    w->resize(300, 200);
    QTRY_COMPARE(w->width(), 300);
    QVERIFY(!w->text.back()->isVisible());
    QVERIFY(w->btnDown->isEnabled());
    QVERIFY(!w->btnUP->isEnabled()); // the title is shown: nothing above
    int presses = 0;
    while (w->btnDown->isEnabled() && presses < 100) {
        QTest::mouseClick(w->btnDown, Qt::LeftButton);
        ++presses;
    }
    QVERIFY(w->text.back()->isVisible());
    QVERIFY(w->btnUP->isEnabled());
    const int titleY = w->text[1]->y();
    // A re-flow never disables: back at the first size the text would fit,
    // but it keeps its offset, and the way back up stays open.
    w->resize(800, 600);
    QTRY_COMPARE(w->width(), 800);
    QCOMPARE(w->text[1]->y(), titleY);
    QVERIFY(!w->text[1]->isVisible());
    QVERIFY(w->btnUP->isEnabled());
    while (!w->text[1]->isVisible() && presses-- > 0)
        QTest::mouseClick(w->btnUP, Qt::LeftButton);
    QVERIFY(w->text[1]->isVisible());
}

void TestFrmTranslate::readToTheEndThenMaximised()
{
    // Narrow enough that, read to the end and maximised, every line of the
    // text stands above the band.
    MainWindow w(LessonFixture::longText(300), QSize(300, 400));
    const int titleY = w->text[1]->y();
    int downPresses = 0;
    while (w->btnDown->isEnabled() && downPresses < 1000) {
        QTest::mouseClick(w->btnDown, Qt::LeftButton);
        ++downPresses;
    }
    QVERIFY(w->text.back()->isVisible());
    const int scrolledY = w->text[1]->y();
    const float scrolledTop = w->labelModel().top(1);

    w->showMaximized();
    QTRY_VERIFY(w->isMaximized());
    QTRY_VERIFY(w->width() > 300);
    // The re-flow keeps the offset: the text is laid out again from the
    // title's top, and nothing moves it on from there.
    const WordLabelModel &model = w->labelModel();
    const int last = int(w->text.size()) - 1;
    QCOMPARE(model.top(0), scrolledTop);
    QCOMPARE(model.top(1), scrolledTop);
    QCOMPARE(w->text[0]->y(), scrolledY);
    QCOMPARE(w->text[1]->y(), scrolledY);
    QVERIFY(model.top(last) < 800);
    QCOMPARE(shownRange(*w.window).first, -1);
    // The way back is open, and takes as many presses as the way down: one
    // line each but the last, which finds the title shown and moves nothing.
    QVERIFY(w->btnUP->isEnabled());
    QVERIFY(!w->btnDown->isEnabled());
    for (int press = 1; press < downPresses; ++press) {
        const int before = w->text[1]->y();
        QTest::mouseClick(w->btnUP, Qt::LeftButton);
        QCOMPARE(w->text[1]->y(), before + 27); // 400 twips, on the pixel grid
    }
    QCOMPARE(w->text[1]->y(), titleY);
    QVERIFY(w->text[1]->isVisible());
    QVERIFY(w->btnUP->isEnabled());
    QTest::mouseClick(w->btnUP, Qt::LeftButton);
    QVERIFY(!w->btnUP->isEnabled());
    QCOMPARE(w->text[1]->y(), titleY);
}

void TestFrmTranslate::spaceNeverReachesExit_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a long text") << LessonFixture::longText(300);
    QTest::newRow("a text that fits") << QStringList { "Title", "one", "line" };
}

void TestFrmTranslate::spaceNeverReachesExit()
{
    QFETCH(QStringList, lines);
    MainWindow w(lines);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QCOMPARE(QApplication::focusWidget(), w->btnUP);
    MessageBoxWatch boxes;

    // The first Space finds the title shown: the up button disables itself
    // and hands the focus to the down button.
    QTest::keyClick(w->windowHandle(), Qt::Key_Space);
    QVERIFY(!w->btnUP->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->btnDown);

    int presses = 0;
    while (w->btnDown->isEnabled() && presses < 1000) {
        QTest::keyClick(w->windowHandle(), Qt::Key_Space);
        ++presses;
    }
    QVERIFY(!w->btnDown->isEnabled());
    QVERIFY(w->text.back()->isVisible());
    const bool scrolled = lines.size() > 3;
    QCOMPARE(w->btnUP->isEnabled(), scrolled);
    // The focus went to the other scroll button, or, with both disabled, to
    // none: never along the chain to "Выход".
    QCOMPARE(QApplication::focusWidget(), scrolled ? static_cast<QWidget *>(w->btnUP) : nullptr);
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(w->windowHandle(), Qt::Key_Space);
        QVERIFY(QApplication::focusWidget() != w->btnexit);
    }
    QTest::qWait(20);
    QCOMPARE(boxes.opened, 0);
    QCOMPARE(w.quits, 0);
}

void TestFrmTranslate::wheelAndKeysPressTheButtons_data()
{
    QTest::addColumn<QList<int>>("wheel");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("lines"); // lines moved up, as presses of btnDown
    QTest::newRow("a notch towards the user") << QList<int> { -120 } << 0 << 1;
    QTest::newRow("a notch away from the user") << QList<int> { 120 } << 0 << -1;
    QTest::newRow("two notches in one turn") << QList<int> { -240 } << 0 << 2;
    QTest::newRow("touchpad steps short of a notch") << QList<int> { -40, -40 } << 0 << 0;
    QTest::newRow("touchpad steps that make a notch") << QList<int> { -40, -40, -40 } << 0 << 1;
    QTest::newRow("Page Down") << QList<int> {} << int(Qt::Key_PageDown) << 1;
    QTest::newRow("Page Up") << QList<int> {} << int(Qt::Key_PageUp) << -1;
}

void TestFrmTranslate::wheelAndKeysPressTheButtons()
{
    QFETCH(QList<int>, wheel);
    QFETCH(int, key);
    QFETCH(int, lines);
    MainWindow w;
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    for (int i = 0; i < 3; ++i)
        w->btnDown->click();
    // What the buttons do from here, in a second window.
    MainWindow reference;
    for (int i = 0; i < 3 + std::max(lines, 0); ++i)
        reference->btnDown->click();
    for (int i = 0; i < -lines; ++i)
        reference->btnUP->click();

    QVERIFY(qobject_cast<WordLabel *>(w->childAt(textArea(*w.window))));
    for (int delta : wheel)
        turnWheel(*w.window, delta, textArea(*w.window));
    if (key)
        QTest::keyClick(w->windowHandle(), Qt::Key(key));
    for (int i = 0; i < int(w->text.size()); ++i) {
        QCOMPARE(w->labelModel().top(i), reference->labelModel().top(i));
        QCOMPARE(w->text[size_t(i)]->isVisible(), reference->text[size_t(i)]->isVisible());
    }
}

void TestFrmTranslate::wheelAndKeysStopAtTheEnds()
{
    MainWindow w;
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    const float titleTop = w->labelModel().top(1);
    // Up at the start: the title is shown, the up button disables itself.
    turnWheel(*w.window, 120, textArea(*w.window));
    QVERIFY(!w->btnUP->isEnabled());
    QCOMPARE(w->labelModel().top(1), titleTop);
    QTest::keyClick(w->windowHandle(), Qt::Key_PageUp);
    QCOMPARE(w->labelModel().top(1), titleTop);

    // The wheel over the command bar or the instruction line scrolls nothing.
    turnWheel(*w.window, -120, w->btn4->geometry().center());
    turnWheel(*w.window, -120, w->met1[0]->geometry().center());
    QCOMPARE(w->labelModel().top(1), titleTop);

    int notches = 0;
    while (w->btnDown->isEnabled() && notches < 1000) {
        turnWheel(*w.window, -120, textArea(*w.window));
        ++notches;
    }
    QVERIFY(!w->btnDown->isEnabled());
    QVERIFY(w->text.back()->isVisible());
    QVERIFY(w->btnUP->isEnabled());
    // A disabled button's direction does nothing, and nothing enables it.
    const float endTop = w->labelModel().top(1);
    turnWheel(*w.window, -120, textArea(*w.window));
    QTest::keyClick(w->windowHandle(), Qt::Key_PageDown);
    QCOMPARE(w->labelModel().top(1), endTop);
    QVERIFY(!w->btnDown->isEnabled());
    // Page Up goes back as btnUP does, and enables btnDown; so does the
    // wheel over a scroll button.
    QTest::keyClick(w->windowHandle(), Qt::Key_PageUp);
    QCOMPARE(w->labelModel().top(1), endTop + 405);
    QVERIFY(w->btnDown->isEnabled());
    turnWheel(*w.window, 120, w->btnDown->geometry().center());
    QCOMPARE(w->labelModel().top(1), endTop + 810);
}

void TestFrmTranslate::exitConfirmation_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes ends the run") << true;
    QTest::newRow("No changes nothing") << false;
}

void TestFrmTranslate::exitConfirmation()
{
    QFETCH(bool, yes);
    MainWindow w;
    QString title, message, yesText, noText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool yesIsDefault = false;
    whenModal([&](QMessageBox *box) {
        title = box->windowTitle();
        message = box->text();
        icon = box->icon();
        yesText = box->button(QMessageBox::Yes)->text();
        noText = box->button(QMessageBox::No)->text();
        yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    QTest::mouseClick(w->btnexit, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Подтвердите выход"));
    QCOMPARE(message, QStringLiteral("Вы уверены что хотите выйти из программы?"));
    QCOMPARE(icon, QMessageBox::Question);
    QVERIFY(yesIsDefault);
    QCOMPARE(yesText.remove(u'&'), QStringLiteral("Да"));
    QCOMPARE(noText.remove(u'&'), QStringLiteral("Нет"));
    QCOMPARE(w.quits, yes ? 1 : 0);
    QVERIFY(w->isVisible());
}

void TestFrmTranslate::closeBoxLeavesOtherWindowsOpen()
{
    MainWindow w;
    QWidget other;
    other.show();
    bool runWentOn = false;
    // The run ends with the last window: closing the main window by its
    // close box asks nothing and leaves the other window, and the event loop,
    // running; closing that one then ends it.
    QTimer::singleShot(0, w.window.get(), [&] {
        QVERIFY(w->close());
        QTimer::singleShot(50, &other, [&] {
            runWentOn = other.isVisible() && !w->isVisible();
            other.close();
        });
    });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); }); // never hang the suite
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(runWentOn);
    QCOMPARE(w.quits, 0);
}

QTEST_MAIN(TestFrmTranslate)
#include "tst_frmtranslate.moc"
