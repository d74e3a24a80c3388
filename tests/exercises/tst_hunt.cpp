/*
 * Checks the grammar hunt, an exercise in which words of a text are marked and the marks are
 * compared with an answer key. Starting, toggling, evaluating and clearing meet in one
 * SharedState, so a test fills its fields by hand, calls the function and compares both what it
 * returns and what the fields hold afterwards. Key files come from a temporary folder, and
 * ScriptedRandom supplies the random numbers and counts seeds and draws. Evaluation and clearing
 * work on labels 1 to WordCount; label 0 can be marked but takes no part in either.
 */
#include "exercises/GrammarHunt.h"

#include "support/ScriptedRandom.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

// QTest::addColumn and QFETCH need these types to be known to the meta-type system. The macro has
// to stand at global scope, so the names are qualified.
Q_DECLARE_METATYPE(std::optional<urok::Rgb>)
Q_DECLARE_METATYPE(urok::HuntMark)
Q_DECLARE_METATYPE(urok::MarkLine)

namespace {
// Writes a category's key file under the name the start looks for, replacing an earlier one. The
// QFile destructor flushes and closes it, so the bytes are in the file before the next
// startGrammarHunt reads it.
void writeKey(const QString &dir, int category, const QByteArray &bytes)
{
    QFile file(QDir(dir).filePath(u"flag%1.dll"_s.arg(category)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns a pointer into evaluation.colours, valid as long as that evaluation lives, or null when
// the label is not among the changes. The first entry wins if a label is listed twice.
const LabelColour *changeOf(const HuntEvaluation &evaluation, int label)
{
    for (const LabelColour &c : evaluation.colours) {
        if (c.label == label)
            return &c;
    }
    return nullptr;
}

// Turns "no change for this label" into nullopt, so that a painted label and an untouched one can
// be compared by the same QCOMPARE.
std::optional<Rgb> colourOf(const HuntEvaluation &evaluation, int label)
{
    const LabelColour *change = changeOf(evaluation, label);
    return change ? std::optional<Rgb>(change->colour) : std::nullopt;
}
} // namespace

class TestHunt : public QObject
{
    Q_OBJECT

private slots:
    void firstStartDraws_data();
    void firstStartDraws();
    void repeatedStartKeepsCategoryAndReloadsKey();
    void missingKeyWarnsAndKeepsKey();
    void marksToggleUntilLocked();
    void evaluatesEachLabel_data();
    void evaluatesEachLabel();
    void evaluationSkipsLabelZeroAndWritesScore();
    void evaluationWithoutGrantChangesNothing();
    void linesAndDescriptions_data();
    void linesAndDescriptions();
    void clearingMarksLeavesLabelZeroAndLock();
};

void TestHunt::firstStartDraws_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("instruction");

    QTest::newRow("r = 0") << 0.0 << 1 << u"Выделите в тексте (нажатием мыши) инфинитив."_s;
    QTest::newRow("r just below 0.4") << 0.3999 << 2 << u"Выделите в тексте (нажатием мыши) герундий."_s;
    QTest::newRow("r = 0.4") << 0.4 << 3 << u"Выделите в тексте (нажатием мыши) причастие."_s;
    QTest::newRow("r = 0.6") << 0.6 << 4 << u"Выделите в тексте (нажатием мыши) действительный залог."_s;
    QTest::newRow("r near 1") << 0.99999 << 5 << u"Выделите в тексте (нажатием мыши) страдательный залог."_s;
    QTest::newRow("faulty r = 1 stays in range")
        << 1.0 << 5 << u"Выделите в тексте (нажатием мыши) страдательный залог."_s;
}

void TestHunt::firstStartDraws()
{
    QFETCH(double, r);
    QFETCH(int, category);
    QFETCH(QString, instruction);

    QTemporaryDir dir;
    auto state = std::make_unique<SharedState>();
    ScriptedRandom random({ r });
    const HuntStart start = startGrammarHunt(*state, random, dir.path());
    // A first start seeds once and draws once; the script holds a single number.
    QCOMPARE(random.seeds.size(), 1);
    QVERIFY(random.seeds.front() < 86400);
    QCOMPARE(random.draws, 1);
    QCOMPARE(int(state->HuntCategory), category);
    QCOMPARE(state->HuntCategoryName, huntCategoryName(category));
    QCOMPARE(start.instruction, instruction);
    QCOMPARE(start.windowTitle, u"Задание №4"_s);
}

// The script holds two numbers so that a second draw would show: 0.3 gives category 2, 0.9 would
// give 5. After both starts the counters must still read one.
void TestHunt::repeatedStartKeepsCategoryAndReloadsKey()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The first line is a heading and the next belongs to label 0, so label 1 gets the third line,
    // "1", and label 2 the fourth, "0".
    writeKey(dir.path(), 2, "h\r\n0\r\n1\r\n0\r\n");
    auto state = std::make_unique<SharedState>();
    state->WordCount = 3;
    state->Marked[1] = true; // marked before the start
    ScriptedRandom random({ 0.3, 0.9 });

    const HuntStart first = startGrammarHunt(*state, random, dir.path());
    QCOMPARE(int(state->HuntCategory), 2);
    QVERIFY(first.warning.isEmpty());
    QCOMPARE(state->AnswerKey[1], u"1"_s);

    // Now label 1 gets "0", label 2 the blank line and label 3 "1". The blank line still uses up
    // its label, otherwise the last "1" would land on label 2.
    writeKey(dir.path(), 2, "h\r\n0\r\n0\r\n\r\n1\r\n");
    const HuntStart second = startGrammarHunt(*state, random, dir.path());
    QCOMPARE(random.seeds.size(), 1);
    QCOMPARE(random.draws, 1);
    QCOMPARE(int(state->HuntCategory), 2);
    QCOMPARE(second.instruction, first.instruction);
    QCOMPARE(state->AnswerKey[1], u"0"_s);
    QCOMPARE(state->AnswerKey[2], u"0"_s); // blank line: keeps the earlier read's entry
    QCOMPARE(state->AnswerKey[3], u"1"_s);
    // Starting does not clear marks: this one was set before the first start and has outlived
    // both.
    QVERIFY(state->Marked[1]);
}

// The folder is empty, so flag1.dll cannot be read. The start still draws a category and returns
// its instruction; it reports the failure in the warning and leaves the key entry that was there.
void TestHunt::missingKeyWarnsAndKeepsKey()
{
    QTemporaryDir dir;
    auto state = std::make_unique<SharedState>();
    state->AnswerKey[1] = u"1"_s;
    ScriptedRandom random({ 0.0 });
    const HuntStart start = startGrammarHunt(*state, random, dir.path());
    QCOMPARE(int(state->HuntCategory), 1);
    QVERIFY(
        start.warning.line.startsWith(QDir::toNativeSeparators(QDir(dir.path()).filePath(u"flag1.dll"_s)) + u": "_s));
    // The reason that follows the path must not bring in a line break, since warning.line has to
    // stay a single line.
    QVERIFY(!start.warning.line.contains(u'\n'));
    QVERIFY(start.warning.notice.contains(u"flag1.dll"_s));
    QVERIFY(start.warning.notice.contains(u"ни одно слово не будет оценено"_s));
    QCOMPARE(state->AnswerKey[1], u"1"_s);
    QVERIFY(!start.instruction.isEmpty());
}

// A toggle flips Marked and returns the label with its new colour and mark. An empty optional
// means that the click was refused and the state is as before.
void TestHunt::marksToggleUntilLocked()
{
    auto state = std::make_unique<SharedState>();
    state->WordCount = 5;
    std::optional<LabelColour> change = toggleWordMark(*state, 3);
    QVERIFY(change);
    QCOMPARE(change->label, 3);
    QCOMPARE(change->colour, HuntColours::Marked);
    QCOMPARE(change->mark, HuntMark::Marked);
    QVERIFY(state->Marked[3]);
    change = toggleWordMark(*state, 3);
    QVERIFY(change);
    QCOMPARE(change->colour, HuntColours::Unmarked);
    QCOMPARE(change->mark, HuntMark::Unmarked);
    QVERIFY(!state->Marked[3]);
    // Label 0 toggles like a word. The refused labels are those just outside the range: -1 below
    // it and MarkedSize, one past the last index.
    change = toggleWordMark(*state, 0);
    QVERIFY(change);
    QCOMPARE(change->colour, HuntColours::Marked);
    QVERIFY(!toggleWordMark(*state, -1));
    QVERIFY(!toggleWordMark(*state, SharedState::MarkedSize));

    // Label 4 is marked before the lock and label 2 is not, so both directions are covered: under
    // the lock a mark can be neither removed nor added.
    toggleWordMark(*state, 4);
    state->MarkingLocked = true;
    QVERIFY(!toggleWordMark(*state, 4));
    QVERIFY(!toggleWordMark(*state, 2));
    QVERIFY(state->Marked[4]);
    QVERIFY(!state->Marked[2]);
}

// Key entries are compared as exact text: a tab before the 1 makes it neither "1" nor "0", so the
// label is not painted or counted, marked or not. In rows without a colour the Unmarked at the end
// is a filler that the test does not compare.
void TestHunt::evaluatesEachLabel_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<std::optional<Rgb>>("colour");
    QTest::addColumn<int>("counted");
    QTest::addColumn<HuntMark>("mark"); // of a label that changes

