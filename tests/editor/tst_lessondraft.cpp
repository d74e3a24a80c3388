/*
 * Loads a lesson folder into a LessonDraft, changes it through the setters, saves it and compares
 * the files on disk with what the draft says it wrote. The usual path is a fresh copy of the
 * sample lesson in a temporary folder, its files given an old time, then load, edit, save and a
 * second look through the program's own readers. Bytes and modification times are both checked, so
 * a file rewritten with the same content still shows. Each test builds its own folder and draft,
 * and they share nothing but constants and helpers.
 */
#include "editor/LessonDraft.h"

#include "exercises/AnswerKey.h"
#include "exercises/Cards.h"
#include "exercises/GrammarHunt.h"
#include "io/LessonFileNames.h"
#include "io/TextCodec.h"
#include "reading/LessonText.h"

#include "support/EnforcedPermissions.h"
#include "support/FileLimits.h"
#include "support/Files.h"
#include "support/SampleLesson.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList DraftFiles { u"tt.dll"_s, u"flag1.dll"_s, u"flag2.dll"_s, u"flag3.dll"_s, u"flag4.dll"_s,
    u"flag5.dll"_s, u"vop.dll"_s, u"predloj.dll"_s, u"slovar1.htm"_s, u"translate.htm"_s };

// A whole second in UTC, so the value survives file systems that store coarse times and does not
// shift with the local zone. QDateTime compares moments, so the local time that lastModified()
// gives can still equal it.
const QDateTime LongAgo = QDateTime(QDate(2001, 9, 1), QTime(8, 0), Qt::UTC);

// Gives every file of `dir` an old modification time, so that a file the
// draft writes shows by its time as well as by its bytes.
void ageFiles(const QString &dir)
{
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files)) {
        // The time can only be set through an open file. ReadWrite does not truncate, so the bytes
        // stay as they were.
        QFile file(info.filePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(LongAgo, QFileDevice::FileModificationTime));
    }
}

// The names of the files in `dir` whose time is no longer the old one.
QStringList touchedFiles(const QString &dir)
{
    QStringList touched;
    // Sorted by name, so callers must compare with a sorted list and not with one in saving order.
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::Files, QDir::Name)) {
        if (info.lastModified() != LongAgo)
            touched << info.fileName();
    }
    return touched;
}

QString samplePath(const QString &name)
{
    return QDir(QStringLiteral(UROK_SAMPLE_LESSON)).filePath(name);
}

// Returns null when the text is refused, so a caller has to check the pointer before it looks at
// Words.
std::unique_ptr<SharedState> readText(const QString &path)
{
    auto state = std::make_unique<SharedState>();
    const FileResult read = readLessonText(readFile(path), *state);
    return read.ok() ? std::move(state) : nullptr;
}

// What the key file says of labels 0 to `wordCount`, as the hunt reads it.
KeyMarks readKey(const QString &path, int wordCount)
{
    // The entries start out empty. A label the file says nothing of therefore counts as unmarked,
    // since only "1" is a mark.
    AnswerKeyEntries entries {};
    // An empty list can't equal a draft's marks, which include label 0, so a key that fails to
    // read fails the comparison too.
    if (!readAnswerKey(readFile(path), entries))
        return {};
    KeyMarks marks;
    // The upper bound is included: 416 lines of text give 417 marks, labels 0 to 416.
    for (int k = 0; k <= wordCount; ++k)
        marks << (entries.at(size_t(k)) == u"1");
    return marks;
}

CardItems readItems(const QString &path)
{
    CardItems items {};
    readCardItems(readFile(path), items);
    return items;
}

// One value for each row of editsReadBack_data(). A new value needs a row there and a case in both
// switches of editsReadBack(), the one that makes the edit and the one that checks it.
enum class Edit { Title, WordReplaced, WordAdded, Question, SentenceHeader, KeyMarks, Page };

} // namespace

// QtTest carries the column values in QVariant, so both types must be known to the meta-type
// system. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(DraftPart)

class TestLessonDraft : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds the tests as private slots. A slot whose name ends in _data fills the table for
    // the test of the same name, which then runs once for each row.
    void unchangedSampleWritesNothing();
    void editsReadBack_data();
    void editsReadBack();
    void newLessonFilesAreWindows1251WithCrLf();
    void rewrittenFilesKeepTheirEncodingAndLineEnds_data();
    void rewrittenFilesKeepTheirEncodingAndLineEnds();
    void keysFollowTheText();
    void refusesWhatAFileCannotHold_data();
    void refusesWhatAFileCannotHold();
    void unreadableFilesAreNamedAndLeftAlone();
#ifdef Q_OS_UNIX
    void writeFailureNamesTheFileAndThoseWritten();
    void readOnlyFolderSavesACopy();
