/*
 * Checks the lesson check as a console command: first the parsing of its arguments inside the test
 * process, then its output and exit status by running the built executable. A copy of the sample
 * lesson with one key left out, made once before the other slots, supplies the case with an error.
 * Status 0 stands for a lesson without errors, 1 for one with an error and 2 for a path that
 * cannot be checked.
 */
#include "shell/CommandLine.h"

#include "support/RunProcess.h"

#include <QDir>
#include <QFile>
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

private:
    // Lives as long as the test object, so the copy is there both when exitStatus_data builds its
    // rows and when the executable reads it; the folder is deleted afterwards.
    QTemporaryDir m_broken;
};

void TestLessonCheckConsole::initTestCase()
{
    // A copy of the sample lesson without one answer key.
    QVERIFY(m_broken.isValid());
    const QDir sample(QStringLiteral(UROK_SAMPLE_LESSON));
    for (const QString &name : sample.entryList(QDir::Files)) {
        if (name != u"flag3.dll")
            QVERIFY(QFile::copy(sample.filePath(name), QDir(m_broken.path()).filePath(name)));
    }
}

// The directory may stand before or after the flag. With two of them the first is kept and the
// error must name the last argument, "/b" in that row.
void TestLessonCheckConsole::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("check");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("error");
    QTest::newRow("flag alone") << QStringList { "urok", "--check-lesson" } << true << QString() << false;
    QTest::newRow("with a directory") << QStringList { "urok", "--check-lesson", "/x/y" } << true << "/x/y" << false;
    QTest::newRow("directory first") << QStringList { "urok", "/x/y", "--check-lesson" } << true << "/x/y" << false;
    QTest::newRow("two directories") << QStringList { "urok", "--check-lesson", "/a", "/b" } << true << "/a" << true;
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
    if (error)
        QVERIFY2(options.error.contains(arguments.constLast()), qPrintable(options.error));
}

void TestLessonCheckConsole::exitStatus_data()
{
    const QString sample = QStringLiteral(UROK_SAMPLE_LESSON);
    // Nothing creates this name in the temporary folder, so the path is certain not to exist.
    const QString missing = QDir(m_broken.path()).filePath(u"no such lesson"_s);
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the line that must be there
    QTest::addColumn<QString>("err");
    QTest::newRow("sample") << QStringList { "--check-lesson", sample } << 0
                            << u"Проверка урока %1: ошибок нет, предупреждений нет."_s.arg(sample) << QString();
    QTest::newRow("sample through --lesson")
        << QStringList { "--lesson", sample, "--check-lesson" } << 0 << u"ошибок нет"_s << QString();
    QTest::newRow("broken copy") << QStringList { "--check-lesson", m_broken.path() } << 1
                                 << u"flag3.dll: ошибка: нет файла"_s << QString();
    QTest::newRow("missing directory") << QStringList { "--check-lesson", missing } << 2 << QString() << missing;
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
    // A refused path gives one line on standard error that contains the path or file name, and no
    // report at all, so the checks of the report below do not apply.
    if (status == 2) {
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        return;
    }
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty() && lines.constLast().startsWith(u"Проверка урока "), qPrintable(run.out));
    // The expected text may stand in any line of the report: a finding comes before the summary,
    // which is the last line.
    bool found = false;
    for (const QString &line : lines)
        found |= line.contains(out);
    QVERIFY2(found, qPrintable(run.out));
    // Leaving out flag3.dll must count as exactly one error, without further errors or warnings
    // that follow from it.
    if (status == 1)
        QVERIFY2(lines.constLast().endsWith(u": 1 ошибка, предупреждений нет."), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(TestLessonCheckConsole)
#include "tst_lessoncheck_console.moc"
