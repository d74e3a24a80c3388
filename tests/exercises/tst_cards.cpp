/*
 * Checks how question and sentence cards are read from their list files, how two items are drawn
 * for each kind, and how the drawn items are shown. The usual path is a list file written to a
 * temporary folder, then drawCards, which loads the list and stores two picks in SharedState, then
 * cardText, which builds the text from that state. ScriptedRandom supplies chosen values and
 * records seeds and draws, so the tests can state exact picks. The state remembers a draw, so a
 * test that needs new picks must start with a new SharedState.
 */
#include "exercises/Cards.h"
#include "io/TextCodec.h"

#include "support/LessonFixture.h"
#include "support/ScriptedRandom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

QByteArray cp1251(const QString &text)
{
    return encodeCp1251(text);
}

// As string lists, two sets of items can go straight into QCOMPARE, which can then report where
// they differ.
QStringList itemsOf(const CardItems &items)
{
    return QStringList(items.begin(), items.end());
}

// Lets a row name only the items that matter: the list is filled up with empty strings to the full
// size, so the unnamed items are checked to be empty.
QStringList padded(QStringList items)
{
    while (items.size() < SharedState::ListSize)
        items.append(QString());
    return items;
}

// A list file of 15 numbered items, "Q1" to "Q15", so a shown text names
// the item it came from.
QByteArray numberedList(const QString &prefix)
{
    QByteArray bytes = "header\r\n";
    // toLatin1 suffices because the callers pass ASCII prefixes; a Cyrillic prefix would be lost
    // here.
    for (int n = 1; n <= SharedState::ListSize; ++n)
        bytes += prefix.toLatin1() + QByteArray::number(n) + "\r\n";
    return bytes;
}

} // namespace

class CardsTest : public QObject
{
    Q_OBJECT

private slots:
    void readsItems_data();
    void readsItems();
    void loadsFilesOrWarns_data();
    void loadsFilesOrWarns();
    void drawsPicks_data();
    void drawsPicks();
    void picksStayInTheirRanges_data();
    void picksStayInTheirRanges();
    void drawsOnceAndReadsTheFileOnce();
    void textsOfEmptyAndUndrawnItems();
    void sentencesSavedAsUtf8ReadAsTheirOriginal();
};

void CardsTest::readsItems_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("items");

    // An empty line is an item of its own: B stays number 3. Skipping the line would make it
    // number 2 and change which text a pick shows.
    QTest::newRow("empty item keeps the numbers behind it")
        << QByteArray("header\r\nA\r\n\r\nB") << true << padded({ u"A"_s, u""_s, u"B"_s });
    QTest::newRow("header only") << QByteArray("What is the header?\r\n") << true << padded({});
    QTest::newRow("header only, no line end") << QByteArray("What is the header?") << true << padded({});
    // The first line is dropped whatever it holds, so A is item 1 even after an empty header.
    QTest::newRow("an empty header line is still a header") << QByteArray("\r\nA\r\n") << true << padded({ u"A"_s });
    // Items lose their outer spaces but not a leading tab, and a line of spaces becomes an empty
    // item that still counts.
    QTest::newRow("spaces trimmed, tab kept") << QByteArray("h\r\n   Why?   \r\n\tTabbed  \r\n    \r\nLast") << true
                                              << padded({ u"Why?"_s, u"\tTabbed"_s, u""_s, u"Last"_s });
    QTest::newRow("Windows-1251 text") << cp1251(QStringLiteral("Заголовок\r\nПоезд пришёл вовремя.\r\n")) << true
                                       << padded({ u"Поезд пришёл вовремя."_s });
    QTest::newRow("lone LF line ends") << QByteArray("h\nA\nB\n") << true << padded({ u"A"_s, u"B"_s });
    // Without a BOM, the encoding has to be recognised from the bytes themselves.
    QTest::newRow("UTF-8 text") << QStringLiteral("Заголовок\r\nПоезд пришёл вовремя.\r\n").toUtf8() << true
                                << padded({ u"Поезд пришёл вовремя."_s });
    QTest::newRow("UTF-8 with a BOM and an ASCII header")
        << "\xEF\xBB\xBF" + QStringLiteral("Sentences\r\n Ёлка \r\nA tree").toUtf8() << true
        << padded({ u"Ёлка"_s, u"A tree"_s });

    QStringList fifteen;
    for (int n = 1; n <= 15; ++n)
        fifteen << QStringLiteral("Q%1").arg(n);
    QTest::newRow("lines from 17 on, blank or not, are ignored")
        << numberedList(QStringLiteral("Q")) + "   \r\n\r\nstray line\r\nanother" << true << fifteen;

    QTest::newRow("no header at all") << QByteArray() << false << padded({});
    // The three BOM bytes do not count as content, so this equals an empty file. A lone line end,
    // by contrast, is enough for a header, as in the row with the empty header line.
    QTest::newRow("a BOM alone is no header") << QByteArray("\xEF\xBB\xBF") << false << padded({});
}