#endif
};

void TestLessonDraft::unchangedSampleWritesNothing()
{
    // The folder and all in it are removed when this object goes out of scope, so it must outlive
    // the draft's work on the files.
    QTemporaryDir dir;
    QVERIFY(copySampleLesson(dir.path()));
    ageFiles(dir.path());

    LessonDraft draft = LessonDraft::load(dir.path());
    QVERIFY(draft.readFailures().isEmpty());
    // The count takes in every line of tt.dll, the title and the paragraph marks "#" among them,
    // not just the words of the text.
    QCOMPARE(draft.wordCount(), 416);
    QCOMPARE(draft.title(), u"The Iron Lady of Paris"_s);
    QVERIFY(draft.text().startsWith(u"In 1886 the French government decided"_s));
    QCOMPARE(draft.list(CardList::Questions).items.at(0), u"Why was the Eiffel Tower built?"_s);
    QVERIFY(draft.folderWritable());

    // The text typed again in another spacing is the same lesson: converting
    // it gives the sample's very lines, and nothing is to be written.
    draft.setText(u"  "_s + draft.text().replace(u"\n\n"_s, u"\r\n \r\n\r\n"_s).replace(u' ', u"\t "_s) + u"\n"_s);
    // Spaces around the title don't count as a change, or changedFiles() below would name tt.dll.
    draft.setTitle(u" The Iron Lady of Paris "_s);
    QVERIFY(draft.problems().isEmpty());
    QCOMPARE(draft.changedFiles(), QStringList());

    const DraftSaveResult saved = draft.save();
    QVERIFY2(saved.ok(), qPrintable(saved.reason));
    QCOMPARE(saved.written, QStringList());
    QCOMPARE(touchedFiles(dir.path()), QStringList());
    for (const QString &name : QDir(QStringLiteral(UROK_SAMPLE_LESSON)).entryList(QDir::Files))
        QCOMPARE(readFile(QDir(dir.path()).filePath(name)), readFile(samplePath(name)));
    // Hidden files are listed as well, so that a temporary file left behind by a save would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QDir(QStringLiteral(UROK_SAMPLE_LESSON)).entryList(QDir::Files | QDir::Hidden));
}

void TestLessonDraft::editsReadBack_data()
{
    // "written" lists the files in the order the draft saves them: the text, the keys, the lists,
    // then the pages.
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("written");

    const QStringList everyKey { u"flag1.dll"_s, u"flag2.dll"_s, u"flag3.dll"_s, u"flag4.dll"_s, u"flag5.dll"_s };
    QTest::newRow("title") << Edit::Title << QStringList { u"tt.dll"_s };
    // This row rests on no key marking the word "1886". Changing a marked word drops its mark, and
    // then that key would have to be written too.
    QTest::newRow("a word replaced: the keys stay") << Edit::WordReplaced << QStringList { u"tt.dll"_s };
    // A key holds one line for each label, so a longer text changes the length of all five keys
    // even where no mark is added.
    QTest::newRow("a word added: the keys follow") << Edit::WordAdded << QStringList { u"tt.dll"_s } + everyKey;
    QTest::newRow("a question") << Edit::Question << QStringList { u"vop.dll"_s };
    QTest::newRow("the sentences' header") << Edit::SentenceHeader << QStringList { u"predloj.dll"_s };
    QTest::newRow("a key's marks") << Edit::KeyMarks << QStringList { u"flag4.dll"_s };
    QTest::newRow("the dictionary page") << Edit::Page << QStringList { u"slovar1.htm"_s };
}

