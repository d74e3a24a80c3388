#include "editor/KeyRealign.h"

#include "console/NewLesson.h"
#include "exercises/AnswerKey.h"
#include "reading/LessonText.h"

#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <utility>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// A text and one key written as its labels 1, 2, ... (the title first),
// separated by spaces: "*" before a word marks it, "~" stands for a space
// within a label, "_" is an empty label. Label 0 is unmarked.
struct MarkedText
{
    QStringList words;
    QList<bool> marks { false };
};

MarkedText markedText(const QString &notation)
{
    MarkedText text;
    for (QString word : notation.split(u' ', Qt::SkipEmptyParts)) {
        const bool marked = word.startsWith(u'*');
        if (marked)
            word.remove(0, 1);
        word.replace(u'~', u' ');
        text.words << (word == u"_"_s ? QString() : word);
        text.marks << marked;
    }
    return text;
}

QStringList wordsOf(const SharedState &state)
{
    return QStringList(state.Words.cbegin(), state.Words.cbegin() + state.WordCount);
}

// The lesson text's lines, as --new-lesson makes them of what a teacher
// writes and the text store reads them back.
QStringList linesOfTeacherText(const QString &text)
{
    const NewLessonPlan plan = planNewLesson(text.toUtf8(), {});
    if (!plan.ok() || plan.files.isEmpty())
        return { u"refused: "_s + plan.refusal };
    auto state = std::make_unique<SharedState>();
    if (!readLessonText(plan.files.first().bytes, *state).ok())
        return { u"unreadable"_s };
    return wordsOf(*state);
}

// What a teacher would have typed for these lines: the title, then each
// paragraph on a line of its own after an empty line.
QString teacherTextOf(const QStringList &lines)
{
    QString text = lines.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i)
        text += lines.at(i) == u"#"_s ? u"\n\n"_s : (lines.at(i - 1) == u"#"_s ? u""_s : u" "_s) + lines.at(i);
    return text + u'\n';
}

// The length of a longest common subsequence, by the textbook table kept
// one row at a time.
int lcsLength(const QStringList &a, const QStringList &b)
{
    QList<int> previous(b.size() + 1, 0);
    QList<int> current(b.size() + 1, 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[j]
                = a.at(i - 1) == b.at(j - 1) ? previous.at(j - 1) + 1 : std::max(previous.at(j), current.at(j - 1));
        std::swap(previous, current);
    }
    return previous.at(b.size());
}

} // namespace

class TestKeyRealign : public QObject
{
    Q_OBJECT

private slots:
    void carriesMarks_data();
    void carriesMarks();
    void labelZeroKeepsItsMark();
    void keysShorterOrLongerThanTheText();
    void alignsOnALongestCommonSubsequence_data();
    void alignsOnALongestCommonSubsequence();
    void everyKeyOfTheSampleAtOnce();
    void notice_data();
    void notice();
};

