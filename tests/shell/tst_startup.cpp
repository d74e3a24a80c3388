/*
 * Tests how the program starts, refuses to start and answers on the console. Some tests call
 * runLesson() in this process, where the message box and the error stream can be inspected; the
 * handler for the box must be set up before the call, because the box holds it. The others start
 * the real executable and judge it by exit status and output. The statuses expected are 0 for a
 * normal end, 1 when the program cannot start and 2 for a bad command line.
 */
#include "Version.h"
#include "console/CommandLine.h"
#include "io/LessonLocation.h"
#include "shell/Application.h"

#include "support/Files.h"
#include "support/InstalledTree.h"
#include "support/LessonFixture.h"
#include "support/Modal.h"
#include "support/RunProcess.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// A caller that passes `env` replaces the offscreen environment altogether; the tests without a
// display rely on that.
ProcessRun runExecutable(const QStringList &arguments, const QProcessEnvironment &env = offscreen())
{
    return runProcess(QStringLiteral(UROK_EXECUTABLE), arguments, env);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void unreadableLessonTextEndsTheRun_data();
    void unreadableLessonTextEndsTheRun();
    void programFolderWithoutItsText_data();
    void programFolderWithoutItsText();
    void startsAndQuits();
    void withoutDisplay();
    void badOption();
    void helpAndVersion();
};

void TestStartup::unreadableLessonTextEndsTheRun_data()
{
    // The number of lines also steers the test body: a negative one leaves the lesson folder
    // without the file.
    QTest::addColumn<int>("lines"); // -1: no tt.dll at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << -1 << QStringLiteral("файл не найден");
    // One line over the limit, the smallest text that has to be refused.
    QTest::newRow("1001 lines") << 1001 << QStringLiteral("больше 1000 строк");
}

void TestStartup::unreadableLessonTextEndsTheRun()
{
    QFETCH(int, lines);
    QFETCH(QString, reason);
    LessonFixture lesson;
    // longText() gets 1000 for the row of 1001 lines. That row expects the refusal of more than
    // 1000 lines, so the text must come out one line longer than the argument.
    if (lines >= 0)
        lesson.writeLines(QStringLiteral("tt.dll"), LessonFixture::longText(lines - 1));

    CommandLine options;
    options.lessonDir = lesson.path();
    QString boxText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool mainWindowShown = false;
    whenModal([&](QMessageBox *box) {
        boxText = box->text();
        icon = box->icon();
        // Looked up while the box is still open, the moment at which a lesson window behind it
        // would be seen. && binds before |=, so one visible frmTranslate is enough to set the
        // flag, and later widgets cannot clear it.
        for (QWidget *w : QApplication::topLevelWidgets())
            mainWindowShown |= w->objectName() == u"frmTranslate" && w->isVisible();
        box->accept();
    });
    QString errorText;
    QTextStream errors(&errorText);
    // Returns once the handler has accepted the box; the captured variables are read only after
    // that.
    QCOMPARE(runLesson(options, errors), 1);

    const QString path = QDir::toNativeSeparators(QDir(lesson.path()).filePath(QStringLiteral("tt.dll")));
    QCOMPARE(icon, QMessageBox::Critical);
    QVERIFY2(boxText.contains(path) && boxText.contains(reason), qPrintable(boxText));
    QVERIFY(!mainWindowShown);
    // One newline means one line: the error stream gets a single report, with the same path and
    // reason as the box.
    QCOMPARE(errorText.count(u'\n'), 1);
    QVERIFY2(errorText.contains(path) && errorText.contains(reason), qPrintable(errorText));
}

void TestStartup::programFolderWithoutItsText_data()
{
    QTest::addColumn<QStringList>("files"); // beside the program, no tt.dll among them
    QTest::addColumn<bool>("sample"); // whether the installed sample opens
    QTest::newRow("an installed copy") << QStringList { "urok" } << true;
    // A spoilt lesson must not quietly become the sample, demo passwords and all.
    QTest::newRow("a lesson without its text") << QStringList { "urok", "vop.dll", "slovar1.htm" } << false;
}

// Lays out a program folder with the row's files and runs the lesson from it. No lesson folder is
// given in the options, so the outcome depends on what lies beside the program.
void TestStartup::programFolderWithoutItsText()
{
    QFETCH(QStringList, files);
    QFETCH(bool, sample);
    InstalledTree tree;
    QVERIFY(tree.place(files));
    const QString &bin = tree.bin;
    const QString &sampleDir = tree.sampleDir;

    CommandLine options;
    options.exitWhenShown = true;
    QString boxText;
    // Only where a box is due: the watcher outlives the row otherwise, and
    // would answer the next row's box into this row's gone variables. A box
    // in the sample's run would hold the run, and the suite's time-out tells.
    if (!sample) {
        whenModal([&](QMessageBox *box) {
            boxText = box->text();
            box->accept();
        });
    }
    QString errorText;
    QTextStream errors(&errorText);
    // `bin` is passed as the program's folder, in place of the one this test runs from.
    QCOMPARE(runLesson(options, errors, bin), sample ? 0 : 1);
    if (sample) {
        QVERIFY2(errorText.isEmpty(), qPrintable(errorText));
        return;
    }
    const QString path = QDir::toNativeSeparators(QDir(bin).filePath(u"tt.dll"_s));
    // Box and error stream must both name the missing file in the program's folder, and neither
    // may mention the sample.
    for (const QString &report : { boxText, errorText })
        QVERIFY2(report.contains(path) && report.contains(u"файл не найден"_s)
                && !report.contains(QDir::toNativeSeparators(sampleDir)),
            qPrintable(report));
    QCOMPARE(errorText.count(u'\n'), 1);
}

