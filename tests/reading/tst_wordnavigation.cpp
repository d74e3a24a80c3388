/*
 * Checks how the reading text finds words and steps between them, on one small laid-out text whose
 * positions can be worked out by hand. The fixture fills a shared state and lays its words out as
 * labels, and the tests then query those labels. One test pins the layout itself, and the table of
 * steps relies on it, so a failure there makes the step results meaningless. The remaining tests
 * move the visible band and try a text without words.
 */
#include "reading/WordNavigation.h"

#include <QTest>

using namespace urok;

// Lets the step travel through the test's data table as a QVariant. The macro has to stand at
// global scope, hence the qualified name.
Q_DECLARE_METATYPE(urok::WordStep)

namespace {

// Captions are 100 twips per character, on a grid of 1 twip. At an outer
// width of 3000 (lines end at 2000) the text lies as follows, label: left-right.
//   top  960:  1 "T" 1450-1550, 2 "aa" 1630-1830
//   top 1360:  3 "bbbb" 400-800, 4 "c" 880-980
//   top 1760:  5 paragraph mark, 6 "dd" 1000-1200, 7 "eeeeee" 1280-1880
//   top 2160:  8 "f" 400-500, 9 an empty line, 10 "gg" 660-860
//   top 2560:  11 paragraph mark alone
//   top 2960:  12 paragraph mark, 13 "hhh" 1000-1300
struct Text
{
    SharedState state;
    // Widths come from the caption's length instead of a font, so positions are the same on every
    // machine.
    WordLabelModel labels { [](const QString &caption) { return 100.0f * float(caption.size()); }, 1 };

    Text()
    {
        const QStringList lines { "T", "aa", "bbbb", "c", "#", "dd", "eeeeee", "f", "", "gg", "#", "#", "hhh" };
        // Words count from 0 but labels from 1: "T" is word 0 and label 1.
        for (int i = 0; i < lines.size(); ++i)
            state.Words[size_t(i)] = lines.at(i);
        state.WordCount = qint16(lines.size());
        // Words stand 80 apart: label 7 ends at 1880, so "f" would run from 1960 to 2060, past
        // 2000, and starts a new line.
        layOutWords(labels, state, 3000);
    }
};

} // namespace

class TestWordNavigation : public QObject
{
    Q_OBJECT

private slots:
    void fixtureLiesAsDrawn();
    void steps_data();
    void steps();
    void shownWords();
    void emptyText();
};

void TestWordNavigation::fixtureLiesAsDrawn()
{
    // The table below reads the text as the comment draws it.
    const Text t;
    // Entry 0 is only filler that keeps the index equal to the label number; the loop starts at 1.
    const float tops[] = { 960, 960, 960, 1360, 1360, 1760, 1760, 1760, 2160, 2160, 2160, 2560, 2960, 2960 };
    const float lefts[] = { 240, 1450, 1630, 400, 880, 920, 1000, 1280, 400, 580, 660, 920, 920, 1000 };
    for (int i = 1; i <= 13; ++i) {
        QCOMPARE(t.labels.top(i), tops[i]);
        QCOMPARE(t.labels.left(i), lefts[i]);
    }
    QVERIFY(!isWord(t.labels, 13, 0));
    QVERIFY(!isWord(t.labels, 13, 5));
    QVERIFY(!isWord(t.labels, 13, 9));
    QVERIFY(isWord(t.labels, 13, 1));
    // Label 13 does hold a word, but a count of 12 puts it out of range.
    QVERIFY(!isWord(t.labels, 12, 13));
}