void TestLessonDraft::editsReadBack()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, written);

    QTemporaryDir dir;
    QVERIFY(copySampleLesson(dir.path()));
    ageFiles(dir.path());
    LessonDraft draft = LessonDraft::load(dir.path());
    // Both lambdas hold references to `dir` and `draft`, so `edited` works on the draft's text as
    // it is at the call.
    const auto file = [&](const QString &name) { return QDir(dir.path()).filePath(name); };
    // The first place of `from` in the text becomes `to`.
    const auto edited = [&](const QString &from, const QString &to) {
        QString text = draft.text();
        return text.replace(text.indexOf(from), from.size(), to);
    };

    switch (edit) {
    case Edit::Title:
        draft.setTitle(u"Железная леди Парижа"_s);
        break;
    case Edit::WordReplaced:
        draft.setText(edited(u"In 1886"_s, u"In 1887"_s));
        break;
    case Edit::WordAdded:
        draft.setText(edited(u"the French government"_s, u"the new French government"_s));
        break;
    case Edit::Question: {
        DraftList questions = draft.list(CardList::Questions);
        // The padding is there on purpose: the file is expected to hold the question without it,
        // and so is the draft's own list after the save.
        questions.items[2] = u"  Who designed the tower?  "_s;
        draft.setList(CardList::Questions, questions);
        break;
    }
    case Edit::SentenceHeader: {
        DraftList sentences = draft.list(CardList::Sentences);
        sentences.header = u"Переведите на английский"_s;
        draft.setList(CardList::Sentences, sentences);
        break;
    }
    case Edit::KeyMarks: {
        KeyMarks marks = draft.keyMarks(4);
        // The marks are flipped, not set, so the key changes whatever the sample holds. Label 416
        // is the last one, which tests the end of the range.
        marks[7] = !marks[7];
        marks[416] = !marks[416];
        draft.setKeyMarks(4, marks);
        break;
    }
    case Edit::Page:
        // Pages are handled as raw bytes, with no text codec between, so the bytes set here must
        // come back unchanged from the file.
        draft.setPage(DraftPage::Dictionary, "<html><body>\xD1\xEB\xEE\xE2\xE0\xF0\xFC</body></html>\r\n");
        break;
    }
    // Asked before the save, changedFiles() has to foretell exactly what save() then reports as
    // written.
    QCOMPARE(draft.changedFiles(), written);
    const DraftSaveResult saved = draft.save();
    QVERIFY2(saved.ok(), qPrintable(saved.reason));
    QCOMPARE(saved.written, written);
    // touchedFiles() sorts by name while `written` keeps the saving order. For an added word that
    // is tt.dll first, against flag1.dll first in the sorted list.
    QStringList sortedWritten = written;
    sortedWritten.sort();
    QCOMPARE(touchedFiles(dir.path()), sortedWritten);
    // A successful save makes the saved state the new base, so nothing is left to write.
    QVERIFY(draft.changedFiles().isEmpty());

    // The program's own readers find the edited values.
    const std::unique_ptr<SharedState> text = readText(file(u"tt.dll"_s));
    QVERIFY(text);
    QCOMPARE(int(text->WordCount), draft.wordCount());
    for (int k = 0; k < draft.wordCount(); ++k)
        QCOMPARE(text->Words.at(size_t(k)), draft.lines().at(k));
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(readKey(file(answerKeyFileName(c)), draft.wordCount()), draft.keyMarks(c));
    QCOMPARE(readItems(file(u"vop.dll"_s)), draft.list(CardList::Questions).items);
    QCOMPARE(readItems(file(u"predloj.dll"_s)), draft.list(CardList::Sentences).items);
    QCOMPARE(readFile(file(u"slovar1.htm"_s)), draft.page(DraftPage::Dictionary));
    for (const QString &name : DraftFiles) {
        // The files the edit doesn't concern must match the sample byte for byte, which the
        // readers alone would not prove.
        if (!written.contains(name))
            QCOMPARE(readFile(file(name)), readFile(samplePath(name)));
    }

    // And what was edited is what the edit said.
    switch (edit) {
    case Edit::Title:
        QCOMPARE(text->Words.at(0), u"Железная леди Парижа"_s);
        QCOMPARE(draft.wordCount(), 416);
        break;
    case Edit::WordReplaced:
        // Words holds the lines of tt.dll from 0: the title, "#", "In", then the year at 3.
        QCOMPARE(text->Words.at(3), u"1887"_s);
        QCOMPARE(draft.wordCount(), 416);
        break;
    case Edit::WordAdded:
        // The lines run title, "#", "In", "1886", "the", so the new word lands at 5 and pushes
        // "French" from 5 to 6.
        QCOMPARE(text->Words.at(5), u"new"_s);
        QCOMPARE(text->Words.at(6), u"French"_s);
        QCOMPARE(draft.wordCount(), 417);
        break;
    case Edit::Question:
        QCOMPARE(readItems(file(u"vop.dll"_s)).at(2), u"Who designed the tower?"_s);
        break;
    case Edit::SentenceHeader: {
        // The items stay as they were, byte for byte.
        const QByteArray sample = readFile(samplePath(u"predloj.dll"_s));
        // Everything after the sample's first line end is its list of items. Only the header line
        // before it is replaced.
        QCOMPARE(readFile(file(u"predloj.dll"_s)),
            encodeCp1251(u"Переведите на английский\r\n"_s) + sample.mid(sample.indexOf('\n') + 1));
    } break;
    case Edit::KeyMarks:
        QCOMPARE(readKey(file(u"flag4.dll"_s), 416).at(7), !readKey(samplePath(u"flag4.dll"_s), 416).at(7));
        QCOMPARE(readKey(file(u"flag4.dll"_s), 416).at(416), !readKey(samplePath(u"flag4.dll"_s), 416).at(416));
        // The start of the file lies before the line of label 7, so flipping that mark must leave
        // it alone.
        QVERIFY(readFile(file(u"flag4.dll"_s)).startsWith(readFile(samplePath(u"flag4.dll"_s)).left(20)));
        break;
    case Edit::Page:
        // The comparison of slovar1.htm with draft.page() above has already covered this edit.
        break;
    }

    // A draft loaded afresh holds the same lesson.
    const LessonDraft again = LessonDraft::load(dir.path());
    QCOMPARE(again.lines(), draft.lines());
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(again.keyMarks(c), draft.keyMarks(c));
    QCOMPARE(again.list(CardList::Questions), draft.list(CardList::Questions));
    QCOMPARE(again.list(CardList::Sentences), draft.list(CardList::Sentences));
    QCOMPARE(again.page(DraftPage::Dictionary), draft.page(DraftPage::Dictionary));
}

