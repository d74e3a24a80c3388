/*
 * Checks how the bytes of a lesson text become the entries of SharedState::Words, with the title
 * first and WordCount giving their number. Most tests hand bytes straight to readLessonText(); the
 * last goes through loadLessonTextFile() and a lesson folder on disk. Both report through a
 * FileResult, whose code, reason and path are compared. The reader writes only the entries it has
 * lines for, so what lies past WordCount depends on the state passed in.
 */
#include "reading/LessonText.h"

#include "support/LessonFixture.h"

#include <QTest>

using namespace urok;

class TestLessonText : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void limitOfLines_data();
    void limitOfLines();
    void decodesCp1251();
    void doesNotClearWords();
    void fileErrors();
};

// A line end closes a line and does not open another: "b\n" at the end adds nothing after "b",
// while a further CR LF closes an empty line and adds an empty entry.
void TestLessonText::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("title only, no line end") << QByteArray("Title") << QStringList { "Title" };
    QTest::newRow("title only, CR LF") << QByteArray("Title\r\n") << QStringList { "Title" };
    QTest::newRow("last line without CR LF") << QByteArray("T\r\na\r\nb") << QStringList { "T", "a", "b" };
    QTest::newRow("two CR LF at the end: an empty last line")
        << QByteArray("T\r\na\r\n\r\n") << QStringList { "T", "a", "" };
    QTest::newRow("lone LF ends a line") << QByteArray("T\na\r\nb\n") << QStringList { "T", "a", "b" };
    QTest::newRow("lone CR stays in the line") << QByteArray("T\ra\r\n") << QStringList { "T\ra" };
    QTest::newRow("spaces trimmed") << QByteArray("  Title  \r\n word \r\n") << QStringList { "Title", "word" };
    // Only spaces are cut from the ends of a line. Trimming white space in general would take the
    // tabs as well and break this row, and likewise a lone CR at a line's edge.
    QTest::newRow("tab kept") << QByteArray("T\r\n\tword\t\r\n") << QStringList { "T", "\tword\t" };
    QTest::newRow("spaces only: an empty entry") << QByteArray("T\r\n   \r\nx\r\n") << QStringList { "T", "", "x" };
    QTest::newRow("# between spaces") << QByteArray("T\r\n  #  \r\n") << QStringList { "T", "#" };
    QTest::newRow("# then a word") << QByteArray("T\r\n # a \r\n") << QStringList { "T", "# a" };
    QTest::newRow("a lone line end") << QByteArray("\r\n") << QStringList { "" };
    // As a desktop's editor saves the file; the BOM is no part of the title.
    QTest::newRow("UTF-8") << QStringLiteral("Эйфелева башня\r\n вчера \r\nёж").toUtf8()
                           << QStringList { QStringLiteral("Эйфелева башня"), QStringLiteral("вчера"),
                                  QStringLiteral("ёж") };
    QTest::newRow("UTF-8 with a BOM") << "\xEF\xBB\xBF" + QStringLiteral("Башня\r\nfor\r\n").toUtf8()
                                      << QStringList { QStringLiteral("Башня"), "for" };
    // The BOM has to go before the spaces are trimmed; otherwise the space behind it would stay at
    // the front of the title.
    QTest::newRow("a BOM before ASCII") << QByteArray("\xEF\xBB\xBF The Tower\r\n") << QStringList { "The Tower" };
}

void TestLessonText::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, words);

    SharedState state;
    const FileResult result = readLessonText(bytes, state);
    QVERIFY(result.ok());
    QCOMPARE(state.WordCount, words.size());
    for (int k = 0; k < words.size(); ++k)
        QCOMPARE(state.Words[size_t(k)], words.at(k));
    // Holds because the state is new for each row; doesNotClearWords() shows that the reader
    // itself does not empty these entries.
    for (int k = int(words.size()); k < SharedState::MaxWords; ++k)
        QVERIFY(state.Words[size_t(k)].isEmpty());
}

