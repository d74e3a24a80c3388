// The command bar's windows through the main window: opened at most once,
// the translation only after the teacher's password, and "Выход".
#include "exercises/ui/frm2.h"
#include "pages/ui/PageView.h"
#include "pages/ui/frmGOODtrans.h"
#include "pages/ui/frmSLOVAR.h"
#include "pages/ui/frmTAB.h"
#include "shell/frmTranslate.h"
#include "teacher/TeacherPasswords.h"
#include "widgets/WrapButton.h"

#include "support/LessonFixture.h"
#include "support/MainWindow.h"
#include "support/Modal.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace urok;

namespace {

// Kept in lower case because the tests type variants of it: "  TESTING" opens the translation,
// while the mixed-case "Testing" is refused.
const QString TranslationPassword = QStringLiteral("testing");

// A complete lesson on disk with the main window open on it. Each test builds its own, so pages
// rewritten or windows opened in one test don't carry over to the next.
struct Lesson : MainWindowFixture<>
{
    Lesson()
    {
        lesson.writeLines(QStringLiteral("tt.dll"), { "Title", "a", "b" });
        lesson.writeLines(QStringLiteral("vop.dll"), LessonFixture::longText(15));
        lesson.writeLines(QStringLiteral("slovar1.htm"), { "<html><body><p>первая версия</p></body></html>" });
        lesson.writeLines(QStringLiteral("translate.htm"), { "<html><body><p>перевод</p></body></html>" });
        lesson.writeLines(QStringLiteral("infinitive.htm"), { "<html><body><p>инфинитив</p></body></html>" });
        lesson.writeLines(QStringLiteral("gerund.htm"), { "<html><body><p>герундий</p></body></html>" });
        {
            // The inner block ends the life of the QSettings object, whose destructor writes
            // urok.ini out; the password is therefore on disk before open() runs. Only its hash is
            // stored.
            QSettings ini(QDir(lesson.path()).filePath(QStringLiteral("urok.ini")), QSettings::IniFormat);
            ini.setValue(passwordSettingsKey(PasswordKind::Translation), hashPassword(TranslationPassword));
        }
        open();
    }
};

// Counts the visible top-level windows of one class. The cast gives null for other classes, so
// each window adds 0 or 1; a window that is closed but not yet deleted adds nothing.
template <typename Window> int openCount()
{
    int n = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        n += qobject_cast<Window *>(top) && top->isVisible();
    return n;
}

// The ways out of the password dialog. WrongThenExit needs two steps because a refused password
// leaves the dialog open.
enum class Leave { Accept, WrongThenExit, Exit, CloseBox };

// Presses "показать перевод" and leaves the password dialog as asked.
void askTranslation(const Lesson &w, Leave leave)
{
    // Set inside the callback and checked after the click, so a run in which no dialog comes up
    // fails instead of passing with nothing tested.
    bool asked = false;
    // Registered before the button is pressed: the click returns only after the dialog has been
    // dealt with, too late to reach its controls.
    whenModal<QDialog>([&](QDialog *dialog) {
        asked = true;
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("txt1"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("Комманда1"));
        auto *exit = dialog->findChild<QPushButton *>(QStringLiteral("Комманда2"));
        QCOMPARE(box->text(), QString()); // every opening starts empty
        switch (leave) {
        case Leave::Accept:
            // Types "  TESTING", so one entry covers both the leading spaces and the upper case.
            box->setText(QStringLiteral("  ") + TranslationPassword.toUpper());
            ok->click();
            break;
        case Leave::WrongThenExit:
            box->setText(QStringLiteral("Testing"));
            ok->click();
            QVERIFY(dialog->isVisible());
            exit->click();
            break;
        case Leave::Exit:
            exit->click();
            break;
        case Leave::CloseBox:
            dialog->close();
            break;
        }
    });
    QTest::mouseClick(w->btnGOOD, Qt::LeftButton);
    QVERIFY(asked);
}

} // namespace

class TestCommandBar : public QObject
{
    Q_OBJECT

private slots:
    void windowsOpenOnce();
    void tablesReopenOnTheInfinitive();
    void translationNeedsThePassword();
    void exitYesEndsTheRunWithOpenWindows();
};