// Qt Test pairs this with steps() by the _data suffix, so rename both together. Equal from and to
// means the step stays put.
void TestWordNavigation::steps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<WordStep>("step");
    QTest::addColumn<int>("to");
    using S = WordStep;
    QTest::newRow("next within a line") << 1 << S::Next << 2;
    QTest::newRow("next onto the next line") << 2 << S::Next << 3;
    QTest::newRow("next skips a paragraph mark") << 4 << S::Next << 6;
    QTest::newRow("next skips an empty line") << 8 << S::Next << 10;
    QTest::newRow("next skips two marks") << 10 << S::Next << 13;
    QTest::newRow("next at the last word") << 13 << S::Next << 13;
    QTest::newRow("previous skips a mark") << 6 << S::Previous << 4;
    QTest::newRow("previous skips two marks") << 13 << S::Previous << 10;
    QTest::newRow("previous at the title: never label 0") << 1 << S::Previous << 1;
    QTest::newRow("line start passes over its mark") << 7 << S::LineStart << 6;
    QTest::newRow("line start from the first word") << 3 << S::LineStart << 3;
    QTest::newRow("line start past an empty line") << 10 << S::LineStart << 8;
    QTest::newRow("line end") << 6 << S::LineEnd << 7;
    QTest::newRow("line end past an empty line") << 8 << S::LineEnd << 10;
    QTest::newRow("line end of the title's line") << 1 << S::LineEnd << 2;
    QTest::newRow("below: the nearer of two") << 2 << S::LineBelow << 4;
    QTest::newRow("below: nearer on the left") << 3 << S::LineBelow << 6;
    // Distance runs from the middle of label 4, 930, to the nearest edges, 1000 and 1280.
    QTest::newRow("below: an edge 70 away beats one 350 away") << 4 << S::LineBelow << 6;
    QTest::newRow("below: a line of empty labels only is passed over") << 10 << S::LineBelow << 13;
    QTest::newRow("below on the last line") << 13 << S::LineBelow << 13;
    QTest::newRow("above over a mark-only line") << 13 << S::LineAbove << 10;
    QTest::newRow("above: the nearer of two") << 6 << S::LineAbove << 4;
    QTest::newRow("above onto the title") << 4 << S::LineAbove << 1;
    QTest::newRow("above on the first line") << 2 << S::LineAbove << 2;
    QTest::newRow("from a paragraph mark nothing moves") << 5 << S::Next << 5;
    QTest::newRow("from label 0 nothing moves") << 0 << S::Next << 0;
}

void TestWordNavigation::steps()
{
    QFETCH(int, from);
    QFETCH(WordStep, step);
    QFETCH(int, to);
    const Text t;
    QCOMPARE(stepWord(t.labels, t.state.WordCount, from, step), to);
}

void TestWordNavigation::shownWords()
{
    Text t;
    // Outer height 3860: the band runs from 800 to 2160.
    applyVisibleBand(t.labels, 13, 3860);
    QCOMPARE(firstShownWord(t.labels, 13), 1);
    QCOMPARE(lastShownWord(t.labels, 13), 10);
    QVERIFY(scrollTextUp(t.labels, 13, 3860));
    // Each scroll lifts the text by one line of 400, so the top line goes from 960 to 560, above
    // the band.
    QCOMPARE(firstShownWord(t.labels, 13), 3);
    // Line 2560 (now 2160) holds only a mark.
    QCOMPARE(lastShownWord(t.labels, 13), 10);
    QVERIFY(scrollTextUp(t.labels, 13, 3860));
    // Label 5 now leads the top line, but it is a mark and is passed over.
    QCOMPARE(firstShownWord(t.labels, 13), 6);
    QCOMPARE(lastShownWord(t.labels, 13), 13);
    // A band that holds no line.
    applyVisibleBand(t.labels, 13, 2000);
    // The band would run from 800 to 300, so no top fits.
    QCOMPARE(firstShownWord(t.labels, 13), -1);
    QCOMPARE(lastShownWord(t.labels, 13), -1);
}

void TestWordNavigation::emptyText()
{
    // Label 1 keeps its design caption with no lesson text: it is no word.
    WordLabelModel labels([](const QString &) { return 100.0f; });
    QCOMPARE(firstShownWord(labels, 0), -1);
    // With a count of 0 the start is no word, so it comes back unchanged.
    QCOMPARE(stepWord(labels, 0, 1, WordStep::Next), 1);
}

QTEST_APPLESS_MAIN(TestWordNavigation)
#include "tst_wordnavigation.moc"
