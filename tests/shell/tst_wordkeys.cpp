// Marking words from the keyboard, what a screen reader is told of them, and
// marks drawn by more than colour.
#include "shell/frmTranslate.h"
#include "teacher/TeacherPasswords.h"
#include "widgets/WordLabel.h"
#include "widgets/WrapButton.h"

#include "support/LessonFixture.h"
#include "support/MainWindow.h"
#include "support/Modal.h"
#include "support/ScriptedRandom.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <memory>
#include <utility>

using namespace urok;

namespace {

const QString Task4Password = QStringLiteral("tests");

// The title alone on its line, then `paragraphs` paragraphs of two words:
// paragraph p (from 1) is its mark at label 3p - 1 and "aa", "bb" at labels
// 3p and 3p + 1, each on its own line.
QStringList paragraphs(int count)
{
    QStringList lines { QStringLiteral("Title") };
    for (int p = 0; p < count; ++p)
        lines << QStringLiteral("#") << QStringLiteral("aa") << QStringLiteral("bb");
    return lines;
}

struct Window : MainWindowFixture<>
{
    explicit Window(const QStringList &lines = paragraphs(30))
    {
        lesson.writeLines(QStringLiteral("tt.dll"), lines);
        open();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the main window did not become active");
    }
    void keys(const QList<int> &keys) const
    {
        for (int key : keys)
            QTest::keyClick(window->windowHandle(), Qt::Key(key));
    }
    // Into the reading text from the first button, backwards round the chain.
    void enterText() const { keys({ Qt::Key_Backtab }); }
    QList<int> framed() const
    {
        QList<int> labels;
        for (const WordLabel *label : window->text)
            if (label->hasFocusFrame())
                labels << label->index();
        return labels;
    }
};

// The hunt's lesson: title and words alpha beta gamma delta at labels 2 to 5;
// the key of category 2 (drawn by r = 0.3) says beta and delta.
struct Hunt : MainWindowFixture<ScriptedRandom>
{
    Hunt()
        : MainWindowFixture(QList<double> { 0.3 })
    {
        lesson.writeLines(QStringLiteral("tt.dll"), { "Title", "alpha", "beta", "gamma", "delta" });
        lesson.writeLines(QStringLiteral("flag2.dll"), { QStringLiteral("герундий"), "0", "0", "0", "1", "0", "1" });
        {
            QSettings ini(QDir(lesson.path()).filePath(QStringLiteral("urok.ini")), QSettings::IniFormat);
            ini.setValue(passwordSettingsKey(PasswordKind::Task4), hashPassword(Task4Password));
        }
        open();
    }
    WordLabel *label(int k) const { return window->text[size_t(k)]; }
    void click(int k) const { QTest::mouseClick(label(k), Qt::LeftButton); }
    void evaluate() const
    {
        QTest::mouseClick(window->btn4, Qt::LeftButton);
        whenModal<QDialog>([](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("txt1"))->setText(Task4Password);
            dialog->findChild<QPushButton *>(QStringLiteral("Комманда1"))->click();
        });
        QTest::mouseClick(window->btnEND4, Qt::LeftButton);
    }
};

QList<int> repeated(std::initializer_list<std::pair<int, int>> runs)
{
    QList<int> keys;
    for (const auto &[key, count] : runs)
        for (int i = 0; i < count; ++i)
            keys << key;
    return keys;
}

// What a grabbed label shows in its own colour, row by row, beyond its
// caption: of the row's pixels the caption leaves free (the label grabbed once
// more without its line), the share that are exactly that colour. So the
// letters of whatever font the platform has never pass for a line.
QList<double> rowsInColour(WordLabel *label)
{
    const QRgb ink = label->colour().rgb();
    const QImage shown = label->grab().toImage();
    const WordLabel::Line line = label->line();
    label->setLine(WordLabel::Line::None);
    const QImage caption = label->grab().toImage();
    label->setLine(line);
    QList<double> rows;
    for (int y = 0; y < shown.height(); ++y) {
        int free = 0, added = 0;
        for (int x = 0; x < shown.width(); ++x) {
            if (caption.pixel(x, y) == ink)
                continue;
            ++free;
            added += shown.pixel(x, y) == ink;
        }
        rows << (free > 0 ? double(added) / free : 0.0);
    }
    return rows;
}

enum class Drawn { Nothing, Under, Through, DottedUnder };

