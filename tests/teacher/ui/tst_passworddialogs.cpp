/*
 * Tests the two password dialogs with simulated keys and clicks, at three levels: a dialog built
 * by make() and shown, one opened modally through its own openModal(), and one that comes up while
 * runLesson() starts a lesson with --author. The first two check the widgets and the flags in a
 * SharedState, the last what the main window shows afterwards. The hashes are made once in
 * initTestCase() and shared by all tests. make() must run before anything reads the finish button,
 * because it replaces the button each time. Modal dialogs block their caller, so the steps for
 * them are set up before the call that opens them.
 */
#include "shell/Application.h"
#include "state/SharedState.h"
#include "support/LessonFixture.h"
#include "support/Modal.h"
#include "teacher/TeacherPasswords.h"
#include "teacher/ui/frmPASS4.h"
#include "teacher/ui/frmPass.h"
#include "widgets/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// Searched by object name through all descendants; null if there is no such child. Both dialogs
// use the same name for their box, so one helper serves both.
QLineEdit *textBox(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(u"txt1"_s);
}

// In both dialogs "Комманда1" is "ок" and "Комманда2" is "Выход". The main window uses the same
// two names for its authoring buttons, so it matters which widget is searched.
QPushButton *button(QWidget *dialog, const QString &name)
{
    return dialog->findChild<QPushButton *>(name);
}

// The widgets that Tab visits, in order, starting from the text box.
QStringList focusOrder(QWidget *dialog)
{
    // The focus chain is a ring that also holds widgets Tab skips, such as the labels, so the walk
    // goes on until it is back at the text box and keeps only those with the Tab bit in their
    // policy. The limit of ten names ends it if the ring never returns to the start.
    QStringList names;
    QWidget *start = textBox(dialog);
    QWidget *w = start;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            names << w->objectName();
        w = w->nextInFocusChain();
    } while (w && w != start && names.size() < 10);
    return names;
}

// Runs `step` once the modal dialog that `open` starts is up.
template <typename Open, typename Step> void whileModal(Open open, Step step)
{
    // Shows that the step ran to its end. A failed QVERIFY inside the timer's lambda leaves only
    // that lambda, so without this flag the calling test would carry on.
    bool ran = false;
    // Queued before open() is called, since open() returns only when the dialog is gone; the timer
    // then fires inside the dialog's own event loop. Capturing by reference is fine because the
    // locals live until open() returns.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        step(dialog);
        ran = true;
        // A step that got the password accepted has closed the dialog already. In every other case
        // it must be closed here, or open() would never return.
        if (dialog->isVisible())
            dialog->close();
    });
    open();
    QVERIFY(ran);
}
} // namespace

// The dialogs refer to the state they are given, so each test declares the state before the
// dialog, which is then destroyed first.
class TestPasswordDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void designs_data();
    void designs();
    void entries_data();
    void entries();
    void wrongEntryThenOkAgain();
    void nextEntryReplacesTheRefusal_data();
    void nextEntryReplacesTheRefusal();
    void exitAndCloseBox_data();
    void exitAndCloseBox();
    void enterAndEscapePressNothing_data();
    void enterAndEscapePressNothing();
    void everyOpeningStartsEmpty();
    void authorButtonsNeedTheTask4Password_data();
    void authorButtonsNeedTheTask4Password();
    void authorWithoutTask4PasswordIsToldFirst_data();
    void authorWithoutTask4PasswordIsToldFirst();

private:
    // A fresh dialog of `which` ("frmPass" or "frmPASS4") on `state`.
    std::unique_ptr<PasswordDialog> make(const QString &which, SharedState &state);

    QString m_translationHash;
    QString m_task4Hash;
    // Owned by the test and without a parent: make() deletes the last one before it creates the
    // next, and cleanupTestCase() deletes the final one.
    QPushButton *m_finishButton = nullptr;
    // The flags as they stood when the dialog hid the finish button.
    bool m_grantedAtHide = false;
    // Should still be false when the button is hidden, as the lock comes last.
    bool m_lockedAtHide = false;
};

