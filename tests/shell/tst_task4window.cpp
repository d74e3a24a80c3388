// Task 4 through the main window: start, marking, the teacher's password,
// the evaluation and the authoring buttons.
#include "exercises/ui/frmNastroy.h"
#include "shell/frmTranslate.h"
#include "teacher/TeacherPasswords.h"
#include "teacher/ui/frmPASS4.h"
#include "widgets/WordLabel.h"
#include "widgets/WrapButton.h"

#include "support/LessonFixture.h"
#include "support/MainWindow.h"
#include "support/Modal.h"
#include "support/ScriptedRandom.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>

using namespace urok;

namespace {

// The constructor stores only its hash in urok.ini; finish() types it as plain text.
const QString Task4Password = QStringLiteral("tests");

// Draws r = 0.3: category int(0.3 * 5) + 1 = 2, "герундий".
struct Lesson : MainWindowFixture<ScriptedRandom>
{
    // Collects what the window reports through context.warn. That handler holds `this`, so a
    // Lesson must stay where it was built.
    QStringList warnings;

    // Title and words a b c d; the key of category 2 says b and d.
    explicit Lesson(bool author = false)
        : MainWindowFixture(QList<double> { 0.3 })
    {
        lesson.writeLines(QStringLiteral("tt.dll"), { "Title", "a", "b", "c", "d" });
        // The first line is the header, the rest are flags for the indexes 0 to 5. The ones stand
        // at 3 and 5, which are b and d, since the words a to d have the indexes 2 to 5.
        lesson.writeLines(QStringLiteral("flag2.dll"), { QStringLiteral("герундий"), "0", "0", "0", "1", "0", "1" });
        {
            // The inner block matters: QSettings writes the file at the latest when it is
            // destroyed, and the password must be on disk before open().
            QSettings ini(QDir(lesson.path()).filePath(QStringLiteral("urok.ini")), QSettings::IniFormat);
            ini.setValue(passwordSettingsKey(PasswordKind::Task4), hashPassword(Task4Password));
        }
        // Author mode and the warning handler are set before open(), so they are in place when the
        // window comes up.
        context.authorMode = author;
        context.warn = [this](const QString &line) { warnings << line; };
        open();
    }
    // `k` is the same index that state.Marked uses, so a word's colour and its mark can be checked
    // side by side.
    QColor colour(int k) const { return window->text[size_t(k)]->colour(); }
    void click(int k) const { QTest::mouseClick(window->text[size_t(k)], Qt::LeftButton); }
    // A double click as the window system delivers it: press, release,
    // double click, release.
    void doubleClick(int k) const
    {
        // Sent to the window, not the label, so that Qt finds the label by position and delivers
        // the whole sequence. geometry() is relative to the label's parent, so the point is right
        // only while that parent starts at the window's top left corner.
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, window->text[size_t(k)]->geometry().center());
    }

    // Presses "я закончил 4 задание" and answers the dialog with `entry`
    // ("ок"), or leaves it by "Выход" when `entry` is empty.
    void finish(const QString &entry) const
    {
        // Set up before the click below, because the modal dialog holds that click until it is
        // closed.
        whenModal<QDialog>([entry](QDialog *dialog) {
            auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("txt1"));
            // An empty entry means leaving the dialog, so this helper cannot try an empty
            // password.
            if (entry.isEmpty()) {
                dialog->findChild<QPushButton *>(QStringLiteral("Комманда2"))->click();
                return;
            }
            box->setText(entry);
            dialog->findChild<QPushButton *>(QStringLiteral("Комманда1"))->click();
            if (dialog->isVisible()) // refused: leave it
                dialog->findChild<QPushButton *>(QStringLiteral("Комманда2"))->click();
        });
        QTest::mouseClick(window->btnEND4, Qt::LeftButton);
    }
};

// Blue is a marked word and Black a plain one. After the evaluation DarkGreen is marked and in the
// key, DarkRed is marked but not in the key, and Purple is in the key but was not marked.
const QColor Blue(0, 0, 255), Black(0, 0, 0), DarkGreen(0, 64, 0), DarkRed(192, 0, 0), Purple(192, 0, 192);

} // namespace

// Each test builds its own Lesson, with its own folder, state and window, so no marks or passwords
// pass from one to the next.
class TestTask4Window : public QObject
{
    Q_OBJECT

private slots:
    void wholeRun();
    void doubleClickMarksOnce_data();
    void doubleClickMarksOnce();
    void leavingThePasswordDialogChangesNothing();
    void startAgainKeepsTheCategory();
    void missingKeyFileWarns();
    void authoringButtonsOnlyForAuthors();
    void clearingMarks();
};

