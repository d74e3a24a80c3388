/*
 * Checks how an answer key moves between a flagN.dll file and an array of entries, feeding exact
 * bytes in and comparing exact bytes out. Reading skips the header line and gives each following
 * line the next entry; saving writes the header and then a 0 or 1 for each label from 0 up to the
 * word count. Table-driven tests pair a _data method with the method of the same name, which Qt
 * Test runs once per row. Tests that touch files create their own temporary folder, so they share
 * nothing on disk and need no fixed order.
 */
#include "exercises/AnswerKey.h"
#include "io/TextCodec.h"

#include "support/EnforcedPermissions.h"
#include "support/Files.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// Neither empty nor a digit, so an entry that still holds it cannot be mistaken for one that a
// read or a save has set.
const QString Earlier = QStringLiteral("прежнее");

AnswerKeyEntries keyFilledWith(const QString &value)
{
    AnswerKeyEntries key;
    key.fill(value);
    return key;
}

} // namespace

class TestAnswerKey : public QObject
{
    Q_OBJECT

private slots:
    void readsEntries_data();
    void readsEntries();
    void ignoresEntriesBeyondCapacity();
    void loadFailuresKeepKeyAndWarn_data();
    void loadFailuresKeepKeyAndWarn();
    void savesExactBytes_data();
    void savesExactBytes();
    void rewriteKeepsTheFilesEncodingAndLineEnds_data();
    void rewriteKeepsTheFilesEncodingAndLineEnds();
    void roundTripRestoresMarks();
    void refusesUnknownCategory();
    void unwritableDirectoryKeepsOldFile();
};

// Every row starts from a key that holds "прежнее" everywhere, so that an
// entry the file does not set shows as unchanged.
void TestAnswerKey::readsEntries_data()
{
    // Qt Test finds columns by name at run time, so names and types here must match the QFETCH
    // calls in readsEntries.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("firstEntries");

    const QString e = Earlier;
    QTest::newRow("header only") << QByteArray("герундий\r\n") << QStringList { e, e, e };
    QTest::newRow("header without line end") << QByteArray("header") << QStringList { e, e };
    QTest::newRow("empty header") << QByteArray("\r\n1\r\n0\r\n") << QStringList { u"1"_s, u"0"_s, e };
    QTest::newRow("Windows-1251 header") << QByteArray("\xE3\xE5\xF0\xF3\xED\xE4\xE8\xE9\r\n0\r\n1")
                                         << QStringList { u"0"_s, u"1"_s, e };
    // A blank line uses up its label but leaves the old value: entry 0 becomes 1, entry 1 stays,
    // entry 2 becomes 1. Closing the gap would move later marks to the wrong labels.
    QTest::newRow("blank line keeps its position")
        << QByteArray("h\r\n1\r\n\r\n1\r\n") << QStringList { u"1"_s, e, u"1"_s, e };
    QTest::newRow("all-space line keeps its position")
        << QByteArray("h\r\n0\r\n    \r\n0") << QStringList { u"0"_s, e, u"0"_s };
    QTest::newRow("spaces around are trimmed")
        << QByteArray("h\r\n 1 \r\n  0\r\n") << QStringList { u"1"_s, u"0"_s, e };
    // Trimming covers spaces only, so a tab remains part of the entry and "\t1" does not equal
    // "1".
    QTest::newRow("tab before the digit stays")
        << QByteArray("h\r\n\t1\r\n1\t\r\n") << QStringList { u"\t1"_s, u"1\t"_s, e };
    QTest::newRow("other text kept as it is")
        << QByteArray("h\r\n\xE4\xE0\r\n 2 x \r\n") << QStringList { u"да"_s, u"2 x"_s, e };
    QTest::newRow("fewer entries than labels")
        << QByteArray("h\r\n1\r\n0\r\n") << QStringList { u"1"_s, u"0"_s, e, e, e };
    QTest::newRow("lone LF ends a line") << QByteArray("h\n1\n0\n1") << QStringList { u"1"_s, u"0"_s, u"1"_s, e };
    // The two blank lines at the end set nothing: entries 1 and 2 keep their old value instead of
    // turning empty.
    QTest::newRow("trailing blank lines") << QByteArray("h\r\n1\r\n\r\n\r\n") << QStringList { u"1"_s, e, e, e };
}

void TestAnswerKey::readsEntries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, firstEntries);

    AnswerKeyEntries key = keyFilledWith(Earlier);
    QVERIFY(readAnswerKey(bytes, key));
    // Only the listed entries are compared; a trailing e in a row checks that reading stopped
    // there.
    for (int k = 0; k < firstEntries.size(); ++k)
        QCOMPARE(key[size_t(k)], firstEntries.at(k));
    // The rows are far shorter than the key, so a changed last entry would mean that the read
    // cleared or filled the rest.
    QCOMPARE(key.back(), Earlier);
}

