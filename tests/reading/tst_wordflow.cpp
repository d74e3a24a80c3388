#include "reading/WordFlow.h"

#include <QTest>

#include <limits>

using namespace urok;

namespace {

// Captions are 100 twips per character; an empty caption is 0 wide.
float measure(const QString &caption)
{
    return 100.0f * float(caption.size());
}

struct Flow
{
    SharedState state;
    WordLabelModel labels;

    explicit Flow(const QStringList &lines, int grid = 1)
        : labels(measure, grid)
    {
        for (int i = 0; i < lines.size(); ++i)
            state.Words[size_t(i)] = lines.at(i);
        state.WordCount = qint16(lines.size());
    }
    void layOut(float width) { layOutWords(labels, state, width); }
    QPointF at(int i) const { return { labels.left(i), labels.top(i) }; }
};

QStringList words(int n, const QString &word = QStringLiteral("ab"))
{
    QStringList lines { QStringLiteral("T") };
    for (int i = 0; i < n; ++i)
        lines << word;
    return lines;
}

} // namespace

class TestWordFlow : public QObject
{
    Q_OBJECT

private slots:
    void wrapBoundary_data();
    void wrapBoundary();
    void paragraphs();
    void emptyLineTakesPartInTheFlow();
    void titleCentring_data();
    void titleCentring();
    void titleThatIsAHash();
    void narrowWindow();
    void tooWideWord();
    void noWordLabelsBelowTwoLines();
    void pixelGrid();
    void visibleBandIsInclusive();
    void scrollButtons();
    void textThatFits();
    void emptyText();
    void reflowKeepsScrollOffset();
    void textBeyondBand_data();
    void textBeyondBand();
    void wheelNotches_data();
    void wheelNotches();
};

void TestWordFlow::wrapBoundary_data()
{
    QTest::addColumn<float>("outerWidth");
    QTest::addColumn<float>("titleLeft");
    QTest::addColumn<QPointF>("second"); // where label 2 stands
    QTest::addColumn<float>("rightEdge");
    // Title "T", 100 wide, centred in the width; label 2 "ab", 200 wide,
    // follows it after a gap of 80 on the title's line (top 960) while its
    // right edge stays within the limit, the width less 1000; else it starts
    // the next line, 400 lower, at the margin of 400.
    // 2660: the title at (2660 - 100) / 2 = 1280, "ab" at 1280 + 100 + 80 =
    // 1460, its right edge at 1660, the limit exactly.
    QTest::newRow("right edge equals the limit") << 2660.0f << 1280.0f << QPointF(1460, 960) << 1660.0f;
    // 2659: the title at 1279.5, rounded to 1280; "ab" would end at 1660,
    // past the limit 1659, so it wraps and ends at 400 + 200.
    QTest::newRow("one twip past the limit") << 2659.0f << 1280.0f << QPointF(400, 1360) << 600.0f;
    // 5000: the title at 2450, "ab" at 2450 + 180 = 2630, ending at 2830.
    QTest::newRow("well inside") << 5000.0f << 2450.0f << QPointF(2630, 960) << 2830.0f;
}

void TestWordFlow::wrapBoundary()
{
    QFETCH(float, outerWidth);
    QFETCH(float, titleLeft);
    QFETCH(QPointF, second);
    QFETCH(float, rightEdge);
    Flow flow(words(1));
    flow.layOut(outerWidth);
    QCOMPARE(flow.labels.left(1), titleLeft);
    QCOMPARE(flow.at(2), second);
    QCOMPARE(flow.labels.left(2) + flow.labels.width(2), rightEdge);
}

void TestWordFlow::paragraphs()
{
    // T, #, a, b, #, #, c, #  (last line a "#")
    Flow flow({ "T", "#", "a", "b", "#", "#", "c", "#" });
    flow.layOut(10000);
    QCOMPARE(flow.labels.caption(2), QString()); // the "#" label is emptied
    QCOMPARE(flow.at(2), QPointF(920, 1360));
    QCOMPARE(flow.at(3), QPointF(1000, 1360)); // first word of a paragraph
    QCOMPARE(flow.at(4), QPointF(1180, 1360)); // 1000 + 100 + 80
    QCOMPARE(flow.at(5), QPointF(920, 1760));
    QCOMPARE(flow.at(6), QPointF(920, 2160)); // each further "#" adds one line
    QCOMPARE(flow.at(7), QPointF(1000, 2160));
    QCOMPARE(flow.at(8), QPointF(920, 2560)); // a last "#": one line below the last word
    for (int i = 2; i <= 8; ++i)
        QVERIFY(flow.labels.visible(i));
}

