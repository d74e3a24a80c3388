/*
 * Copies the sample lesson into a temporary folder, changes it and compares what checkLesson
 * reports with the file, line and wording expected. Table rows for faulty lessons carry a Break, a
 * function that edits the copy and returns the line to be blamed; checkBrokenCopy runs it, then
 * the check, then matches the findings. The helpers work on raw bytes and CR LF lines, so
 * encodings and line ends change only where a test means them to. Other tests pass a LessonFiles
 * whose callbacks stand in for reading, file status, password look-up or the question whether a
 * lesson is the sample. Much of the expected text is the check's own Russian, so rewording a
 * finding there means changing it here.
 */
#include "console/LessonCheck.h"

#include "io/TextCodec.h"
#include "pages/PageBounds.h"
#include "support/Files.h"
#include "support/LessonFixture.h"
#include "support/PictureFiles.h"
#include "teacher/TeacherPasswords.h"

#include "support/SpecialFiles.h"
#include "support/Utf16.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// Breaks one thing in a copy of the sample lesson; returns the line the
// fault is on (0: the whole file), or -1 when the copy could not be changed.
using Break = std::function<int(const QDir &lesson)>;

// The mark can only be dropped from a copy that exists, hence the order. With the mark left in, a
// copy gets a demo=true warning, which would turn up in every test that expects no other finding.
bool copySample(const QString &to)
{
    // As a teacher's lesson made from the sample, with passwords of its own.
    return copySampleLesson(to) && dropDemoMark(to);
}

// Undecoded bytes: the tests that change an encoding or a line end need the file exactly as it
// lies on disk.
QByteArray bytesOf(const QDir &lesson, const QString &name)
{
    return readFile(lesson.filePath(name));
}

bool setBytes(const QDir &lesson, const QString &name, const QByteArray &bytes)
{
    return writeBytes(lesson.filePath(name), bytes);
}

// The lines of a CR LF file, without their ends; the final CR LF opens none.
QList<QByteArray> linesOf(const QDir &lesson, const QString &name)
{
    QByteArray bytes = bytesOf(lesson, name);
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    // A lone LF splits a line here too, and setLines would write it back as CR LF; a lone CR stays
    // inside its line. An empty file gives one empty line, not none.
    return bytes.replace("\r\n", "\n").split('\n');
}

bool setLines(const QDir &lesson, const QString &name, const QList<QByteArray> &lines)
{
    // Puts CR LF after every element, the last one included, so it undoes linesOf. An LF within an
    // element is written as it is, which is how the lone LF row makes its fault.
    return setBytes(lesson, name, lines.join("\r\n") + "\r\n");
}

// Changes line `line` (from 1) of a file and returns it.
int changeLine(const QDir &lesson, const QString &name, int line, const QByteArray &text)
{
    QList<QByteArray> lines = linesOf(lesson, name);
    // A line the sample does not have is refused, not added. The -1 travels up through the Break
    // and fails the test at its line >= 0 check.
    if (line < 1 || line > lines.size())
        return -1;
    lines[line - 1] = text;
    return setLines(lesson, name, lines) ? line : -1;
}

// The line of tt.dll that holds the second paragraph mark.
int secondParagraphLine(const QDir &lesson)
{
    const QList<QByteArray> text = linesOf(lesson, u"tt.dll"_s);
    int seen = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).trimmed() == "#" && ++seen == 2)
            return i + 1;
    }
    return -1;
}

// Inserts `html` as a line of its own after line `after` of a page.
int insertIntoPage(const QDir &lesson, const QString &name, int after, const QByteArray &html)
{
    QList<QByteArray> lines = linesOf(lesson, name);
    if (after < 1 || after > lines.size())
        return -1;
    lines.insert(after, html);
    return setLines(lesson, name, lines) ? after + 1 : -1;
}

// What a check found wrong: its errors and warnings, without what it only tells.
QList<LessonFinding> problemsOf(const QList<LessonFinding> &findings)
{
    // Keeps the order of the findings, which several tests compare. Info lines have to go, since
    // even a faultless lesson yields them for its encodings and passwords.
    QList<LessonFinding> problems;
    for (const LessonFinding &finding : findings) {
        if (!finding.isInfo())
            problems << finding;
    }
    return problems;
}

QString infoOf(const QList<LessonFinding> &findings, const QString &file)
{
    // Gives the first info line of the file only, which is enough for a line file; urok.ini has
    // one for each password. With none found the empty string makes the caller's comparison fail.
    for (const LessonFinding &finding : findings) {
        if (finding.isInfo() && finding.file == file)
            return findingLine(finding);
    }
    return {};
}

QString listing(const QList<LessonFinding> &findings)
{
    // Serves both as the message of a failed check and as the value compared, so in comparisons
    // the order and number of the findings count as well as their text.
    QStringList lines;
    for (const LessonFinding &finding : findings)
        lines << findingLine(finding);
    return lines.join(u'\n');
}

// Name, size and times of every entry, and of the directory itself.
QStringList snapshot(const QString &dir)
{
    QStringList entries;
    // Size and modification time alone would miss a change of permissions or other attributes, so
    // the metadata change time and the permission bits go in too.
    auto describe = [](const QFileInfo &info) {
        return u"%1 %2 %3 %4 %5"_s.arg(info.fileName())
            .arg(info.size())
            .arg(info.lastModified().toMSecsSinceEpoch())
            .arg(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch())
            .arg(int(info.permissions()));
    };
    // The directory's own times give away a file that was created and removed again, which the
    // list of entries could not show.
    entries << describe(QFileInfo(dir));
    // Hidden and system entries are listed so that a stray dot file shows. Sorting by name makes
    // two snapshots comparable as lists. Subfolders are described but not entered.
    for (const QFileInfo &info :
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        entries << describe(info);
    return entries;
}

// Breaks a copy of the sample with `breakIt` and checks what the check
// blames: `file` alone, at the line `breakIt` returned (0: the file as a
// whole). A failing break gives errors, warnings beside them aside; any
// other gives warnings and not one error.
void checkBrokenCopy(const QString &file, const Break &breakIt, bool failing)
{
    // A failed QVERIFY leaves only this function, not the test that called it. The callers
    // therefore make it their last statement, so nothing runs on after a failure.
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    const int line = breakIt(QDir(dir.path()));
    // A Break that could not do its work returns -1. Without this stop the test would judge a
    // lesson that was never broken as meant.
    QVERIFY(line >= 0);

    const QList<LessonFinding> findings = problemsOf(checkLesson(dir.path()));
    QList<LessonFinding> blamed;
    for (const LessonFinding &finding : findings) {
        // A broken lesson may also earn warnings, even in other files; they are left out before
        // the file of each finding is compared.
        if (failing && !finding.isError())
            continue;
        // Reached with an error only when failing is true. In a warning row the first error ends
        // the test, with the whole listing shown.
        QVERIFY2(!finding.isError() || failing, qPrintable(listing(findings)));
        blamed << finding;
    }
    QVERIFY2(!blamed.isEmpty(), qPrintable(listing(findings)));
    const QString kind = failing ? u"ошибка"_s : u"предупреждение"_s;
    const QString prefix = line > 0 ? u"%1:%2: %3: "_s.arg(file).arg(line).arg(kind) : u"%1: %2: "_s.arg(file, kind);
    bool named = false;
    for (const LessonFinding &finding : blamed) {
        // One fault, one file: nothing else of the lesson is blamed for it.
        QVERIFY2(finding.file == file, qPrintable(listing(findings)));
        // One finding at the expected line is enough. Others may stand on other lines of the same
        // file, since one fault can have several effects there.
        named |= findingLine(finding).startsWith(prefix);
    }
    QVERIFY2(named, qPrintable(prefix + u"\n"_s + listing(findings)));
}

} // namespace

// Needed to keep these types in a QTest column, which stores its values as QVariant. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Break)
Q_DECLARE_METATYPE(SpecialFile)