    QTest::newRow("1, marked: correct") << u"1"_s << true << std::optional<Rgb>(HuntColours::Correct) << 1
                                        << HuntMark::Correct;
    QTest::newRow("0, marked: wrong") << u"0"_s << true << std::optional<Rgb>(HuntColours::Wrong) << 0
                                      << HuntMark::Wrong;
    QTest::newRow("1, unmarked: missed") << u"1"_s << false << std::optional<Rgb>(HuntColours::Missed) << 0
                                         << HuntMark::Missed;
    QTest::newRow("0, unmarked: unchanged") << u"0"_s << false << std::optional<Rgb>() << 0 << HuntMark::Unmarked;
    QTest::newRow("empty, marked: stays blue") << QString() << true << std::optional<Rgb>() << 0 << HuntMark::Unmarked;
    QTest::newRow("empty, unmarked: unchanged")
        << QString() << false << std::optional<Rgb>() << 0 << HuntMark::Unmarked;
    QTest::newRow("tab and 1, marked: no match") << u"\t1"_s << true << std::optional<Rgb>() << 0 << HuntMark::Unmarked;
    QTest::newRow("tab and 1, unmarked: no match")
        << u"\t1"_s << false << std::optional<Rgb>() << 0 << HuntMark::Unmarked;
    QTest::newRow("other text, marked: no match") << u"да"_s << true << std::optional<Rgb>() << 0 << HuntMark::Unmarked;
}