void TestPasswordDialogs::initTestCase()
{
    m_translationHash = hashPassword(u"perevod"_s);
    m_task4Hash = hashPassword(u"otvet"_s);
    QVERIFY(!m_translationHash.isEmpty() && !m_task4Hash.isEmpty());
}

void TestPasswordDialogs::cleanupTestCase()
{
    // Widgets must be gone before the application object, and cleanupTestCase() runs while that
    // still exists.
    delete m_finishButton;
    m_finishButton = nullptr;
}

// Only frmPASS4 gets a callback that hides the button; with frmPass the button is there to show
// that it stays visible. frmPass takes its hash here, while frmPASS4 is given none and goes by
// Task4Password in the state, so a test sets that before it presses "ок".
std::unique_ptr<PasswordDialog> TestPasswordDialogs::make(const QString &which, SharedState &state)
{
    delete m_finishButton;
    m_finishButton = new QPushButton(u"я закончил 4 задание"_s);
    m_finishButton->show();
    if (which == u"frmPass")
        return std::make_unique<frmPass>(state, m_translationHash);
    return std::make_unique<frmPASS4>(state, [this, &state] {
        // The flags are copied before the button is hidden, at the one moment when the grant can
        // be seen without the lock.
        m_grantedAtHide = state.Task4Granted;
        m_lockedAtHide = state.MarkingLocked;
        m_finishButton->hide();
    });
}

void TestPasswordDialogs::designs_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("label");
    QTest::addColumn<QRect>("text");
    QTest::addColumn<QRect>("ok");
    QTest::addColumn<QRect>("exit");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("description"); // what a screen reader says the dialog is for

    QTest::newRow("frmPass") << u"frmPass"_s << twipsSize(4680, 1740) << twipsRect(900, 120, 2895, 375)
                             << twipsRect(173, 600, 4335, 495) << twipsRect(173, 1200, 1935, 495)
                             << twipsRect(2573, 1200, 1935, 495)
                             << QStringList { u"txt1"_s, u"Комманда1"_s, u"Комманда2"_s }
                             << u"Пароль учителя: перевод текста"_s;
    // Here Tab goes from the text box to "Выход" first and then to "ок", the other way round from
    // frmPass.
    QTest::newRow("frmPASS4") << u"frmPASS4"_s << twipsSize(4620, 1605) << twipsRect(863, 0, 2895, 375)
                              << twipsRect(143, 480, 4335, 495) << twipsRect(143, 1080, 1935, 495)
                              << twipsRect(2543, 1080, 1935, 495)
                              << QStringList { u"txt1"_s, u"Комманда2"_s, u"Комманда1"_s }
                              << u"Пароль учителя: проверка задания 4"_s;
}