class TestLessonCheck : public QObject
{
    Q_OBJECT

private slots:
    void sampleLessonIsClean();
    void saysWhereEachPasswordComesFrom_data();
    void saysWhereEachPasswordComesFrom();
    void demoPasswordsOutsideTheSampleWarn_data();
    void demoPasswordsOutsideTheSampleWarn();
    void brokenCopiesFail_data();
    void brokenCopiesFail();
    void picturesTheViewWillNotShow_data();
    void picturesTheViewWillNotShow();
    void warningsDoNotFail_data();
    void warningsDoNotFail();
    void namesTheEncodingOfEveryLineFile_data();
    void namesTheEncodingOfEveryLineFile();
    void pagesHaveNoLineEndRule_data();
    void pagesHaveNoLineEndRule();
    void declaredCharsets_data();
    void declaredCharsets();
    void linkedLessonPagesAreCheckedToo();
    void quotedControlCharactersAreWrittenOut();
    void linkedFilesThatAreNoFiles_data();
    void linkedFilesThatAreNoFiles();
    void keysThatAreLinks_data();
    void keysThatAreLinks();
    void summaryWritesOutControlCharacters();
    void readsOnlyThroughTheGivenFiles();
    void readsEveryFileOnce_data();
    void readsEveryFileOnce();
    void neverWritesIntoTheLesson();
};

void TestLessonCheck::sampleLessonIsClean()
{
    // Checked as the sample it is, where its demo passwords count: they are
    // all it is warned of, as everyone knows them.
    LessonFiles files;
    // Answers yes whatever path it is asked about, so the test does not depend on where the sample
    // lies.
    files.isSampleLesson = [](const QString &) { return true; };
    const QList<LessonFinding> findings = checkLesson(QStringLiteral(UROK_SAMPLE_LESSON), files);
    // Each line file's encoding is told, and where each password comes from;
    // the demo passwords are all it is warned of, as everyone knows them.
    QStringList expected { u"tt.dll: сведения: в файле только символы ASCII: он читается одинаково в Windows-1251 и в "
                           u"UTF-8"_s };
    // The order of these names is the order the check reports in: tt.dll, the five keys, the
    // questions, then the sentences. The comparison below is of one joined text, so a change of
    // order fails.
    for (const QString &name : { u"flag1.dll"_s, u"flag2.dll"_s, u"flag3.dll"_s, u"flag4.dll"_s, u"flag5.dll"_s,
             u"vop.dll"_s, u"predloj.dll"_s })
        expected << name + u": сведения: прочитан в кодировке Windows-1251"_s;
    // Each password adds two lines, where it comes from and then the warning. With tt.dll's line
    // and the seven before, twelve lines are expected in all; the lesson's pages add none.
    for (const QString &password : { u"пароль перевода"_s, u"пароль задания 4"_s })
        expected << u"urok.ini: сведения: %1 для этого урока берётся из urok.ini урока"_s.arg(password)
                 << u"urok.ini: предупреждение: %1 — образец из README: его знает каждый"_s.arg(password);
    QCOMPARE(listing(findings), expected.join(u'\n'));
    // The summary counts warnings but not info lines: the twelve findings come out as two warnings
    // and no errors.
    QVERIFY(checkSummaryLine(u"/x"_s, findings).contains(u"ошибок нет, 2 предупреждения"));
}

void TestLessonCheck::saysWhereEachPasswordComesFrom_data()
{
    // What the teacher's own file holds ("-": no file; "T" translation, "F"
    // task 4; "!" a file that cannot be used); the lesson holds both.
    QTest::addColumn<QString>("teacher");
    // TEACHER in these texts stands for the path of the teacher's file, known only once the
    // temporary folder exists; the test puts it in.
    QTest::addColumn<QStringList>("expected"); // the urok.ini findings, in order

    QTest::newRow("the lesson's own") << u"-"_s
                                      << QStringList {
                                             u"сведения: пароль перевода для этого урока берётся из urok.ini урока"_s,
                                             u"сведения: пароль задания 4 для этого урока берётся из urok.ini урока"_s
                                         };
    QTest::newRow("the teacher's translation hides the lesson's")
        << u"T"_s
        << QStringList { u"сведения: пароль перевода для этого урока берётся из TEACHER"_s,
               u"предупреждение: пароль перевода урока не действует: его перекрывает TEACHER"_s,
               u"сведения: пароль задания 4 для этого урока берётся из urok.ini урока"_s };
    // A teacher's file that holds the password in an unusable form still decides: the lesson's own
    // translation password does not step in, and both facts are told. Task 4, which that file does
    // not mention, still comes from the lesson.
    QTest::newRow("a teacher's file that cannot be used")
        << u"!"_s
        << QStringList {
               u"предупреждение: пароль перевода для этого урока не принимается: его решает файл TEACHER, а он хранит его не в виде хэша с допустимыми параметрами"_s,
               u"предупреждение: пароль перевода урока не действует: его перекрывает TEACHER"_s,
               u"сведения: пароль задания 4 для этого урока берётся из urok.ini урока"_s
           };
}

void TestLessonCheck::saysWhereEachPasswordComesFrom()
{
    QFETCH(QString, teacher);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // The lesson gets a folder of its own inside the temporary one, so that teacher.ini lies
    // beside it and not among its files.
    QVERIFY(dir.isValid() && QDir(dir.path()).mkpath(u"lesson"_s) && copySample(dir.filePath(u"lesson"_s)));
    const QString teacherFile = dir.filePath(u"teacher.ini"_s);
    // T stores a proper hash and "!" the bare word, which is no hash. For "-" neither branch runs
    // and teacherFile names a file that does not exist.
    if (teacher == u"T")
        writeFile(teacherFile, "[passwords]\ntranslation=\"" + hashPassword(u"slovari"_s).toLatin1() + "\"\n");
    else if (teacher == u"!")
        writeFile(teacherFile, "[passwords]\ntranslation=slovari\n");
    LessonFiles files;
    // Ignores the lesson it is asked about and builds settings from paths in the temporary folder;
    // no-system.ini is never created. It captures by reference, so teacherFile and dir must
    // outlive the check.
    files.passwordLookUp
        = [&](const QString &) { return PasswordSettings(teacherFile, QString(), dir.filePath(u"no-system.ini"_s)); };
    QStringList found;
    // Info findings are kept here, unlike in problemsOf: where a password comes from is itself one
    // of them. Cutting off "urok.ini: " keeps the rows short.
    for (const LessonFinding &finding : checkLesson(dir.filePath(u"lesson"_s), files)) {
        if (finding.file == u"urok.ini")
            found << findingLine(finding).mid(u"urok.ini: "_s.size());
    }
    // Findings show the path with the platform's separators, so the expected text has to be
    // converted too, or it would differ on Windows.
    expected.replaceInStrings(u"TEACHER"_s, QDir::toNativeSeparators(teacherFile));
    QCOMPARE(found, expected);
}

void TestLessonCheck::demoPasswordsOutsideTheSampleWarn_data()
{
    QTest::addColumn<bool>("sample");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("said");
    // Two warnings in the sample, one for each password; a marked copy gets a single one about the
    // mark instead. In the last row no finding is left to compare, so its text is never looked at.
    QTest::newRow("the sample") << true << true << 2 << u"образец из README"_s;
    QTest::newRow("a copy of the sample") << false << true << 1 << u"demo=true"_s;
    QTest::newRow("a copy whose teacher made them their own") << false << false << 0 << QString();
}

void TestLessonCheck::demoPasswordsOutsideTheSampleWarn()
{
    QFETCH(bool, sample);
    QFETCH(bool, marked);
    QFETCH(int, warnings);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(copySampleLesson(dir.path()));
    // The mark is dropped only for the row that plays a teacher's finished lesson. The passwords
    // themselves are the same in all three rows.
    if (!marked)
        QVERIFY(dropDemoMark(dir.path()));
    LessonFiles files;
    files.isSampleLesson = [&](const QString &lessonDir) {
        // Canonical paths, because the temporary folder may be reached through a symbolic link and
        // the same folder then has two spellings.
        return sample && QFileInfo(lessonDir).canonicalFilePath() == QFileInfo(dir.path()).canonicalFilePath();
    };
    const QList<LessonFinding> findings = problemsOf(checkLesson(dir.path(), files));
    QCOMPARE(findings.size(), warnings);
    for (const LessonFinding &finding : findings) {
        QVERIFY(!finding.isError());
        QCOMPARE(finding.file, u"urok.ini"_s);
        QVERIFY2(finding.message.contains(said), qPrintable(listing(findings)));
    }
}