void TestHunt::evaluatesEachLabel()
{
    QFETCH(QString, entry);
    QFETCH(bool, marked);
    QFETCH(std::optional<Rgb>, colour);
    QFETCH(int, counted);
    QFETCH(HuntMark, mark);

    // The row's case stands at label 2, between two labels that do nothing.
    auto state = std::make_unique<SharedState>();
    state->WordCount = 3;
    state->Task4Granted = true;
    state->AnswerKey[1] = state->AnswerKey[3] = u"0"_s;
    state->AnswerKey[2] = entry;
    state->Marked[2] = marked;
    // The left-over 7 shows that evaluation sets the count anew: a marked "1" must end at 1, not
    // at 8.
    state->CorrectCount = 7;

    const std::optional<HuntEvaluation> evaluation = evaluateGrammarHunt(*state);
    QVERIFY(evaluation);
    QCOMPARE(colourOf(*evaluation, 2), colour);
    // The list holds changes, not one entry per label, so its size is 1 when label 2 is painted
    // and 0 otherwise.
    QCOMPARE(evaluation->colours.size(), colour ? size_t(1) : size_t(0));
    if (colour)
        QCOMPARE(changeOf(*evaluation, 2)->mark, mark);
    QCOMPARE(int(state->CorrectCount), counted);
}

void TestHunt::evaluationSkipsLabelZeroAndWritesScore()
{
    auto state = std::make_unique<SharedState>();
    state->Task4Granted = true;
    state->HuntCategory = 2;
    state->HuntCategoryName = huntCategoryName(2);
    // Label 0 is marked and its key says "1", so it would score if it were included. With no word
    // count set yet, the evaluation still succeeds and gives a score line with 0.
    state->Marked[0] = true;
    state->AnswerKey[0] = u"1"_s;

    std::optional<HuntEvaluation> evaluation = evaluateGrammarHunt(*state);
    QVERIFY(evaluation);
    QVERIFY(evaluation->colours.empty());
    QCOMPARE(evaluation->scoreLine,
        u"Ищем герундий. Правильных: 0 (зеленый - верные, красный - неверные, розовый - ненайденные)"_s);

    state->WordCount = 6;
    // Labels 1, 4 and 6 are marked with key "1" and are correct; 2 is missed, 3 is wrong, and 5
    // has neither mark nor entry. That makes a count of 3 and five painted labels; including label
    // 0 would give 4.
    const bool marks[] = { true, true, false, true, true, false, true };
    const char *entries[] = { "1", "1", "1", "0", "1", "", "1" };
    for (int k = 0; k <= 6; ++k) {
        state->Marked[size_t(k)] = marks[k];
        state->AnswerKey[size_t(k)] = QString::fromLatin1(entries[k]);
    }
    evaluation = evaluateGrammarHunt(*state);
    QVERIFY(evaluation);
    QCOMPARE(colourOf(*evaluation, 0), std::nullopt);
    QCOMPARE(evaluation->scoreLine,
        u"Ищем герундий. Правильных: 3 (зеленый - верные, красный - неверные, розовый - ненайденные)"_s);
    QCOMPARE(int(state->CorrectCount), 3);

    // A second evaluation of unchanged marks paints and counts the same.
    const std::optional<HuntEvaluation> again = evaluateGrammarHunt(*state);
    QVERIFY(again);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    QCOMPARE(again->colours.size(), evaluation->colours.size());
    for (size_t i = 0; i < again->colours.size(); ++i) {
        QCOMPARE(again->colours[i].label, evaluation->colours[i].label);
        QCOMPARE(again->colours[i].colour, evaluation->colours[i].colour);
    }
    QCOMPARE(again->scoreLine, evaluation->scoreLine);

    // With the lines drawn too the score line says what they mean; the
    // colours and the count are the same.
    const std::optional<HuntEvaluation> lined = evaluateGrammarHunt(*state, true);
    QVERIFY(lined);
    QCOMPARE(lined->colours.size(), evaluation->colours.size());
    QCOMPARE(int(state->CorrectCount), 3);
    QCOMPARE(lined->scoreLine,
        u"Ищем герундий. Правильных: 3 (зеленый, подчеркнуто - верные; красный, зачеркнуто - неверные; "
        "розовый, пунктир снизу - ненайденные)"_s);
}