void CardsTest::readsItems()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QStringList, items);

    CardItems read {};
    const FileResult result = readCardItems(bytes, read);
    QCOMPARE(result.ok(), ok);
    // Compared for failing rows too: a refused read has to leave the items empty.
    QCOMPARE(itemsOf(read), items);
}

void CardsTest::loadsFilesOrWarns_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("setup"); // "missing", "empty", "directory" or the file's text
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("item1");

    // The enum values travel through the table as int, and the test turns them back with
    // CardList(list).
    const int q = int(CardList::Questions);
    const int s = int(CardList::Sentences);
    QTest::newRow("questions read") << q << QStringLiteral("h\r\nWhy?") << false << QStringLiteral("Why?");
    QTest::newRow("sentences read") << s << QStringLiteral("h\r\nПоезд.") << false << QStringLiteral("Поезд.");
    QTest::newRow("missing questions") << q << QStringLiteral("missing") << true << QString();
    QTest::newRow("missing sentences") << s << QStringLiteral("missing") << true << QString();
    QTest::newRow("empty file") << q << QStringLiteral("empty") << true << QString();
    QTest::newRow("a folder in its place") << s << QStringLiteral("directory") << true << QString();
}

void CardsTest::loadsFilesOrWarns()
{
    QFETCH(int, list);
    QFETCH(QString, setup);
    QFETCH(bool, warns);
    QFETCH(QString, item1);

    const auto kind = CardList(list);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Asking cardFileName for the name keeps the file written here and the one the loader opens
    // the same for both kinds.
    const QString path = dir.filePath(cardFileName(kind));
    // A setup that is none of the three keywords is the file's own text, written in Windows-1251.
    if (setup == u"empty")
        writeFile(path, {});
    else if (setup == u"directory")
        QVERIFY(QDir(dir.path()).mkdir(cardFileName(kind)));
    else if (setup != u"missing")
        writeFile(path, cp1251(setup));

    SharedState state;
    const QString warning
        = (kind == CardList::Questions ? loadQuestionsFile(dir.path(), state) : loadSentencesFile(dir.path(), state))
              .line;
    if (warns) {
        // One line that names the file.
        QVERIFY2(warning.contains(QDir::toNativeSeparators(path)), qPrintable(warning));
        QVERIFY(!warning.contains(u'\n'));
    } else {
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    }
    const CardItems &filled = kind == CardList::Questions ? state.Questions : state.Sentences;
    // The list that was not loaded must stay empty, which catches a loader that fills the wrong
    // member of the state.
    const CardItems &other = kind == CardList::Questions ? state.Sentences : state.Questions;
    QCOMPARE(filled[0], item1);
    QCOMPARE(itemsOf(other), padded({}));
}

void CardsTest::drawsPicks_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<int>("pick1");
    QTest::addColumn<int>("pick2");
    QTest::addColumn<int>("drawsUsed");

    const int q = int(CardList::Questions);
    const int s = int(CardList::Sentences);
    // The expected picks follow int(r * 10) + 1: 0.0 gives 1 and 0.9999 gives 10.
    QTest::newRow("questions, lowest and highest") << q << QList<double> { 0.0, 0.9999 } << 1 << 10 << 2;
    // 0.95 gives 10, and so do 0.99 and 0.90, which are both rejected as equal to the first pick.
    // 0.3 gives 4, so four draws are used.
    QTest::newRow("questions, equal second drawn again")
        << q << QList<double> { 0.95, 0.99, 0.90, 0.3 } << 10 << 4 << 4;
    QTest::newRow("sentences, second up to 15") << s << QList<double> { 0.9999, 0.9999 } << 10 << 15 << 2;
    // The second sentence is scaled by 15 instead of 10, so the same 0.7 gives int(7.0) + 1 = 8
    // first and int(10.5) + 1 = 11 second.
    QTest::newRow("sentences, same r gives an item past 10 second") << s << QList<double> { 0.7, 0.7 } << 8 << 11 << 2;
    // 0.05 * 10 and 0.06 * 15 both stay below 1 and give item 1, so a third draw is needed:
    // int(0.5 * 15) + 1 = 8.
    QTest::newRow("sentences, equal second drawn again") << s << QList<double> { 0.05, 0.06, 0.5 } << 1 << 8 << 3;
}

