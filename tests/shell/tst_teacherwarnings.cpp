// What the teacher must know is said on screen as well as on standard error:
// through the program's real start, a row per cause, with a box once per run
// and cause, and every line on standard error with the program's prefix once.
#include "shell/Application.h"
#include "shell/frmTranslate.h"
#include "teacher/ui/PasswordDialog.h"
#include "widgets/WrapButton.h"

#include "support/LessonFixture.h"
#include "support/Modal.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace urok;

// Runs the program on a temporary copy of the sample lesson and checks what it tells the teacher.
// Each row spoils lesson files or prepares a settings file, hooks a callback to the main window
// and calls runLesson, which returns once the callback ends the event loop. The callback goes
// through the same button presses twice and gathers the texts of the message boxes, and the texts
// are checked after the return. The hook must be set before runLesson, and rows share no state.
class TestTeacherWarnings : public QObject
{
    Q_OBJECT

private slots:
    void toldOnScreenOncePerCause_data();
    void toldOnScreenOncePerCause();
    void passwordProblemsToldAtOk_data();
    void passwordProblemsToldAtOk();
};

namespace {

// Folder puts a directory under the file's name, which cannot be read as a file even by root, so
// no permissions need changing.
enum class Spoil { Remove, Empty, Folder };

void spoil(const QString &path, Spoil how)
{
    // Clears the way for all three cases: Remove is then done, and mkdir would fail on a name
    // still taken. A file that is already absent is accepted.
    QVERIFY(!QFileInfo::exists(path) || QFile::remove(path));
    if (how == Spoil::Empty)
        writeFile(path, {});
    else if (how == Spoil::Folder)
        QVERIFY(QDir().mkdir(path));
}

} // namespace

void TestTeacherWarnings::toldOnScreenOncePerCause_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("how");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("said");

    // The category drawn at the start decides which key file is read, so all five are spoiled
    // together and any draw meets the cause.
    const QStringList keys { "flag1.dll", "flag2.dll", "flag3.dll", "flag4.dll", "flag5.dll" };
    QTest::newRow("key file missing") << keys << int(Spoil::Remove) << "btn4"
                                      << "ни одно слово не будет оценено";
    QTest::newRow("key file empty") << keys << int(Spoil::Empty) << "btn4"
                                    << "файл пуст";
    QTest::newRow("key file unreadable") << keys << int(Spoil::Folder) << "btn4"
                                         << "это папка";
    QTest::newRow("questions missing") << QStringList { "vop.dll" } << int(Spoil::Remove) << "btnVOPenglish"
                                       << "файл вопросов";
    QTest::newRow("sentences unreadable") << QStringList { "predloj.dll" } << int(Spoil::Folder) << "btnTRANSengl"
                                          << "файл предложений";
}

void TestTeacherWarnings::toldOnScreenOncePerCause()
{
    QFETCH(QStringList, files);
    QFETCH(int, how);
    QFETCH(QString, button);
    QFETCH(QString, said);

    QTemporaryDir lesson;
    QVERIFY(lesson.isValid());
    QVERIFY(copySampleLesson(lesson.path()));
    for (const QString &file : files)
        spoil(lesson.filePath(file), Spoil(how));

    CommandLine options;
    options.lessonDir = lesson.path();
    options.settingsFile = lesson.filePath(QStringLiteral("teacher.ini"));

    QStringList boxes;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // A failed QVERIFY inside the callback leaves only the callback, so this flag, set at its very
    // end, shows the test that it ran through.
    bool checked = false;
    whenShown(QStringLiteral("frmTranslate"), [&](QWidget *top) {
        // Ends the event loop on every way out, a failed check included; otherwise runLesson would
        // not return.
        const auto end = qScopeGuard([] { QCoreApplication::exit(0); });
        auto *main = qobject_cast<frmTranslate *>(top);
        QVERIFY(main);
        auto *press = main->findChild<QPushButton *>(button);
        QVERIFY(press);
        // Accepting the box closes it, so that the click which opened it can return.
        const auto answer = [&](QMessageBox *box) {
            boxes << box->text();
            icon = box->icon();
            box->accept();
        };
        // Twice the same cause: the second time, standard error only.
        for (int round = 0; round < 2; ++round) {
            // Armed before the click, because a modal box holds the click until it is answered.
            whenModal(answer, 500);
            QTest::mouseClick(press, Qt::LeftButton);
            // The first round waits for the box itself. The second has nothing to wait for, so it
            // pauses 600 ms, longer than the 500 given to whenModal, and a wrongly repeated box
            // would still be counted.
            if (round == 0)
                QTRY_COMPARE(boxes.size(), 1);
            else
                QTest::qWait(600);
            // Closes whatever windows the button opened, so the second round starts from the main
            // window alone.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != main && w->isVisible())
                    w->close();
        }
        checked = true;
    });

    QString errorText;
    QTextStream errors(&errorText);
    QCOMPARE(runLesson(options, errors), 0);
    QVERIFY(checked);

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(icon, QMessageBox::Warning);
    // With five key files spoiled the one named is not known beforehand, so only the common "flag"
    // is sought; a single file, such as "vop.dll", must be named in full.
    const QString file = files.size() == 1 ? files.first() : QStringLiteral("flag");
    QVERIFY2(boxes.first().contains(file) && boxes.first().contains(said), qPrintable(boxes.first()));

    const QStringList lines = errorText.split(u'\n', Qt::SkipEmptyParts);
    // Without this, an empty standard error would pass the loop below unchecked.
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines) {
        QVERIFY2(line.startsWith(QStringLiteral("urok: ")), qPrintable(line));
        // The prefix is 6 characters long, so mid(6) is the rest of the line: "urok: urok: text"
        // passes the check above and fails here.
        QVERIFY2(!line.mid(6).contains(QStringLiteral("urok: ")), qPrintable(line));
        QVERIFY2(line.contains(QDir::toNativeSeparators(lesson.path())), qPrintable(line));
    }
    QVERIFY2(lines.first().contains(file), qPrintable(errorText));
}