// Which line the label's pixels show: a whole row in its colour below the
// middle, or across the middle, or a row of dots (about half, alternating).
Drawn lineOf(WordLabel *label)
{
    const QList<double> rows = rowsInColour(label);
    const int h = int(rows.size());
    Drawn found = Drawn::Nothing;
    for (int y = 0; y < h; ++y) {
        if (rows[y] >= 0.95)
            found = y > h * 2 / 3 ? Drawn::Under : Drawn::Through;
        else if (found == Drawn::Nothing && y > h * 2 / 3 && rows[y] > 0.35 && rows[y] < 0.65)
            found = Drawn::DottedUnder;
    }
    return found;
}

} // namespace

Q_DECLARE_METATYPE(Drawn)

class TestWordKeys : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void focusStopAndFrame();
    void frameFollowsTheButtons();
    void frameOnlyForTheKeyboard_data();
    void frameOnlyForTheKeyboard();
    void hiddenButtonPassesTheFocusOn();
    void screenReader();
    void linesBesidesColour_data();
    void linesBesidesColour();
};

void TestWordKeys::keys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("locked"); // marking locked, as after the evaluation
    QTest::addColumn<int>("focused");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("presses"); // the offset, as presses of btnDown

    const int R = Qt::Key_Right, L = Qt::Key_Left, D = Qt::Key_Down, U = Qt::Key_Up;
    const QList<int> none;
    // 800 x 600: the band holds the title's line and paragraphs 1 to 15.
    QTest::newRow("first entry: the first word shown") << none << false << 1 << none << 0;
    QTest::newRow("right passes over the paragraph mark") << QList<int> { R } << false << 3 << none << 0;
    QTest::newRow("right along a line") << QList<int> { R, R } << false << 4 << none << 0;
    QTest::newRow("right onto the next paragraph") << QList<int> { R, R, R } << false << 6 << none << 0;
    QTest::newRow("left at the title stays") << QList<int> { L } << false << 1 << none << 0;
    QTest::newRow("left back over a mark") << QList<int> { R, R, R, L } << false << 4 << none << 0;
    QTest::newRow("end of the line") << QList<int> { R, Qt::Key_End } << false << 4 << none << 0;
    QTest::newRow("home of the line") << QList<int> { R, R, Qt::Key_Home } << false << 3 << none << 0;
    QTest::newRow("down keeps the column") << QList<int> { R, R, D } << false << 7 << none << 0;
    QTest::newRow("up keeps the column") << QList<int> { R, R, R, U } << false << 3 << none << 0;
    QTest::newRow("up onto the title's line") << QList<int> { R, U } << false << 1 << none << 0;
    QTest::newRow("down to the band's last line") << repeated({ { R, 1 }, { D, 14 } }) << false << 45 << none << 0;
    QTest::newRow("down past the band: one line") << repeated({ { R, 1 }, { D, 15 } }) << false << 48 << none << 1;
    QTest::newRow("up within the band scrolls nothing")
        << repeated({ { R, 1 }, { D, 15 }, { U, 1 } }) << false << 45 << none << 1;
    QTest::newRow("up past the band: back to the top")
        << repeated({ { R, 1 }, { D, 15 }, { U, 16 } }) << false << 1 << none << 0;
    QTest::newRow("down to the last line") << repeated({ { R, 1 }, { D, 40 } }) << false << 90 << none << 15;
    QTest::newRow("right at the last word stays")
        << repeated({ { R, 1 }, { D, 40 }, { R, 3 } }) << false << 91 << none << 15;
    QTest::newRow("space marks") << QList<int> { R, Qt::Key_Space } << false << 3 << QList<int> { 3 } << 0;
    QTest::newRow("enter unmarks") << QList<int> { R, Qt::Key_Space, Qt::Key_Return } << false << 3 << none << 0;
    QTest::newRow("the keypad's enter marks") << QList<int> { R, Qt::Key_Enter } << false << 3 << QList<int> { 3 } << 0;
    QTest::newRow("marks on two lines") << QList<int> { Qt::Key_Space, R, R, D, Qt::Key_Space } << false << 7
                                        << QList<int> { 1, 7 } << 0;
    QTest::newRow("a mark after scrolling")
        << repeated({ { R, 1 }, { D, 15 }, { Qt::Key_Space, 1 } }) << false << 48 << QList<int> { 48 } << 1;
    QTest::newRow("locked: space marks nothing") << QList<int> { R, Qt::Key_Space } << true << 3 << none << 0;
}