void TestLessonText::limitOfLines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("ok");
    QTest::newRow("999") << 999 << true;
    QTest::newRow("1000") << 1000 << true;
    QTest::newRow("1001") << 1001 << false;
}

void TestLessonText::limitOfLines()
{
    QFETCH(int, lines);
    QFETCH(bool, ok);

    QByteArray bytes;
    // Numbered lines let the last entry prove itself: with 1000 lines it is "w999", at index 999.
    for (int i = 0; i < lines; ++i)
        bytes += "w" + QByteArray::number(i) + "\r\n";
    SharedState state;
    const FileResult result = readLessonText(bytes, state);
    QCOMPARE(result.ok(), ok);
    if (ok) {
        QCOMPARE(int(state.WordCount), lines);
        QCOMPARE(state.Words[size_t(lines - 1)], QStringLiteral("w%1").arg(lines - 1));
    } else {
        QCOMPARE(result.code, FileResult::Code::Invalid);
        QVERIFY(result.reason.contains(u"1000"));
        // A refused text leaves the count of a new state at 0, so nobody takes part of it for a
        // whole lesson.
        QCOMPARE(state.WordCount, 0);
    }
}

void TestLessonText::decodesCp1251()
{
    SharedState state;
    // These bytes are not valid UTF-8: 0xD2 opens a two-byte sequence, but 0xE5 cannot continue
    // it. The text is then read as Windows-1251, where 0xE9 is the Cyrillic letter U+0439 and not
    // an accented "e".
    QVERIFY(readLessonText(QByteArray("\xd2\xe5\xea\xf1\xf2\r\ncaf\xe9"), state).ok());
    QCOMPARE(state.Words[0], QStringLiteral("Текст"));
    QCOMPARE(state.Words[1], QStringLiteral("caf\u0439"));
}

void TestLessonText::doesNotClearWords()
{
    SharedState state;
    // Index 5 lies beyond the two lines read next. Code that uses Words must therefore stop at
    // WordCount and not look for an empty entry.
    state.Words[5] = QStringLiteral("left over");
    QVERIFY(readLessonText(QByteArray("a\r\nb\r\n"), state).ok());
    QCOMPARE(state.Words[5], QStringLiteral("left over"));
}

void TestLessonText::fileErrors()
{
    LessonFixture lesson;
    SharedState state;
    FileResult missing = loadLessonTextFile(lesson.path(), state);
    QCOMPARE(missing.code, FileResult::Code::Missing);
    QVERIFY(!missing.reason.isEmpty());
    const QString path = QDir(lesson.path()).filePath(QStringLiteral("tt.dll"));
    QCOMPARE(missing.path, path);

    // A text the reader refuses names the file as well.
    QByteArray tooLong;
    // Counting from 0 to MaxWords + 1 inclusive writes MaxWords + 2 lines.
    for (int n = 0; n <= SharedState::MaxWords + 1; ++n)
        tooLong += "w\r\n";
    QVERIFY(lesson.writeBytes(QStringLiteral("tt.dll"), tooLong));
    const FileResult refused = loadLessonTextFile(lesson.path(), state);
    QCOMPARE(refused.code, FileResult::Code::Invalid);
    QCOMPARE(refused.path, path);
    // The file must go first, as a folder of the same name cannot be made beside it.
    QVERIFY(QFile::remove(path));
    // Sets a known count, so that the last check speaks for the final load alone.
    state.WordCount = 0;

    // A folder in the file's place exists but cannot be read as a file, so the code differs from
    // Missing.
    QVERIFY(QDir(lesson.path()).mkdir(QStringLiteral("tt.dll")));
    QCOMPARE(loadLessonTextFile(lesson.path(), state).code, FileResult::Code::Unreadable);
    QCOMPARE(state.WordCount, 0);
}

QTEST_GUILESS_MAIN(TestLessonText)
#include "tst_lessontext.moc"