void TestLessonCheck::brokenCopiesFail_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Break>("breakIt");

    // The name is captured by value, as the Break runs long after this function has returned. A
    // missing file has no line to blame, hence 0.
    auto remove = [](const QString &name) {
        return Break([name](const QDir &lesson) { return QFile::remove(lesson.filePath(name)) ? 0 : -1; });
    };
    QTest::newRow("no tt.dll") << u"tt.dll"_s << remove(u"tt.dll"_s);
    QTest::newRow("no flag3.dll") << u"flag3.dll"_s << remove(u"flag3.dll"_s);
    QTest::newRow("no predloj.dll") << u"predloj.dll"_s << remove(u"predloj.dll"_s);
    QTest::newRow("no page with a space") << u"passive voice.htm"_s << remove(u"passive voice.htm"_s);
    QTest::newRow("no translate.htm") << u"translate.htm"_s << remove(u"translate.htm"_s);

    QTest::newRow("tt.dll of 1001 lines") << u"tt.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"tt.dll"_s);
        // Filled up with harmless words until there are 1001 lines; the finding is expected at the
        // last of them, the first line over a thousand.
        while (lines.size() < 1001)
            lines << "more";
        return setLines(lesson, u"tt.dll"_s, lines) ? 1001 : -1;
    });
    // Notepad's "Unicode", with its BOM or without.
    const auto inUtf16 = [](const QString &name, bool bigEndian, bool bom) {
        return Break([=](const QDir &lesson) {
            QFile file(lesson.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return -1;
            // The sample's line files are in Windows-1251, so the text is decoded first and then
            // written in two-byte units. The words stay the same and only the encoding is at
            // fault.
            const QString text = decodeCp1251(file.readAll());
            // The mark has to match the byte order: FE FF before big-endian text, FF FE before
            // little-endian. The fault belongs to the file as a whole, so 0 is returned.
            const QByteArray bytes
                = (bom ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray()) + utf16(text, bigEndian);
            return setBytes(lesson, name, bytes) ? 0 : -1;
        });
    };
    QTest::newRow("vop.dll in UTF-16 LE with a BOM") << u"vop.dll"_s << inUtf16(u"vop.dll"_s, false, true);
    QTest::newRow("predloj.dll in UTF-16 BE without a BOM")
        << u"predloj.dll"_s << inUtf16(u"predloj.dll"_s, true, false);
    QTest::newRow("empty tt.dll") << u"tt.dll"_s << Break([](const QDir &lesson) {
        return setBytes(lesson, u"tt.dll"_s, {}) ? 0 : -1;
    });

    // An entry that is not there has no line, so the file as a whole is blamed. One entry too
    // many, in the next row, does have a line: after the append the list's size is its number.
    QTest::newRow("key one entry short") << u"flag2.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"flag2.dll"_s);
        lines.removeLast();
        return setLines(lesson, u"flag2.dll"_s, lines) ? 0 : -1;
    });
    QTest::newRow("key one entry too many") << u"flag2.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"flag2.dll"_s);
        lines << "0";
        return setLines(lesson, u"flag2.dll"_s, lines) ? int(lines.size()) : -1;
    });
    QTest::newRow("key entry 2") << u"flag4.dll"_s << Break([](const QDir &lesson) {
        return changeLine(lesson, u"flag4.dll"_s, 52, "2");
    });
    QTest::newRow("key entry blank") << u"flag4.dll"_s << Break([](const QDir &lesson) {
        return changeLine(lesson, u"flag4.dll"_s, 30, "");
    });
    QTest::newRow("key marks label 0") << u"flag1.dll"_s << Break([](const QDir &lesson) {
        return changeLine(lesson, u"flag1.dll"_s, 2, "1");
    });
    QTest::newRow("key marks a # label") << u"flag5.dll"_s << Break([](const QDir &lesson) {
        const int label = secondParagraphLine(lesson); // label k shows line k of tt.dll
        return label < 0 ? -1 : changeLine(lesson, u"flag5.dll"_s, label + 2, "1");
    });

    QTest::newRow("9 questions") << u"vop.dll"_s << Break([](const QDir &lesson) {
        const QList<QByteArray> lines = linesOf(lesson, u"vop.dll"_s).first(10);
        return setLines(lesson, u"vop.dll"_s, lines) ? 11 : -1;
    });
    QTest::newRow("a blank sentence among 15")
        << u"predloj.dll"_s
        << Break([](const QDir &lesson) { return changeLine(lesson, u"predloj.dll"_s, 14, "   "); });
    QTest::newRow("non-blank line 17") << u"predloj.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"predloj.dll"_s);
        // The row relies on a header and 15 sentences, so that the added lines become 17, 18 and
        // 19. A sample of another length would make the returned 19 wrong, so it is refused.
        if (lines.size() != 16)
            return -1;
        lines << ""
              << "  "
              << "one more";
        return setLines(lesson, u"predloj.dll"_s, lines) ? 19 : -1;
    });

    // Whichever encoding the file is in.
    QTest::newRow("saved as UTF-8 with LF ends") << u"predloj.dll"_s << Break([](const QDir &lesson) {
        const QByteArray utf8 = decodeCp1251(bytesOf(lesson, u"predloj.dll"_s)).toUtf8().replace("\r\n", "\n");
        return setBytes(lesson, u"predloj.dll"_s, utf8) ? 1 : -1;
    });
    QTest::newRow("lone LF") << u"vop.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"vop.dll"_s);
        lines[6] += '\n' + lines.takeAt(7); // line 7 ends with LF alone
        return setLines(lesson, u"vop.dll"_s, lines) ? 7 : -1;
    });
    QTest::newRow("lone CR") << u"tt.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"tt.dll"_s);
        return changeLine(lesson, u"tt.dll"_s, 20, lines.value(19) + '\r');
    });

    QTest::newRow("link to a missing page") << u"gerund.htm"_s << Break([](const QDir &lesson) {
        return insertIntoPage(lesson, u"gerund.htm"_s, 8, R"(<p><a href="gerund2.htm#top">more</a></p>)");
    });
    // The missing targets are written in differing ways on purpose: single quotes here, capital
    // letters and no quotes for the image, an &amp; entity in the style sheet's name. The check
    // has to find the reference in each.
    QTest::newRow("link to a missing file") << u"infinitive.htm"_s << Break([](const QDir &lesson) {
        return insertIntoPage(lesson, u"infinitive.htm"_s, 10, R"(<p><a href='notes/infinitive.pdf'>notes</a></p>)");
    });
    QTest::newRow("image not there") << u"slovar1.htm"_s << Break([](const QDir &lesson) {
        return insertIntoPage(lesson, u"slovar1.htm"_s, 7, R"(<p><IMG width=4 SRC=slovar1_files/image001.png></p>)");
    });
    QTest::newRow("missing style sheet") << u"active voice.htm"_s << Break([](const QDir &lesson) {
        return insertIntoPage(lesson, u"active voice.htm"_s, 3, R"(<link rel="stylesheet" href="lesson&amp;1.css">)");
    });
    // Only a header is written: its stated size, ten thousand megapixels, is what counts, and no
    // such picture needs to exist. The picture must be in place, or the finding would be about a
    // missing file.
    QTest::newRow("picture beyond the page's pixels") << u"slovar1.htm"_s << Break([=](const QDir &lesson) {
        return setBytes(lesson, u"huge.png"_s, pngHeader(100000, 100000))
            ? insertIntoPage(lesson, u"slovar1.htm"_s, 7, R"(<p><img src="huge.png?1"></p>)")
            : -1;
    });
    // Each picture has 36 megapixels. One stays under the page's 64, the second brings the sum to
    // 72, so the finding is expected on the line of b.png.
    QTest::newRow("pictures together beyond the page's pixels") << u"slovar1.htm"_s << Break([=](const QDir &lesson) {
        return setBytes(lesson, u"a.png"_s, pngHeader(6000, 6000))
                && setBytes(lesson, u"b.png"_s, pngHeader(6000, 6000))
                && insertIntoPage(lesson, u"slovar1.htm"_s, 7, R"(<p><img src=a.png><img src="a.png?2"></p>)") > 0
            ? insertIntoPage(lesson, u"slovar1.htm"_s, 8, R"(<p><img src=b.png></p>)")
            : -1;
    });
}