void TestWordKeys::keys()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, locked);
    QFETCH(int, focused);
    QFETCH(QList<int>, marked);
    QFETCH(int, presses);
    Window w;
    w.state.MarkingLocked = locked;
    w.enterText();
    QCOMPARE(QApplication::focusWidget(), w->textFocusStop());
    w.keys(keys);

    QCOMPARE(w->textFocusWord(), focused);
    QCOMPARE(w.framed(), QList<int> { focused });
    QVERIFY(w->text[size_t(focused)]->isVisible());
    QList<int> marks;
    for (int k = 0; k <= w.state.WordCount; ++k) {
        if (w.state.Marked[size_t(k)])
            marks << k;
        // Marked blue as a click marks it, or left black.
        QCOMPARE(w->text[size_t(k)]->colour(), w.state.Marked[size_t(k)] ? QColor(0, 0, 255) : QColor(0, 0, 0));
    }
    QCOMPARE(marks, marked);

    // The text stands where as many presses of btnDown put it.
    Window reference;
    for (int i = 0; i < presses; ++i)
        reference->btnDown->click();
    for (int i = 0; i <= w.state.WordCount; ++i) {
        QCOMPARE(w->labelModel().top(i), reference->labelModel().top(i));
        QCOMPARE(w->text[size_t(i)]->isVisible(), reference->text[size_t(i)]->isVisible());
    }
    QCOMPARE(w->btnUP->isEnabled(), reference->btnUP->isEnabled());
    QCOMPARE(w->btnDown->isEnabled(), reference->btnDown->isEnabled());
}

void TestWordKeys::focusStopAndFrame()
{
    Window w;
    QCOMPARE(QApplication::focusWidget(), w->btnUP);
    QVERIFY(w.framed().isEmpty());
    // After the last button shown ("таблицы"), before the first.
    w->btnTAB->setFocus();
    w.keys({ Qt::Key_Tab });
    QCOMPARE(QApplication::focusWidget(), w->textFocusStop());
    w.keys({ Qt::Key_Tab });
    QCOMPARE(QApplication::focusWidget(), w->btnUP);
    QVERIFY(w.framed().isEmpty());

    // The frame is drawn inside the label: nothing moves or grows.
    std::vector<QRect> before;
    for (const WordLabel *label : w->text)
        before.push_back(label->geometry());
    WordLabel *title = w->text[1];
    const QImage plain = title->grab().toImage();
    w.enterText();
    QCOMPARE(w.framed(), QList<int> { 1 });
    const QImage framed = title->grab().toImage();
    for (size_t i = 0; i < before.size(); ++i)
        QCOMPARE(w->text[i]->geometry(), before[i]);
    QCOMPARE(framed.size(), plain.size());
    // Dotted: along the top edge every other pixel is the text colour.
    int dots = 0, changed = 0;
    for (int x = 0; x < framed.width(); ++x) {
        dots += framed.pixel(x, 0) == title->colour().rgb();
        changed += framed.pixel(x, 0) != plain.pixel(x, 0);
    }
    QVERIFY2(dots >= framed.width() / 2 - 1 && dots <= framed.width() / 2 + 1, qPrintable(QString::number(dots)));
    QVERIFY(changed > 0);

    // Leaving takes the frame away; coming back finds the word left.
    w.keys({ Qt::Key_Right, Qt::Key_Right, Qt::Key_Tab });
    QVERIFY(w.framed().isEmpty());
    w.keys({ Qt::Key_Backtab });
    QCOMPARE(w.framed(), QList<int> { 4 });

    // The arrows mean nothing to the buttons' side of the chain.
    w->btnUP->setFocus();
    w.keys({ Qt::Key_Right, Qt::Key_Space });
    QCOMPARE(w->textFocusWord(), 4);
    QVERIFY(!w.state.Marked[4]);
}

void TestWordKeys::frameFollowsTheButtons()
{
    // Page Down presses btnDown while the text has the focus; once the framed
    // word leaves the band, the frame goes to the first word shown.
    Window w;
    w.enterText();
    w.keys({ Qt::Key_Right });
    QCOMPARE(w->textFocusWord(), 3);
    w.keys({ Qt::Key_PageDown });
    QCOMPARE(w->textFocusWord(), 3); // paragraph 1 is still shown
    w.keys({ Qt::Key_PageDown });
    QCOMPARE(w->textFocusWord(), 6);
    QCOMPARE(w.framed(), QList<int> { 6 });
    // And from below: paragraph 16, now on the band's last line but one,
    // leaves it at the second Page Up; the frame goes to the last word shown,
    // paragraph 15's "bb".
    w.keys(repeated({ { Qt::Key_Down, 14 } }));
    QCOMPARE(w->textFocusWord(), 48);
    w.keys({ Qt::Key_PageUp });
    QCOMPARE(w->textFocusWord(), 48);
    w.keys({ Qt::Key_PageUp });
    QCOMPARE(w->textFocusWord(), 46);
    QCOMPARE(w.framed(), QList<int> { 46 });
    QVERIFY(w->text[46]->isVisible());
}