void TestLessonDraft::newLessonFilesAreWindows1251WithCrLf()
{
    QTemporaryDir dir;
    // An empty folder is a valid start: missing files are neither read failures nor changes
    // waiting to be saved.
    LessonDraft draft = LessonDraft::load(dir.path());
    QVERIFY(draft.readFailures().isEmpty());
    QCOMPARE(draft.wordCount(), 0);
    QCOMPARE(draft.changedFiles(), QStringList());

    draft.setTitle(u"Урок"_s);
    // A single line break only parts words, while a run of blank lines makes one paragraph mark.
    // With the title and the mark after it this gives seven lines: Урок, #, One, two, three., #,
    // Four.
    draft.setText(u"One  two\nthree.\n\n\nFour\n"_s);
    DraftList questions;
    questions.header = u"Вопросы"_s;
    questions.items[0] = u"Why?"_s;
    draft.setList(CardList::Questions, questions);
    KeyMarks marks = draft.keyMarks(2);
    marks[3] = true;
    draft.setKeyMarks(2, marks);

    const DraftSaveResult saved = draft.save();
    QVERIFY2(saved.ok(), qPrintable(saved.reason));
    // The keys come with the text, so that Task 4 runs; the pages and the
    // sentences are nothing yet and are not written.
    QCOMPARE(saved.written,
        (QStringList { u"tt.dll"_s, u"flag1.dll"_s, u"flag2.dll"_s, u"flag3.dll"_s, u"flag4.dll"_s, u"flag5.dll"_s,
            u"vop.dll"_s }));
    QCOMPARE(
        readFile(dir.filePath(u"tt.dll"_s)), encodeCp1251(u"Урок\r\n#\r\nOne\r\ntwo\r\nthree.\r\n#\r\nFour\r\n"_s));
    // The first line is the category's name and the digits are labels 0 to 7, so the mark on label
    // 3 is the fourth digit.
    QCOMPARE(readFile(dir.filePath(u"flag2.dll"_s)),
        encodeCp1251(u"герундий\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n"_s));
    QCOMPARE(
        readFile(dir.filePath(u"flag5.dll"_s)), encodeCp1251(huntCategoryName(5) + u"\r\n"_s + u"0\r\n"_s.repeated(8)));
    // The list has fifteen places, and the fourteen unused ones are written as empty lines.
    QCOMPARE(
        readFile(dir.filePath(u"vop.dll"_s)), encodeCp1251(u"Вопросы\r\nWhy?\r\n"_s) + QByteArray("\r\n").repeated(14));
    QVERIFY(!QFile::exists(dir.filePath(u"predloj.dll"_s)));
    QVERIFY(!QFile::exists(dir.filePath(u"slovar1.htm"_s)));
}

void TestLessonDraft::rewrittenFilesKeepTheirEncodingAndLineEnds_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The old file has no line end after its last item. The rewritten one gets it, because every
    // item is written as a full line.
    QTest::newRow("Windows-1251, CR LF") << encodeCp1251(u"Вопросы\r\nОдин\r\nДва"_s)
                                         << encodeCp1251(u"Вопросы\r\nОдин\r\nТри\r\n"_s);
    QTest::newRow("UTF-8 with a BOM, LF") << (QByteArray("\xEF\xBB\xBF") + u"Вопросы\nОдин\nДва\n"_s.toUtf8())
                                          << (QByteArray("\xEF\xBB\xBF") + u"Вопросы\nОдин\nТри\n"_s.toUtf8());
    QTest::newRow("UTF-8 without a BOM, CR LF")
        << u"Вопросы\r\nОдин\r\nДва\r\n"_s.toUtf8() << u"Вопросы\r\nОдин\r\nТри\r\n"_s.toUtf8();
    // Plain ASCII bytes give no hint of the encoding, so a Cyrillic item added to such a file is
    // expected in Windows-1251, while the LF line ends stay.
    QTest::newRow("ASCII, LF") << QByteArray("Q\nOne\nTwo\n") << QByteArray("Q\nOne\n") + encodeCp1251(u"Три\n"_s);
}

