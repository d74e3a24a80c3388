#include "shell/Application.h"
#include "shell/WordLabel.h"
#include "shell/WrapButton.h"
#include "shell/frmTranslate.h"
#include "state/Twips.h"

#include "support/LessonFixture.h"
#include "support/MainWindow.h"
#include "support/Modal.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace urok;

namespace {

struct MainWindow
{
    LessonFixture lesson;
    SharedState state;
    SystemRandomSource random;
    int quits = 0;
    AppContext context{state, random};
    std::unique_ptr<frmTranslate> window;

    explicit MainWindow(const QStringList &lines = LessonFixture::longText(300), QSize size = QSize(800, 600))
    {
        context.quit = [this] { ++quits; };
        lesson.writeLines(QStringLiteral("tt.dll"), lines);
        context.lessonDir = lesson.path();
        window = openMainWindow(context, size);
    }
    frmTranslate *operator->() const { return window.get(); }
};

int px(double twips)
{
    return twipsToPx(twips);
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
    void labelsShowTheModel();
    void scrollButtons();
    void resizeAfterScrollingKeepsOffset();
    void textThatFitsDisablesBothButtons();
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
        {w->btn1, "btn1", "Задание 1", true, true},
        {w->btnSlovar, "btnSlovar", "словарь", true, true},
        {w->btnGOOD, "btnGOOD", "показать перевод", true, true},
        {w->btnVOPenglish, "btnVOPenglish", "Задание 2", true, true},
        {w->btnTRANSengl, "btnTRANSengl", "Задание 3", true, true},
        {w->btn4, "btn4", "Задание 4", true, true},
        {w->btnTAB, "btnTAB", "таблицы", true, true},
        {w->btnEND4, "btnEND4", "я закончил 4 задание", false, true},
        {w->btnexit, "btnexit", "Выход", true, true},
        {w->Комманда1, "Комманда1", "настройка", false, false},
        {w->Комманда2, "Комманда2", "сбросить все флаги", false, false},
        {w->btnUP, "btnUP", "", true, true},
        {w->btnDown, "btnDown", "", true, true},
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
    lesson.writeLines(QStringLiteral("tt.dll"), {QStringLiteral("T")});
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
    QCOMPARE(order, QStringList({"btnUP", "btnDown", "btnexit", "btnSlovar", "btnGOOD", "btnVOPenglish",
                                 "btnTRANSengl", "btn4", "btn1", "btnTAB", "Комманда1", "Комманда2"}));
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
    const std::pair<QPushButton *, int> bar[] = {
        {w->btn1, 120},          {w->btnSlovar, 1200}, {w->btnGOOD, 2280}, {w->btnVOPenglish, 3480},
        {w->btnTRANSengl, 4560}, {w->btn4, 5760},      {w->btnTAB, 6840},  {w->btnEND4, 7920},
        {w->btnexit, 9240}};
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

void TestFrmTranslate::textThatFitsDisablesBothButtons()
{
    MainWindow w({QStringLiteral("Title"), QStringLiteral("one"), QStringLiteral("line")});
    QTest::mouseClick(w->btnDown, Qt::LeftButton);
    QTest::mouseClick(w->btnUP, Qt::LeftButton);
    QVERIFY(!w->btnDown->isEnabled());
    QVERIFY(!w->btnUP->isEnabled());
    // Nothing enables them again, not even a resize after which the text no longer fits.
    w->resize(300, 200);
    QTRY_COMPARE(w->width(), 300);
    QVERIFY(!w->btnDown->isEnabled());
    QVERIFY(!w->btnUP->isEnabled());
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
