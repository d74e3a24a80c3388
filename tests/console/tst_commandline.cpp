// What the command line asks for, option by option: the lesson, the author
// mode, the commands and their arguments, and the combinations refused.
#include "console/CommandLine.h"

#include <QTest>

using namespace urok;

// QTest runs each private slot as a test, and a slot ending in _data first fills the rows for its
// namesake. One pair compares single fields; the other turns the chosen command into one line of
// text, so that a row needs just one expected string.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void commands_data();
    void commands();
};

void TestCommandLine::commandLine_data()
{
    // The arguments begin with the program's name, as main would get them. The error column says
    // only whether there is an error; its wording is left to commands().
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lessonDir");
    QTest::addColumn<bool>("author");
    QTest::addColumn<bool>("error");
    QTest::newRow("defaults") << QStringList { "urok" } << QString() << false << false;
    QTest::newRow("lesson") << QStringList { "urok", "--lesson", "/x/y" } << "/x/y" << false << false;
    QTest::newRow("author") << QStringList { "urok", "--author" } << QString() << true << false;
    QTest::newRow("unknown option") << QStringList { "urok", "--nonsense" } << QString() << false << true;
    QTest::newRow("lesson without value") << QStringList { "urok", "--lesson" } << QString() << false << true;
    // The two options are accepted together, while --system by itself is refused further down: it
    // needs something to act on.
    QTest::newRow("--system with --set-password")
        << QStringList { "urok", "--system", "--set-password", "task4" } << QString() << false << false;
    QTest::newRow("--teacher-settings with a lesson")
        << QStringList { "urok", "--teacher-settings", "--lesson", "/x/y" } << "/x/y" << false << false;
    QTest::newRow("--teacher-settings and --check-lesson")
        << QStringList { "urok", "--teacher-settings", "--check-lesson" } << QString() << false << true;
    QTest::newRow("--teacher-settings and --set-password")
        << QStringList { "urok", "--teacher-settings", "--set-password", "task4" } << QString() << false << true;
    QTest::newRow("--system alone") << QStringList { "urok", "--system" } << QString() << false << true;
    QTest::newRow("a directory alone is --lesson") << QStringList { "urok", "/x/y" } << "/x/y" << false << false;
    QTest::newRow("a directory and the author")
        << QStringList { "urok", "--author", "/x/y" } << "/x/y" << true << false;
    // lessonDir is compared in refused rows too. Here the value of --lesson, /z, is expected to
    // stand over the bare directory; with two bare directories the first, /x/y, stays.
    QTest::newRow("a directory and --lesson")
        << QStringList { "urok", "/x/y", "--lesson", "/z" } << "/z" << false << true;
    QTest::newRow("two directories") << QStringList { "urok", "/x/y", "/z" } << "/x/y" << false << true;
}

void TestCommandLine::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, lessonDir);
    QFETCH(bool, author);
    QFETCH(bool, error);
    const CommandLine options = parseCommandLine(arguments);
    QCOMPARE(options.lessonDir, lessonDir);
    QCOMPARE(options.author, author);
    // Derived from the arguments instead of a column, so it holds for refused rows too:
    // --teacher-settings with --check-lesson is an error, yet the flag must be set.
    QCOMPARE(options.teacherSettings, arguments.contains(QStringLiteral("--teacher-settings")));
    QCOMPARE(!options.error.isEmpty(), error);
}

void TestCommandLine::commands_data()
{
    // An expected error may be just the beginning of the message, while a command must be given in
    // full with its brackets.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("parsed"); // the command's fields, or the error
    QTest::newRow("choose") << QStringList { "urok", "--choose-lesson" } << "choose []";
    QTest::newRow("choose DIR") << QStringList { "urok", "--choose-lesson", "/x" } << "choose [/x]";
    QTest::newRow("choose, as the desktop entry passes a folder")
        << QStringList { "urok", "--choose-lesson", "/home/t/Урок 7" } << "choose [/home/t/Урок 7]";
    QTest::newRow("new lesson") << QStringList { "urok", "--new-lesson", "/x", "t.txt" } << "new [/x] [t.txt]";
    QTest::newRow("new lesson without its text")
        << QStringList { "urok", "--new-lesson", "/x" } << "error: --new-lesson";
    QTest::newRow("new lesson with a third argument")
        << QStringList { "urok", "--new-lesson", "/x", "t.txt", "u" } << "error: лишний аргумент: u";
    QTest::newRow("edit") << QStringList { "urok", "--edit-lesson" } << "edit []";
    QTest::newRow("edit DIR") << QStringList { "urok", "--edit-lesson", "/home/t/Урок 7" } << "edit [/home/t/Урок 7]";
    // The directory comes before the option and still becomes the command's own, not a lesson to
    // open: editLessonDir is /x and lessonDir stays empty.
    QTest::newRow("edit DIR, the option last") << QStringList { "urok", "/x", "--edit-lesson" } << "edit [/x]";
    QTest::newRow("edit with a second directory")
        << QStringList { "urok", "--edit-lesson", "/x", "/y" } << "error: лишний аргумент: /y";
    // The message names --new-lesson first although --edit-lesson is typed first, so its order is
    // not the order of typing.
    QTest::newRow("edit and new lesson") << QStringList { "urok", "--edit-lesson", "--new-lesson", "/x", "t.txt" }
                                         << "error: ключи --new-lesson и --edit-lesson";
    QTest::newRow("sample") << QStringList { "urok", "--sample-lesson" } << "sample";
    QTest::newRow("sample and a directory")
        << QStringList { "urok", "--sample-lesson", "/x" } << "error: лишний аргумент: /x";
    QTest::newRow("two commands") << QStringList { "urok", "--choose-lesson", "--check-lesson" }
                                  << "error: ключи --check-lesson и --choose-lesson";
}

void TestCommandLine::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, parsed);
    const CommandLine options = parseCommandLine(arguments);
    // Stays empty when no branch below matches; every row expects some text, so the startsWith
    // check then fails.
    QString fields;
    // Asked first, since a refused line may have set a command's flag as well: the error has to
    // win over it.
    if (!options.error.isEmpty())
        fields = QStringLiteral("error: ") + options.error;
    else if (options.chooseLesson)
        fields = QStringLiteral("choose [%1]").arg(options.chooseLessonDir);
    else if (options.newLesson)
        fields = QStringLiteral("new [%1] [%2]").arg(options.newLessonDir, options.newLessonTextFile);
    else if (options.editLesson)
        fields = QStringLiteral("edit [%1]").arg(options.editLessonDir);
    else if (options.sampleLesson)
        fields = QStringLiteral("sample");
    // Enough for errors, whose rows may hold only a beginning such as "error: --new-lesson".
    // Printing fields shows what was really parsed.
    QVERIFY2(fields.startsWith(parsed), qPrintable(fields));
    if (!options.error.isEmpty())
        return;
    // The prefix check alone would let "edit [/x]" pass with something after it; a command has to
    // match to its end.
    QCOMPARE(fields, parsed);
    QCOMPARE(options.lessonDir, QString()); // the lesson comes from the command
}

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