void CardsTest::drawsPicks()
{
    QFETCH(int, list);
    QFETCH(QList<double>, draws);
    QFETCH(int, pick1);
    QFETCH(int, pick2);
    QFETCH(int, drawsUsed);

    const auto kind = CardList(list);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(cardFileName(kind)), numberedList(QStringLiteral("I")));

    SharedState state;
    ScriptedRandom random(draws);
    // Reading the clock before and after the call brackets the seed, which is taken from the clock
    // somewhere in between.
    const quint32 before = secondsSinceMidnight();
    QVERIFY(drawCards(kind, state, dir.path(), random).isEmpty());
    const quint32 after = secondsSinceMidnight();

    // Seeded once, from the time of day, right before the first draw.
    QCOMPARE(random.seeds.size(), 1);
    QCOMPARE(random.drawsBeforeSeed.at(0), 0);
    // Past midnight the seconds start again at 0, so "after" would be smaller than "before" and
    // the range would mean nothing.
    if (before <= after) // not across midnight
        QVERIFY(random.seeds.at(0) >= before && random.seeds.at(0) <= after);
    QCOMPARE(random.draws, drawsUsed);

    const qint16 got1 = kind == CardList::Questions ? state.QuestionPick1 : state.SentencePick1;
    const qint16 got2 = kind == CardList::Questions ? state.QuestionPick2 : state.SentencePick2;
    QCOMPARE(int(got1), pick1);
    QCOMPARE(int(got2), pick2);
    QCOMPARE(cardText(kind, state, 1), QStringLiteral("1) I%1").arg(pick1));
    QCOMPARE(cardText(kind, state, 2), QStringLiteral("2) I%1").arg(pick2));
}

void CardsTest::picksStayInTheirRanges_data()
{
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("max1");
    QTest::addColumn<int>("max2");
    QTest::newRow("questions: 11 to 15 never") << int(CardList::Questions) << 10 << 10;
    QTest::newRow("sentences: 11 to 15 only second") << int(CardList::Sentences) << 10 << 15;
}

void CardsTest::picksStayInTheirRanges()
{
    QFETCH(int, list);
    QFETCH(int, max1);
    QFETCH(int, max2);

    const auto kind = CardList(list);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(cardFileName(kind)), numberedList(QStringLiteral("I")));

    // Every pair of draws on a grid over [0, 1), the top end included.
    constexpr int Steps = 60;
    QSet<int> seen1, seen2;
    for (int a = 0; a <= Steps; ++a) {
        for (int b = 0; b <= Steps; ++b) {
            // The last step would give exactly 1.0, which lies outside the range of a draw and
            // would lead to an item past the end.
            const double r1 = a == Steps ? 0.99999 : double(a) / Steps;
            const double r2 = b == Steps ? 0.99999 : double(b) / Steps;
            // Needs a new state for each pair; with a used one, drawCards would keep the picks of
            // the first pair.
            SharedState state;
            // Some pairs, such as 0 and 0, give the same item twice, so drawCards asks for more
            // than these two values. The generator must go on answering for the redraw to end.
            ScriptedRandom random({ r1, r2 });
            drawCards(kind, state, dir.path(), random);
            const QString first = cardText(kind, state, 1);
            const QString second = cardText(kind, state, 2);
            QVERIFY(first != second);
            // The item number starts at index 4: "1) I7" gives 7. toInt returns 0 for anything
            // that is not a number, and the range check then rejects it.
            const int n1 = first.mid(4).toInt();
            const int n2 = second.mid(4).toInt();
            QVERIFY2(n1 >= 1 && n1 <= max1, qPrintable(first));
            QVERIFY2(n2 >= 1 && n2 <= max2, qPrintable(second));
            seen1.insert(n1);
            seen2.insert(n2);
        }
    }
    // All numbers seen lie between 1 and the maximum, so a set of that size means that every
    // allowed item turned up at least once.
    QCOMPARE(seen1.size(), max1);
    QCOMPARE(seen2.size(), max2);
}