void TestLessonDraft::rewrittenFilesKeepTheirEncodingAndLineEnds()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    writeFile(dir.filePath(u"vop.dll"_s), before);
    LessonDraft draft = LessonDraft::load(dir.path());
    DraftList questions = draft.list(CardList::Questions);
    questions.items[1] = u"Три"_s;
    draft.setList(CardList::Questions, questions);
    QVERIFY(draft.save().ok());
    // Fifteen items are written: the fourteen empty ones after the second.
    const QByteArray lineEnd = before.contains("\r\n") ? "\r\n" : "\n";
    // `after` already holds the header and the first two items, so 15 - 2 = 13 bare line ends
    // follow.
    QCOMPARE(readFile(dir.filePath(u"vop.dll"_s)), after + lineEnd.repeated(13));
}

void TestLessonDraft::keysFollowTheText()
{
    QTemporaryDir dir;
    QVERIFY(copySampleLesson(dir.path()));
    LessonDraft draft = LessonDraft::load(dir.path());
    QList<KeyMarks> loaded;
    for (int c = 1; c <= 5; ++c) {
        loaded << draft.keyMarks(c);
        QCOMPARE(loaded.last().size(), 417);
        // Each key must mark something past label 0, or the checks that marks stay on their words
        // would pass with nothing to keep.
        QVERIFY(std::count(loaded.last().cbegin() + 1, loaded.last().cend(), true) > 0);
    }
    const QString text = draft.text();

    // Words added at the end: every mark stays on its word, the new words
    // are unmarked.
    draft.setText(text + u" The end."_s);
    QCOMPARE(draft.wordCount(), 418);
    for (int c = 1; c <= 5; ++c) {
        QCOMPARE(draft.droppedMarks(c), 0);
        KeyMarks expected = loaded.at(c - 1);
        // Two words were added, so labels 417 and 418 appear, both unmarked. The marks before them
        // must be the ones loaded.
        expected << false << false;
        QCOMPARE(draft.keyMarks(c), expected);
    }

    // The first word a key marks is changed: that mark goes, and comes back
    // when the word does.
    const KeyMarks passive = loaded.at(4);
    // The search starts at label 2 because label 1 is the title, which setText() doesn't change.
    // With no mark found the result is the list's size, which the next check catches.
    const int label = int(std::find(passive.cbegin() + 2, passive.cend(), true) - passive.cbegin());
    QVERIFY(label < passive.size());
    // Label k is line k - 1 of tt.dll; the text's words are its lines after
    // the title but for the paragraph marks "#".
    int word = 0;
    // Counts the words before the marked line. In a text with the lines title, #, One, two,
    // three., #, Four, label 7 gives i from 1 to 5 and three words, so "Four" is word 3 counted
    // from 0.
    for (int i = 1; i < label - 1; ++i)
        word += draft.lines().at(i) != u"#" ? 1 : 0;
    const QString longer = draft.text();
    QString changed;
    int seen = 0;
    static const QRegularExpression words(u"\\S+"_s);
    for (QRegularExpressionMatchIterator it = words.globalMatch(longer); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Matches are counted from 0, as `word` is. The comparison below confirms that the word
        // found in the text is the very line the label stands for.
        if (seen++ == word) {
            QCOMPARE(m.captured(), draft.lines().at(label - 1));
            changed = longer.first(m.capturedStart()) + u"Changed"_s + longer.sliced(m.capturedEnd());
            break;
        }
    }
    QVERIFY(!changed.isEmpty());
    draft.setText(changed);
    QCOMPARE(draft.droppedMarks(5), 1);
    QVERIFY(!draft.keyMarks(5).at(label));
    // The draft still remembers the mark while nothing has been saved, so putting the old word
    // back restores it.
    draft.setText(longer);
    QCOMPARE(draft.droppedMarks(5), 0);
    QVERIFY(draft.keyMarks(5).at(label));

    draft.setText(changed);
    QVERIFY(draft.save().ok());
    for (int c = 1; c <= 5; ++c) {
        // Saving makes the present marks the base, so the count of dropped marks returns to 0
        // although the mark itself is gone for good.
        QCOMPARE(draft.droppedMarks(c), 0);
        QCOMPARE(readKey(dir.filePath(answerKeyFileName(c)), draft.wordCount()), draft.keyMarks(c));
    }
    QVERIFY(!readKey(dir.filePath(answerKeyFileName(5)), draft.wordCount()).at(label));
}