void TestWordFlow::emptyLineTakesPartInTheFlow()
{
    Flow flow({ "T", "a", "", "b" });
    flow.layOut(10000);
    // The title "T" centred at 4950, 100 wide; "a" 80 after it, at 5130, 100
    // wide; the empty line 80 after that, at 5310, no width; "b" another 80
    // on: two gaps where a word of no width stands.
    QCOMPARE(flow.labels.left(2), 5130.0f);
    QCOMPARE(flow.labels.left(3), 5310.0f);
    QCOMPARE(flow.labels.width(3), 0.0f);
    QCOMPARE(flow.labels.left(4), 5390.0f);
    QCOMPARE(flow.labels.top(4), 960.0f);
}

void TestWordFlow::titleCentring_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<float>("outerWidth");
    QTest::addColumn<float>("left");
    QTest::newRow("narrower than the window") << QStringLiteral("abcd") << 5000.0f << 2300.0f;
    QTest::newRow("wider than the window") << QString(60, u'x') << 5000.0f << 500.0f;
    QTest::newRow("empty title") << QString() << 5000.0f << 2500.0f;
}

void TestWordFlow::titleCentring()
{
    QFETCH(QString, title);
    QFETCH(float, outerWidth);
    QFETCH(float, left);
    Flow flow({ title });
    flow.layOut(outerWidth);
    QCOMPARE(flow.labels.caption(1), title);
    QCOMPARE(flow.labels.left(1), left);
    QCOMPARE(flow.labels.top(1), 960.0f); // no flow writes the title's top
}

void TestWordFlow::titleThatIsAHash()
{
    Flow flow({ "#", "a" });
    flow.layOut(10000);
    QCOMPARE(flow.labels.caption(1), QStringLiteral("#"));
    QCOMPARE(flow.at(2), QPointF(1000, 960));
}

void TestWordFlow::narrowWindow()
{
    Flow flow(words(4));
    flow.layOut(1500); // limit 500: no two words fit
    // Each word on a line of its own at the margin, the first one line (400)
    // below the title's 960, each next one 400 lower.
    const QPointF expected[] = { { 400, 1360 }, { 400, 1760 }, { 400, 2160 }, { 400, 2560 } };
    for (int i = 2; i <= 5; ++i)
        QCOMPARE(flow.at(i), expected[i - 2]);
}

void TestWordFlow::tooWideWord()
{
    Flow flow({ "T", QString(30, u'w'), "a" });
    flow.layOut(3000);
    QCOMPARE(flow.at(2), QPointF(400, 1360)); // stays at 400, past the margin
    QCOMPARE(flow.at(3), QPointF(400, 1760));
}

void TestWordFlow::noWordLabelsBelowTwoLines()
{
    Flow flow({ "Title" });
    flow.layOut(5000);
    QCOMPARE(flow.labels.count(), 2);
    QCOMPARE(flow.labels.caption(0), QString());
    reflowWords(flow.labels, flow.state, 8000);
    QCOMPARE(flow.labels.count(), 2);
    QCOMPARE(flow.labels.left(1), 3750.0f);
}

void TestWordFlow::pixelGrid()
{
    // On the labels' pixel grid every value reads back as a multiple of 15
    // twips, and each step starts from what its predecessor reports.
    Flow flow(words(80), 15);
    flow.layOut(9000);
    for (int i = 0; i < flow.labels.count(); ++i) {
        QCOMPARE(std::fmod(flow.labels.left(i), 15.0f), 0.0f);
        QCOMPARE(std::fmod(flow.labels.top(i), 15.0f), 0.0f);
    }
    QCOMPARE(flow.labels.left(3) - flow.labels.left(2) - flow.labels.width(2), 75.0f); // 80 snaps to 5 px
    QCOMPARE(flow.labels.top(1), 960.0f);
    // Each line is 400 below the one above, snapped: 1365, 1770, ...
    QList<float> tops;
    for (int i = 1; i < flow.labels.count(); ++i) {
        if (!tops.contains(flow.labels.top(i)))
            tops << flow.labels.top(i);
    }
    QVERIFY(tops.size() > 2);
    QCOMPARE(tops.at(1), 1365.0f);
    QCOMPARE(tops.at(2), 1770.0f);
}