void TestTeacherWarnings::passwordProblemsToldAtOk_data()
{
    QTest::addColumn<QString>("settings"); // the teacher's settings file; empty: none
    QTest::addColumn<QStringList>("buttons"); // pressed in turn; the last opens the dialog
    QTest::addColumn<QStringList>("said");

    QTest::newRow("no translation password anywhere")
        << QString() << QStringList { "btnGOOD" }
        << QStringList { "Пароль перевода не задан", "окне «Настройки учителя»", "urok --teacher-settings",
               "urok --set-password translation" };
    QTest::newRow("no Task 4 password anywhere")
        << QString() << QStringList { "btn4", "btnEND4" }
        << QStringList { "Пароль задания 4 не задан", "окне «Настройки учителя»", "urok --teacher-settings",
               "urok --set-password task4" };
    // "plain-text" stands where a password hash belongs, so the box must name the settings file
    // itself.
    QTest::newRow("a malformed hash in the teacher's file")
        << QStringLiteral("[passwords]\ntask4=plain-text\n") << QStringList { "btn4", "btnEND4" }
        << QStringList { "teacher.ini", "«Настройки учителя»", "urok --set-password task4" };
}

void TestTeacherWarnings::passwordProblemsToldAtOk()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, said);

    // A copy of the sample: its demo passwords do not count here.
    QTemporaryDir lesson;
    QVERIFY(lesson.isValid());
    QVERIFY(copySampleLesson(lesson.path()));
    CommandLine options;
    options.lessonDir = lesson.path();
    options.settingsFile = lesson.filePath(QStringLiteral("teacher.ini"));
    if (!settings.isEmpty())
        writeFile(options.settingsFile, settings.toUtf8());

    QStringList boxes;
    int refusals = 0;
    bool checked = false;
    whenShown(QStringLiteral("frmTranslate"), [&](QWidget *top) {
        const auto end = qScopeGuard([] { QCoreApplication::exit(0); });
        auto *main = qobject_cast<frmTranslate *>(top);
        QVERIFY(main);
        for (int round = 0; round < 2; ++round) {
            // In the dialog: a wrong entry and "ок" twice, then "Выход".
            whenModal<PasswordDialog>([&](PasswordDialog *dialog) {
                for (int attempt = 0; attempt < 2; ++attempt) {
                    // Nested in the dialog's own handler: the box opens on top of the dialog and
                    // must be closed before the next attempt.
                    whenModal(
                        [&](QMessageBox *box) {
                            boxes << box->text();
                            box->accept();
                        },
                        300);
                    auto *entry = dialog->findChild<QLineEdit *>(QStringLiteral("txt1"));
                    QTest::keyClicks(entry, QStringLiteral("abcde"));
                    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Комманда1")), Qt::LeftButton);
                    // Two rounds of two attempts make 4, compared after the run; a dialog that did
                    // not open would leave the count short.
                    ++refusals;
                    QTest::qWait(400);
                }
                // Closes the dialog, so the button click that opened it returns and the next round
                // can begin.
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Комманда2")), Qt::LeftButton);
            });
            // The handler above must already be waiting, since the last click opens the modal
            // dialog.
            for (const QString &name : buttons)
                QTest::mouseClick(main->findChild<QPushButton *>(name), Qt::LeftButton);
        }
        checked = true;
    });

    QString errorText;
    QTextStream errors(&errorText);
    QCOMPARE(runLesson(options, errors), 0);
    QVERIFY(checked);
    QCOMPARE(refusals, 4);
    // Told once in the run, at the first "ок".
    QCOMPARE(boxes.size(), 1);
    // All the listed words must stand in the one box, not spread over several.
    for (const QString &words : said)
        QVERIFY2(boxes.first().contains(words), qPrintable(boxes.first()));
    for (const QString &line : errorText.split(u'\n', Qt::SkipEmptyParts)) {
        QVERIFY2(line.startsWith(QStringLiteral("urok: ")), qPrintable(line));
        QVERIFY2(!line.mid(6).contains(QStringLiteral("urok: ")), qPrintable(line));
    }
}

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestTeacherWarnings)
#include "tst_teacherwarnings.moc"
