/*
 * Compares the five answer keys of the sample lesson with the lists in its README.md. initTestCase
 * loads the lesson text and parses the README once; each row then reads one key through the
 * program's own loader, turns its marks into a map from label to word and compares that with the
 * README's map. The word count and the set of categories are checked before the rows run, since
 * both sides must number the words alike.
 */
#include "exercises/AnswerKey.h"
#include "reading/LessonText.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// The lesson README's lists: under "### flagN.dll: ..." every marked label
// as "- label: label text".
struct ReadmeKeys
{
    // -1 means not found yet. It also makes the first match win when the README states the count
    // again.
    int wordCount = -1;
    QMap<int, QMap<int, QString>> marked; // category -> label -> text
};

// A README that can't be opened gives the default values, and the word count of -1 then fails the
// comparison in initTestCase.
ReadmeKeys readmeKeys(const QString &path)
{
    ReadmeKeys keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    static const QRegularExpression count(u"WordCount = (\\d+)"_s);
    static const QRegularExpression heading(u"^### flag(\\d)\\.dll\\b"_s);
    static const QRegularExpression item(u"^- (\\d+): (.+)$"_s);
    int category = 0;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString text = line.trimmed();
        if (const QRegularExpressionMatch m = count.match(text); m.hasMatch() && keys.wordCount < 0)
            keys.wordCount = m.captured(1).toInt();
        if (const QRegularExpressionMatch m = heading.match(text); m.hasMatch()) {
            category = m.captured(1).toInt();
            keys.marked[category]; // a heading with no items still counts
        } else if (text.startsWith(u"#")) {
            // Another heading closes the list, so numbered items below it are not added to the
            // last key.
            category = 0;
        } else if (const QRegularExpressionMatch entry = item.match(text); entry.hasMatch() && category > 0) {
            keys.marked[category].insert(entry.captured(1).toInt(), entry.captured(2));
        }
    }
    return keys;
}

} // namespace

class TestSampleKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keysMarkTheWordsTheReadmeLists_data();
    void keysMarkTheWordsTheReadmeLists();

private:
    std::unique_ptr<SharedState> m_state = std::make_unique<SharedState>();
    ReadmeKeys m_readme;
};

void TestSampleKeys::initTestCase()
{
    const QString lesson = QStringLiteral(UROK_SAMPLE_LESSON);
    const FileResult loaded = loadLessonTextFile(lesson, *m_state);
    QVERIFY2(loaded.ok(), qPrintable(loaded.reason));
    m_readme = readmeKeys(QDir(lesson).filePath(u"README.md"_s));
    // A README written for another text is caught here, before its labels are compared.
    QCOMPARE(m_readme.wordCount, int(m_state->WordCount));
    QCOMPARE(m_readme.marked.keys(), QList<int>({ 1, 2, 3, 4, 5 }));
}

void TestSampleKeys::keysMarkTheWordsTheReadmeLists_data()
{
    QTest::addColumn<int>("category");
    for (int category = 1; category <= 5; ++category)
        QTest::addRow("flag%d.dll", category) << category;
}

void TestSampleKeys::keysMarkTheWordsTheReadmeLists()
{
    QFETCH(int, category);
    // Through the hunt's own reader, as Task 4 reads the key.
    auto key = std::make_unique<AnswerKeyEntries>();
    const FileResult read = LoadAnswerKey(*key, QStringLiteral(UROK_SAMPLE_LESSON), category);
    QVERIFY2(read.ok(), qPrintable(read.warningLine()));

    QMap<int, QString> marked;
    // The index in the key is the label itself, while Words counts from 0: label 1 shows Words[0].
    // Label 0 has no word, so a mark there gets a null text.
    for (int label = 0; label < int(key->size()); ++label) {
        if ((*key)[size_t(label)] == u"1")
            marked.insert(label, label >= 1 ? m_state->Words[size_t(label - 1)] : QString());
    }
    const QMap<int, QString> listed = m_readme.marked.value(category);
    // Two empty maps would compare equal, so a list without items must fail here.
    QVERIFY(!listed.isEmpty());
    QCOMPARE(marked.keys(), listed.keys());
    // Label k shows line k of tt.dll, punctuation and all.
    QCOMPARE(marked, listed);
}

QTEST_GUILESS_MAIN(TestSampleKeys)
#include "tst_lessoncheck_samplekeys.moc"