void TestAnswerKey::ignoresEntriesBeyondCapacity()
{
    QByteArray bytes("h\r\n");
    // Gives 200 lines more than the key can hold; a read that did not stop at the last entry would
    // write past the array.
    for (int k = 0; k < SharedState::AnswerKeySize + 200; ++k)
        bytes += "1\r\n";
    AnswerKeyEntries key = keyFilledWith(QStringLiteral("0"));
    QVERIFY(readAnswerKey(bytes, key));
    QCOMPARE(key.front(), QStringLiteral("1"));
    QCOMPARE(key.back(), QStringLiteral("1"));
}

void TestAnswerKey::loadFailuresKeepKeyAndWarn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << u"missing"_s << u"файл не найден"_s;
    QTest::newRow("empty file") << u"empty"_s << u"файл пуст"_s;
    QTest::newRow("a folder in its place") << u"folder"_s << u"это папка"_s;
}

void TestAnswerKey::loadFailuresKeepKeyAndWarn()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The 3 in this name matches the number passed to LoadAnswerKey below, which picks the file.
    const QString path = dir.filePath(QStringLiteral("flag3.dll"));
    // "missing" matches neither branch, so the temporary folder stays empty for that row.
    if (kind == u"empty")
        writeFile(path, {});
    else if (kind == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("flag3.dll")));

    AnswerKeyEntries key = keyFilledWith(Earlier);
    const FileResult result = LoadAnswerKey(key, dir.path(), 3);
    QVERIFY(!result.ok());
    QCOMPARE(result.path, path);
    const QString warning = result.warningLine();
    QVERIFY2(warning.contains(QDir::toNativeSeparators(path)) && warning.contains(reason), qPrintable(warning));
    QVERIFY(!warning.contains(u'\n'));
    // Looks at the whole key, because a load that fails halfway must not leave some entries
    // replaced.
    QVERIFY(std::all_of(key.begin(), key.end(), [](const QString &e) { return e == Earlier; }));
}

void TestAnswerKey::savesExactBytes_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("wordCount");
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<QByteArray>("expected");

    // Word count 4 gives five lines after the header, for labels 0 to 4. Only label 3 is marked,
    // so the fourth of them is 1.
    QTest::newRow("gerund example") << u"2"_s << u"герундий"_s << 4 << QList<int> { 3 }
                                    << QByteArray("\xE3\xE5\xF0\xF3\xED\xE4\xE8\xE9\r\n0\r\n0\r\n0\r\n1\r\n0\r\n");
    QTest::newRow("word count 0: header and label 0") << u"1"_s << u"инфинитив"_s << 0 << QList<int> { 0 }
                                                      << QByteArray("\xE8\xED\xF4\xE8\xED\xE8\xF2\xE8\xE2\r\n1\r\n");
    // An empty header still takes up its line. Without that first CR LF, the next read would take
    // label 0 for the header.
    QTest::newRow("before the hunt: empty header")
        << u"4"_s << u""_s << 2 << QList<int> { 1, 2 } << QByteArray("\r\n0\r\n1\r\n1\r\n");
    QTest::newRow("other category keeps the drawn name")
        << u"5"_s << u"инфинитив"_s << 1 << QList<int> {}
        << QByteArray("\xE8\xED\xF4\xE8\xED\xE8\xF2\xE8\xE2\r\n0\r\n0\r\n");
}

void TestAnswerKey::savesExactBytes()
{
    QFETCH(QString, category);
    QFETCH(QString, header);
    QFETCH(int, wordCount);
    QFETCH(QList<int>, marks);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The braces set every flag to false, so only the labels marked below can come out as 1.
    MarkFlags marked {};
    for (int k : marks)
        marked[size_t(k)] = true;
    // A label beyond the word count is marked too: it must not be written.
    marked[size_t(wordCount + 1)] = true;
    AnswerKeyEntries key = keyFilledWith(Earlier);

    const FileResult result = SaveAnswerKey(dir.path(), category, header, marked, wordCount, key);
    QVERIFY2(result.ok(), qPrintable(result.warningLine()));
    QCOMPARE(result.path, dir.filePath(QStringLiteral("flag%1.dll").arg(category)));
    QCOMPARE(readFile(result.path), expected);
    // Saving fills the key in memory as well as the file. The bound is inclusive because label 0
    // comes on top of the counted words.
    for (int k = 0; k <= wordCount; ++k)
        QCOMPARE(key[size_t(k)], marked[size_t(k)] ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(key[size_t(wordCount + 1)], Earlier);
}

void TestAnswerKey::rewriteKeepsTheFilesEncodingAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file
    QTest::addColumn<QByteArray>("written");

    const QByteArray cp1251 = "\xE3\xE5\xF0\xF3\xED\xE4\xE8\xE9"; // герундий
    const QByteArray utf8 = u"герундий"_s.toUtf8();
    QTest::newRow("no file: Windows-1251, CR LF") << QByteArray() << cp1251 + "\r\n0\r\n1\r\n";
    // The old header byte followed by LF is not valid UTF-8, so the file counts as Windows-1251.
    // Its LF ends are kept, while header and marks are replaced.
    QTest::newRow("Windows-1251, LF") << QByteArray("\xE8\n1\n1\n") << cp1251 + "\n0\n1\n";
    QTest::newRow("UTF-8, LF, as a desktop's editor saves it") << u"инфинитив\n1\n0\n"_s.toUtf8() << utf8 + "\n0\n1\n";
    QTest::newRow("UTF-8 with a BOM, CR LF")
        << "\xEF\xBB\xBF" + u"инфинитив\r\n1\r\n0\r\n"_s.toUtf8() << "\xEF\xBB\xBF" + utf8 + "\r\n0\r\n1\r\n";
    // Apart from the BOM this file is plain ASCII, so the BOM alone can show that the new Russian
    // header has to be written as UTF-8.
    QTest::newRow("a BOM before an empty header, CR LF")
        << QByteArray("\xEF\xBB\xBF\r\n1\r\n1\r\n") << "\xEF\xBB\xBF" + utf8 + "\r\n0\r\n1\r\n";
}