void TestLessonCheck::brokenCopiesFail()
{
    QFETCH(QString, file);
    QFETCH(Break, breakIt);
    checkBrokenCopy(file, breakIt, true);
}

void TestLessonCheck::picturesTheViewWillNotShow_data()
{
    using Pictures = QMap<QString, QByteArray>;
    QTest::addColumn<Pictures>("pictures");
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("finding"); // after "slovar1.htm:LINE: ошибка: "

    // The icon's directory says 1x1 while the PNG inside it is 5600x5600. The size in the finding
    // is the real one, so the check has to look into the picture and not trust the directory.
    QTest::newRow("icon saying 1x1 of a PNG of 5600x5600")
        << Pictures { { u"a.ico"_s, iconOf({ { 1, 1, pngHeader(5600, 5600) } }) } } << "<img src=a.ico>"_ba
        << u"картинка «a.ico» (5600×5600) не будет показана: в заголовке файла сказан размер 1×1, а картинка в нём "
           u"другого размера"_s;
    // Icons that tell their size truly count by it.
    const QByteArray honest = iconOf({ { 16, 16, iconBitmap(16, 16) }, { 0, 0, pngHeader(5600, 5600) } });
    // One 5600x5600 picture has 31.36 megapixels: two make 62.72 and fit under 64, the third makes
    // 94.08. Only c.ico is therefore refused. In the directory a 0 stands for 256 or more, so
    // these entries do not contradict the pictures.
    QTest::newRow("icons of 5600x5600 beyond the page's pixels")
        << Pictures { { u"a.ico"_s, honest }, { u"b.ico"_s, honest }, { u"c.ico"_s, honest } }
        << "<img src=a.ico><img src=b.ico><img src=c.ico>"_ba
        << u"картинка «c.ico» (5600×5600) не будет показана: вместе с предыдущими картинки страницы больше 64 "
           u"мегапикселей"_s;
    // At 640x480 the size is no obstacle. The file is refused for its scans alone, 30000 against
    // the 100 allowed, as each of them costs another pass over the picture.
    QTest::newRow("JPEG of 30000 scans") << Pictures { { u"a.jpg"_s, jpegOfScans({ 640, 480 }, 30000) } }
                                         << "<img src=a.jpg>"_ba
                                         << u"картинка «a.jpg» (640×480) не будет показана: число проходов (scans) в "
                                            u"JPEG — 30000, а окно страниц показывает картинки не больше чем из 100 "
                                            u"проходов"_s;
    // The first 20 bytes of a PNG end right after the width, so the height is missing and no size
    // can be told.
    QTest::newRow("picture cut short") << Pictures { { u"a.png"_s, pngHeader(20, 20).first(20) } }
                                       << "<img src=a.png>"_ba
                                       << u"картинка «a.png» не будет показана: в файле не сказан размер картинки (он "
                                          u"оборван или повреждён)"_s;
    // An X bitmap under a .png name: the format is judged by the contents, not by the extension.
    // The picture is named by a table's background, which counts as much as an img.
    QTest::newRow("picture of another format")
        << Pictures { { u"a.png"_s, "#define a_width 8\n#define a_height 2\nstatic char a_bits[] = { 0, 0 };\n"_ba } }
        << "<table background=a.png><tr><td>x</td></tr></table>"_ba
        << u"картинка «a.png» не будет показана: окно страниц показывает только картинки PNG, JPEG, GIF, BMP и ICO"_s;
}

void TestLessonCheck::picturesTheViewWillNotShow()
{
    using Pictures = QMap<QString, QByteArray>;
    // QFETCH is a macro and would take the comma within QMap<QString, QByteArray> for the end of
    // its first argument, so the type needs a name without one.
    QFETCH(Pictures, pictures);
    QFETCH(QByteArray, html);
    QFETCH(QString, finding);
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    const QDir lesson(dir.path());
    for (auto picture = pictures.cbegin(); picture != pictures.cend(); ++picture)
        QVERIFY(setBytes(lesson, picture.key(), picture.value()));
    // One line holds all the pictures of a row, so every finding has the same line number, 8,
    // however many images the row names.
    const int line = insertIntoPage(lesson, u"slovar1.htm"_s, 7, "<p>" + html + "</p>");
    QVERIFY(line > 0);

    QStringList errors;
    for (const LessonFinding &found : checkLesson(dir.path())) {
        if (found.isError())
            errors << findingLine(found);
    }
    // Comparing whole lists proves there is exactly one error: with the three icons, a.ico and
    // b.ico must not be blamed too. Warnings are left out above.
    QCOMPARE(errors, QStringList { u"slovar1.htm:%1: ошибка: "_s.arg(line) + finding });
}

void TestLessonCheck::quotedControlCharactersAreWrittenOut()
{
    // A CR inside a line belongs to it; quoted as it is, it would send the
    // rest of the finding back over its start in the terminal.
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    QCOMPARE(changeLine(QDir(dir.path()), u"flag1.dll"_s, 5, "0\r0\x01"), 5);
    const QList<LessonFinding> findings = problemsOf(checkLesson(dir.path()));
    // The control character and the lone CR are findings of their own,
    // before the entry's.
    QVERIFY2(findings.size() == 3, qPrintable(listing(findings)));
    // The backslashes are doubled for C++ only: the finding shows a visible \r and \x01 in place
    // of the two bytes.
    QCOMPARE(findingLine(findings.last()), u"flag1.dll:5: ошибка: запись метки 3 — «0\\r0\\x01», а нужна 1 или 0"_s);
}

void TestLessonCheck::linkedFilesThatAreNoFiles_data()
{
    // What a page shows or links to is only looked at, never opened: the
    // finding says what stands there instead of a file.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("target");
    QTest::addColumn<SpecialFile>("kind");
    QTest::addColumn<qint64>("size"); // of a huge one
    QTest::addColumn<QString>("message");
    // One megabyte over the 16 that the findings name as the limit.
    const qint64 past16 = 17 * 1024 * 1024;
#ifdef Q_OS_UNIX
    // Opening a FIFO to read waits for a writer, and /dev/zero never ends: a check that opened
    // either could hang instead of reporting it.
    QTest::newRow("image: a FIFO") << u"slovar1.htm"_s << QByteArray("<p><img src=pic.png></p>") << u"pic.png"_s
                                   << SpecialFile::Fifo << qint64(0) << u"картинка «pic.png»: не обычный файл"_s;
    QTest::newRow("image: a link to /dev/zero")
        << u"slovar1.htm"_s << QByteArray("<p><img src=pic.png></p>") << u"pic.png"_s << SpecialFile::DeviceLink
        << qint64(0) << u"картинка «pic.png»: не обычный файл"_s;
#else
    // Windows keeps names like CON and NUL for devices whatever extension follows, so con.png can
    // never be a picture there. Other systems have no such rule, hence the separate rows.
    QTest::newRow("image: a device's name")
        << u"slovar1.htm"_s << QByteArray("<p><img src=con.png></p>") << u"con.png"_s << SpecialFile::ReservedName
        << qint64(0) << u"картинка «con.png»: не обычный файл"_s;
    QTest::newRow("linked page: a device's name")
        << u"gerund.htm"_s << QByteArray("<p><a href=NUL.htm>more</a></p>") << u"NUL.htm"_s << SpecialFile::ReservedName
        << qint64(0) << u"ссылка на «NUL.htm»: не обычный файл"_s;
#endif
    QTest::newRow("image: 17 MB") << u"slovar1.htm"_s << QByteArray("<p><img src=pic.png></p>") << u"pic.png"_s
                                  << SpecialFile::Huge << past16 << u"картинка «pic.png»: файл больше 16 МБ"_s;
#ifdef Q_OS_UNIX
    QTest::newRow("style sheet: a FIFO") << u"gerund.htm"_s << QByteArray(R"(<link rel="stylesheet" href="a.css">)")
                                         << u"a.css"_s << SpecialFile::Fifo << qint64(0)
                                         << u"таблица стилей «a.css»: не обычный файл"_s;
    QTest::newRow("linked page: a FIFO") << u"gerund.htm"_s << QByteArray("<p><a href=more.htm>more</a></p>")
                                         << u"more.htm"_s << SpecialFile::Fifo << qint64(0)
                                         << u"ссылка на «more.htm»: не обычный файл"_s;
#endif
    // The limit holds for linked pages as for pictures; only the words before the colon tell what
    // kind of reference it was.
    QTest::newRow("linked page: 17 MB") << u"gerund.htm"_s << QByteArray("<p><a href=more.htm>more</a></p>")
                                        << u"more.htm"_s << SpecialFile::Huge << past16
                                        << u"ссылка на «more.htm»: файл больше 16 МБ"_s;
#ifdef Q_OS_UNIX
    QTest::newRow("linked file: a link to /dev/zero")
        << u"gerund.htm"_s << QByteArray("<p><a href=notes.txt>notes</a></p>") << u"notes.txt"_s
        << SpecialFile::DeviceLink << qint64(0) << u"ссылка на «notes.txt»: не обычный файл"_s;
#endif
}