void TestKeyRealign::carriesMarks_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after"); // with the marks the key must have then
    QTest::addColumn<int>("dropped");

    QTest::newRow("identical text") << u"Bridges # the *bridge *was built"_s << u"Bridges # the *bridge *was built"_s
                                    << 0;
    QTest::newRow("insert a word") << u"Bridges # the *bridge *was built"_s << u"Bridges # the old *bridge *was built"_s
                                   << 0;
    QTest::newRow("insert at the start of the text")
        << u"Bridges # *the bridge"_s << u"Bridges # So *the bridge"_s << 0;
    QTest::newRow("append at the end") << u"Bridges # the *bridge"_s << u"Bridges # the *bridge fell"_s << 0;
    QTest::newRow("delete an unmarked word")
        << u"Bridges # the old *bridge *was built"_s << u"Bridges # the *bridge *was built"_s << 0;
    QTest::newRow("delete a marked word")
        << u"Bridges # the *bridge *was *built"_s << u"Bridges # the *bridge *built"_s << 1;
    QTest::newRow("replace a marked word")
        << u"Bridges # the *bridge *was built"_s << u"Bridges # the *bridge is built"_s << 1;
    QTest::newRow("punctuation changes a word")
        << u"Bridges # it was *built. Then"_s << u"Bridges # it was built, then"_s << 1;
    QTest::newRow("case changes a word") << u"Bridges # *Built in *May"_s << u"Bridges # built in *May"_s << 1;
    QTest::newRow("rewrite a sentence, keep some words") << u"Bridges # The bridge *was *built in 1900. It *stood."_s
                                                         << u"Bridges # The road *was *built later. It *stood."_s << 0;
    QTest::newRow("split a paragraph") << u"Bridges # it *was built and *painted"_s
                                       << u"Bridges # it *was built # and *painted"_s << 0;
    QTest::newRow("join paragraphs") << u"Bridges # it *was built # and *painted # Later"_s
                                     << u"Bridges # it *was built and *painted # Later"_s << 0;
    QTest::newRow("delete a paragraph") << u"Bridges # *to build # it *was *built # and *painted"_s
                                        << u"Bridges # *to build # and *painted"_s << 2;
    // A diff sees a moved sentence as deleted and written anew: it keeps the
    // longer sentence in place and the moved one loses its marks.
    QTest::newRow("move a sentence") << u"Bridges # *Built in spring. The bridge *was opened soon after."_s
                                     << u"Bridges # The bridge *was opened soon after. Built in spring."_s << 1;
    QTest::newRow("change the title") << u"*Iron~Bridges # the *bridge"_s << u"Bridges # the *bridge"_s << 1;
    QTest::newRow("keep the title, change every word") << u"*Bridges # *a *b"_s << u"*Bridges # c d"_s << 2;
    // Aligned as one sequence, the old title would become the new first word.
    QTest::newRow("title becomes a word of the text") << u"*Rain # *Snow fell"_s << u"Snow # Rain *Snow fell"_s << 1;
    QTest::newRow("text becomes the title") << u"Rain # *Snow fell"_s << u"Snow # fell"_s << 1;
    QTest::newRow("empty old text") << u""_s << u"Bridges # the bridge"_s << 0;
    QTest::newRow("empty new text") << u"*Bridges # *the bridge *was"_s << u""_s << 3;
    QTest::newRow("only the title left") << u"Bridges # *the bridge"_s << u"Bridges"_s << 1;
    QTest::newRow("empty labels are words too") << u"Bridges # *_ *a _"_s << u"Bridges # *_ b *a _"_s << 0;
    // Of two equal words the earlier one is kept: the text is matched from
    // the start as far as it agrees, as diff does. The mark of the later one
    // goes and is reported rather than moved.
    QTest::newRow("repeated word, the earlier was marked")
        << u"Bridges # *the the bridge"_s << u"Bridges # *the bridge"_s << 0;
    QTest::newRow("repeated word, the later was marked")
        << u"Bridges # the *the bridge"_s << u"Bridges # the bridge"_s << 1;
    QTest::newRow("repeated word, both marked") << u"Bridges # *was *was built"_s << u"Bridges # *was built"_s << 1;
    QTest::newRow("repeated word, inserted again")
        << u"Bridges # it *was built"_s << u"Bridges # it *was was built"_s << 0;
    QTest::newRow("many edits at once")
        << u"Bridges # *To build a *bridge # it *was *built by *workers # who *wanted it"_s
        << u"New~Bridges # *To build the *bridge it *was *built quickly by workmen # so who *wanted it?"_s << 1;
}

void TestKeyRealign::carriesMarks()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(int, dropped);

    const MarkedText old = markedText(before);
    const MarkedText expected = markedText(after);
    const RealignedKey key = realignedMarks(old.words, expected.words, old.marks);
    QCOMPARE(key.marks, expected.marks);
    QCOMPARE(key.dropped, dropped);
}

void TestKeyRealign::labelZeroKeepsItsMark()
{
    // Label 0 is on no word, but a key written with it marked keeps it.
    const QStringList old { u"Bridges"_s, u"#"_s, u"the"_s };
    const QList<bool> marks { true, false, false, true };
    QCOMPARE(realignedMarks(old, { u"Roads"_s, u"#"_s, u"a"_s, u"the"_s }, marks).marks,
        (QList<bool> { true, false, false, false, true }));
    const RealignedKey emptied = realignedMarks(old, {}, marks);
    QCOMPARE(emptied.marks, QList<bool> { true });
    QCOMPARE(emptied.dropped, 1);
}