// Task4Granted is not set here. Label 1 would be correct and bring the count to 1, so the 4 that
// remains shows that nothing was written.
void TestHunt::evaluationWithoutGrantChangesNothing()
{
    auto state = std::make_unique<SharedState>();
    state->WordCount = 1;
    state->Marked[1] = true;
    state->AnswerKey[1] = u"1"_s;
    state->CorrectCount = 4;
    QCOMPARE(evaluateGrammarHunt(*state).has_value(), false);
    QCOMPARE(int(state->CorrectCount), 4);
}

void TestHunt::linesAndDescriptions_data()
{
    QTest::addColumn<HuntMark>("mark");
    QTest::addColumn<MarkLine>("line"); // when the teacher asks for lines
    QTest::addColumn<QString>("description");
    QTest::newRow("unmarked") << HuntMark::Unmarked << MarkLine::None << QString();
    QTest::newRow("marked") << HuntMark::Marked << MarkLine::Underline << u"выделено"_s;
    QTest::newRow("correct") << HuntMark::Correct << MarkLine::Underline << u"верно"_s;
    QTest::newRow("wrong") << HuntMark::Wrong << MarkLine::StrikeOut << u"неверно"_s;
    QTest::newRow("missed") << HuntMark::Missed << MarkLine::DottedUnderline << u"не найдено"_s;
}

void TestHunt::linesAndDescriptions()
{
    QFETCH(HuntMark, mark);
    QFETCH(MarkLine, line);
    QFETCH(QString, description);
    // The second argument switches the lines on. Without it each mark gives None, while the
    // description does not depend on it.
    QCOMPARE(huntMarkLine(mark, true), line);
    QCOMPARE(huntMarkLine(mark, false), MarkLine::None);
    QCOMPARE(huntMarkDescription(mark), description);
}

// Marks are set on labels 0 to 5 with a word count of 4, so one lies outside at either end.
// Clearing must reset and report labels 1 to 4 in rising order and leave the lock, the score and
// the key alone.
void TestHunt::clearingMarksLeavesLabelZeroAndLock()
{
    auto state = std::make_unique<SharedState>();
    state->WordCount = 4;
    for (int k = 0; k <= 5; ++k)
        state->Marked[size_t(k)] = true;
    state->MarkingLocked = true;
    state->CorrectCount = 2;
    state->AnswerKey[1] = u"1"_s;

    const std::vector<LabelColour> colours = clearWordMarks(*state);
    QCOMPARE(colours.size(), size_t(4));
    for (size_t i = 0; i < colours.size(); ++i) {
        QCOMPARE(colours[i].label, int(i) + 1);
        QCOMPARE(colours[i].colour, HuntColours::Unmarked);
        QCOMPARE(colours[i].mark, HuntMark::Unmarked);
        QVERIFY(!state->Marked[i + 1]);
    }
    QVERIFY(state->Marked[0]);
    QVERIFY(state->Marked[5]); // beyond the word count: no label there
    QVERIFY(state->MarkingLocked);
    QCOMPARE(int(state->CorrectCount), 2);
    QCOMPARE(state->AnswerKey[1], u"1"_s);
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestHunt)
#include "tst_hunt.moc"
