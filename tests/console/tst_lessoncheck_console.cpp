#include "console/CommandLine.h"

#include "support/LessonFixture.h"
#include "support/RunProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// The real executable, without any display: the check is a console command.
ProcessRun runExecutable(const QStringList &arguments)
{
    return runProcess(QStringLiteral(UROK_EXECUTABLE), arguments, environmentWithoutDisplay());
}

} // namespace

class TestLessonCheckConsole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void exitStatus_data();
    void exitStatus();
    void folderNameNotInTheEncoding();
    void cyrillicFolderWithSpaces();

private:
    // A member rather than a local, so that the folder filled by initTestCase still exists when
    // the exitStatus rows run. It is deleted with the test object.
    QTemporaryDir m_broken;
};

void TestLessonCheckConsole::initTestCase()
{
    // A copy of the sample lesson without one answer key.
    QVERIFY(m_broken.isValid());
    QVERIFY(copySampleLesson(m_broken.path(), { u"flag3.dll"_s }));
    QVERIFY(dropDemoMark(m_broken.path()));
}

void TestLessonCheckConsole::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("error");
    QTest::newRow("flag alone") << QStringList { "urok", "--check-lesson" } << true << QString() << false;
    QTest::newRow("with a directory") << QStringList { "urok", "--check-lesson", "/x/y" } << true << "/x/y" << false;
    QTest::newRow("directory first") << QStringList { "urok", "/x/y", "--check-lesson" } << true << "/x/y" << false;
    // The first directory is kept although the command line is in error. The message has to name
    // the surplus one, which is /b here.
    QTest::newRow("two directories") << QStringList { "urok", "--check-lesson", "/a", "/b" } << true << "/a" << true;
    // Without the flag the directory belongs to the lesson to open, so checkLessonDir stays empty
    // and no error is set.
    QTest::newRow("a directory without the flag is the lesson")
        << QStringList { "urok", "/x/y" } << false << QString() << false;
}

void TestLessonCheckConsole::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, check);
    QFETCH(QString, dir);
    QFETCH(bool, error);
    const CommandLine options = parseCommandLine(arguments);
    QCOMPARE(options.checkLesson, check);
    QCOMPARE(options.checkLessonDir, dir);
    QCOMPARE(!options.error.isEmpty(), error);
    // The last argument is the surplus directory only because of how the failing row is laid out.
    // A new row with an error needs its culprit at the end as well.
    if (error)
        QVERIFY2(options.error.contains(arguments.constLast()), qPrintable(options.error));
}

void TestLessonCheckConsole::exitStatus_data()
{
    // The sample as the build places it beside the program, where its demo
    // passwords count; the sources' copy is a lesson like any other.
    const QString sample = QFileInfo(QStringLiteral(UROK_EXECUTABLE)).absolutePath();
    const QString sources = QStringLiteral(UROK_SAMPLE_LESSON);
    const QString missing = QDir(m_broken.path()).filePath(u"no such lesson"_s);
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the line that must be there
    QTest::addColumn<QString>("err");
    QTest::newRow("sample") << QStringList { "--check-lesson",
        sample } << 0 << u"Проверка урока %1: ошибок нет, 2 предупреждения."_s.arg(QDir::toNativeSeparators(sample))
                            << QString();
    QTest::newRow("sample through --lesson")
        << QStringList { "--lesson", sample, "--check-lesson" } << 0 << u"ошибок нет"_s << QString();
    QTest::newRow("the sources' sample: demo passwords warned")
        << QStringList { "--check-lesson", sources } << 0 << u"urok.ini: предупреждение: пароли-образцы (demo=true)"_s
        << QString();
    QTest::newRow("broken copy") << QStringList { "--check-lesson", m_broken.path() } << 1
                                 << u"flag3.dll: ошибка: нет файла"_s << QString();
    QTest::newRow("missing directory") << QStringList { "--check-lesson", missing } << 2 << QString()
                                       << QDir::toNativeSeparators(missing);
    QTest::newRow("a file, not a directory")
        << QStringList { "--check-lesson", QDir(sample).filePath(u"tt.dll"_s) } << 2 << QString() << u"tt.dll"_s;
}

void TestLessonCheckConsole::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const ProcessRun run = runExecutable(arguments);
    QCOMPARE(run.status, status);
    // Status 2 means that the check could not start: no report on standard output and exactly one
    // line on standard error that names the path.
    if (status == 2) {
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        return;
    }
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // The summary has to be the last line, after the findings, whatever line the row itself looks
    // for.
    QVERIFY2(!lines.isEmpty() && lines.constLast().startsWith(u"Проверка урока "), qPrintable(run.out));
    bool found = false;
    for (const QString &line : lines)
        found |= line.contains(out);
    QVERIFY2(found, qPrintable(run.out));
    if (status == 1)
        QVERIFY2(lines.constLast().endsWith(u": 1 ошибка, предупреждений нет."), qPrintable(run.out));
}

void TestLessonCheckConsole::folderNameNotInTheEncoding()
{
#ifndef Q_OS_UNIX
    QSKIP("names on Windows are UTF-16: every folder name can be spelled");
#endif
    // A folder named in Windows-1251 on a UTF-8 system, given byte for byte
    // as a shell passes it: it is there, but not under any name Qt can spell
    // (nor remove: the shell does).
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // With sh -c the first argument after the script becomes $0, the executable, and the next $1,
    // the root folder. Exit code 9 keeps a failed mkdir apart from the check's own status, which
    // is saved before rmdir overwrites $?.
    const QString script = uR"sh(dir="$1/$(printf '\363\360\356\352')"; mkdir "$dir" || exit 9
"$0" --check-lesson "$dir"; status=$?; rmdir "$dir"; exit $status)sh"_s;
    const ProcessRun run = runProcess(
        u"sh"_s, { u"-c"_s, script, QStringLiteral(UROK_EXECUTABLE), root.path() }, environmentWithoutDisplay());
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains(u"имя папки не записывается в кодировке файловой системы"_s), qPrintable(run.err));
}

// The folder as a teacher names it, through the real command line: on
// Windows argv is in the ANSI code page, and only the UTF-16 command line
// keeps the Cyrillic letters.
void TestLessonCheckConsole::cyrillicFolderWithSpaces()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString lesson = QDir(root.path()).filePath(u"Мои уроки/урок 7"_s);
    QVERIFY(QDir().mkpath(lesson));
    QVERIFY(copySampleLesson(lesson));
    QVERIFY(dropDemoMark(lesson));

    const ProcessRun run = runExecutable({ u"--check-lesson"_s, QDir::toNativeSeparators(lesson) });
    QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
    QVERIFY2(!run.err.contains(u"не читается"_s), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestLessonCheckConsole)
#include "tst_lessoncheck_console.moc"
