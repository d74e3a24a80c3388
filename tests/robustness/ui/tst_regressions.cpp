// Every input kept in fixtures/regressions/<reader>/, and every lesson file
// the fuzz targets start from, goes through the checks the fuzz targets make.

#include "robustness/PageLayoutCheck.h"
#include "robustness/ReaderChecks.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

const QStringList readers = { u"lessontext"_s, u"answerkey"_s, u"cards"_s, u"settings"_s, u"pageprepass"_s,
    u"pagelayout"_s, u"pagelinks"_s, u"lessoncheck"_s };

QStringList filesIn(const QString &dir, const QStringList &patterns = {})
{
    QStringList files;
    QDirIterator it(dir, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// The lesson files a reader starts from when fuzzed.
QStringList seedsOf(const QString &reader)
{
    const QString sample = QStringLiteral(UROK_SAMPLE_LESSON);
    const QString fixtures = QStringLiteral(UROK_FIXTURES);
    if (reader == u"lessontext")
        return { sample + u"/tt.dll"_s };
    if (reader == u"answerkey")
        return filesIn(sample, { u"flag*.dll"_s });
    if (reader == u"cards")
        return QStringList { sample + u"/vop.dll"_s, sample + u"/predloj.dll"_s } + filesIn(fixtures + u"/cards"_s);
    if (reader == u"settings")
        return QStringList { sample + u"/urok.ini"_s } + filesIn(sample + u"/../../fuzz/seeds/settings"_s);
    // Every page goes through both page checks: each page once.
    if (reader == u"pageprepass")
        return filesIn(sample, { u"*.htm"_s }) + filesIn(fixtures + u"/pages/lesson"_s, { u"*.htm"_s });
    if (reader == u"pagelayout")
        return filesIn(fixtures + u"/pages/wordprocessor"_s, { u"*.htm"_s });
    if (reader == u"lessoncheck")
        return { sample }; // packed whole: see bytesOf()
    return filesIn(sample + u"/../../fuzz/seeds/pagelinks"_s);
}

// A kept input's bytes; a lesson directory comes packed into one input, as
// the lesson check's fuzz target takes it.
bool bytesOf(const QString &file, QByteArray &bytes)
{
    if (QFileInfo(file).isDir()) {
        bytes = robustness::packLesson(file);
        return !bytes.isEmpty();
    }
    return readWholeFile(file, bytes).ok();
}

} // namespace

class TestRegressions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyKeptInputBelongsToAReader();
    void readersKeepTheirPromises_data();
    void readersKeepTheirPromises();
    void settingsAreReadAfreshForEveryInput();
    void aPackedLessonUnpacksToItsFiles();

private:
    QString check(const QString &reader, const QByteArray &bytes);

    QTemporaryDir m_dir;
    std::unique_ptr<robustness::SettingsBench> m_settings;
    std::unique_ptr<robustness::LinkBench> m_links;
};

void TestRegressions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir dir(m_dir.path());
    QVERIFY(dir.mkpath(u"settings"_s) && dir.mkpath(u"links"_s));
    const QString lessonIni = dir.filePath(u"settings/lesson.ini"_s);
    QVERIFY(QFile::copy(QStringLiteral(UROK_SAMPLE_LESSON "/urok.ini"), lessonIni));
    m_settings = std::make_unique<robustness::SettingsBench>(dir.filePath(u"settings"_s), lessonIni);
    m_links = std::make_unique<robustness::LinkBench>(dir.filePath(u"links"_s));
}

QString TestRegressions::check(const QString &reader, const QByteArray &bytes)
{
    if (reader == u"lessontext")
        return robustness::checkLessonText(bytes);
    if (reader == u"answerkey")
        return robustness::checkAnswerKey(bytes);
    if (reader == u"cards")
        return robustness::checkCardItems(bytes);
    if (reader == u"settings")
        return m_settings->check(bytes);
    // A page kept by either page target goes through both.
    if (reader == u"pageprepass" || reader == u"pagelayout") {
        const QString failure = robustness::checkPagePrepass(bytes);
        return failure.isEmpty() ? robustness::checkPageLayout(bytes) : failure;
    }
    if (reader == u"lessoncheck")
        return robustness::checkLessonFiles(bytes);
    return m_links->check(bytes);
}