void TestLessonCheck::linkedFilesThatAreNoFiles()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, html);
    QFETCH(QString, target);
    QFETCH(SpecialFile, kind);
    QFETCH(qint64, size);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    const QDir lesson(dir.path());
    const int line = insertIntoPage(lesson, page, 8, html);
    QVERIFY(line > 0);
    // Declared outside the call so that whatever makeSpecialFile leaves in it lives until the test
    // ends, and so throughout the check.
    std::unique_ptr<SpecialFileHold> feeder;
    QVERIFY(makeSpecialFile(lesson.filePath(target), kind, feeder, size));

    const QList<LessonFinding> findings = problemsOf(checkLesson(dir.path()));
    QCOMPARE(listing(findings), u"%1:%2: ошибка: %3"_s.arg(page).arg(line).arg(message));
}

void TestLessonCheck::keysThatAreLinks_data()
{
    // "настройка" writes no key through a link; one out of the lesson also
    // takes the key from elsewhere.
    QTest::addColumn<QString>("target"); // relative to the lesson's parent folder
    // A link leading out of the lesson is an error; one that stays inside gives only a warning, as
    // the key is still the lesson's own.
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("to a file outside") << u"outside/flag2.dll"_s << true << u"вне папки урока"_s;
    // The link dangles: its target does not exist. The finding must still say that it leads out of
    // the lesson.
    QTest::newRow("to a missing file outside") << u"outside/gone.dll"_s << true << u"вне папки урока"_s;
    QTest::newRow("to another file of the lesson")
        << u"lesson/flag2 copy.dll"_s << false << u"ссылка на «flag2 copy.dll»: записать ключ"_s;
}

void TestLessonCheck::keysThatAreLinks()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, target);
    QFETCH(bool, error);
    QFETCH(QString, message);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir parent(root.path());
    QVERIFY(parent.mkdir(u"lesson"_s) && parent.mkdir(u"outside"_s));
    const QDir lesson(parent.filePath(u"lesson"_s));
    QVERIFY(copySample(lesson.path()));
    const QString key = lesson.filePath(u"flag2.dll"_s);
    // The copy is made while the key is still a regular file, as it is the source. For gone.dll
    // there is nothing to copy, which leaves the link without a target.
    if (!target.endsWith(u"gone.dll"))
        QVERIFY(QFile::copy(key, parent.filePath(target)));
    // The key has to go first: QFile::link does not replace a file that is already there.
    QVERIFY(QFile::remove(key) && QFile::link(parent.filePath(target), key));

    const QList<LessonFinding> findings = problemsOf(checkLesson(lesson.path()));
    bool named = false;
    for (const LessonFinding &finding : findings) {
        QVERIFY2(finding.file == u"flag2.dll", qPrintable(listing(findings)));
        if (finding.message.contains(message)) {
            named = true;
            QCOMPARE(finding.isError(), error);
            QCOMPARE(finding.line, 0);
        }
    }
    QVERIFY2(named, qPrintable(listing(findings)));
#else
    // Skipped and not passed, so that a run on Windows shows the test was not made.
    QSKIP("symbolic links need a privilege on Windows, and Qt makes .lnk shortcuts there");
#endif
}

void TestLessonCheck::summaryWritesOutControlCharacters()
{
    // A folder name is outside input as much as a file's line: a CR or an
    // escape in it must not act on the terminal.
    const QString dir = u"/tmp/les"_s + QChar(u'\r') + u"son"_s + QChar(0x1b) + u"[2J"_s;
    // An empty list of findings gives the wording for no errors and no warnings. The CR and the
    // escape come out as visible text, and the "[2J" after the escape stays, harmless without it.
    // Only the folder part goes through toNativeSeparators, as the separators differ by platform.
    QCOMPARE(checkSummaryLine(dir, {}),
        u"Проверка урока %1les\\rson\\x1b[2J: ошибок нет, предупреждений нет."_s.arg(
            QDir::toNativeSeparators(u"/tmp/"_s)));
}