void TestWordFlow::visibleBandIsInclusive()
{
    Flow flow(words(5));
    flow.layOut(10000);
    const float H = 3000; // band 800 .. 1300
    const float tops[] = { 799, 800, 1300, 1301, -5000, 1000 };
    for (int i = 0; i < 6; ++i)
        flow.labels.setTop(i, tops[i]);
    applyVisibleBand(flow.labels, flow.state.WordCount, H);
    QCOMPARE(flow.labels.visible(0), false);
    QCOMPARE(flow.labels.visible(1), true);
    QCOMPARE(flow.labels.visible(2), true);
    QCOMPARE(flow.labels.visible(3), false);
    QCOMPARE(flow.labels.visible(4), false);
    QCOMPARE(flow.labels.visible(5), true);
}

void TestWordFlow::scrollButtons()
{
    // Ten lines of text, a band of 800 .. 2300 (four lines: 960 .. 2160).
    Flow flow(words(9));
    const float W = 1500, H = 4000;
    flow.layOut(W);
    applyVisibleBand(flow.labels, 10, H);
    QVERIFY(flow.labels.visible(1));
    QVERIFY(!flow.labels.visible(10));

    // Title shown: the up button only disables itself.
    QVERIFY(!scrollTextDown(flow.labels, 10, H));
    QCOMPARE(flow.labels.top(1), 960.0f);

    // Down moves every label, label 0 included, by one line.
    QCOMPARE(flow.labels.top(0), 960.0f);
    int presses = 0;
    while (scrollTextUp(flow.labels, 10, H))
        ++presses;
    // Lines at 960 + 400 * (k - 1); the last (k = 10, top 4560) enters the
    // band (bottom 2300) after ceil((4560 - 2300) / 400) = 6 presses; the
    // seventh press finds it shown and stops without moving.
    QCOMPARE(presses, 6);
    // Six lines of 400 up: the last line from 4560 to 2160, label 0 and the
    // title from 960 to -1440.
    QCOMPARE(flow.labels.top(10), 2160.0f);
    QCOMPARE(flow.labels.top(0), -1440.0f);
    QVERIFY(flow.labels.visible(10));
    QVERIFY(!flow.labels.visible(1));

    // Up one line: the title at -1440 + 400.
    QVERIFY(scrollTextDown(flow.labels, 10, H));
    QCOMPARE(flow.labels.top(1), -1040.0f);
}

void TestWordFlow::textThatFits()
{
    Flow flow(words(3));
    flow.layOut(10000);
    applyVisibleBand(flow.labels, 4, 8000);
    QVERIFY(!scrollTextUp(flow.labels, 4, 8000));
    QVERIFY(!scrollTextDown(flow.labels, 4, 8000));
    QCOMPARE(flow.labels.top(1), 960.0f);
}

void TestWordFlow::emptyText()
{
    Flow flow({});
    flow.layOut(6000);
    QCOMPARE(flow.labels.caption(1), QString());
    QCOMPARE(flow.labels.left(1), 3000.0f);
    flow.labels.setTop(0, 500); // outside the band
    reflowWords(flow.labels, flow.state, 6000);
    applyVisibleBand(flow.labels, 0, 8000);
    QVERIFY(!flow.labels.visible(0));
    QVERIFY(flow.labels.visible(1)); // the title label keeps its designed shown state
    // The down button's end test looks at label 0, hidden: the text moves.
    QVERIFY(scrollTextUp(flow.labels, 0, 8000));
    QCOMPARE(flow.labels.top(0), 100.0f);
    QCOMPARE(flow.labels.top(1), 960.0f); // label 1 is not part of the moves
    QVERIFY(!scrollTextDown(flow.labels, 0, 8000));
}

void TestWordFlow::reflowKeepsScrollOffset()
{
    Flow flow(words(30));
    flow.layOut(3000);
    applyVisibleBand(flow.labels, flow.state.WordCount, 4000);
    QVERIFY(scrollTextUp(flow.labels, flow.state.WordCount, 4000));
    QVERIFY(scrollTextUp(flow.labels, flow.state.WordCount, 4000));
    QCOMPARE(flow.labels.top(1), 160.0f);

    reflowWords(flow.labels, flow.state, 6000);
    applyVisibleBand(flow.labels, flow.state.WordCount, 4000);
    QCOMPARE(flow.labels.top(1), 160.0f);
    QCOMPARE(flow.labels.top(2), 160.0f); // words follow the title on its line
    QVERIFY(!flow.labels.visible(1));
    // The first line in the band is the one 800 + (1 line) below the title.
    float firstShown = 1e9f;
    for (int i = 0; i <= flow.state.WordCount; ++i) {
        if (flow.labels.visible(i))
            firstShown = std::min(firstShown, flow.labels.top(i));
    }
    QCOMPARE(firstShown, 960.0f);
}