void TestLessonDraft::refusesWhatAFileCannotHold_data()
{
    QTest::addColumn<DraftPart>("part");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("reason");

    // Row and column count from 1, the offset from 0: "é" is the fourth letter, hence column 4 and
    // offset 3.
    QTest::newRow("an accented letter in the title")
        << DraftPart::Title << u"Café de Paris"_s << 1 << 1 << 4 << 3 << u"символа «é» (U+00E9) нет"_s;
    // CR LF ends one row but counts as two in the offset: 7 for "One two", 4 for the two line ends
    // and 9 for "three caf" make 20.
    QTest::newRow("an accented letter in the text")
        << DraftPart::Text << u"One two\r\n\r\nthree café"_s << 1 << 3 << 10 << 20 << u"символа «é» (U+00E9) нет"_s;
    // The first character of the second line is a problem too, hence the count of 2. It takes two
    // UTF-16 units, so "ā" is at column 3 but offset 6: 3 for "ok" and its line end, 2 for the
    // pair, 1 for the space.
    QTest::newRow("a character beyond 16 bits is one place")
        << DraftPart::Text << u"ok\n😀 ā"_s << 2 << 2 << 3 << 6 << u"символа «ā» (U+0101) нет"_s;
    // A word that is just "#" would read back as a paragraph mark, so it can't stand in the text.
    QTest::newRow("a word \"#\"") << DraftPart::Text << u"Item # 5"_s << 1 << 1 << 6 << 5 << u"слово «#»"_s;
    QTest::newRow("a control character in a question")
        << DraftPart::Questions << u"Why\x01?"_s << 1 << 4 << 4 << 3 << u"управляющий символ U+0001"_s;
    // For a list the row is the item's number, so it stays 4 whatever the item holds. A line break
    // here would split one item into two lines of the file.
    QTest::newRow("a line break in a sentence")
        << DraftPart::Sentences << u"Первая\nвторая"_s << 1 << 4 << 7 << 6 << u"управляющий символ U+000A"_s;
}

void TestLessonDraft::refusesWhatAFileCannotHold()
{
    QFETCH(DraftPart, part);
    QFETCH(QString, value);
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, offset);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(copySampleLesson(dir.path()));
    ageFiles(dir.path());
    LessonDraft draft = LessonDraft::load(dir.path());
    if (part == DraftPart::Title) {
        draft.setTitle(value);
    } else if (part == DraftPart::Text) {
        draft.setText(value);
    } else {
        const CardList which = part == DraftPart::Questions ? CardList::Questions : CardList::Sentences;
        DraftList list = draft.list(which);
        // Rows count from 1 and items from 0, so row 4 goes into items[3].
        list.items[size_t(row - 1)] = value;
        draft.setList(which, list);
    }

    const QList<DraftProblem> problems = draft.problems();
    QCOMPARE(problems.size(), count);
    // The last problem is the one described in the table. Only the row with two problems has
    // another before it.
    const DraftProblem &problem = problems.last();
    QCOMPARE(problem.part, part);
    QCOMPARE(problem.row, row);
    QCOMPARE(problem.column, column);
    QCOMPARE(problem.offset, qsizetype(offset));
    QVERIFY2(problem.reason.startsWith(reason), qPrintable(problem.reason));

    const DraftSaveResult saved = draft.save();
    QCOMPARE(saved.code, DraftSaveResult::Code::Refused);
    QCOMPARE(saved.problems.size(), count);
    // The reason shown for the whole save must point at the first problem, even when there are
    // several.
    QVERIFY2(saved.reason.contains(problems.first().place()), qPrintable(saved.reason));
    QVERIFY(saved.written.isEmpty());
    // One bad part stops the whole save, so no file may carry a new time.
    QCOMPARE(touchedFiles(dir.path()), QStringList());
}