void TestCommandBar::windowsOpenOnce()
{
    Lesson w;
    QTest::mouseClick(w->btnSlovar, Qt::LeftButton);
    frmSLOVAR *dictionary = w->dictionaryWindow();
    QVERIFY(dictionary && dictionary->isVisible());
    QVERIFY(dictionary->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(dictionary->WebBrowser1->toPlainText().contains(u"первая версия"));

    // A second click brings it forward: no second window, no reload.
    w.lesson.writeLines(QStringLiteral("slovar1.htm"), { "<html><body><p>вторая версия</p></body></html>" });
    QTest::mouseClick(w->btnSlovar, Qt::LeftButton);
    QCOMPARE(w->dictionaryWindow(), dictionary);
    QCOMPARE(openCount<frmSLOVAR>(), 1);
    // The file already holds the second version here, so finding the first one shows that the
    // click did not read the page again.
    QVERIFY(dictionary->WebBrowser1->toPlainText().contains(u"первая версия"));

    // Closed, it is discarded; the next opening loads afresh.
    dictionary->close();
    // The window goes only once events have been processed, so wait for the null pointer; the next
    // click then has to make a new window.
    QTRY_VERIFY(!w->dictionaryWindow());
    QTest::mouseClick(w->btnSlovar, Qt::LeftButton);
    QVERIFY(w->dictionaryWindow()->WebBrowser1->toPlainText().contains(u"вторая версия"));

    QTest::mouseClick(w->btnVOPenglish, Qt::LeftButton);
    QTest::mouseClick(w->btnVOPenglish, Qt::LeftButton);
    QCOMPARE(openCount<frm2>(), 1);
    QVERIFY(w->task2Window()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Opening the task 2 window has picked a question, whose number must lie in 1 to 10.
    QVERIFY(w.state.QuestionPick1 >= 1 && w.state.QuestionPick1 <= 10);

    QTest::mouseClick(w->btn1, Qt::LeftButton); // "Задание 1" does nothing
    // One dictionary plus one task 2 window, the same two as before the click.
    QCOMPARE(openCount<frmSLOVAR>() + openCount<frm2>(), 2);
}

void TestCommandBar::tablesReopenOnTheInfinitive()
{
    Lesson w;
    QTest::mouseClick(w->btnTAB, Qt::LeftButton);
    frmTAB *tables = w->tablesWindow();
    QVERIFY(tables->WebBrowser1->toPlainText().contains(u"инфинитив"));
    // Moves off the first page, so that a window merely hidden and shown again would come back on
    // the gerund and fail the last check.
    tables->btn2->click();
    QVERIFY(tables->WebBrowser1->toPlainText().contains(u"герундий"));
    tables->Комманда1->click(); // "Выход"
    QTRY_VERIFY(!w->tablesWindow());
    QTest::mouseClick(w->btnTAB, Qt::LeftButton);
    QVERIFY(w->tablesWindow()->WebBrowser1->toPlainText().contains(u"инфинитив"));
}

// The order of steps matters. CloseBox serves as the probe: it types nothing, so whether the
// translation opens depends only on an earlier acceptance. It is tried before any acceptance,
// after one, and after "Выход".
void TestCommandBar::translationNeedsThePassword()
{
    Lesson w;
    askTranslation(w, Leave::WrongThenExit);
    QVERIFY(!w->translationWindow());
    askTranslation(w, Leave::CloseBox);
    QVERIFY(!w->translationWindow());

    askTranslation(w, Leave::Accept); // upper case, spaces around
    QVERIFY(w->translationWindow() && w->translationWindow()->isVisible());
    QVERIFY(w->translationWindow()->windowFlags() & Qt::WindowStaysOnTopHint);
    w->translationWindow()->close();
    // Without this wait the next check could find the old window and pass although nothing new had
    // opened.
    QTRY_VERIFY(!w->translationWindow());

    // Accepted earlier: the close box still opens it ...
    askTranslation(w, Leave::CloseBox);
    QVERIFY(w->translationWindow());
    w->translationWindow()->close();
    QTRY_VERIFY(!w->translationWindow());
    // ... until "Выход" takes it back.
    askTranslation(w, Leave::Exit);
    QVERIFY(!w->translationWindow());
    askTranslation(w, Leave::CloseBox);
    // The Exit step alone would show only that "Выход" opens nothing; this second try shows that
    // the earlier acceptance is gone too.
    QVERIFY(!w->translationWindow());
}

void TestCommandBar::exitYesEndsTheRunWithOpenWindows()
{
    Lesson w;
    QTest::mouseClick(w->btnSlovar, Qt::LeftButton);
    QTest::mouseClick(w->btnVOPenglish, Qt::LeftButton);
    // The handler must be in place before "Выход" is clicked, as the confirmation is answered
    // while that click is still running.
    whenModal([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    QTest::mouseClick(w->btnexit, Qt::LeftButton);
    // The fixture counts requests to quit, so the test can go on and see exactly one, with the
    // dictionary and task 2 windows still open when "Выход" was pressed.
    QCOMPARE(w.quits, 1);
}

QTEST_MAIN(TestCommandBar)
#include "tst_commandbar.moc"