void CardsTest::drawsOnceAndReadsTheFileOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("predloj.dll"));
    writeFile(path, numberedList(QStringLiteral("S")));

    SharedState state;
    // For sentences, 0.25 gives int(2.5) + 1 = 3 and 0.5 gives int(7.5) + 1 = 8, hence S3 and S8
    // below.
    ScriptedRandom random({ 0.25, 0.5 });
    drawCards(CardList::Sentences, state, dir.path(), random);
    const QString first = cardText(CardList::Sentences, state, 1);
    const QString second = cardText(CardList::Sentences, state, 2);
    QCOMPARE(first, QStringLiteral("1) S3"));
    QCOMPARE(second, QStringLiteral("2) S8"));

    // A changed file, or none at all, is not seen: nothing is read or drawn again.
    writeFile(path, numberedList(QStringLiteral("Changed")));
    // The empty result after the file is removed matters as well: a second read would have to warn
    // about the missing file.
    QVERIFY(drawCards(CardList::Sentences, state, dir.path(), random).isEmpty());
    QVERIFY(QFile::remove(path));
    QVERIFY(drawCards(CardList::Sentences, state, dir.path(), random).isEmpty());
    QCOMPARE(cardText(CardList::Sentences, state, 1), first);
    QCOMPARE(cardText(CardList::Sentences, state, 2), second);
    QCOMPARE(random.seeds.size(), 1);
    QCOMPARE(random.draws, 2);

    // The other task draws on its own, seeding again at its own first draw.
    writeFile(dir.filePath(QStringLiteral("vop.dll")), numberedList(QStringLiteral("Q")));
    drawCards(CardList::Questions, state, dir.path(), random);
    QCOMPARE(random.seeds.size(), 2);
    // The two draws made for the sentences come before this seed, so the questions were seeded
    // before their own first draw.
    QCOMPARE(random.drawsBeforeSeed.at(1), 2);
    // Items are numbered from 1, so nonzero picks show that both were drawn. Their values are left
    // open because the script's two numbers are already used up.
    QVERIFY(state.QuestionPick1 != 0 && state.QuestionPick2 != 0);
    QCOMPARE(cardText(CardList::Sentences, state, 1), first);
}

void CardsTest::textsOfEmptyAndUndrawnItems()
{
    SharedState state;
    // Before any draw the text is just the place number, with no item text and no failure.
    QCOMPARE(cardText(CardList::Questions, state, 1), QStringLiteral("1) "));
    QCOMPARE(cardText(CardList::Questions, state, 2), QStringLiteral("2) "));

    // Header only: drawn, but both items empty; the same text twice is fine.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeFile(dir.filePath(QStringLiteral("vop.dll")), "Only the header\r\n");
    ScriptedRandom random({ 0.1, 0.2 });
    QVERIFY(drawCards(CardList::Questions, state, dir.path(), random).isEmpty());
    // The picks do not depend on how many items the file holds: 0.1 gives 2 and 0.2 gives 3,
    // although both items are empty.
    QCOMPARE(state.QuestionPick1, qint16(2));
    QCOMPARE(state.QuestionPick2, qint16(3));
    QCOMPARE(cardText(CardList::Questions, state, 1), QStringLiteral("1) "));
    QCOMPARE(cardText(CardList::Questions, state, 2), QStringLiteral("2) "));
}

void CardsTest::sentencesSavedAsUtf8ReadAsTheirOriginal()
{
    // The fixture's sentences as a teacher's editor saves them again, in
    // UTF-8: the card shows the same Russian text, not "РџРѕРµР·Рґ".
    SharedState original, saved;
    QVERIFY(loadSentencesFile(QStringLiteral(UROK_FIXTURES "/cards"), original).isEmpty());
    QVERIFY(loadSentencesFile(QStringLiteral(UROK_FIXTURES "/cards/utf8"), saved).isEmpty());
    // Makes sure the original was decoded to Russian text; two lists that were empty or garbled
    // alike would also pass the comparison below.
    QVERIFY(original.Sentences[0].contains(u'П'));
    QCOMPARE(itemsOf(saved.Sentences), itemsOf(original.Sentences));
}

QTEST_GUILESS_MAIN(CardsTest)
#include "tst_cards.moc"