void TestLessonCheck::warningsDoNotFail_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Break>("breakIt");

    QTest::newRow("key marks nothing") << u"flag3.dll"_s << Break([](const QDir &lesson) {
        QByteArray bytes = bytesOf(lesson, u"flag3.dll"_s);
        const qsizetype header = bytes.indexOf("\r\n");
        // The part after the header begins with its CR LF, so the first entry is matched like the
        // others and each 1 becomes 0. The header stays outside the replacement, and the number of
        // entries does not change.
        return setBytes(lesson, u"flag3.dll"_s, bytes.left(header) + bytes.mid(header).replace("\r\n1", "\r\n0")) ? 0
                                                                                                                  : -1;
    });
    QTest::newRow("no urok.ini") << u"urok.ini"_s << Break([](const QDir &lesson) {
        return QFile::remove(lesson.filePath(u"urok.ini"_s)) ? 0 : -1;
    });
    QTest::newRow("urok.ini without task4") << u"urok.ini"_s << Break([](const QDir &lesson) {
        QByteArray bytes = bytesOf(lesson, u"urok.ini"_s);
        const qsizetype task4 = bytes.indexOf("task4=");
        // Renaming the key hides the password without removing a line. replace runs only if task4=
        // was found and not at the very start, as && stops at the first failure.
        return task4 > 0 && setBytes(lesson, u"urok.ini"_s, bytes.replace(task4, 5, "task5")) ? 0 : -1;
    });
    QTest::newRow("urok.ini with a plain password") << u"urok.ini"_s << Break([](const QDir &lesson) {
        QByteArray bytes = bytesOf(lesson, u"urok.ini"_s);
        const qsizetype start = bytes.indexOf("translation=");
        // The line feed is not part of the replaced range, so the next setting stays on its own
        // line. The plain word draws a warning, not an error.
        const qsizetype end = bytes.indexOf('\n', start);
        return start > 0 && end > start
                && setBytes(lesson, u"urok.ini"_s, bytes.replace(start, end - start, "translation=secret"))
            ? 0
            : -1;
    });
    QTest::newRow("urok.ini with a hash that would take hours") << u"urok.ini"_s << Break([](const QDir &lesson) {
        QByteArray bytes = bytesOf(lesson, u"urok.ini"_s);
        // Both passwords' hashes must carry the value, or the row would not test what it says. It
        // is raised to 4294967295, the largest 32-bit number; the check has to judge it without
        // hashing, or the test would not end in any useful time.
        return bytes.count("t=2,") == 2 && setBytes(lesson, u"urok.ini"_s, bytes.replace("t=2,", "t=4294967295,")) ? 0
                                                                                                                   : -1;
    });
    // The file exists, so the link is not broken; that its target is a text file is worth only a
    // warning. With the file missing, as in the failing rows, a link is an error.
    QTest::newRow("link to a text file") << u"gerund.htm"_s << Break([](const QDir &lesson) {
        return setBytes(lesson, u"notes.txt"_s, "x")
            ? insertIntoPage(lesson, u"gerund.htm"_s, 8, R"(<p><a href="notes.txt">notes</a></p>)")
            : -1;
    });
    // The tables are opened and never closed, all on one line, so the depth of 25 is reached on
    // the very line that is blamed.
    QTest::newRow("tables nested 25 deep") << u"gerund.htm"_s << Break([](const QDir &lesson) {
        return insertIntoPage(lesson, u"gerund.htm"_s, 8, QByteArray("<table><tr><td>").repeated(25) + "x");
    });
    QTest::newRow("elements nested 300 deep") << u"gerund.htm"_s << Break([](const QDir &lesson) {
        return insertIntoPage(lesson, u"gerund.htm"_s, 8, QByteArray("<div>").repeated(300) + "x");
    });
    QTest::newRow("cellpadding=40000000") << u"infinitive.htm"_s << Break([](const QDir &lesson) {
        return insertIntoPage(
            lesson, u"infinitive.htm"_s, 8, "<table cellpadding=40000000><tr><td>x</td></tr></table>");
    });
    QTest::newRow("a tag of 300 attributes") << u"gerund.htm"_s << Break([](const QDir &lesson) {
        return insertIntoPage(lesson, u"gerund.htm"_s, 8, "<p" + QByteArray(" a").repeated(300) + ">x</p>");
    });
    // The rest of the page is cut where it holds too many cells: on the
    // second line of these, whatever cells the page had before.
    QTest::newRow("page beyond its table cells") << u"infinitive.htm"_s << Break([](const QDir &lesson) {
        // The first line alone stays within the limit as long as the page had no more than 100
        // cells before. The second, just as long, goes over it.
        const QByteArray cells = QByteArray("<td>x</td>").repeated(MaxTableCells - 100);
        const int line = insertIntoPage(lesson, u"infinitive.htm"_s, 8, "<table><tr>" + cells + "\n" + cells);
        // The inserted text holds an LF, so it makes two lines of the page. insertIntoPage returns
        // the first, and the fault is on the next.
        return line < 0 ? -1 : line + 1;
    });
    QTest::newRow("page declares no charset") << u"translate.htm"_s << Break([](const QDir &lesson) {
        QByteArray bytes = bytesOf(lesson, u"translate.htm"_s);
        const qsizetype meta = bytes.indexOf("charset=");
        // The replacement is as long as what it replaces, eight characters, so the rest of the
        // page stays in place and only the declaration is lost. No line can be blamed for
        // something absent, hence 0.
        return meta > 0 && setBytes(lesson, u"translate.htm"_s, bytes.replace(meta, 8, "lang-ru=")) ? 0 : -1;
    });

    // What is no text shows as an empty box in its word or sentence, the
    // rest of the line as it is.
    QTest::newRow("byte 0x98") << u"predloj.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"predloj.dll"_s);
        return changeLine(lesson, u"predloj.dll"_s, 5, lines.value(4).insert(3, '\x98'));
    });
    QTest::newRow("a control character") << u"tt.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"tt.dll"_s);
        return changeLine(lesson, u"tt.dll"_s, 12, lines.value(11) + '\x1b');
    });
    QTest::newRow("a C1 control character in UTF-8") << u"vop.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"vop.dll"_s);
        // The whole file has to be UTF-8 first: in a Windows-1251 file the two bytes added below
        // would be read as two ordinary characters and not as one control character.
        for (QByteArray &line : lines)
            line = decodeCp1251(line).toUtf8();
        lines[3] += "\xC2\x85"; // U+0085
        return setLines(lesson, u"vop.dll"_s, lines) ? 4 : -1;
    });
    // Read as Windows-1251 whole, its Russian letters garbled.
    QTest::newRow("UTF-8 but for one Windows-1251 byte") << u"predloj.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"predloj.dll"_s);
        for (QByteArray &line : lines)
            line = decodeCp1251(line).toUtf8();
        lines[6] += " \xB8"; // ё
        return setLines(lesson, u"predloj.dll"_s, lines) ? 7 : -1;
    });
    QTest::newRow("a BOM before Windows-1251") << u"vop.dll"_s << Break([](const QDir &lesson) {
        const QByteArray bytes = bytesOf(lesson, u"vop.dll"_s);
        return setBytes(lesson, u"vop.dll"_s, "\xEF\xBB\xBF" + bytes) ? 1 : -1;
    });
    // The template's hint found in a list saved as UTF-8: the check reads it as the program does.
    QTest::newRow("a template list saved as UTF-8") << u"vop.dll"_s << Break([](const QDir &lesson) {
        QList<QByteArray> lines = linesOf(lesson, u"vop.dll"_s);
        lines[2] = u"Заполните: второй вопрос"_s.toUtf8();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i != 2)
                lines[i] = decodeCp1251(lines.at(i)).toUtf8();
        }
        return setLines(lesson, u"vop.dll"_s, lines) ? 3 : -1;
    });
}

void TestLessonCheck::warningsDoNotFail()
{
    QFETCH(QString, file);
    QFETCH(Break, breakIt);
    // With false, a single error anywhere in the lesson fails the row, not only one in the file
    // named.
    checkBrokenCopy(file, breakIt, false);
}

void TestLessonCheck::namesTheEncodingOfEveryLineFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("prefix"); // put before the file's text in UTF-8; empty: Windows-1251 kept
    QTest::addColumn<QString>("info");

    QTest::newRow("sentences in UTF-8") << u"predloj.dll"_s << QByteArray("") << u"прочитан в кодировке UTF-8"_s;
    QTest::newRow("questions in UTF-8 with a BOM")
        << u"vop.dll"_s << QByteArray("\xEF\xBB\xBF") << u"прочитан в кодировке UTF-8 (с меткой BOM)"_s;
    QTest::newRow("a key in UTF-8") << u"flag4.dll"_s << QByteArray("") << u"прочитан в кодировке UTF-8"_s;
    // All of tt.dll is ASCII, which has the same bytes in both encodings, so without the mark this
    // row would leave the file as it was.
    QTest::newRow("the English text with a BOM")
        << u"tt.dll"_s << QByteArray("\xEF\xBB\xBF")
        << u"прочитан в кодировке UTF-8 (с меткой BOM); в файле только символы ASCII"_s;
}

void TestLessonCheck::namesTheEncodingOfEveryLineFile()
{
    // Saved again by a desktop's editor, the file reads as before: only its
    // encoding is named, and nothing is wrong with it.
    QFETCH(QString, file);
    QFETCH(QByteArray, prefix);
    QFETCH(QString, info);
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    const QDir lesson(dir.path());
    // Only the encoding changes: the CR LF ends pass through decoding and encoding as they are, so
    // no finding about line ends can come in.
    QVERIFY(setBytes(lesson, file, prefix + decodeCp1251(bytesOf(lesson, file)).toUtf8()));

    const QList<LessonFinding> findings = checkLesson(dir.path());
    // Warnings count here as well as errors, so a change of encoding alone must leave the lesson
    // without any remark but the info line.
    QVERIFY2(problemsOf(findings).isEmpty(), qPrintable(listing(findings)));
    QCOMPARE(infoOf(findings, file), u"%1: сведения: %2"_s.arg(file, info));
}