void TestLessonDraft::unreadableFilesAreNamedAndLeftAlone()
{
    QTemporaryDir dir;
    // The names given here are left out of the copy: flag2.dll to make room for a folder of that
    // name, vop.dll to have a missing file.
    QVERIFY(copySampleLesson(dir.path(), { u"flag2.dll"_s, u"vop.dll"_s }));
    QVERIFY(QDir(dir.path()).mkdir(u"flag2.dll"_s));
    // More lines than the program reads: the store refuses the text.
    QByteArray tooLong = readFile(dir.filePath(u"tt.dll"_s));
    // From 416 to 1000 inclusive is 585 lines, which brings the file to 1001, one more than the
    // limit.
    for (int n = 416; n <= 1000; ++n)
        tooLong += "more\r\n";
    writeFile(dir.filePath(u"tt.dll"_s), tooLong);

    LessonDraft draft = LessonDraft::load(dir.path());
    QCOMPARE(draft.readFailures().size(), 2);
    QCOMPARE(draft.readFailures().at(0).path, dir.filePath(u"tt.dll"_s));
    QCOMPARE(draft.readFailures().at(0).reason, u"в файле больше 1000 строк"_s);
    QCOMPARE(draft.readFailures().at(1).path, dir.filePath(u"flag2.dll"_s));
    QCOMPARE(draft.readFailures().at(1).reason, u"это папка, а не файл"_s);
    // A missing file is a new part, no failure.
    QCOMPARE(draft.list(CardList::Questions), DraftList());
    QCOMPARE(draft.wordCount(), 0);
    // Parts that failed to load don't count as changed. Otherwise a save would put an empty part
    // over a file the user still has.
    QCOMPARE(draft.changedFiles(), QStringList());

    // The text set anew replaces the one that could not be read; the key
    // that could not be read is left as it is.
    draft.setText(u"A short text."_s);
    draft.setTitle(u"Short"_s);
    QCOMPARE(draft.lines(), (QStringList { u"Short"_s, u"#"_s, u"A"_s, u"short"_s, u"text."_s }));
    const DraftSaveResult saved = draft.save();
    QVERIFY2(saved.ok(), qPrintable(saved.reason));
    // flag2.dll is missing from the list although the new text changes the length of every key: a
    // key that couldn't be read isn't written.
    QCOMPARE(
        saved.written, (QStringList { u"tt.dll"_s, u"flag1.dll"_s, u"flag3.dll"_s, u"flag4.dll"_s, u"flag5.dll"_s }));
    QVERIFY(QFileInfo(dir.filePath(u"flag2.dll"_s)).isDir());
    // Writing the new text settles the failure of tt.dll, so only the one for flag2.dll is left.
    QCOMPARE(draft.readFailures().size(), 1);
    QCOMPARE(readFile(dir.filePath(u"tt.dll"_s)), QByteArray("Short\r\n#\r\nA\r\nshort\r\ntext.\r\n"));
}