void TestTask4Window::wholeRun()
{
    Lesson w;
    w.click(2); // marked before the start: counts
    QCOMPARE(w.colour(2), Blue);

    QTest::mouseClick(w->btn4, Qt::LeftButton);
    QCOMPARE(w->windowTitle(), QStringLiteral("Задание №4"));
    QCOMPARE(w->met1[0]->text(), QStringLiteral("Выделите в тексте (нажатием мыши) герундий."));
    QVERIFY(w->btnEND4->isVisible());
    // The start has seeded the generator once; startAgainKeepsTheCategory() relies on this count
    // staying at 1.
    QCOMPARE(w.random.seeds.size(), 1);

    w.click(3);
    w.click(5);
    // The second click takes the mark back, so d enters the evaluation as a word that was not
    // found.
    w.click(5); // twice: unmarked again
    QCOMPARE(w.colour(5), Black);
    QVERIFY(!w.state.Marked[5]);

    w.finish(Task4Password);
    QVERIFY(w.state.Task4Granted);
    QVERIFY(w.state.MarkingLocked);
    QVERIFY(!w->btnEND4->isVisible());
    // Key: b (3) and d (5). Marked: a (2), b (3).
    QCOMPARE(w.colour(2), DarkRed);
    QCOMPARE(w.colour(3), DarkGreen);
    QCOMPARE(w.colour(4), Black);
    QCOMPARE(w.colour(5), Purple);
    // Only b is both marked and in the key, which makes 1. The wrongly marked a does not lower the
    // number.
    QCOMPARE(w->met1[0]->text(),
        QStringLiteral("Ищем герундий. Правильных: 1 (зеленый - верные, красный - неверные, розовый - ненайденные)"));

    // Marking is locked now.
    w.click(4);
    QVERIFY(!w.state.Marked[4]);
    QCOMPARE(w.colour(4), Black);
}

void TestTask4Window::doubleClickMarksOnce_data()
{
    QTest::addColumn<bool>("started");
    QTest::newRow("before Task 4") << false;
    QTest::newRow("during Task 4") << true;
}

void TestTask4Window::doubleClickMarksOnce()
{
    QFETCH(bool, started);
    Lesson w;
    if (started)
        QTest::mouseClick(w->btn4, Qt::LeftButton);
    // The double click goes to a position in the window, so the label has to be on show to receive
    // it.
    QVERIFY(w->text[3]->isVisible());

    // A double click holds two presses. Counted separately they would mark the word and unmark it
    // again, so the mark must survive as if there had been one click.
    w.doubleClick(3);
    QVERIFY(w.state.Marked[3]);
    QCOMPARE(w.colour(3), Blue);
    // The clicks around it still count one by one.
    w.click(3);
    QVERIFY(!w.state.Marked[3]);
    QCOMPARE(w.colour(3), Black);
    // Word 3 is unmarked at this point, so it is marked anew; the double click on its neighbour
    // right after must count for word 4 alone.
    w.doubleClick(3);
    w.doubleClick(4);
    QVERIFY(w.state.Marked[3]);
    QVERIFY(w.state.Marked[4]);
    QVERIFY(!w.state.Marked[2] && !w.state.Marked[5]);
}

void TestTask4Window::leavingThePasswordDialogChangesNothing()
{
    Lesson w;
    QTest::mouseClick(w->btn4, Qt::LeftButton);
    w.click(3);
    const QString instruction = w->met1[0]->text();
    // Two ways to leave without success: at once, and after a wrong password. Neither may
    // evaluate, lock the marks or hide the button.
    w.finish(QString()); // "Выход"
    w.finish(QStringLiteral("wrong"));
    QVERIFY(w->btnEND4->isVisible());
    QVERIFY(!w.state.MarkingLocked);
    QCOMPARE(w->met1[0]->text(), instruction);
    QCOMPARE(w.colour(3), Blue);
    // A new mark still takes effect, so the task really goes on.
    w.click(4);
    QCOMPARE(w.colour(4), Blue);
}