void TestLessonCheck::pagesHaveNoLineEndRule_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("fixture"); // a word processor's export, in tests/fixtures/pages/wordprocessor
    QTest::addColumn<QByteArray>("from"); // or the sample page with these line ends replaced
    QTest::addColumn<QByteArray>("to");

    // The first two rows bring in a whole exported page; the other two keep the sample's page and
    // change only its line ends, so a failure there can have no other cause.
    QTest::newRow("LibreOffice Writer's dictionary, LF")
        << u"slovar1.htm"_s << u"writer-slovar.htm"_s << QByteArray() << QByteArray();
    QTest::newRow("LibreOffice Writer's translation, LF")
        << u"translate.htm"_s << u"writer-translate.htm"_s << QByteArray() << QByteArray();
    QTest::newRow("a sample page, LF") << u"gerund.htm"_s << QString() << QByteArray("\r\n") << QByteArray("\n");
    QTest::newRow("a sample page, CR") << u"infinitive.htm"_s << QString() << QByteArray("\r\n") << QByteArray("\r");
}

void TestLessonCheck::pagesHaveNoLineEndRule()
{
    // Line ends mean nothing in HTML.
    QFETCH(QString, page);
    QFETCH(QString, fixture);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    const QDir lesson(dir.path());
    if (!fixture.isEmpty()) {
        const QDir corpus(QStringLiteral(UROK_FIXTURES "/pages/wordprocessor"));
        const QByteArray html = readFile(corpus.filePath(fixture));
        // Guards the test itself: were the fixture saved with CR LF, the row would pass without
        // showing anything about LF.
        QVERIFY(html.contains('\n') && !html.contains("\r\n"));
        QVERIFY(setBytes(lesson, page, html));
        // The pictures it shows, beside it as Writer leaves them.
        for (const QString &picture : corpus.entryList({ QFileInfo(fixture).completeBaseName() + u"_html_*"_s }))
            QVERIFY(QFile::copy(corpus.filePath(picture), lesson.filePath(picture)));
    } else {
        QVERIFY(setBytes(lesson, page, bytesOf(lesson, page).replace(from, to)));
    }

    const QList<LessonFinding> findings = problemsOf(checkLesson(dir.path()));
    QVERIFY2(findings.isEmpty(), qPrintable(listing(findings)));
}

void TestLessonCheck::declaredCharsets_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("text"); // the page's third line, in that charset
    QTest::addColumn<QString>("finding"); // after "gerund.htm:", as the check writes it; empty for none

    // Russian in the code pages a school PC might have had, spelt out.
    QTest::newRow("koi8-r") << QByteArray("koi8-r") << QByteArray("\xF0\xD2\xC9\xDE\xC1\xD3\xD4\xC9\xC5") << QString();
    QTest::newRow("KOI8-U") << QByteArray("KOI8-U") << QByteArray("\xB7\xD6\xC1\xCB") << QString();
    QTest::newRow("cp866") << QByteArray("cp866") << QByteArray("\xF0\xA6\xA8\xAA") << QString();
    QTest::newRow("x-mac-cyrillic") << QByteArray("x-mac-cyrillic") << QByteArray("\x86\xF3\xEA") << QString();
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QByteArray("caf\xE9 \x80") << QString();
    QTest::newRow("shift_jis") << QByteArray("Shift_JIS") << QByteArray("\x93\xFA\x96\x7B") << QString();
    // 0x81 begins a two-byte character, but a space cannot be its second byte. Here the text is at
    // fault and not the declaration, so this is an error with a line number.
    QTest::newRow("shift_jis, a lead byte without its trail")
        << QByteArray("shift_jis") << QByteArray("a\x81 b") << u"3: ошибка: байты не в объявленной кодировке"_s;
    // The expected text starts with a space because the finding has no line number: "gerund.htm:"
    // is followed by the severity at once. An unknown name is only a warning.
    QTest::newRow("unknown") << QByteArray("x-no-such-charset") << QByteArray("abc")
                             << u" предупреждение: объявлена неизвестная кодировка «x-no-such-charset»"_s;
}

void TestLessonCheck::declaredCharsets()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, text);
    QFETCH(QString, finding);
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    // The page is written whole, with the text on its third line, which is where the broken
    // Shift_JIS row expects the error.
    QVERIFY(setBytes(QDir(dir.path()), u"gerund.htm"_s,
        "<html><head><meta charset=\"" + charset + "\"></head>\r\n<body>\r\n<p>" + text
            + "</p>\r\n</body></html>\r\n"));

    const QList<LessonFinding> findings = problemsOf(checkLesson(dir.path()));
    if (finding.isEmpty()) {
        QVERIFY2(findings.isEmpty(), qPrintable(listing(findings)));
        return;
    }
    QCOMPARE(findings.size(), 1);
    QVERIFY2(findingLine(findings.first()).startsWith(u"gerund.htm:"_s + finding), qPrintable(listing(findings)));
}

void TestLessonCheck::linkedLessonPagesAreCheckedToo()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    const QDir lesson(dir.path());
    QVERIFY(lesson.mkdir(u"more"_s));
    // The link writes the space as %20 while the file's name has a real one; the check has to
    // decode the address to find the page.
    QVERIFY(insertIntoPage(lesson, u"gerund.htm"_s, 8, R"(<p><a href="more/extra%20page.htm">more</a></p>)") > 0);
    // A page of the lesson reached only by a link, with a fault of its own.
    QVERIFY(setBytes(lesson, u"more/extra page.htm"_s,
        "<html><head><meta charset=\"utf-8\"></head>\r\n<body>\r\n<img src=\"../pic.png\">\r\n"
        "<!-- <a href=\"gone.htm\"> -->\r\n</body></html>\r\n"));

    const QList<LessonFinding> findings = problemsOf(checkLesson(dir.path()));
    // Just one finding: the picture, sought from the folder more and so at the lesson's top, is
    // missing. The link to gone.htm stands in an HTML comment and must not count.
    QCOMPARE(findings.size(), 1);
    QVERIFY2(
        findingLine(findings.first()).startsWith(u"more/extra page.htm:3: ошибка: "), qPrintable(listing(findings)));
}

void TestLessonCheck::readsOnlyThroughTheGivenFiles()
{
    // The given files are all the check sees: here an empty lesson directory,
    // filled by the reader from the sample but for three files, and a picture
    // that only the given status knows.
    QTemporaryDir empty;
    QStringList asked;
    LessonFiles files;
    files.read = [&](const QString &path, QByteArray &bytes, qint64 maxBytes) {
        // Only the file name is used, so a request for any path in the empty folder can be
        // answered from the sample.
        const QString name = QFileInfo(path).fileName();
        asked << name;
        // The reason given with the failure has to reach the finding, which is checked below by
        // its text; the line is 0, as nothing could be read.
        if (name == u"flag2.dll")
            return FileResult::failure(FileResult::Code::Unreadable, u"нет доступа"_s);
        if (name == u"vop.dll") {
            bytes = "Questions\r\nOnly one?\r\n";
            return FileResult::success();
        }
        if (name == u"gerund.htm") {
            bytes = "<meta charset=windows-1251>\r\n<img src=pic.png>\r\n<a href=other.htm>x</a>\r\n";
            return FileResult::success();
        }
        return readWholeFile(QDir(QStringLiteral(UROK_SAMPLE_LESSON)).filePath(name), bytes, maxBytes);
    };
    files.status = [&](const QString &path, qint64) {
        return QFileInfo(path).fileName() == u"pic.png" ? FileResult::success()
                                                        : FileResult::failure(FileResult::Code::Missing, u"нет"_s);
    };
    // The rest is the sample's, with its demo passwords.
    files.isSampleLesson = [](const QString &) { return true; };
    const QList<LessonFinding> findings = problemsOf(checkLesson(empty.path(), files));

    QStringList failed;
    for (const LessonFinding &finding : findings)
        failed << u"%1:%2"_s.arg(finding.file).arg(finding.line);
    // Exactly these three and in this order: a look at the real, empty folder past the callbacks
    // would bring in findings for the other files.
    QCOMPARE(failed, QStringList({ u"flag2.dll:0"_s, u"vop.dll:3"_s, u"gerund.htm:3"_s }));
    QVERIFY(findings.at(0).message.contains(u"нет доступа"));
    QVERIFY(asked.contains(u"tt.dll"_s) && asked.contains(u"active voice.htm"_s) && asked.contains(u"urok.ini"_s));
}