#ifdef Q_OS_UNIX
void TestLessonDraft::writeFailureNamesTheFileAndThoseWritten()
{
    QTemporaryDir dir;
    QVERIFY(copySampleLesson(dir.path()));
    ageFiles(dir.path());
    LessonDraft draft = LessonDraft::load(dir.path());
    draft.setTitle(u"The Iron Lady"_s);
    DraftList questions = draft.list(CardList::Questions);
    questions.items[0] = u"Why was it built?"_s;
    draft.setList(CardList::Questions, questions);
    // About 200 KB, well past the 64 KB limit set below, while the text and the questions fit
    // within it.
    const QByteArray bigPage = "<html><body>" + QByteArray(200 * 1024, 'x') + "</body></html>";
    draft.setPage(DraftPage::Dictionary, bigPage);

    {
        // The limit holds only for this block. The second save below needs it gone to succeed.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.ok());
        const DraftSaveResult saved = draft.save();
        QCOMPARE(saved.code, DraftSaveResult::Code::Failed);
        QCOMPARE(saved.failedFile, u"slovar1.htm"_s);
        // The page comes after the text and the lists in saving order, so two files are already on
        // disk when it fails.
        QCOMPARE(saved.written, (QStringList { u"tt.dll"_s, u"vop.dll"_s }));
        QVERIFY2(saved.reason.startsWith(u"Файл slovar1.htm не записан: "_s), qPrintable(saved.reason));
        QVERIFY2(saved.reason.endsWith(u"Уже записаны: tt.dll, vop.dll."_s), qPrintable(saved.reason));
    }
    // The page is whole as it was, nothing is left beside it, and what was
    // written is not written again.
    QCOMPARE(readFile(dir.filePath(u"slovar1.htm"_s)), readFile(samplePath(u"slovar1.htm"_s)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QDir(QStringLiteral(UROK_SAMPLE_LESSON)).entryList(QDir::Files | QDir::Hidden));
    // The files that were written are settled even though the save as a whole failed. Only the
    // page still waits.
    QCOMPARE(draft.changedFiles(), QStringList { u"slovar1.htm"_s });
    const DraftSaveResult again = draft.save();
    QVERIFY2(again.ok(), qPrintable(again.reason));
    QCOMPARE(again.written, QStringList { u"slovar1.htm"_s });
    QCOMPARE(readFile(dir.filePath(u"slovar1.htm"_s)), bigPage);
}

void TestLessonDraft::readOnlyFolderSavesACopy()
{
    QTemporaryDir share;
    QTemporaryDir elsewhere;
    QVERIFY(copySampleLesson(share.path()));
    // A word processor's page keeps its pictures in a folder of its own; a
    // link in the folder is no file of the lesson's.
    QVERIFY(QDir(share.path()).mkdir(u"slovar1.files"_s));
    const QByteArray picture("\x89PNG\r\n\x1a\n picture");
    QVERIFY(writeBytes(QDir(share.path()).filePath(u"slovar1.files/image001.png"_s), picture));
    const QString outside = elsewhere.filePath(u"outside.htm"_s);
    QVERIFY(writeBytes(outside, "<p>not the lesson's</p>"));
    QVERIFY(QFile::link(outside, QDir(share.path()).filePath(u"elsewhere.htm"_s)));
    // Done while the folder can still be written to, and before the load, so any later write to
    // the shared folder shows.
    ageFiles(share.path());
    LessonDraft draft = LessonDraft::load(share.path());
    DraftList sentences = draft.list(CardList::Sentences);
    sentences.items[14] = u"Башня стоит в Париже."_s;
    draft.setList(CardList::Sentences, sentences);

    QVERIFY(QFile::setPermissions(share.path(),
        QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Gives the write permission back on every way out, a failed check or a skip included.
    // Declared after `share`, it runs before that folder is removed, which needs the permission.
    const auto writable = qScopeGuard(
        [&] { QFile::setPermissions(share.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
    {
        const EnforcedPermissions enforced;
        // Some accounts, such as root, may write whatever the modes say. The refusal can't be
        // tested then, so the test is skipped.
        if (EnforcedPermissions::canCreateIn(share.path()))
            QSKIP("file modes are not enforced here");
        // The draft was loaded while the folder was still writable, so this has to reflect the
        // present state, not the one at loading.
        QVERIFY(!draft.folderWritable());
        const DraftSaveResult refused = draft.save();
        QCOMPARE(refused.code, DraftSaveResult::Code::ReadOnly);
        QVERIFY(refused.written.isEmpty());
        QVERIFY2(refused.reason.contains(u"только для чтения"_s), qPrintable(refused.reason));

        // A folder that holds a lesson is not a place for the copy.
        const DraftSaveResult onLesson = draft.saveCopyTo(share.path());
        QCOMPARE(onLesson.code, DraftSaveResult::Code::Failed);
        QVERIFY(onLesson.written.isEmpty());

        const QString copy = elsewhere.filePath(u"копия"_s);
        const DraftSaveResult copied = draft.saveCopyTo(copy);
        QVERIFY2(copied.ok(), qPrintable(copied.reason));
        QVERIFY(copied.notCopied.isEmpty());
        // A successful copy moves the draft to the new folder, which the last checks of this test
        // rely on.
        QCOMPARE(draft.folder(), copy);
        QVERIFY(draft.folderWritable());
        // Every file of the lesson is there, the grammar pages and the
        // settings among them; only the edited list differs.
        QStringList sampleFiles = QDir(share.path()).entryList(QDir::Files);
        // Drops names that are no part of a lesson, such as README.md and the link, so that the
        // count of 16 covers lesson files only.
        sampleFiles.removeIf([](const QString &name) { return !lessonFileNames().contains(name); });
        QCOMPARE(sampleFiles.size(), 16);
        // And all else the folder holds in plain files, in their folders.
        QStringList allFiles = QDir(share.path()).entryList(QDir::Files | QDir::NoSymLinks);
        // Makes sure the folder does hold a file outside the lesson's names, or the comparison
        // below would not show that such files are copied.
        QVERIFY(allFiles.contains(u"README.md"_s));
        QCOMPARE(QDir(copy).entryList(QDir::Files), allFiles);
        QCOMPARE(readFile(QDir(copy).filePath(u"slovar1.files/image001.png"_s)), picture);
        QVERIFY(!QFileInfo::exists(QDir(copy).filePath(u"elsewhere.htm"_s)));
        for (const QString &name : sampleFiles) {
            if (name == u"predloj.dll")
                QCOMPARE(readItems(QDir(copy).filePath(name)).at(14), u"Башня стоит в Париже."_s);
            else
                QCOMPARE(readFile(QDir(copy).filePath(name)), readFile(QDir(share.path()).filePath(name)));
        }
        // Neither the refused save nor the copying may have written to the shared folder.
        QCOMPARE(touchedFiles(share.path()), QStringList());

        // From now on the draft saves into the copy.
        draft.setTitle(u"Paris"_s);
        QCOMPARE(draft.save().written, QStringList { u"tt.dll"_s });
        QCOMPARE(readText(QDir(copy).filePath(u"tt.dll"_s))->Words.at(0), u"Paris"_s);
    }
}
#endif

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLessonDraft)
#include "tst_lessondraft.moc"