// Checks how each dialog looks before anything is typed: geometry, window flags, fonts, Tab order
// and what a screen reader is told.
void TestPasswordDialogs::designs()
{
    QFETCH(QString, which);
    QFETCH(QSize, client);
    QFETCH(QRect, label);
    QFETCH(QRect, text);
    QFETCH(QRect, ok);
    QFETCH(QRect, exit);
    QFETCH(QStringList, order);
    QFETCH(QString, description);

    auto state = std::make_unique<SharedState>();
    auto dialog = make(which, *state);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    QCOMPARE(dialog->objectName(), which);
    QCOMPARE(dialog->size(), client);
    // With the minimum and the maximum both equal to the size, the dialog can't be resized.
    QCOMPARE(dialog->minimumSize(), client);
    QCOMPARE(dialog->maximumSize(), client);
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Never hidden under the page and card windows, which stay on top.
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    if (which == u"frmPass") {
        QCOMPARE(dialog->windowType(), Qt::Tool);
        QVERIFY(dialog->windowTitle().trimmed().isEmpty());
    } else {
        QCOMPARE(dialog->windowType(), Qt::Dialog);
        QCOMPARE(dialog->windowTitle(), u"Форма1"_s);
    }

    auto *caption = dialog->findChild<QLabel *>(u"Метка1"_s);
    QVERIFY(caption);
    QCOMPARE(caption->text(), u"Введите пароль"_s);
    QCOMPARE(caption->geometry(), label);
    QCOMPARE(caption->alignment(), Qt::AlignCenter);
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(64, 64, 64));
    // The first family asked for, not the one the system found, so the check holds on a machine
    // without that font. The same goes for the buttons and the box below.
    QCOMPARE(caption->font().families().value(0), u"Verdana"_s);
    QCOMPARE(caption->font().pointSizeF(), 14.25);
    QVERIFY(caption->font().bold());

    QLineEdit *box = textBox(dialog.get());
    QCOMPARE(box->geometry(), text);
    QVERIFY(box->text().isEmpty());
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    QCOMPARE(box->maxLength(), 32767); // Qt's default: no limit of our own
    // The box has the focus from the start, so the teacher can type without clicking first.
    QCOMPARE(dialog->focusWidget(), box);

    const QList<QPair<QString, QRect>> buttons { { u"Комманда1"_s, ok }, { u"Комманда2"_s, exit } };
    for (const auto &[name, rect] : buttons) {
        QPushButton *b = button(dialog.get(), name);
        QVERIFY(b);
        QCOMPARE(b->geometry(), rect);
        // QDialog gives its push buttons autoDefault unless told otherwise, and Enter would then
        // press one of them. enterAndEscapePressNothing() checks the effect of this.
        QVERIFY(!b->isDefault() && !b->autoDefault());
        QCOMPARE(b->font().families().value(0), u"MS Sans Serif"_s);
        QCOMPARE(b->font().pointSizeF(), 13.5);
        QVERIFY(!b->font().bold());
    }
    QCOMPARE(button(dialog.get(), u"Комманда1"_s)->text(), u"ок"_s);
    QCOMPARE(button(dialog.get(), u"Комманда2"_s)->text(), u"Выход"_s);
    QCOMPARE(box->font().families().value(0), u"MS Sans Serif"_s);
    QCOMPARE(focusOrder(dialog.get()), order);

    // Told to a screen reader; the title and the caption stay as they are.
    QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), u"Пароль"_s);
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.get())->text(QAccessible::Description), description);
}

void TestPasswordDialogs::entries_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("frmPass lower case") << u"frmPass"_s << u"perevod"_s << true;
    QTest::newRow("frmPass upper case") << u"frmPass"_s << u"PEREVOD"_s << true;
    QTest::newRow("frmPass spaces around") << u"frmPass"_s << u"  perevod   "_s << true;
    // Only all lower or all upper case passes for frmPass, so the comparison is not simply one
    // that ignores case. frmPASS4 does not take upper case at all.
    QTest::newRow("frmPass capital first") << u"frmPass"_s << u"Perevod"_s << false;
    QTest::newRow("frmPass wrong word") << u"frmPass"_s << u"slovari"_s << false;
    QTest::newRow("frmPass empty") << u"frmPass"_s << QString() << false;
    QTest::newRow("frmPASS4 exact") << u"frmPASS4"_s << u"otvet"_s << true;
    QTest::newRow("frmPASS4 spaces around") << u"frmPASS4"_s << u" otvet "_s << true;
    QTest::newRow("frmPASS4 upper case") << u"frmPASS4"_s << u"OTVET"_s << false;
    QTest::newRow("frmPASS4 all spaces") << u"frmPASS4"_s << u"   "_s << false;
}

