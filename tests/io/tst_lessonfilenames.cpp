/*
 * Exercises how lesson files are looked up in a folder when the case of their names differs, from
 * the bare look-up up to the running program. Each test builds its own LessonFixture folder,
 * writes or copies files under odd spellings, and then calls the library: findLessonFile first,
 * then the loaders and the answer key writer, then checkLesson, and at last the built executable
 * in a child process. The rows under Q_OS_UNIX need a file system that keeps two spellings apart.
 * The last test reads the counter folderListingCount, which is shared by the whole process, so it
 * compares differences and not totals.
 */
#include "console/LessonCheck.h"
#include "exercises/AnswerKey.h"
#include "io/LessonFileNames.h"
#include "io/LessonLocation.h"
#include "reading/LessonText.h"

#include "support/LessonFixture.h"
#include "support/RunProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace urok;

// Lessons are made on Windows, which ignores the case of names: a lesson
// file is found whatever the case of its name.
class tst_LessonFileNames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name plus "_data" and runs it once per row;
    // renaming only one of the two breaks the pair.
    void lookUp_data();
    void lookUp();
    void lessonIsReadAndFoundWhateverTheCase();
    void keyIsSavedUnderTheFoldersName();
    void checkWarnsAboutTheCase();
    void programWarnsAboutSeveralSpellings();
    void aFolderIsListedOnceForEveryMissingName();
};

// Each row gives the files present, the file name the returned path must end in, and the two
// flags. The name looked for is "tt.dll" in each row.
void tst_LessonFileNames::lookUp_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("caseDiffers");
    QTest::addColumn<bool>("ambiguous");
    QTest::newRow("exact name") << QStringList { "tt.dll" } << "tt.dll" << false << false;
    QTest::newRow("upper case") << QStringList { "TT.DLL" } << "TT.DLL" << true << false;
    QTest::newRow("mixed case") << QStringList { "Tt.Dll", "other.txt" } << "Tt.Dll" << true << false;
#ifdef Q_OS_UNIX
    // Names that differ in case only are one file on Windows.
    QTest::newRow("exact beside another spelling") << QStringList { "TT.DLL", "tt.dll" } << "tt.dll" << false << false;
    // With two wrong spellings and no exact one, neither is picked: the path returned is that of
    // "tt.dll", which does not exist here. Only ambiguous() tells this from a plain missing file,
    // as caseDiffers stays false.
    QTest::newRow("two other spellings: the exact rule")
        << QStringList { "TT.DLL", "Tt.dll" } << "tt.dll" << false << true;
#endif
    // Near misses, one letter short or with a suffix, are no match. The look-up still returns a
    // path, the one under the exact name, so a caller has a name to report or create.
    QTest::newRow("absent") << QStringList { "t.dll", "tt.dll.bak" } << "tt.dll" << false << false;
}

void tst_LessonFileNames::lookUp()
{
    QFETCH(QStringList, present);
    QFETCH(QString, found);
    QFETCH(bool, caseDiffers);
    QFETCH(bool, ambiguous);
    LessonFixture lesson;
    for (const QString &name : present)
        QVERIFY(lesson.writeBytes(name, "x\r\n"));
    const LessonFileLookup lookup = findLessonFile(lesson.path(), QStringLiteral("tt.dll"));
    QCOMPARE(lookup.path, QDir(lesson.path()).filePath(found));
    QCOMPARE(lookup.caseDiffers, caseDiffers);
    QCOMPARE(lookup.ambiguous(), ambiguous);
    // The short form must give the same path as the full look-up, in the ambiguous and absent rows
    // too.
    QCOMPARE(lessonFilePath(lesson.path(), QStringLiteral("tt.dll")), lookup.path);
}