void TestTask4Window::startAgainKeepsTheCategory()
{
    Lesson w;
    QTest::mouseClick(w->btn4, Qt::LeftButton);
    w.finish(Task4Password);
    QVERIFY(!w->btnEND4->isVisible());
    QTest::mouseClick(w->btn4, Qt::LeftButton);
    // Still one seed: the second start draws nothing and keeps category 2 from the first.
    QCOMPARE(w.random.seeds.size(), 1);
    QCOMPARE(w.state.HuntCategory, 2);
    QCOMPARE(w->met1[0]->text(), QStringLiteral("Выделите в тексте (нажатием мыши) герундий."));
    QVERIFY(w->btnEND4->isVisible());
    // Starting again brings the button and the instruction back but does not unlock the marks.
    QVERIFY(w.state.MarkingLocked);
    // b was never marked but is in the key, so the evaluation painted it as not found.
    QCOMPARE(w.colour(3), Purple); // colours stay
}

void TestTask4Window::missingKeyFileWarns()
{
    Lesson w;
    // The fixture has already written the key, so it is removed here, before the start that needs
    // it.
    QVERIFY(QFile::remove(QDir(w.lesson.path()).filePath(QStringLiteral("flag2.dll"))));
    QTest::mouseClick(w->btn4, Qt::LeftButton);
    QCOMPARE(w.warnings.size(), 1);
    QVERIFY(w.warnings.constFirst().contains(u"flag2.dll"));
    // The missing key gives a warning only; the task starts all the same.
    QVERIFY(w->btnEND4->isVisible());
}

void TestTask4Window::authoringButtonsOnlyForAuthors()
{
    {
        Lesson w;
        QVERIFY(!w->Комманда1->isVisible());
        QVERIFY(!w->Комманда2->isVisible());
    }
    Lesson w(true);
    QVERIFY(w->Комманда1->isVisible());
    QVERIFY(w->Комманда2->isVisible());
    QTest::mouseClick(w->Комманда1, Qt::LeftButton);
    // Pressed twice on purpose: the second press must not leave a second picker open, which the
    // count below checks.
    QTest::mouseClick(w->Комманда1, Qt::LeftButton);
    frmNastroy *picker = nullptr;
    int pickers = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<frmNastroy *>(top); p && p->isVisible()) {
            picker = p;
            ++pickers;
        }
    }
    QCOMPARE(pickers, 1);
    // The picker saves the marks as they are when a category is pressed.
    w.click(4);
    const QString instruction = w->met1[0]->text();
    const QColor instructionColour = w->met1[0]->palette().color(QPalette::WindowText);
    picker->findChild<QPushButton *>(QStringLiteral("Комманда1"))->click();
    QFile key(QDir(w.lesson.path()).filePath(QStringLiteral("flag1.dll")));
    QVERIFY(key.open(QIODevice::ReadOnly));
    // After the empty header come the flags for the indexes 0 to 5, each line ended by CR LF. The
    // single 1 is the fifth flag, index 4, the word just clicked.
    QCOMPARE(key.readAll(), QByteArray("\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n")); // empty header: no start yet

    // The author is told, in a notice of its own; the window's texts stay.
    QMessageBox *notice = nullptr;
    // The notice is still open although click() has returned, so it can be looked up here without
    // a handler set up beforehand.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == u"keySavedNotice" && top->isVisible())
            notice = qobject_cast<QMessageBox *>(top);
    }
    QVERIFY(notice);
    QVERIFY2(notice->text().contains(QDir::toNativeSeparators(key.fileName())), qPrintable(notice->text()));
    QVERIFY2(notice->text().endsWith(u"Отмечено слов: 1."), qPrintable(notice->text()));
    QCOMPARE(w->met1[0]->text(), instruction);
    QCOMPARE(w->met1[0]->palette().color(QPalette::WindowText), instructionColour);
    QCOMPARE(w->Комманда1->text(), QStringLiteral("настройка"));
}

void TestTask4Window::clearingMarks()
{
    Lesson w(true);
    w.click(2);
    w.click(3);
    // Index 0 belongs to no word. It is set by hand to show that clearing begins at 1 and leaves
    // this entry alone.
    w.state.Marked[0] = true;
    QTest::mouseClick(w->btn4, Qt::LeftButton);
    // Evaluates first, so that clearing has to undo red, green and purple as well as blue.
    w.finish(Task4Password);
    QTest::mouseClick(w->Комманда2, Qt::LeftButton);
    for (int k = 1; k <= 5; ++k) {
        QCOMPARE(w.colour(k), Black);
        QVERIFY(!w.state.Marked[size_t(k)]);
    }
    QVERIFY(w.state.Marked[0]);
    // Clearing the marks does not lift the lock that the evaluation set.
    QVERIFY(w.state.MarkingLocked);
}

QTEST_MAIN(TestTask4Window)
#include "tst_task4window.moc"