// Types an entry, presses "ок" and checks both outcomes: an accepted entry closes the dialog and
// sets its flags, a refused one leaves the dialog open and the flags as they were.
void TestPasswordDialogs::entries()
{
    QFETCH(QString, which);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    auto state = std::make_unique<SharedState>();
    state->Task4Password = m_task4Hash;
    // These are members and would otherwise keep the values of an earlier row, so a callback that
    // was never called could look as if it had been.
    m_grantedAtHide = m_lockedAtHide = false;
    auto dialog = make(which, *state);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QLineEdit *box = textBox(dialog.get());
    QTest::keyClicks(box, typed);
    QTest::mouseClick(button(dialog.get(), u"Комманда1"_s), Qt::LeftButton);

    QCOMPARE(dialog->isVisible(), !accepted);
    // An accepted entry stays in the box as typed, with its spaces: they are ignored in the check,
    // not removed from the text. A refused one is replaced by the refusal.
    QCOMPARE(box->text(), accepted ? typed : PasswordDialog::RefusalText);
    if (!accepted)
        QCOMPARE(box->displayText(), PasswordDialog::RefusalText);
    if (which == u"frmPass") {
        QCOMPARE(state->TranslationUnlocked, accepted);
        QVERIFY(!state->Task4Granted && !state->MarkingLocked);
    } else {
        QCOMPARE(state->Task4Granted, accepted);
        QCOMPARE(state->MarkingLocked, accepted);
        // The button goes only with an accepted entry; a refusal must leave it, or the pupil could
        // not finish the task.
        QCOMPARE(m_finishButton->isVisible(), !accepted);
        if (accepted) {
            QVERIFY(m_grantedAtHide);
            QVERIFY(!m_lockedAtHide);
        }
        QVERIFY(!state->TranslationUnlocked);
    }
}

// Presses "ок" a second time while the refusal is still in the box, then checks that a new entry
// works as usual.
void TestPasswordDialogs::wrongEntryThenOkAgain()
{
    auto state = std::make_unique<SharedState>();
    // A clear password in place of the hash matches nothing.
    state->Task4Password = u"otvet"_s;
    auto dialog = make(u"frmPASS4"_s, *state);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QLineEdit *box = textBox(dialog.get());
    QPushButton *ok = button(dialog.get(), u"Комманда1"_s);
    QTest::keyClicks(box, u"otvet"_s);
    // Five characters typed, five shown, but not the ones typed: the box masks them.
    QCOMPARE(box->displayText().size(), 5);
    QVERIFY(box->displayText() != u"otvet"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(box->displayText(), PasswordDialog::RefusalText);
    QVERIFY(!state->Task4Granted);

    // Now the word typed earlier would match. The second press must still be refused, which shows
    // that the dialog neither remembers the old entry nor takes its own refusal text for one.
    state->Task4Password = m_task4Hash;
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(dialog->isVisible());
    QCOMPARE(box->displayText(), PasswordDialog::RefusalText);
    QVERIFY(!state->Task4Granted && !state->MarkingLocked);
    QVERIFY(m_finishButton->isVisible());

    // The next edit masks again; the right password is then accepted.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    QTest::keyClicks(box, u"otvet"_s);
    QVERIFY(box->displayText() != u"otvet"_s);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(state->Task4Granted && state->MarkingLocked);
}

void TestPasswordDialogs::nextEntryReplacesTheRefusal_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("before"); // what the teacher does before typing again

    // Two dialogs times seven actions give 14 rows.
    for (const QString &which : { u"frmPass"_s, u"frmPASS4"_s }) {
        for (const char *before : { "nothing", "click at the end", "click in the middle", "click at the start",
                 "Backspace", "arrow key", "paste by the mouse" })
            QTest::addRow("%s, %s", qPrintable(which), before) << which << QString::fromLatin1(before);
    }
}