void TestWordFlow::textBeyondBand_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<float>("outerWidth");
    QTest::addColumn<float>("outerHeight");
    QTest::addColumn<float>("titleTop"); // where scrolling left the title
    QTest::addColumn<bool>("above");
    QTest::addColumn<bool>("below");

    // At 10000 up to 14 words follow the title on its line; at 1500 every
    // word has a line of its own. Band 800 .. H - 1700.
    QTest::newRow("all above the band, overflowing") << words(30) << 1500.0f << 8000.0f << -12000.0f << true << false;
    QTest::newRow("all above the band, a text that would fit")
        << words(9) << 10000.0f << 4000.0f << -1440.0f << true << false;
    QTest::newRow("one twip above the band") << words(9) << 10000.0f << 4000.0f << 799.0f << true << false;
    QTest::newRow("the top of the band is inside") << words(9) << 10000.0f << 4000.0f << 800.0f << false << false;
    QTest::newRow("the bottom of the band is inside") << words(9) << 10000.0f << 2800.0f << 1100.0f << false << false;
    QTest::newRow("one twip below the band") << words(9) << 10000.0f << 2800.0f << 1101.0f << false << true;
    QTest::newRow("scrolled into the middle") << words(30) << 1500.0f << 4000.0f << -240.0f << true << true;
    QTest::newRow("a text that fits") << words(3) << 10000.0f << 8000.0f << 960.0f << false << false;
    QTest::newRow("a narrower window, the text now overflows")
        << words(5) << 1500.0f << 4000.0f << 960.0f << false << true;
    QTest::newRow("no word has any text")
        << QStringList { "", "#", "#" } << 10000.0f << 4000.0f << -2000.0f << true << false;
    QTest::newRow("a band narrower than a step") << words(9) << 10000.0f << 2550.0f << -1440.0f << true << false;
    QTest::newRow("no text at all") << QStringList {} << 10000.0f << 4000.0f << -2000.0f << false << false;
}

void TestWordFlow::textBeyondBand()
{
    QFETCH(QStringList, lines);
    QFETCH(float, outerWidth);
    QFETCH(float, outerHeight);
    QFETCH(float, titleTop);
    QFETCH(bool, above);
    QFETCH(bool, below);

    Flow flow(lines);
    flow.layOut(outerWidth);
    const int last = flow.state.WordCount;
    // Label 0 moves with the title; the re-flow lays out the rest from there.
    flow.labels.setTop(0, titleTop);
    if (last >= 1)
        flow.labels.setTop(1, titleTop);
    reflowWords(flow.labels, flow.state, outerWidth);
    const TextBeyondBand beyond = findTextBeyondBand(flow.labels, last, outerHeight);
    QCOMPARE(beyond.above, above);
    QCOMPARE(beyond.below, below);
}

void TestWordFlow::wheelNotches_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<QList<int>>("notches");
    QTest::newRow("one notch each way") << QList<int> { 120, -120 } << QList<int> { 1, -1 };
    QTest::newRow("two notches at once") << QList<int> { -240 } << QList<int> { -2 };
    QTest::newRow("touchpad steps add up") << QList<int> { 30, 30, 30, 30, 30 } << QList<int> { 0, 0, 0, 1, 0 };
    QTest::newRow("the remainder carries on") << QList<int> { 100, 100, 100 } << QList<int> { 0, 1, 1 };
    QTest::newRow("turning back drops the remainder") << QList<int> { -100, 40, 80 } << QList<int> { 0, 0, 1 };
    QTest::newRow("no vertical turn") << QList<int> { 0, 0 } << QList<int> { 0, 0 };
    QTest::newRow("an absurd delta does not overflow")
        << QList<int> { 119, std::numeric_limits<int>::max() } << QList<int> { 0, 17895698 };
}

void TestWordFlow::wheelNotches()
{
    QFETCH(QList<int>, deltas);
    QFETCH(QList<int>, notches);
    WheelNotches wheel;
    QList<int> got;
    for (int delta : deltas)
        got << wheel.add(delta);
    QCOMPARE(got, notches);
}

QTEST_GUILESS_MAIN(TestWordFlow)
#include "tst_wordflow.moc"