void TestWordKeys::frameOnlyForTheKeyboard_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("framed");
    QTest::addColumn<bool>("marked"); // the title, label 1

    const QList<int> none;
    const int M = Qt::MouseFocusReason, O = Qt::OtherFocusReason;
    QTest::newRow("by the mouse: no frame") << M << none << none << false;
    QTest::newRow("given by the program: no frame") << O << none << none << false;
    QTest::newRow("by Tab: framed") << int(Qt::TabFocusReason) << none << QList<int> { 1 } << false;
    QTest::newRow("by Shift+Tab: framed") << int(Qt::BacktabFocusReason) << none << QList<int> { 1 } << false;
    QTest::newRow("an arrow frames, and moves") << M << QList<int> { Qt::Key_Right } << QList<int> { 3 } << false;
    QTest::newRow("an arrow at the end frames") << O << QList<int> { Qt::Key_Left } << QList<int> { 1 } << false;
    // Space marks no word that the student could not see was chosen.
    QTest::newRow("space frames and marks nothing") << M << QList<int> { Qt::Key_Space } << QList<int> { 1 } << false;
    QTest::newRow("the second space marks")
        << M << QList<int> { Qt::Key_Space, Qt::Key_Space } << QList<int> { 1 } << true;
}

void TestWordKeys::frameOnlyForTheKeyboard()
{
    QFETCH(int, reason);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, framed);
    QFETCH(bool, marked);
    Window w;
    w->textFocusStop()->setFocus(Qt::FocusReason(reason));
    QCOMPARE(QApplication::focusWidget(), w->textFocusStop());
    w.keys(keys);
    QCOMPARE(w.framed(), framed);
    QCOMPARE(bool(w.state.Marked[1]), marked);

    // Away to another window and back: the text comes back as it was left.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(w.framed().isEmpty());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QCOMPARE(QApplication::focusWidget(), w->textFocusStop());
    QCOMPARE(w.framed(), framed);
}

void TestWordKeys::hiddenButtonPassesTheFocusOn()
{
    // "я закончил 4 задание" clicked holds the focus; the accepted password
    // hides it, and the focus goes on round the buttons' order to the first,
    // not into the text with a frame nobody asked for.
    Hunt h;
    h->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    h.evaluate();
    QVERIFY(h.state.Task4Granted);
    QVERIFY(h->btnEND4->isHidden());
    h->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QCOMPARE(QApplication::focusWidget(), h->btnUP);
    QCOMPARE(h->textFocusWord(), -1);
    for (const WordLabel *label : h->text)
        QVERIFY(!label->hasFocusFrame());

    // With btnUP disabled the next one in the order takes it.
    Hunt second;
    second->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(second.window.get()));
    second->btnUP->click(); // at the top already: the end test disables it
    QVERIFY(!second->btnUP->isEnabled());
    second.evaluate();
    second->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(second.window.get()));
    QCOMPARE(QApplication::focusWidget(), second->btnDown);
}

namespace {
QList<std::pair<QAccessible::Event, QObject *>> *heard = nullptr;
void hear(QAccessibleEvent *event)
{
    if (heard)
        heard->append({ event->type(), event->object() });
}
QObject *lastFocus()
{
    for (auto it = heard->crbegin(); it != heard->crend(); ++it)
        if (it->first == QAccessible::Focus)
            return it->second;
    return nullptr;
}
} // namespace