// After a refusal its text stands in the box in clear. Whatever the teacher does next, the first
// new input must replace all of that text and be masked again, with nothing of the refusal left in
// the password.
void TestPasswordDialogs::nextEntryReplacesTheRefusal()
{
    QFETCH(QString, which);
    QFETCH(QString, before);

    auto state = std::make_unique<SharedState>();
    state->Task4Password = m_task4Hash;
    auto dialog = make(which, *state);
    dialog->show();
    // Active, not merely exposed, because the test depends on where the keyboard focus goes.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QLineEdit *box = textBox(dialog.get());
    QPushButton *ok = button(dialog.get(), u"Комманда1"_s);
    // The password that fits the dialog: frmPass checks the translation hash, frmPASS4 the task-4
    // one.
    const QString password = which == u"frmPass" ? u"perevod"_s : u"otvet"_s;

    QTest::keyClicks(box, u"oshibka"_s);
    ok->setFocus(); // as a click on "ок" leaves it
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(box->displayText(), PasswordDialog::RefusalText);
    // Typing goes to the box at once, not to the button (checked last, so
    // that the rows with a click show the edit itself).
    QWidget *const focusAfterRefusal = dialog->focusWidget();

    // Half the height puts each click on the line of text; the x values put the cursor at its end,
    // inside it or at its start.
    const int y = box->height() / 2;
    if (before == u"click at the end")
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, y));
    else if (before == u"click in the middle")
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 8, y));
    else if (before == u"click at the start")
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, y));
    else if (before == u"Backspace")
        QTest::keyClick(box, Qt::Key_Backspace);
    else if (before == u"arrow key")
        QTest::keyClick(box, Qt::Key_Right);
    // A click drops any selection, so in these rows the refusal can't be replaced just because it
    // was selected.
    if (before.startsWith(u"click"))
        QVERIFY(!box->hasSelectedText());

    if (before == u"paste by the mouse") {
        // What the box's own menu does: no key event comes before the edit.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 8, y));
        // The cursor is inside the refusal by now; a plain paste would insert the password there
        // and leave refusal text on both sides.
        QApplication::clipboard()->setText(password);
        box->paste();
    } else {
        QTest::keyClick(box, password.front().toLatin1());
        // One key is enough: for "perevod" the box now holds just "p". Checking this before the
        // rest is typed shows that the first key did the replacing.
        QCOMPARE(box->text(), password.left(1));
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        QTest::keyClicks(box, password.mid(1));
    }
    QCOMPARE(box->text(), password);
    QVERIFY(box->displayText() != password);
    QTest::mouseClick(ok, Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QVERIFY(which == u"frmPass" ? state->TranslationUnlocked : state->Task4Granted);
    QCOMPARE(focusAfterRefusal, box);
}

// Only "Выход" in frmPass changes anything: it takes back an earlier unlock. The close box leaves
// the unlock as it was, and in frmPASS4 neither way out touches it.
void TestPasswordDialogs::exitAndCloseBox_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<bool>("unlockedBefore");
    QTest::addColumn<bool>("unlockedAfter");

    QTest::newRow("frmPass Выход after an unlock") << u"frmPass"_s << false << true << false;
    QTest::newRow("frmPass Выход while locked") << u"frmPass"_s << false << false << false;
    QTest::newRow("frmPass close box after an unlock") << u"frmPass"_s << true << true << true;
    QTest::newRow("frmPass close box while locked") << u"frmPass"_s << true << false << false;
    QTest::newRow("frmPASS4 Выход") << u"frmPASS4"_s << false << true << true;
    QTest::newRow("frmPASS4 close box") << u"frmPASS4"_s << true << true << true;
}

// Leaves each dialog without pressing "ок". The right password is in the box, so a dialog that
// checked it on the way out would be caught by the flags below.
void TestPasswordDialogs::exitAndCloseBox()
{
    QFETCH(QString, which);
    QFETCH(bool, closeBox);
    QFETCH(bool, unlockedBefore);
    QFETCH(bool, unlockedAfter);

    auto state = std::make_unique<SharedState>();
    state->Task4Password = m_task4Hash;
    state->TranslationUnlocked = unlockedBefore;
    auto dialog = make(which, *state);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The right password is typed but never confirmed.
    QTest::keyClicks(textBox(dialog.get()), which == u"frmPass" ? u"perevod"_s : u"otvet"_s);
    if (closeBox)
        QVERIFY(dialog->close());
    else
        QTest::mouseClick(button(dialog.get(), u"Комманда2"_s), Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QCOMPARE(state->TranslationUnlocked, unlockedAfter);
    QVERIFY(!state->Task4Granted);
    QVERIFY(!state->MarkingLocked);
    QVERIFY(m_finishButton->isVisible());
}

void TestPasswordDialogs::enterAndEscapePressNothing_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("focus");
    QTest::newRow("frmPass, in the text box") << u"frmPass"_s << u"txt1"_s;
    QTest::newRow("frmPass, on ок") << u"frmPass"_s << u"Комманда1"_s;
    QTest::newRow("frmPASS4, in the text box") << u"frmPASS4"_s << u"txt1"_s;
    QTest::newRow("frmPASS4, on Выход") << u"frmPASS4"_s << u"Комманда2"_s;
}