void TestRegressions::everyKeptInputBelongsToAReader()
{
    // A folder under another name would be skipped without a word.
    const QDir kept(QStringLiteral(UROK_FIXTURES "/regressions"));
    for (const QString &folder : kept.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY2(readers.contains(folder), qPrintable(folder));
}

void TestRegressions::readersKeepTheirPromises_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("file");
    const QString kept = QStringLiteral(UROK_FIXTURES "/regressions/");
    for (const QString &reader : readers) {
        for (const QString &file : filesIn(kept + reader))
            QTest::addRow("%s: kept %s", qPrintable(reader), qPrintable(QFileInfo(file).fileName())) << reader << file;
        const QStringList seeds = seedsOf(reader);
        QVERIFY2(!seeds.isEmpty(), qPrintable(reader));
        for (const QString &file : seeds)
            QTest::addRow("%s: %s", qPrintable(reader), qPrintable(QFileInfo(file).fileName())) << reader << file;
    }
}

void TestRegressions::readersKeepTheirPromises()
{
    QFETCH(QString, reader);
    QFETCH(QString, file);
    QByteArray bytes;
    QVERIFY(bytesOf(file, bytes));
    const QString failure = check(reader, bytes);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestRegressions::settingsAreReadAfreshForEveryInput()
{
    // The settings check reuses one file name; two inputs of the same size
    // written within a second must still be told apart.
    QByteArray good;
    QVERIFY(readWholeFile(QStringLiteral(UROK_SAMPLE_LESSON "/urok.ini"), good).ok());
    // Outside the sample its passwords count without their demo mark alone.
    good.replace("demo=true", "demo=none");
    QByteArray broken = good;
    broken.replace("task4=\"$argon2id$", "task4=\"$argon2xd$");
    QCOMPARE(broken.size(), good.size());

    for (const QByteArray &bytes : { good, broken, good }) {
        const QString path = m_settings->write(bytes);
        QVERIFY(!path.isEmpty());
        const PasswordSetting setting = lookUpPasswordHash({ path, QString() }, PasswordKind::Task4);
        QCOMPARE(setting.hash.isEmpty(), bytes == broken);
    }
}

void TestRegressions::aPackedLessonUnpacksToItsFiles()
{
    // The fuzzer's inputs are only as good as this format: every file of
    // the lesson, in subfolders, empty or without a final line end, comes
    // back byte for byte.
    QVERIFY(m_dir.isValid());
    QDir lesson(m_dir.path());
    QVERIFY(lesson.mkpath(u"packed/pages_files"_s));
    lesson.cd(u"packed"_s);
    const QHash<QString, QByteArray> files = {
        { u"tt.dll"_s, "One\r\ntwo\r\n"_ba },
        { u"vop.dll"_s, QByteArray() },
        { u"predloj.dll"_s, "no line end"_ba },
        { u"slovar1.htm"_s, "\n\n==== not a record\n"_ba },
        { u"pages_files/image.png"_s, QByteArray("\0\n===\0", 6) },
    };
    for (auto it = files.begin(); it != files.end(); ++it) {
        QFile file(lesson.filePath(it.key()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(it.value()), it.value().size());
    }
    const QByteArray packed = robustness::packLesson(lesson.path());
    QHash<QString, QByteArray> unpacked = robustness::unpackLesson(packed);
    QCOMPARE(unpacked, files);
    // Bytes before the first record are the lesson text.
    unpacked = robustness::unpackLesson("Text\n=== vop.dll\nQ"_ba);
    QCOMPARE(unpacked.value(u"tt.dll"_s), "Text"_ba);
    QCOMPARE(unpacked.value(u"vop.dll"_s), "Q"_ba);

    // Served from memory, the sample lesson checks as it does on disk (away
    // from the program, its demo passwords warned of in both).
    QList<LessonFinding> findings;
    QCOMPARE(
        robustness::checkLessonFiles(robustness::packLesson(QStringLiteral(UROK_SAMPLE_LESSON)), &findings), QString());
    QStringList lines;
    for (const LessonFinding &finding : findings)
        lines << findingLine(finding);
    QStringList onDisk;
    for (const LessonFinding &finding : checkLesson(QStringLiteral(UROK_SAMPLE_LESSON)))
        onDisk << findingLine(finding);
    QCOMPARE(lines, onDisk);
    // Besides the encodings of the eight line files and where each of the
    // two passwords comes from, which are information.
    QStringList problems;
    for (const LessonFinding &finding : findings) {
        if (!finding.isInfo())
            problems << findingLine(finding);
    }
    QCOMPARE(lines.size() - problems.size(), 10);
    QVERIFY2(problems.size() == 1 && problems.constFirst().startsWith(u"urok.ini: предупреждение: "),
        qPrintable(lines.join(u'\n')));
}

// The pages are laid out, which takes a GUI application.
QTEST_MAIN(TestRegressions)
#include "tst_regressions.moc"