void TestLessonCheck::readsEveryFileOnce_data()
{
    // A file of the lesson named as a picture, by the pages given; the
    // lesson otherwise as `common` makes it, in both runs of the test.
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<Break>("common");
    // For rows whose picture is a file the sample already has. It returns 0, which the test takes
    // for success.
    const Break nothing = [](const QDir &) { return 0; };
    // The pages are listed in the order the check reports them, as the test compares the two lists
    // directly.
    QTest::newRow("a picture on two pages")
        << u"pic.png"_s << QStringList { u"slovar1.htm"_s, u"gerund.htm"_s }
        << Break([](const QDir &lesson) { return setBytes(lesson, u"pic.png"_s, pngHeader(9000, 9000)) ? 0 : -1; });
    QTest::newRow("a page read later") << u"gerund.htm"_s << QStringList { u"slovar1.htm"_s } << nothing;
    QTest::newRow("a page read before") << u"slovar1.htm"_s << QStringList { u"active voice.htm"_s } << nothing;
    // The page names itself, so it is both the text being checked and a picture to be measured,
    // from one reading.
    QTest::newRow("the page itself") << u"gerund.htm"_s << QStringList { u"gerund.htm"_s } << nothing;
    QTest::newRow("urok.ini") << u"urok.ini"_s << QStringList { u"translate.htm"_s } << nothing;
    QTest::newRow("a line file") << u"tt.dll"_s << QStringList { u"infinitive.htm"_s } << nothing;
    // Linked from a page that comes after the one naming it as a picture,
    // with a finding of its own that must still come at its turn.
    QTest::newRow("a linked page") << u"more.htm"_s << QStringList { u"slovar1.htm"_s }
                                   << Break([](const QDir &lesson) {
                                          // more.htm has findings of its own, no charset and a
                                          // missing picture. They must come where its link is
                                          // followed, though the file is first needed for
                                          // slovar1.htm.
                                          return setBytes(
                                                     lesson, u"more.htm"_s, "<p>no charset</p><img src=gone.png>\r\n")
                                              ? insertIntoPage(
                                                  lesson, u"gerund.htm"_s, 8, "<p><a href=more.htm>more</a></p>")
                                              : -1;
                                      });
#ifdef Q_OS_UNIX // Qt makes .lnk shortcuts on Windows
    // The same page linked once more through a symbolic link to it.
    QTest::newRow("a page linked under two names")
        << u"more.htm"_s << QStringList { u"slovar1.htm"_s } << Break([](const QDir &lesson) {
               // alias.htm and more.htm are one file under two names. The single reading must hold
               // for the file itself, not for each name.
               return setBytes(lesson, u"more.htm"_s, "<p>no charset</p>\r\n")
                       && QFile::link(lesson.filePath(u"more.htm"_s), lesson.filePath(u"alias.htm"_s))
                   ? insertIntoPage(lesson, u"gerund.htm"_s, 8, "<p><a href=more.htm>1</a><a href=alias.htm>2</a></p>")
                   : -1;
           });
#endif
    QTest::newRow("a page no page links to")
        << u"other.htm"_s << QStringList { u"gerund.htm"_s }
        << Break([](const QDir &lesson) { return setBytes(lesson, u"other.htm"_s, "<img src=gone.png>") ? 0 : -1; });
}

void TestLessonCheck::readsEveryFileOnce()
{
    QFETCH(QString, picture);
    QFETCH(QStringList, pages);
    QFETCH(Break, common);
    // The same lesson with and without the pages naming the picture, whose
    // header says it is beyond the page's pixels.
    QTemporaryDir plainDir, namingDir;
    QVERIFY(plainDir.isValid() && namingDir.isValid());
    for (const QString &dir : { plainDir.path(), namingDir.path() }) {
        const QDir lesson(dir);
        QVERIFY(copySample(dir) && common(lesson) >= 0);
        // The header goes before the file's own bytes, so it measures as a picture of 81
        // megapixels, over the 64 allowed, while its text is still there. Both copies get it, so
        // whatever it upsets shows in both runs and cancels out.
        QVERIFY(setBytes(lesson, picture, pngHeader(9000, 9000) + bytesOf(lesson, picture)));
    }
    const QDir naming(namingDir.path());
    for (const QString &page : pages) {
        // On a line of its own at the end, so that no finding moves.
        QVERIFY(setBytes(naming, page, bytesOf(naming, page) + "<p><img src=\"./" + picture.toUtf8() + "?1\"></p>"));
    }

    QHash<QString, int> reads;
    LessonFiles files;
    files.read = [&](const QString &path, QByteArray &bytes, qint64 maxBytes) {
        // Counted by canonical path, so that "./" in an address or a symbolic link to the same
        // file cannot hide a second reading.
        ++reads[QFileInfo(path).canonicalFilePath()];
        return readWholeFile(path, bytes, maxBytes);
    };
    const QList<LessonFinding> plain = checkLesson(plainDir.path());
    // Only this run is counted; the plain one gives the findings to compare with.
    const QList<LessonFinding> found = checkLesson(namingDir.path(), files);
    for (auto it = reads.cbegin(); it != reads.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(u"%1 read %2 times"_s.arg(it.key()).arg(it.value())));
    // Without this the count would also hold if the picture had never been read through the
    // callback at all.
    QVERIFY(reads.contains(QFileInfo(naming.filePath(picture)).canonicalFilePath()));

    // Each page naming it is told that it is too big, and nothing else
    // changes, not even the order of the findings.
    QList<LessonFinding> rest;
    QStringList toldOn;
    for (const LessonFinding &finding : found) {
        if (finding.message.contains(u"картинка «./%1?1» (9000×9000) не будет показана"_s.arg(picture)))
            toldOn << finding.file;
        else
            rest << finding;
    }
    // One finding for each naming page, in order: having read the picture once does not excuse the
    // second page that shows it.
    QCOMPARE(toldOn, pages);
    // What remains must equal the plain run line by line. The naming tags were added at the very
    // end of their pages, so no other line number can have shifted.
    QCOMPARE(listing(rest), listing(plain));
}

void TestLessonCheck::neverWritesIntoTheLesson()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && copySample(dir.path()));
    const QDir lesson(dir.path());
    // Broken in many ways, so that every branch of the check reads something.
    QVERIFY(QFile::remove(lesson.filePath(u"flag4.dll"_s)));
    // Together the changes cover a missing key, a wrong mark, a broken link and picture, a plain
    // password and a list with nothing but its header.
    QVERIFY(changeLine(lesson, u"flag1.dll"_s, 2, "1") > 0);
    QVERIFY(insertIntoPage(lesson, u"gerund.htm"_s, 8, R"(<a href="x.htm"><img src="y.png"></a>)") > 0);
    QVERIFY(setBytes(lesson, u"urok.ini"_s, "[passwords]\r\ntask4=plain\r\n"));
    QVERIFY(setBytes(lesson, u"vop.dll"_s, "header only\n"));
    // Times in the past, so that even a rewrite within the same millisecond shows.
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    for (const QString &name : lesson.entryList(QDir::Files)) {
        QFile file(lesson.filePath(name));
        // setFileTime works only on an open file, so each is opened, though nothing is written to
        // it.
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(past, QFileDevice::FileModificationTime));
    }

    // Taken after the times are set, since setting them changes the metadata times that the
    // snapshot records.
    const QStringList before = snapshot(dir.path());
    // Run twice, as a second check could write where the first did not. Findings must come back
    // each time, which shows that the check really worked on the lesson.
    for (int run = 0; run < 2; ++run)
        QVERIFY(!checkLesson(dir.path()).isEmpty());
    QCOMPARE(snapshot(dir.path()), before);
}

QTEST_GUILESS_MAIN(TestLessonCheck)
#include "tst_lessoncheck.moc"