// By default a QDialog is rejected by Escape and may press a button on Enter. Neither may happen
// here, even with the right password in the box or with a button in focus.
void TestPasswordDialogs::enterAndEscapePressNothing()
{
    QFETCH(QString, which);
    QFETCH(QString, focus);

    auto state = std::make_unique<SharedState>();
    state->Task4Password = m_task4Hash;
    // Set beforehand so that a pressed "Выход" in frmPass would show, as it clears this flag.
    state->TranslationUnlocked = true;
    auto dialog = make(which, *state);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QLineEdit *box = textBox(dialog.get());
    QTest::keyClicks(box, which == u"frmPass" ? u"perevod"_s : u"otvet"_s);
    QWidget *target = dialog->findChild<QWidget *>(focus);
    target->setFocus();
    // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as different
    // keys.
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape })
        QTest::keyClick(target, key);

    QVERIFY(dialog->isVisible());
    QCOMPARE(box->text(), which == u"frmPass" ? u"perevod"_s : u"otvet"_s);
    QVERIFY(state->TranslationUnlocked);
    QVERIFY(!state->Task4Granted && !state->MarkingLocked);
}

// Opens the dialogs as the program does, several times on one state, and checks that no entry and
// no refusal carries over to the next opening.
void TestPasswordDialogs::everyOpeningStartsEmpty()
{
    auto state = std::make_unique<SharedState>();
    state->Task4Password = m_task4Hash;
    QPushButton finish;
    finish.show();
    // A button of its own, because make() is not used here and m_finishButton may be null.
    const auto openTask4 = [&] { frmPASS4::openModal(*state, [&] { finish.hide(); }); };
    const auto openTranslation = [&] { frmPass::openModal(*state, m_translationHash); };

    // A wrong entry, left by the close box.
    whileModal(openTask4, [](QWidget *dialog) {
        QVERIFY(qobject_cast<frmPASS4 *>(dialog));
        QVERIFY(textBox(dialog)->text().isEmpty());
        QTest::keyClicks(textBox(dialog), u"kniga"_s);
        QTest::mouseClick(button(dialog, u"Комманда1"_s), Qt::LeftButton);
    });
    QVERIFY(!state->Task4Granted);
    // The right one: exec returns on its own.
    whileModal(openTask4, [](QWidget *dialog) {
        QVERIFY(textBox(dialog)->text().isEmpty());
        QTest::keyClicks(textBox(dialog), u"otvet"_s);
        QTest::mouseClick(button(dialog, u"Комманда1"_s), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    QVERIFY(state->Task4Granted && state->MarkingLocked && !finish.isVisible());
    // Even after the grant the dialog opens again, and with an empty box.
    whileModal(openTask4, [](QWidget *dialog) { QVERIFY(textBox(dialog)->text().isEmpty()); });

    whileModal(openTranslation, [](QWidget *dialog) {
        QVERIFY(qobject_cast<frmPass *>(dialog));
        QTest::keyClicks(textBox(dialog), u"PEREVOD"_s);
        QTest::mouseClick(button(dialog, u"Комманда1"_s), Qt::LeftButton);
    });
    QVERIFY(state->TranslationUnlocked);
    whileModal(openTranslation, [](QWidget *dialog) { QVERIFY(textBox(dialog)->text().isEmpty()); });
    // whileModal() left the second dialog by closing it, which must not take back the unlock.
    QVERIFY(state->TranslationUnlocked);
}

void TestPasswordDialogs::authorButtonsNeedTheTask4Password_data()
{
    QTest::addColumn<QString>("entry"); // typed, then "ок"; empty: nothing typed
    QTest::addColumn<bool>("closeBox"); // leave by the close box, else by "Выход" (unless accepted)
    QTest::addColumn<bool>("shown");

    QTest::newRow("the task-4 password") << u"otvet"_s << false << true;
    QTest::newRow("a wrong one, then Выход") << u"kniga"_s << false << false;
    QTest::newRow("the translation password, then Выход") << u"perevod"_s << false << false;
    QTest::newRow("the close box") << QString() << true << false;
}

// Runs a whole lesson with --author and checks that the main window has its authoring buttons only
// if the task-4 password was entered. Refusing or closing the dialog does not stop the lesson.
void TestPasswordDialogs::authorButtonsNeedTheTask4Password()
{
    QFETCH(QString, entry);
    QFETCH(bool, closeBox);
    QFETCH(bool, shown);

    LessonFixture lesson;
    QVERIFY(lesson.isValid());
    QVERIFY(lesson.writeLines(u"tt.dll"_s, { u"Title"_s, u"one"_s, u"two"_s }));
    // Both hashes go into the settings file, so the row with the translation password shows that
    // it is refused here although it is set and valid for its own dialog.
    QVERIFY(lesson.writeBytes(u"own.ini"_s,
        "[passwords]\ntranslation=\"" + m_translationHash.toLatin1() + "\"\ntask4=\"" + m_task4Hash.toLatin1()
            + "\"\n"));
    const CommandLine options = parseCommandLine({ u"urok"_s, u"--author"_s, u"--lesson"_s, lesson.path(),
        u"--settings"_s, lesson.path() + u"/own.ini"_s, u"--exit-when-shown"_s });
    QVERIFY(options.error.isEmpty());

    // Whether the authoring buttons are there as the main window first shows.
    struct ShowWatch : QObject
    {
        // Three values: -1 until the main window has been shown, then 1 if both buttons are there
        // and 0 if not. A window that never came up thus fails the final check in every row.
        int seen = -1;
        bool eventFilter(QObject *object, QEvent *event) override
        {
            // Only the first Show event counts; later ones would overwrite what the window looked
            // like when it came up.
            if (event->type() == QEvent::Show && object->objectName() == u"frmTranslate" && seen < 0) {
                auto *window = static_cast<QWidget *>(object);
                const auto *setUp = window->findChild<QWidget *>(u"Комманда1"_s);
                const auto *reset = window->findChild<QWidget *>(u"Комманда2"_s);
                // isHidden() tells whether the button itself was hidden and does not depend on its
                // parent being visible yet, as isVisible() would.
                seen = setUp && reset && !setUp->isHidden() && !reset->isHidden() ? 1 : 0;
            }
            // The filter only watches; returning true would keep the event from its receiver.
            return false;
        }
    } watch;
    // Installed on the application, it sees the events of a window that does not exist yet and is
    // created inside runLesson().
    qApp->installEventFilter(&watch);
    bool asked = false;
    // Must be set up before runLesson(), which does not return while the dialog is open. If the
    // dialog never comes up, asked stays false and the test fails.
    whenModal<frmPASS4>([&](frmPASS4 *dialog) {
        asked = true;
        if (!entry.isEmpty()) {
            QTest::keyClicks(textBox(dialog), entry);
            QTest::mouseClick(button(dialog, u"Комманда1"_s), Qt::LeftButton);
        }
        // An accepted entry has closed the dialog; after a refusal, or with nothing typed, it is
        // still open and has to be left in the way the row says.
        if (dialog->isVisible()) {
            if (closeBox)
                dialog->close();
            else
                QTest::mouseClick(button(dialog, u"Комманда2"_s), Qt::LeftButton);
        }
    });
    QString errors;
    QTextStream errorStream(&errors);
    const int status = runLesson(options, errorStream);
    qApp->removeEventFilter(&watch);

    QVERIFY(asked);
    QCOMPARE(status, 0); // refused or not, the run goes on
    QCOMPARE(watch.seen, shown ? 1 : 0);
}

void TestPasswordDialogs::authorWithoutTask4PasswordIsToldFirst_data()
{
    QTest::addColumn<QByteArray>("settings"); // the --settings file; empty: there is none

    QTest::newRow("no password anywhere") << QByteArray();
    QTest::newRow("only the translation password")
        << "[passwords]\ntranslation=\"" + m_translationHash.toLatin1() + "\"\n";
    // The password itself in place of its hash: it must count as no password at all, not as one
    // that nobody can enter.
    QTest::newRow("a task-4 value that is no hash") << QByteArray("[passwords]\ntask4=otvet\n");
}

// With no usable task-4 password, --author must show the teacher a message instead of the password
// dialog, write a line to the error stream and then run the lesson without the authoring buttons.
void TestPasswordDialogs::authorWithoutTask4PasswordIsToldFirst()
{
    QFETCH(QByteArray, settings);

    LessonFixture lesson; // no urok.ini of its own
    QVERIFY(lesson.isValid());
    QVERIFY(lesson.writeLines(u"tt.dll"_s, { u"Title"_s, u"one"_s, u"two"_s }));
    // Passed to --settings in every row, also when no file is written there.
    const QString settingsFile = lesson.path() + u"/own.ini"_s;
    if (!settings.isEmpty())
        QVERIFY(lesson.writeBytes(u"own.ini"_s, settings));
    // The expected texts come from the look-up itself, so a change of wording does not break this
    // test; what it checks is that they are shown.
    const PasswordSetting expected
        = lookUpPasswordHash(PasswordSettings::forLesson(lesson.path(), settingsFile), PasswordKind::Task4);
    QVERIFY(expected.hash.isEmpty());
    // Needed for the last check: contains() is true for an empty string, so an empty line would
    // prove nothing.
    QVERIFY(!expected.warning.notice.isEmpty() && !expected.warning.line.isEmpty());
    const CommandLine options = parseCommandLine({ u"urok"_s, u"--author"_s, u"--lesson"_s, lesson.path(),
        u"--settings"_s, settingsFile, u"--exit-when-shown"_s });
    QVERIFY(options.error.isEmpty());

    // Every box and password dialog in the order they come up, each closed
    // again at once; and the authoring buttons as the main window first shows.
    struct Watch : QObject
    {
        // Kept in order and compared as a whole, so an extra box, a second message or a password
        // dialog fails the test just as a missing message does.
        QStringList shown;
        int buttons = -1;
        bool eventFilter(QObject *object, QEvent *event) override
        {
            // Windows that are not widgets get Show events as well, and the cast below is valid
            // for widgets only.
            if (event->type() != QEvent::Show || !object->isWidgetType())
                return false;
            auto *widget = static_cast<QWidget *>(object);
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                shown << box->windowTitle() + u": "_s + box->text();
                // Deferred, since the box is only just being shown and its event loop may not be
                // running yet. With the box as context, the timer does nothing if the box is gone
                // by then.
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            } else if (qobject_cast<frmPASS4 *>(widget)) {
                shown << widget->objectName();
                // This dialog is not expected, but it must be closed if it does come up: the test
                // then fails on the list instead of waiting forever.
                QTimer::singleShot(0, widget, [widget] { widget->close(); });
            } else if (widget->objectName() == u"frmTranslate" && buttons < 0) {
                const auto *setUp = widget->findChild<QWidget *>(u"Комманда1"_s);
                // Looks at the first button only; -1 still means that the main window was never
                // shown.
                buttons = setUp && !setUp->isHidden() ? 1 : 0;
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    QString errors;
    QTextStream errorStream(&errors);
    const int status = runLesson(options, errorStream);
    // Removed before the checks, so that nothing shown later is recorded or closed by the filter.
    qApp->removeEventFilter(&watch);

    QCOMPARE(status, 0); // the lesson runs, without the authoring buttons
    QCOMPARE(watch.buttons, 0);
    // The reason, and no box asking for a password that would be refused.
    QCOMPARE(watch.shown, QStringList { u"Сообщение для учителя: "_s + expected.warning.notice });
    QVERIFY2(errors.contains(expected.warning.line), qPrintable(errors));
}

// The dialogs are widgets, so this test needs a full QApplication.
QTEST_MAIN(TestPasswordDialogs)
#include "tst_passworddialogs.moc"