void TestStartup::startsAndQuits()
{
    // value(0) yields an invalid size for an icon without pictures, so a missing icon fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(applicationIcon().availableSizes().value(0), QSize(64, 64));

    // The build places the sample lesson beside the executable.
    QCOMPARE(runExecutable({ "--exit-when-shown" }).status, 0);

    LessonFixture lesson;
    lesson.writeLines(QStringLiteral("tt.dll"), LessonFixture::longText(50));
    const ProcessRun run = runExecutable({ "--lesson", lesson.path(), "--exit-when-shown" });
    QCOMPARE(run.status, 0);

    // The teacher's settings window opens without a lesson window.
    const ProcessRun settings = runExecutable({ "--teacher-settings", "--lesson", lesson.path(), "--exit-when-shown" });
    QCOMPARE(settings.status, 0);
    // Compared whole: the line appears once and nothing else goes to standard output.
    QCOMPARE(settings.out, QStringLiteral("shown\n"));
    // Only the program's own prefix is ruled out, so messages from elsewhere, such as Qt's
    // platform plugin, do not fail the test.
    QVERIFY2(!settings.err.contains(u"urok:"), qPrintable(settings.err));
}

void TestStartup::withoutDisplay()
{
#ifdef Q_OS_WIN
    QSKIP("Windows always has a display for the windows platform");
#endif
    // The environment replaces the offscreen one, so the program has to report the lack of a
    // display itself: one line that names xvfb-run as the way out.
    const ProcessRun run = runExecutable({}, environmentWithoutDisplay());
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY(run.err.contains(u"xvfb-run"));
}

void TestStartup::badOption()
{
    const ProcessRun run = runExecutable({ "--no-such-option" });
    // Differs from the 1 of a failed start, so a script can tell a mistyped command from a lesson
    // that does not open.
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains(u"no-such-option"));
}

// Both answer on a console, on standard output, and end the run.
void TestStartup::helpAndVersion()
{
    // Run without a display on purpose: help has to be answered before anything needs a window
    // system.
    const ProcessRun help = runExecutable({ "--help" }, environmentWithoutDisplay());
    QCOMPARE(help.status, 0);
    QCOMPARE(help.err, QString());
    // The usage names the program as started: urok.exe on Windows.
    const QString program = QFileInfo(QStringLiteral(UROK_EXECUTABLE)).fileName();
    QVERIFY2(help.out.startsWith(u"Использование: %1 [ключи] [DIR]\nUsage: %1 [options] [DIR]\n"_s.arg(program)),
        qPrintable(help.out));
    QVERIFY(help.out.contains(u"\nКлючи / Options:\n") && help.out.contains(u"\nАргументы / Arguments:\n"));
    // Every option users are meant to see, each said in Russian and then in English.
    const char *const options[][3] = {
        { "--help", "Показать эту справку.", "Show this help." },
        { "--version", "Показать версию.", "Show the version." },
        { "--lesson <DIR>", "Папка урока.", "Lesson directory." },
        { "--settings <FILE>", "Файл настроек", "Settings file" },
        { "--author", "Показать кнопки автора урока.", "Show the lesson author's buttons." },
        { "--set-password <KIND>", "Задать пароль учителя", "Set a teacher's password" },
        { "--system", "С --set-password: записать пароль", "With --set-password: write the" },
        { "--check-lesson", "Проверить файлы урока", "Check the lesson in DIR" },
        { "--choose-lesson", "Открыть урок из папки DIR", "Open the lesson in DIR" },
        { "--new-lesson", "Сделать урок в папке DIR", "Make a lesson in DIR" },
        { "--sample-lesson", "Открыть установленный урок-образец.", "Open the installed sample lesson." },
        { "--teacher-settings", "Открыть окно «Настройки учителя»", "Open the teacher's settings window" },
    };
    // Each search begins at the previous hit, which checks the order as well as the presence: hits
    // at 100, 112 and 140 pass. A miss gives -1, and the comparison then fails, whatever the next
    // search finds. The option's name is printed on failure.
    for (const auto &option : options) {
        const qsizetype name = help.out.indexOf(QString::fromUtf8(option[0]));
        const qsizetype russian = help.out.indexOf(QString::fromUtf8(option[1]), name);
        const qsizetype english = help.out.indexOf(QString::fromUtf8(option[2]), russian);
        QVERIFY2(name >= 0 && russian > name && english > russian, option[0]);
    }
    // The switch these tests use is kept out of the help for users.
    QVERIFY(!help.out.contains(u"exit-when-shown"));
    // The keys of the reading text, which nothing on screen tells.
    const qsizetype keys = help.out.indexOf(u"\nКлавиатура / Keyboard:\n");
    // Checked before the loop, because `keys` is the starting point of its searches and -1 would
    // make them begin at the last character.
    QVERIFY2(keys >= 0, qPrintable(help.out));
    for (const QString &said : { u"стрелки — по словам"_s, u"пробел или Enter — выделить слово"_s,
             u"arrow keys move by words"_s, u"Space or Enter marks"_s })
        QVERIFY2(help.out.indexOf(said, keys) > keys, qPrintable(said));

    const ProcessRun version = runExecutable({ "--version" }, environmentWithoutDisplay());
    QCOMPARE(version.status, 0);
    // UROK_VERSION is joined to its neighbours at compile time, so it has to be a string literal:
    // "1.2" would give "urok 1.2".
    QCOMPARE(version.out, QStringLiteral("urok " UROK_VERSION "\n"));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