void TestKeyRealign::keysShorterOrLongerThanTheText()
{
    const QStringList old { u"Bridges"_s, u"#"_s, u"the"_s, u"bridge"_s };
    const QStringList edited { u"Bridges"_s, u"#"_s, u"a"_s, u"the"_s, u"bridge"_s };

    // A key file with fewer entries than labels: the rest is unmarked.
    const RealignedKey shorter = realignedMarks(old, edited, { false, false, false, true });
    QCOMPARE(shorter.marks, (QList<bool> { false, false, false, false, true, false }));
    QCOMPARE(shorter.dropped, 0);

    // Marks past the last label are on no word: not carried, not counted.
    const RealignedKey longer = realignedMarks(old, edited, { false, false, false, false, true, true, true });
    QCOMPARE(longer.marks, (QList<bool> { false, false, false, false, false, true }));
    QCOMPARE(longer.dropped, 0);
}

// Random texts of few distinct words, so that most words repeat and the
// diff has many equal choices; the alignment must be a common subsequence
// (equal words, in order) and as long as the longest one.
void TestKeyRealign::alignsOnALongestCommonSubsequence_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("vocabulary");
    QTest::addColumn<int>("edits"); // -1: an unrelated text of the same words

    QTest::newRow("1000 words, a few edits") << 1 << 1000 << 300 << 5;
    QTest::newRow("1000 words, many edits") << 2 << 1000 << 300 << 400;
    QTest::newRow("1000 words, rewritten") << 3 << 1000 << 50 << -1;
    QTest::newRow("two words repeated, rewritten") << 4 << 300 << 2 << -1;
    QTest::newRow("short texts") << 5 << 12 << 3 << 4;
    QTest::newRow("3000 labels, many edits") << 6 << 3000 << 500 << 1500;
}

void TestKeyRealign::alignsOnALongestCommonSubsequence()
{
    QFETCH(int, seed);
    QFETCH(int, words);
    QFETCH(int, vocabulary);
    QFETCH(int, edits);

    QRandomGenerator random { quint32(seed) };
    const auto word = [&] { return u"w%1"_s.arg(random.bounded(vocabulary)); };
    QStringList old { u"Title"_s };
    for (int i = 0; i < words; ++i)
        old << word();
    QStringList edited { u"Title"_s };
    if (edits < 0) {
        for (int i = 0; i < words; ++i)
            edited << word();
    } else {
        edited = old;
        for (int e = 0; e < edits; ++e) {
            const int at = 1 + random.bounded(int(edited.size())); // after the title
            const int kind = at == edited.size() ? 0 : random.bounded(3);
            if (kind == 0)
                edited.insert(at, word());
            else if (kind == 1)
                edited.removeAt(at);
            else
                edited[at] = word();
        }
    }

    const WordAlignment alignment = alignWords(old, edited);
    QCOMPARE(alignment.oldWordCount, int(old.size()));
    QCOMPARE(alignment.oldLabelOf.size(), edited.size() + 1);
    int matched = 0;
    int previous = 1;
    for (qsizetype label = 2; label < alignment.oldLabelOf.size(); ++label) {
        const int from = alignment.oldLabelOf.at(label);
        if (from < 0)
            continue;
        QVERIFY2(from > previous, qPrintable(u"label %1 comes from %2, after %3"_s.arg(label).arg(from).arg(previous)));
        QCOMPARE(old.at(from - 1), edited.at(label - 1));
        previous = from;
        ++matched;
    }
    QCOMPARE(alignment.oldLabelOf.at(1), 1);
    QCOMPARE(matched, lcsLength(old.mid(1), edited.mid(1)));
}