void TestAnswerKey::rewriteKeepsTheFilesEncodingAndLineEnds()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"flag2.dll"_s);
    if (!existing.isEmpty())
        writeFile(path, existing);

    MarkFlags marked {};
    marked[1] = true;
    AnswerKeyEntries key;
    const FileResult result = SaveAnswerKey(dir.path(), u"2"_s, u"герундий"_s, marked, 1, key);
    QVERIFY2(result.ok(), qPrintable(result.warningLine()));
    QCOMPARE(readFile(path), written);

    // Task 4 reads the rewritten key back as it was saved.
    AnswerKeyEntries read;
    QVERIFY(LoadAnswerKey(read, dir.path(), 2).ok());
    QCOMPARE(read[0], u"0"_s);
    QCOMPARE(read[1], u"1"_s);
}

void TestAnswerKey::roundTripRestoresMarks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The largest word count, so the round trip covers the longest key a lesson can produce.
    const int wordCount = SharedState::MaxWords;
    MarkFlags marked {};
    // A fixed seed gives the same marks on every run, so a failure can be repeated. bounded(3)
    // yields 0, 1 or 2, which marks about a third of the labels.
    QRandomGenerator generator(20240901);
    for (int k = 0; k <= wordCount; ++k)
        marked[size_t(k)] = generator.bounded(3) == 0;
    AnswerKeyEntries written;
    QVERIFY(
        SaveAnswerKey(dir.path(), QStringLiteral("3"), QStringLiteral("причастие"), marked, wordCount, written).ok());

    AnswerKeyEntries read;
    QVERIFY(LoadAnswerKey(read, dir.path(), 3).ok());
    for (int k = 0; k <= wordCount; ++k)
        QCOMPARE(read[size_t(k)], marked[size_t(k)] ? QStringLiteral("1") : QStringLiteral("0"));
    // This key started with empty strings, so text here would mean that the file held a line too
    // many.
    QVERIFY(read[size_t(wordCount + 1)].isEmpty());
}

void TestAnswerKey::refusesUnknownCategory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MarkFlags marked {};
    AnswerKeyEntries key;
    // Besides numbers outside 1 to 5, the list has a text with a path separator and a null string,
    // since the category becomes part of a file name.
    for (const QString &category :
        { QStringLiteral("0"), QStringLiteral("6"), QStringLiteral("12"), QStringLiteral("../1"), QString() }) {
        const FileResult result = SaveAnswerKey(dir.path(), category, {}, marked, 3, key);
        QVERIFY(!result.ok());
        QVERIFY(!result.warningLine().isEmpty());
    }
    // Checked after the loop, so one look covers all the refused categories: none may leave a file
    // behind.
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestAnswerKey::unwritableDirectoryKeepsOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("flag2.dll"));
    const QByteArray old("\r\n1\r\n1\r\n");
    writeFile(path, old);

    MarkFlags marked {};
    marked[1] = true;
    AnswerKeyEntries key = keyFilledWith(Earlier);
    // Declared outside the block so that it can be checked after the permissions are restored.
    FileResult result;
    {
        EnforcedPermissions enforced;
        // On Unix-like systems a folder without write permission blocks creating and renaming
        // files in it, even though the old file itself stays writable.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        if (EnforcedPermissions::canCreateIn(dir.path())) {
            // QSKIP leaves the method at once, so the permission has to come back first; otherwise
            // QTemporaryDir could not delete the file inside.
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this machine lets the test write into a read-only folder");
        }
        result = SaveAnswerKey(dir.path(), QStringLiteral("2"), QStringLiteral("герундий"), marked, 5, key);
    }
    // Comes before the checks because a failing QVERIFY returns immediately and would leave a
    // folder that cannot be cleaned up.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(!result.ok());
    QCOMPARE(result.code, FileResult::Code::Unwritable);
    QVERIFY(!result.reason.isEmpty());
    QVERIFY(result.warningLine().contains(path));
    QCOMPARE(readFile(path), old);
    // The key in memory must keep matching the file on disk, so a failed save may not change it
    // either.
    QVERIFY(std::all_of(key.begin(), key.end(), [](const QString &e) { return e == Earlier; }));
}

QTEST_GUILESS_MAIN(TestAnswerKey)
#include "tst_answerkey.moc"