void TestWordKeys::screenReader()
{
    Hunt h;
    h->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QList<std::pair<QAccessible::Event, QObject *>> events;
    heard = &events;
    // As when a screen reader is listening; its events come to `hear`.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(hear);
    platform->setActive(true);
    const auto restore = qScopeGuard([before, platform] {
        platform->setActive(false);
        QAccessible::installUpdateHandler(before);
        heard = nullptr;
    });
    const auto description
        = [&h](int k) { return QAccessible::queryAccessibleInterface(h.label(k))->text(QAccessible::Description); };
    // The mark as a state, as a check box tells it.
    const auto checked = [&h](int k) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(h.label(k))->state();
        return state.checkable && state.checked;
    };
    const auto stateChanges = [&events](QObject *label) {
        return std::count(events.cbegin(), events.cend(), std::make_pair(QAccessible::StateChanged, label));
    };
    // The text's keys are told where the keyboard enters it.
    QCOMPARE(QAccessible::queryAccessibleInterface(h->textFocusStop())->text(QAccessible::Description),
        QStringLiteral("стрелки — по словам, пробел — выделить"));
    QAccessibleInterface *alpha = QAccessible::queryAccessibleInterface(h.label(2));
    QVERIFY(alpha);
    QCOMPARE(alpha->text(QAccessible::Name), QStringLiteral("alpha"));
    QCOMPARE(description(2), QString());
    QVERIFY(QAccessible::queryAccessibleInterface(h.label(2))->state().checkable);
    QVERIFY(!checked(2));

    // The framed word is the accessible focus, after the reading text itself.
    QTest::keyClick(h->windowHandle(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), h->textFocusStop());
    QCoreApplication::processEvents();
    QCOMPARE(lastFocus(), h.label(1));
    QVERIFY(QAccessible::queryAccessibleInterface(h.label(1))->state().focused);
    QTest::keyClick(h->windowHandle(), Qt::Key_Right);
    QCOMPARE(lastFocus(), h.label(2));
    QVERIFY(alpha->state().focused);
    QVERIFY(!QAccessible::queryAccessibleInterface(h.label(1))->state().focused);

    // Marked by the keyboard and by a click alike.
    const qsizetype changesBefore = stateChanges(h.label(2));
    QTest::keyClick(h->windowHandle(), Qt::Key_Space);
    QCOMPARE(description(2), QStringLiteral("выделено"));
    QVERIFY(checked(2));
    QCOMPARE(stateChanges(h.label(2)), changesBefore + 1);
    h.click(3);
    QCOMPARE(description(3), QStringLiteral("выделено"));
    QVERIFY(checked(3));
    h.click(4);
    QVERIFY(checked(4));
    h.click(4);
    QCOMPARE(description(4), QString());
    QVERIFY(!checked(4));

    // After the evaluation: as the colours say.
    h.evaluate();
    QVERIFY(h.state.Task4Granted);
    QCOMPARE(h.label(2)->colour(), QColor(192, 0, 0));
    QCOMPARE(description(2), QStringLiteral("неверно"));
    QCOMPARE(description(3), QStringLiteral("верно"));
    QCOMPARE(description(4), QString());
    QCOMPARE(description(5), QStringLiteral("не найдено"));
    // The student's marks stay checked; the result is the description's.
    QVERIFY(checked(2) && checked(3));
    QVERIFY(!checked(4) && !checked(5));
}

void TestWordKeys::linesBesidesColour_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("off: colour alone") << false;
    QTest::newRow("on: lines too") << true;
}

void TestWordKeys::linesBesidesColour()
{
    QFETCH(bool, on);
    Hunt h;
    h->setMarksNotOnlyColour(on);
    std::vector<QRect> before;
    for (const WordLabel *label : h->text)
        before.push_back(label->geometry());
    for (int k = 2; k <= 5; ++k)
        QCOMPARE(lineOf(h.label(k)), Drawn::Nothing);

    // Marked before the evaluation: a solid line under the word.
    h.click(2);
    h.click(3);
    QCOMPARE(lineOf(h.label(2)), on ? Drawn::Under : Drawn::Nothing);
    QCOMPARE(lineOf(h.label(4)), Drawn::Nothing);

    h.evaluate();
    QVERIFY(h.state.Task4Granted);
    // Wrong (alpha), correct (beta), unmarked (gamma), missed (delta).
    const Drawn expected[] = { Drawn::Through, Drawn::Under, Drawn::Nothing, Drawn::DottedUnder };
    for (int k = 2; k <= 5; ++k)
        QCOMPARE(lineOf(h.label(k)), on ? expected[k - 2] : Drawn::Nothing);
    QCOMPARE(h.label(3)->colour(), QColor(0, 64, 0));
    for (size_t i = 0; i < before.size(); ++i)
        QCOMPARE(h->text[i]->geometry(), before[i]);
    QCOMPARE(h->met1[0]->text(),
        on ? QStringLiteral("Ищем герундий. Правильных: 1 (зеленый, подчеркнуто - верные; красный, зачеркнуто - "
                            "неверные; розовый, пунктир снизу - ненайденные)")
           : QStringLiteral(
               "Ищем герундий. Правильных: 1 (зеленый - верные, красный - неверные, розовый - ненайденные)"));

    // The choice changed afterwards redraws the lines at once.
    h->setMarksNotOnlyColour(!on);
    QCOMPARE(lineOf(h.label(2)), on ? Drawn::Nothing : Drawn::Through);
    QCOMPARE(lineOf(h.label(5)), on ? Drawn::Nothing : Drawn::DottedUnder);
}

QTEST_MAIN(TestWordKeys)
#include "tst_wordkeys.moc"