// The sample's five keys over edits a teacher makes in the text: each mark
// follows its word, and each key loses only the marks of the words edited.
void TestKeyRealign::everyKeyOfTheSampleAtOnce()
{
    auto state = std::make_unique<SharedState>();
    QVERIFY(loadLessonTextFile(QStringLiteral(UROK_SAMPLE_LESSON), *state).ok());
    const QStringList old = wordsOf(*state);
    QCOMPARE(linesOfTeacherText(teacherTextOf(old)), old);

    QList<QList<bool>> keys;
    for (int category = 1; category <= 5; ++category) {
        AnswerKeyEntries entries;
        QVERIFY(LoadAnswerKey(entries, QStringLiteral(UROK_SAMPLE_LESSON), category).ok());
        QList<bool> marks;
        for (int label = 0; label <= state->WordCount; ++label)
            marks << (entries.at(size_t(label)) == u"1"_s);
        QVERIFY(marks.contains(true));
        keys << marks;
    }
    const auto firstMarked = [&](int category, int after) {
        for (int label = after + 1; label <= state->WordCount; ++label) {
            if (keys.at(category - 1).at(label) && old.at(label - 1) != u"#"_s)
                return label;
        }
        return -1;
    };

    // Each line with the label it had; the edits go from the end to the
    // start so that the labels named stay where they were.
    QList<std::pair<QString, int>> lines;
    for (int label = 1; label <= state->WordCount; ++label)
        lines.append({ old.at(label - 1), label });
    const int joined = int(old.indexOf(u"#"_s, 20)) + 1; // a paragraph break
    const int deleted = firstMarked(1, joined); // an infinitive
    const int replaced = firstMarked(5, deleted + 20); // a passive voice word
    QVERIFY(joined > 2 && deleted > joined && replaced > deleted + 20 && replaced < state->WordCount - 4);
    lines.insert(state->WordCount - 3, { u"#"_s, -1 }); // split the last paragraph
    lines[replaced - 1] = { u"REBUILT"_s, -1 };
    lines.insert(replaced - 10, { u"also"_s, -1 });
    lines.removeAt(deleted - 1);
    lines.removeAt(joined - 1);
    lines[0] = { old.first() + u" Today"_s, -1 };
    QStringList model;
    for (const auto &line : std::as_const(lines))
        model << line.first;
    const QStringList edited = linesOfTeacherText(teacherTextOf(model));
    QCOMPARE(edited, model);

    const WordAlignment alignment = alignWords(old, edited);
    for (int category = 1; category <= 5; ++category) {
        const QList<bool> &marks = keys.at(category - 1);
        QList<bool> expected { marks.first() };
        for (const auto &line : std::as_const(lines))
            expected << (line.second > 0 && marks.at(line.second));
        const int dropped = int(marks.count(true) - expected.count(true));
        QCOMPARE(dropped, int(marks.at(1)) + int(marks.at(replaced)) + int(marks.at(deleted)) + int(marks.at(joined)));

        const RealignedKey key = realignKey(alignment, marks);
        QCOMPARE(key.marks, expected);
        QCOMPARE(key.dropped, dropped);
    }
    QCOMPARE(realignKey(alignment, keys.at(0)).dropped, 1); // the infinitive deleted
    QVERIFY(realignKey(alignment, keys.at(4)).dropped >= 1); // the passive word replaced
}

void TestKeyRealign::notice_data()
{
    QTest::addColumn<int>("dropped");
    QTest::addColumn<QString>("notice");

    QTest::newRow("none") << 0 << QString();
    QTest::newRow("one") << 1 << u"ключ «страдат. залог»: 1 отметка снята, слово изменено"_s;
    QTest::newRow("two") << 2 << u"ключ «страдат. залог»: 2 отметки сняты, слова изменены"_s;
    QTest::newRow("five") << 5 << u"ключ «страдат. залог»: 5 отметок снято, слова изменены"_s;
    QTest::newRow("eleven") << 11 << u"ключ «страдат. залог»: 11 отметок снято, слова изменены"_s;
    QTest::newRow("twenty-one") << 21 << u"ключ «страдат. залог»: 21 отметка снята, слова изменены"_s;
}

void TestKeyRealign::notice()
{
    QFETCH(int, dropped);
    QFETCH(QString, notice);

    QCOMPARE(droppedMarksNotice(u"страдат. залог"_s, dropped), notice);
}

QTEST_GUILESS_MAIN(TestKeyRealign)
#include "tst_keyrealign.moc"
