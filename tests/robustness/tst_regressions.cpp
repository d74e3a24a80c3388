// Every input kept in fixtures/regressions/<reader>/, and every lesson file
// the fuzz targets start from, goes through the checks the fuzz targets make.

#include "robustness/ReaderChecks.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

// Turns each input file into a data row, reads its bytes and hands them to the check its reader
// name picks; an empty string back means a pass, anything else is the failure text. These names
// tie the steps together: they are folder names under regressions, the first column of the rows,
// and what seedsOf() and check() branch on. In both, a name that matches no branch falls through
// to the page-link case, so a new name needs a branch in each.
const QStringList readers
    = { u"lessontext"_s, u"answerkey"_s, u"cards"_s, u"settings"_s, u"pagehtml"_s, u"pagelinks"_s };

QStringList filesIn(const QString &dir, const QStringList &patterns = {})
{
    // An empty pattern list matches any name, and a folder that does not exist gives an empty
    // list, so a reader with no kept inputs just adds no rows.
    QStringList files;
    QDirIterator it(dir, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order; sorting keeps the rows in the same order from run to run.
    files.sort();
    return files;
}

// The lesson files a reader starts from when fuzzed.
QStringList seedsOf(const QString &reader)
{
    const QString sample = QStringLiteral(UROK_SAMPLE_LESSON);
    const QString fixtures = QStringLiteral(UROK_FIXTURES);
    // Paths named outright are returned without a look at the disk: a missing one fails later, in
    // its own row, when it is read.
    if (reader == u"lessontext")
        return { sample + u"/tt.dll"_s };
    if (reader == u"answerkey")
        return filesIn(sample, { u"flag*.dll"_s });
    if (reader == u"cards")
        return QStringList { sample + u"/vop.dll"_s, sample + u"/predloj.dll"_s } + filesIn(fixtures + u"/cards"_s);
    if (reader == u"settings")
        return QStringList { sample + u"/urok.ini"_s } + filesIn(sample + u"/../../fuzz/seeds/settings"_s);
    if (reader == u"pagehtml")
        return filesIn(sample, { u"*.htm"_s }) + filesIn(fixtures + u"/pages"_s, { u"*.htm"_s });
    return filesIn(sample + u"/../../fuzz/seeds/pagelinks"_s);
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

private:
    QString check(const QString &reader, const QByteArray &bytes);

    // Declared before the benches, so it is destroyed after them and their folders outlast them.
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
    // QFile::copy() makes no folders and overwrites nothing, so mkpath() comes first and the
    // target name must be new.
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
    if (reader == u"pagehtml")
        return robustness::checkPageHtml(bytes);
    return m_links->check(bytes);
}

void TestRegressions::everyKeptInputBelongsToAReader()
{
    // A folder under another name would be skipped without a word.
    const QDir kept(QStringLiteral(UROK_FIXTURES "/regressions"));
    // Without NoDotAndDotDot the entries . and .. would be listed too and fail the check.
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
        // Kept inputs may be absent, seeds may not: a listing that finds nothing fails here
        // instead of quietly leaving the reader out.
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
    QVERIFY(readWholeFile(file, bytes).ok());
    const QString failure = check(reader, bytes);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestRegressions::settingsAreReadAfreshForEveryInput()
{
    // The settings check reuses one file name; two inputs of the same size
    // written within a second must still be told apart.
    QByteArray good;
    QVERIFY(readWholeFile(QStringLiteral(UROK_SAMPLE_LESSON "/urok.ini"), good).ok());
    QByteArray broken = good;
    // One letter changes, so the size stays the same. Had the text not been found, broken would
    // equal good and the first pass below would fail, its hash being present where none is
    // expected.
    broken.replace("task4=\"$argon2id$", "task4=\"$argon2xd$");
    QCOMPARE(broken.size(), good.size());

    // The return to good shows that the broken result does not stick either.
    for (const QByteArray &bytes : { good, broken, good }) {
        const QString path = m_settings->write(bytes);
        QVERIFY(!path.isEmpty());
        const PasswordSetting setting = lookUpPasswordHash({ path, QString() }, PasswordKind::Task4);
        QCOMPARE(setting.hash.isEmpty(), bytes == broken);
    }
}

QTEST_GUILESS_MAIN(TestRegressions)
#include "tst_regressions.moc"