void tst_LessonFileNames::lessonIsReadAndFoundWhateverTheCase()
{
    LessonFixture lesson;
    QVERIFY(lesson.writeLines(QStringLiteral("TT.DLL"), { QStringLiteral("Title"), QStringLiteral("word") }));
    // The first line is a header and no entry. The entries follow from index 0, so the fourth
    // line, "1", is the one expected in key[2] below.
    QVERIFY(lesson.writeLines(
        QStringLiteral("Flag2.DLL"), { QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1") }));
    SharedState state;
    QVERIFY(loadLessonTextFile(lesson.path(), state).ok());
    QCOMPARE(state.WordCount, 2);
    AnswerKeyEntries key {};
    // The 2 is the number in the file's name: the key is read from Flag2.DLL.
    QVERIFY(LoadAnswerKey(key, lesson.path(), 2).ok());
    QCOMPARE(key[2], QStringLiteral("1"));
    const LessonLocation location = locateLessonDirectory(lesson.path(), QString());
    QVERIFY(location.found);
}

// Saving over a file with another spelling must rewrite that file. A second one beside it would
// leave the folder with two keys for one exercise.
void tst_LessonFileNames::keyIsSavedUnderTheFoldersName()
{
    LessonFixture lesson;
    // The old content ends in "0", "0", so the ending "0", "1" checked below can only come from
    // the save.
    QVERIFY(lesson.writeBytes(QStringLiteral("FLAG3.DLL"), "old\r\n0\r\n0\r\n"));
    MarkFlags marked {};
    marked[1] = true;
    AnswerKeyEntries key {};
    const FileResult result
        = SaveAnswerKey(lesson.path(), QStringLiteral("3"), QStringLiteral("причастие"), marked, 1, key);
    QVERIFY(result.ok());
    // The whole list of files is compared: a new file under another spelling would make it two
    // names long and fail here.
    QCOMPARE(QDir(lesson.path()).entryList(QDir::Files), QStringList { QStringLiteral("FLAG3.DLL") });
    QByteArray bytes;
    QVERIFY(readWholeFile(QDir(lesson.path()).filePath(QStringLiteral("FLAG3.DLL")), bytes).ok());
    QVERIFY(bytes.endsWith("0\r\n1\r\n"));
}

void tst_LessonFileNames::checkWarnsAboutTheCase()
{
    LessonFixture lesson;
    QVERIFY(copySampleLesson(lesson.path(), { QStringLiteral("vop.dll") }));
    // QFile::copy does not overwrite. Were vop.dll already in the folder, this would fail where
    // case is ignored, and elsewhere the exact name would be found and no warning given.
    QVERIFY(QFile::copy(QDir(QStringLiteral(UROK_SAMPLE_LESSON)).filePath(QStringLiteral("vop.dll")),
        QDir(lesson.path()).filePath(QStringLiteral("VOP.DLL"))));
#ifdef Q_OS_UNIX
    // Two spellings of one page beside each other: one file on Windows.
    QVERIFY(QFile::copy(QDir(QStringLiteral(UROK_SAMPLE_LESSON)).filePath(QStringLiteral("gerund.htm")),
        QDir(lesson.path()).filePath(QStringLiteral("Gerund.htm"))));
    // The copy above and this rename leave two spellings and no exact gerund.htm. With the exact
    // name still there the page would be found by it, as in the look-up rows.
    QVERIFY(QFile::rename(QDir(lesson.path()).filePath(QStringLiteral("gerund.htm")),
        QDir(lesson.path()).filePath(QStringLiteral("GERUND.HTM"))));
#endif

    QStringList lines;
    bool errors = false;
    for (const LessonFinding &finding : checkLesson(lesson.path())) {
        // Only errors about vop count. The check may have other things to say about the sample,
        // and they are not this test's concern.
        errors = errors || (finding.isError() && finding.file.contains(QStringLiteral("vop"), Qt::CaseInsensitive));
        if (finding.message.contains(QStringLiteral("регистром")))
            lines << findingLine(finding);
    }
    QVERIFY2(!errors, "VOP.DLL is read as vop.dll");
    QVERIFY(!lines.isEmpty());
    // The finding stands under the name the file has in the folder, and its message quotes the
    // name that was expected.
    QVERIFY2(lines[0].startsWith(QStringLiteral("VOP.DLL: предупреждение: имя отличается от «vop.dll»")),
        qPrintable(lines[0]));
#ifndef Q_OS_UNIX
    QCOMPARE(lines.size(), 1);
    return;
#endif
    QCOMPARE(lines.size(), 2);
    // Here no single file was chosen, so the finding stands under the expected name and lists the
    // spellings found, capitals first. The test also fixes the order of the two findings: vop
    // before gerund.
    QVERIFY2(lines[1].startsWith(QStringLiteral("gerund.htm: предупреждение: несколько имён")), qPrintable(lines[1]));
    QVERIFY(lines[1].contains(QStringLiteral("GERUND.HTM, Gerund.htm")));
}

void tst_LessonFileNames::programWarnsAboutSeveralSpellings()
{
#ifndef Q_OS_UNIX
    QSKIP("names that differ in case only are one file on Windows");
#endif
    LessonFixture lesson;
    QVERIFY(copySampleLesson(lesson.path()));
    // Renaming first and writing the second spelling afterwards leaves PREDLOJ.DLL and
    // Predloj.dll, with no exact predloj.dll to settle the choice.
    QVERIFY(QFile::rename(QDir(lesson.path()).filePath(QStringLiteral("predloj.dll")),
        QDir(lesson.path()).filePath(QStringLiteral("PREDLOJ.DLL"))));
    QVERIFY(lesson.writeBytes(QStringLiteral("Predloj.dll"), "x\r\n"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child process is a GUI program; the offscreen platform lets it show its window on a
    // machine without a display. The rest of the environment is passed on unchanged.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const ProcessRun run = runProcess(QStringLiteral(UROK_EXECUTABLE),
        { QStringLiteral("--lesson"), lesson.path(), QStringLiteral("--exit-when-shown") }, env);
    // Several spellings are a warning and do not stop the program: it must still show its window
    // and exit with 0.
    QCOMPARE(run.status, 0);
    const QString expected
        = QStringLiteral("urok: %1: в папке урока несколько имён")
              .arg(QDir::toNativeSeparators(QDir(lesson.path()).filePath(QStringLiteral("predloj.dll"))));
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
}

// A folder of many other files was listed once for every missing name: a
// start, a check and a new lesson each list it once, and a file added after
// one of them is found by the next.
void tst_LessonFileNames::aFolderIsListedOnceForEveryMissingName()
{
    LessonFixture lesson;
    QVERIFY(lesson.writeLines(QStringLiteral("tt.dll"), { QStringLiteral("Title"), QStringLiteral("word") }));
    // None of these names belongs to a lesson; they only make the folder larger, as in real use.
    for (int i = 0; i < 50; ++i)
        QVERIFY(lesson.writeBytes(QStringLiteral("other%1.txt").arg(i), "x"));
    const QString dir = lesson.path();

    // The counter only grows while the tests run, so each step notes its value and checks the
    // difference.
    qint64 before = folderListingCount();
    QVERIFY(lessonFileNameWarnings(dir).isEmpty());
    QCOMPARE(folderListingCount() - before, 1);

    before = folderListingCount();
    const QList<LessonFinding> findings = checkLesson(dir);
    QVERIFY(!findings.isEmpty()); // the missing files
    QCOMPARE(folderListingCount() - before, 1);

    LessonFixture other;
    QVERIFY(other.writeBytes(QStringLiteral("VOP.DLL"), "x\r\n"));
    before = folderListingCount();
    {
        const FolderListings listings;
        // The inner object must not start a fresh set of listings, or the count below would exceed
        // two.
        const FolderListings nested; // shares the outer one's listings
        for (const QString &name : lessonFileNames()) {
            QVERIFY(!findLessonFile(dir, name).caseDiffers);
            // The result is dropped on purpose: the call is here for its effect on the count, with
            // look-ups going back and forth between two folders.
            findLessonFile(other.path(), name);
        }
        QVERIFY(holdsAnyLessonFile(dir) && holdsAnyLessonFile(other.path()));
        // The same folder spelled with "/." at the end must share the listing already made, or the
        // count would reach 3.
        QVERIFY(findLessonFile(other.path() + QStringLiteral("/."), QStringLiteral("vop.dll")).caseDiffers);
        // Two folders, two listings, however many names were looked up. It is checked inside the
        // block, while both objects are alive.
        QCOMPARE(folderListingCount() - before, 2);
    }

    // Added while the program runs: found by the next look-up.
    QVERIFY(lesson.writeBytes(QStringLiteral("Flag1.DLL"), "\r\n0\r\n"));
    // No FolderListings object is alive here, so the look-up must see the folder as it is now and
    // not a listing from the block above.
    const LessonFileLookup added = findLessonFile(dir, answerKeyFileName(1));
    QVERIFY(added.caseDiffers);
    QCOMPARE(QFileInfo(added.path).fileName(), QStringLiteral("Flag1.DLL"));
    {
        // The object is made before the file is written, yet the file is found: a folder is listed
        // at its first look-up, not when the object is made.
        const FolderListings listings;
        QVERIFY(lesson.writeBytes(QStringLiteral("VOP.dll"), "x\r\n"));
        QVERIFY(findLessonFile(dir, QStringLiteral("vop.dll")).caseDiffers);
    }
}

// Runs the class without a GUI application; the one test that needs a window starts it in another
// process. The .moc include below is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(tst_LessonFileNames)
#include "tst_lessonfilenames.moc"
