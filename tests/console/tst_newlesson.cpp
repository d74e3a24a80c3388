/*
 * Runs the maker of new lessons on small texts and checks the folder it leaves, byte for byte
 * where the bytes are fixed. The table-driven tests write a text file into a temporary folder,
 * make a lesson from it and compare the result with a list of expected lines. The refusal and
 * failed-write tests take a snapshot of the folder before the run and demand the same snapshot
 * after it, so a leftover file fails them as surely as a changed one. Later tests go on from a
 * finished lesson: to the lesson check, to the real executable and to a shell that reads a printed
 * command back.
 */
#include "console/NewLesson.h"

#include "console/ConsoleText.h"
#include "console/LessonCheck.h"
#include "io/TextCodec.h"

#include "support/FileLimits.h"
#include "support/Files.h"
#include "support/LessonFixture.h"
#include "support/RunProcess.h"
#include "support/Utf16.h"
#include "support/ZipBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>

#include <functional>
#include <optional>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {

// Both paths are fixed at build time. Sample is handed to each run as the source of the grammar
// pages, and writesTheLesson compares the copies with the files in it.
const QString Sample = QStringLiteral(UROK_SAMPLE_LESSON);
const QString Documents = QStringLiteral(UROK_FIXTURES "/documents/");

// A .docx of these paragraphs, with more parts beside it.
QByteArray docxOf(const QStringList &paragraphs, const QList<ZipItem> &more = {})
{
    // Escaping turns &, <, > and double quotes into entities, so a test paragraph can hold them
    // and the XML stays well formed. An empty string still gives a paragraph, one with an empty
    // text run; the rows on paragraph numbers use that.
    QByteArray body;
    for (const QString &paragraph : paragraphs)
        body += "<w:p><w:r><w:t xml:space=\"preserve\">" + paragraph.toHtmlEscaped().toUtf8() + "</w:t></w:r></w:p>";
    ZipItem document;
    document.name = "word/document.xml";
    document.data = docxDocument(body);
    // The document part goes first and the extra parts follow it in the order given.
    return zipArchive(QList<ZipItem> { document } + more);
}

// Windows-1251 lines, each with CR LF.
QByteArray cp1251Lines(const QStringList &lines)
{
    // The last line gets its CR LF too, so { "T", "A" } becomes "T\r\nA\r\n", and an empty string
    // becomes a bare line end. The expected key files rely on that for their empty header.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += encodeCp1251(line) + "\r\n";
    return bytes;
}

// Every entry under `dir` (names with their bytes; folders and links too),
// or a mark when there is no such folder: what a refusal must leave alone.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keyed by path relative to `dir`, so two snapshots of one folder compare equal when names,
    // contents and link targets all agree, in whatever order the entries were listed.
    QMap<QString, QByteArray> entries;
    const QFileInfo info(dir);
    // exists() follows links and is false for a dangling one, so the link itself is asked about as
    // well. Otherwise a dangling link at `dir` would be recorded as no folder at all.
    if (!info.exists() && !info.isSymLink()) {
        entries.insert(u"<absent>"_s, {});
        return entries;
    }
    if (!info.isDir()) {
        entries.insert(u"<file>"_s, readFile(dir));
        return entries;
    }
    // Without QDir::System, Qt leaves out links whose target is missing, and a row below plants
    // just such a link. Links to folders are not descended into, since FollowSymlinks is not
    // given.
    QDirIterator it(
        dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo entry(path);
        // A link is recorded by its target and not by the content behind it, so replacing a link
        // with a plain file of the same content still shows up as a change.
        entries.insert(QDir(dir).relativeFilePath(path),
            entry.isSymLink() ? "link:" + entry.symLinkTarget().toUtf8() : readFile(path));
    }
    return entries;
}

// Runs the command in this process and returns what it wrote as errors; the exit status and the
// normal output come back through the pointers. Callers start `status` at -1, which none of the
// expected results equals.
QString runOnStreams(const QString &dir, const QString &textFile, int *status, QString *out)
{
    QString err;
    QTextStream outStream(out);
    QTextStream errStream(&err);
    *status = runNewLesson(dir, textFile, Sample, outStream, errStream);
    // Both streams are flushed before the strings are used, so nothing still held in a stream is
    // missing from them.
    outStream.flush();
    errStream.flush();
    return err;
}

// words(3) is "w0 w1 w2", one space between words and none at the end; words(0) is empty.
// Splitting the result at the spaces gives back exactly `count` words.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << u"w%1"_s.arg(i);
    return list.join(u' ');
}

// The pages a new lesson gets unchanged from the sample folder. They are five of the fifteen
// entries that writesTheLesson counts.
const char *const GrammarPages[]
    = { "infinitive.htm", "gerund.htm", "participle.htm", "active voice.htm", "passive voice.htm" };

// Makes the folder of a case and returns its path.
using Prepare = std::function<QString(const QDir &tmp)>;

} // namespace

// Lets Prepare be the type of a table column, for addColumn and QFETCH. The macro specializes a
// template of Qt's, so it has to stand outside the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(Prepare)

class TestNewLesson : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same
    // name once per row. Names and column strings must therefore match exactly between the two.
    void writesTheLesson_data();
    void writesTheLesson();
    void refusesAndLeavesTheFolder_data();
    void refusesAndLeavesTheFolder();
    void failedWriteRemovesWhatItWrote_data();
    void failedWriteRemovesWhatItWrote();
    void checkWarnsAboutTheTemplates();
    void fromTheCommandLineToARunningLesson();
    void controlCharactersInTheFolderNameAreWrittenOut();
};

// The expected lines are those of tt.dll: the title, then for each paragraph a "#" and its words,
// one to a line. "T\n\nA b.\nc\n\nD e" gives T, #, A, b., c, #, D, e, which is 2 paragraphs and 5
// words.
void TestNewLesson::writesTheLesson_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("lessonText"); // tt.dll, line by line
    QTest::addColumn<int>("paragraphs");

    // The title ends at its own line end; no empty line has to follow it before the first
    // paragraph starts.
    QTest::newRow("first paragraph right after the title")
        << QByteArray("The Title\nOne two three.\n") << QStringList { "The Title", "#", "One", "two", "three." } << 1;
    // A single line end inside a paragraph merely separates words, so "c" joins "A b."; it takes
    // an empty line to start the next paragraph.
    QTest::newRow("paragraphs") << QByteArray("T\n\nA b.\nc\n\nD e\n")
                                << QStringList { "T", "#", "A", "b.", "c", "#", "D", "e" } << 2;
    // Lines holding nothing but spaces or tabs count as empty, and a run of them makes one break.
    // Empty lines at either end add no paragraph, so two remain.
    QTest::newRow("several empty lines, before the title too")
        << QByteArray("\n\n  \nT\n\n\n\nA\n \t \n\n\nB\n\n\n") << QStringList { "T", "#", "A", "#", "B" } << 2;
    QTest::newRow("a BOM") << QByteArray("\xEF\xBB\xBFTitle\nA\n") << QStringList { "Title", "#", "A" } << 1;
    // A lone CR ends a line, so the two CRs before C make an empty line and with it a second
    // paragraph.
    QTest::newRow("CR-only line ends") << QByteArray("T\rA b\r\rC") << QStringList { "T", "#", "A", "b", "#", "C" }
                                       << 2;
    QTest::newRow("CR LF line ends") << QByteArray("T\r\n\r\nA\r\nB\r\n") << QStringList { "T", "#", "A", "B" } << 1;
    // White space inside the title shrinks to one space but does not split it: "  T \t x" stays
    // the single line "T x", while the same kind of gap between words of a paragraph starts a new
    // line.
    QTest::newRow("tabs and runs of spaces")
        << QByteArray("  T \t x\n\tA\t\tb  c\t\n") << QStringList { "T x", "#", "A", "b", "c" } << 1;
    // Words are cut at white space alone. Quotes, commas and dots stay attached, and the dash
    // becomes a word of its own because it has a space on both sides.
    QTest::newRow("punctuation stays with its word")
        << QString(u"T\n\"Hello,\" she said — (quietly)...\n"_s).toUtf8()
        << QStringList { "T", "#", "\"Hello,\"", "she", "said", "—", "(quietly)..." } << 1;
    // This row and the next hold the same text in two encodings with neither named, and both must
    // give the same lines.
    QTest::newRow("Cyrillic title, UTF-8")
        << QString(u"Урок «Ёлка»\nA tree.\n"_s).toUtf8() << QStringList { "Урок «Ёлка»", "#", "A", "tree." } << 1;
    QTest::newRow("Cyrillic title, Windows-1251")
        << encodeCp1251(u"Урок «Ёлка»\r\nA tree.\r\n") << QStringList { "Урок «Ёлка»", "#", "A", "tree." } << 1;
    // With no words after the title there is no "#" line either: one line, no paragraphs.
    QTest::newRow("a title alone") << QByteArray("Only a title") << QStringList { "Only a title" } << 0;
    // A "#" is refused just when it stands alone as a word in a paragraph, as the refusal rows
    // show. Joined to other characters, doubled, or inside the title it is taken.
    QTest::newRow("# within words and in the title")
        << QByteArray("Lesson # 5\n\nA #5 ## b# c\n") << QStringList { "Lesson # 5", "#", "A", "#5", "##", "b#", "c" }
        << 1;
    // The same text in either byte order must give one result. The mark in front is put on by
    // hand, since the rows without it are refused.
    const QString russian = u"Урок «Ёлка»\r\n\r\nЁлка стоит.\r\n"_s;
    QTest::newRow("UTF-16 LE with a BOM, as Notepad saves it")
        << "\xFF\xFE" + utf16(russian, false) << QStringList { "Урок «Ёлка»", "#", "Ёлка", "стоит." } << 1;
    QTest::newRow("UTF-16 BE with a BOM")
        << "\xFE\xFF" + utf16(russian, true) << QStringList { "Урок «Ёлка»", "#", "Ёлка", "стоит." } << 1;

    // Documents, told by their bytes whatever the file's name: each
    // paragraph with words is one of the lesson.
    const QStringList fromLibreOffice { "Урок 7. London", "#", "London", "is", "the", "capital", "of", "Great",
        "Britain.", "It", "stands", "on", "the", "river", "Thames.", "It", "is", "old,", "and", "it", "is", "big.", "#",
        "Лондон", "—", "столица", "Великобритании.", "#", "First,", "the", "Tower.", "#", "Second,", "the", "bridges.",
        "#", "The", "end:", "«Good", "bye!»" };
    // The .odt and the .docx share one expected list, whose five "#" marks are the five
    // paragraphs. Line breaks within a paragraph of a document do not split it.
    QTest::newRow("LibreOffice's .odt") << readFile(Documents + u"lesson.odt"_s) << fromLibreOffice << 5;
    QTest::newRow("LibreOffice's .docx") << readFile(Documents + u"lesson.docx"_s) << fromLibreOffice << 5;
    // In a document a paragraph is a unit of its own, so "A b" and "C" stay apart. As neighbouring
    // lines of a plain text they would be joined into one.
    QTest::newRow(".docx, no empty paragraph between")
        << docxOf({ u"T"_s, u"A b"_s, u"C"_s }) << QStringList { "T", "#", "A", "b", "#", "C" } << 2;
    ZipItem picture;
    picture.name = "word/media/image1.png";
    // 5 MiB of one repeated byte would deflate to almost nothing, so the part is stored as it is
    // to bring the archive itself past 4 MB. A plain text of that size is refused, but here the
    // words are few and the lesson is made.
    picture.data = QByteArray(5 * 1024 * 1024, '\x89');
    picture.deflate = false;
    QTest::newRow(".docx with a picture, past 4 MB")
        << docxOf({ u"Title"_s, u"Some words."_s }, { picture }) << QStringList { "Title", "#", "Some", "words." } << 1;

    // Title, "#" and 998 words: the most the program reads.
    QStringList full { "Long" };
    // 1 title + 1 mark + 998 words = 1000 lines. The refusal table has the neighbour on the other
    // side of the limit, 999 words and 1001 lines.
    full << "#" << words(998).split(u' ');
    QTest::newRow("exactly 1000 lines") << ("Long\n\n" + words(998).toUtf8() + "\n") << full << 1;
}

void TestNewLesson::writesTheLesson()
{
    // `lessonText` alone fixes the whole result: the word count, the length of the keys and the
    // title in the templates are all worked out from it below.
    QFETCH(QByteArray, text);
    QFETCH(QStringList, lessonText);
    QFETCH(int, paragraphs);
    QTemporaryDir tmp;
    const QString textFile = tmp.filePath(u"text.txt"_s);
    writeFile(textFile, text);
    const QString dir = tmp.filePath(u"lesson"_s); // made by the run

    // The folder does not exist yet, while its parent does; the run has to make that last level
    // itself.
    const NewLessonOutcome outcome = createNewLesson(dir, textFile, Sample);
    QVERIFY2(outcome.code == NewLessonOutcome::Code::Created, qPrintable(outcome.message));
    QCOMPARE(outcome.plan.paragraphs, paragraphs);
    // What the summary says: every line but the title and the marks is a word.
    const int words = int(lessonText.size()) - 1 - paragraphs;
    // For the row "paragraphs" that is 8 lines - 1 title - 2 marks = 5 words. For a title alone it
    // is 1 - 1 - 0 = 0.
    QCOMPARE(outcome.plan.words, words);
    // countOf gets the three Russian forms a noun takes after a number, as in 1 слово, 2 слова, 5
    // слов, so the message must agree in grammar and not just in the figure.
    QVERIFY2(outcome.message.contains(countOf(words, u"слово", u"слова", u"слов")), qPrintable(outcome.message));
    const QDir lesson(dir);
    // The comparison is on bytes, so it covers the encoding, the CR LF line ends and the one after
    // the last line as well as the words.
    QCOMPARE(readFile(lesson.filePath(u"tt.dll"_s)), cp1251Lines(lessonText));

    // Every key: an empty header and a 0 for each label 0 to WordCount.
    QStringList key { QString() };
    // The loop includes its upper end: 8 lines in tt.dll give labels 0 to 8, nine zeros, and with
    // the empty header ten lines in the key.
    for (int label = 0; label <= lessonText.size(); ++label)
        key << u"0"_s;
    for (int category = 1; category <= 5; ++category)
        QCOMPARE(readFile(lesson.filePath(u"flag%1.dll"_s.arg(category))), cp1251Lines(key));

    // For a title with quotes of its own, such as Урок «Ёлка», the checks below expect a second
    // pair of quotes around the whole.
    const QString title = lessonText.constFirst();
    for (const char *list : { "vop.dll", "predloj.dll" }) {
        const QByteArray bytes = readFile(lesson.filePath(QString::fromLatin1(list)));
        // One heading and 15 items, each with its line end, make 16. Splitting then gives a 17th,
        // empty string, so the items are at indexes 1 to 15.
        QCOMPARE(bytes.count("\r\n"), 16);
        // Two equal halves of a line end in a row would mean a line ended twice or with a bare LF
        // or CR.
        QVERIFY(bytes.endsWith("\r\n") && !bytes.contains("\n\n") && !bytes.contains("\r\r"));
        const QStringList lines = decodeCp1251(bytes).split(u"\r\n"_s);
        for (int n = 1; n <= 15; ++n)
            QVERIFY2(lines.at(n).startsWith(unfilledTemplateMarker()), qPrintable(lines.at(n)));
    }
    QVERIFY(decodeCp1251(readFile(lesson.filePath(u"vop.dll"_s)))
                .section(u"\r\n"_s, 0, 0)
                .contains(u"«"_s + title + u"»"_s));
    for (const char *page : { "slovar1.htm", "translate.htm" }) {
        const QString html = decodeCp1251(readFile(lesson.filePath(QString::fromLatin1(page))));
        QVERIFY(html.contains(u"charset=windows-1251"_s));
        // In the pages the title is expected in its HTML-escaped form, unlike in vop.dll, which is
        // plain text and has it as typed.
        QVERIFY2(html.contains(u"«"_s + title.toHtmlEscaped() + u"»"_s), qPrintable(html));
        QVERIFY(html.contains(u"<table"_s));
    }
    // The translation has one row per paragraph to fill.
    QCOMPARE(decodeCp1251(readFile(lesson.filePath(u"translate.htm"_s))).count(u"<td>&nbsp;</td>"_s), paragraphs);
    // The grammar pages are compared as bytes with the sample's, so even a change of encoding or
    // line ends on the way would fail.
    for (const char *page : GrammarPages) {
        const QString name = QString::fromLatin1(page);
        QCOMPARE(readFile(lesson.filePath(name)), readFile(QDir(Sample).filePath(name)));
    }
    // tt.dll, five keys, two lists, two pages and five grammar pages make 15. Hidden entries are
    // counted too, so a leftover temporary file or an unasked-for urok.ini would show.
    QCOMPARE(lesson.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 15);
}

void TestNewLesson::refusesAndLeavesTheFolder_data()
{
    // Each row gives a text, a way to prepare the folder, and pieces the one-line message must
    // contain. The rows on texts use a folder that does not exist yet; the rows on folders use a
    // text that is fine, so the refusal can come from the folder alone.
    QTest::addColumn<QByteArray>("text"); // a null array: no text file at all
    QTest::addColumn<Prepare>("prepare"); // makes the folder, returns its path
    QTest::addColumn<QStringList>("said");

    // Names the folder without making it. The unchanged snapshot then also proves that a refused
    // text leaves no empty folder behind.
    const auto fresh = [](const QDir &tmp) { return tmp.filePath(u"lesson"_s); };
    const QByteArray fine("Title\nSome words.\n");

    // 1 title + 1 mark + 999 words = 1001 lines, one more than the limit.
    QTest::newRow("1001 lines") << ("Long\n\n" + words(999).toUtf8()) << Prepare(fresh)
                                << QStringList { "1001 строка", "не больше 1000" };
    // Empty lines count for the line number and both spaces for the column: "Hello" takes 1 to 5,
    // the spaces 6 and 7, and the emoji is at 8.
    QTest::newRow("an emoji") << QString(u"Title\n\nHello  😀 world\n"_s).toUtf8() << Prepare(fresh)
                              << QStringList { "строка 3, столбец 8", "«😀»", "U+1F600", "Windows-1251" };
    QTest::newRow("a Chinese letter in the title")
        << QString(u"Урок 中\nA\n"_s).toUtf8() << Prepare(fresh) << QStringList { "строка 1, столбец 6", "«中»" };
    // A form feed is not treated as white space between words; it is reported by its code, since
    // it would not be visible in the message.
    QTest::newRow("a control character") << QByteArray("Title\nA\x0c B\n") << Prepare(fresh)
                                         << QStringList { "строка 2, столбец 2", "U+000C" };
    // A line "#" of tt.dll is a paragraph break, never a word.
    QTest::newRow("a word #") << QByteArray("Title\n\nRoom # 5\n") << Prepare(fresh)
                              << QStringList { "строка 3, столбец 6", "слово «#»", "новый абзац" };
    // The word is alone on its line and still refused, at column 3 after two spaces. Written to
    // tt.dll it could not be told from a paragraph mark.
    QTest::newRow("a line # alone") << QByteArray("Title\n\nA\n  #\t\nB\n") << Prepare(fresh)
                                    << QStringList { "строка 4, столбец 3", "слово «#»" };
    // A document has no line numbers to point at, so the place is given as a paragraph, with its
    // text quoted, and a character in it: "Room " takes 1 to 5 and "#" is 6.
    QTest::newRow("a word # in a .docx") << docxOf({ u"Title"_s, QString(), u"Room # 5"_s }) << Prepare(fresh)
                                         << QStringList { "абзац 2 («Room # 5»), знак 6", "слово «#»" };
    const QString text = u"Title\r\n\r\nSome words.\r\n"_s;
    // Text in UTF-16 is recognized without its mark, but refused with a message naming the byte
    // order found, instead of being read on a guess.
    QTest::newRow("UTF-16 LE without a BOM")
        << utf16(text, false) << Prepare(fresh) << QStringList { "в кодировке UTF-16 LE без метки", "UTF-8" };
    QTest::newRow("UTF-16 BE without a BOM")
        << utf16(text, true) << Prepare(fresh) << QStringList { "в кодировке UTF-16 BE без метки" };
    // Taking one byte off leaves the last two-byte unit with half of it.
    QTest::newRow("UTF-16 with a BOM, cut inside a character")
        << ("\xFF\xFE" + utf16(text, false)).chopped(1) << Prepare(fresh)
        << QStringList { "UTF-16 LE обрывается на половине знака" };
    // An empty array is not a null one: here the file is written with no bytes in it, while the
    // row "no text file" below passes a null array and gets no file.
    QTest::newRow("an empty text") << QByteArray("") << Prepare(fresh) << QStringList { "нет текста" };
    QTest::newRow("blank lines only") << QByteArray(" \r\n\t\r\n\r\n") << Prepare(fresh)
                                      << QStringList { "нет текста" };
    QTest::newRow("a plain text past 4 MB")
        << QByteArray(5 * 1024 * 1024, 'a') << Prepare(fresh) << QStringList { "text.txt", "больше 4 МБ" };
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The name stays text.txt in this and the following rows, so the kind of document in the
    // message has to come from the bytes.
    QTest::newRow(".doc") << ole + QByteArray(1024, '\0') << Prepare(fresh)
                          << QStringList { "text.txt — документ Word 97–2003 (.doc); программа читает обычный текст "
                                           "(.txt), .odt и .docx: сохраните его в Word или LibreOffice как .docx или "
                                           ".odt («Файл → Сохранить как»)." };
    QTest::newRow(".rtf") << QByteArray("{\\rtf1\\ansi Hello}") << Prepare(fresh)
                          << QStringList { "text.txt — документ RTF (.rtf)" };
    QTest::newRow(".pdf") << QByteArray("%PDF-1.5\n") << Prepare(fresh) << QStringList { "text.txt — документ PDF" };
    // The archive is valid, but its one part belongs to neither kind of document the program
    // reads.
    ZipItem sheet;
    sheet.name = "xl/workbook.xml";
    sheet.data = "<workbook/>";
    QTest::newRow("a zip that is no document")
        << zipArchive({ sheet }) << Prepare(fresh) << QStringList { "text.txt — архив ZIP, но не документ" };
    const QByteArray docx = docxOf({ u"Title"_s, u"Text."_s });
    // An archive keeps its directory at the end, so losing the last 30 bytes breaks it while its
    // beginning is still that of a good file.
    QTest::newRow("a truncated .docx") << docx.left(docx.size() - 30) << Prepare(fresh)
                                       << QStringList { "text.txt: документ не читается", "обрезан" };
    // Unpacked this part is 64 MiB, eight times the 8 MB the message names, so the limit has to
    // hold for the unpacked size and not just for the archive's.
    ZipItem bomb;
    bomb.name = "word/document.xml";
    bomb.data = QByteArray(64 * 1024 * 1024, '<');
    QTest::newRow("a .docx zip bomb") << zipArchive({ bomb }) << Prepare(fresh)
                                      << QStringList { "документ .docx не читается", "больше 8 МБ" };
    QTest::newRow("an emoji in a .docx") << docxOf({ u"Title"_s, QString(), u"Hello 😀 world"_s }) << Prepare(fresh)
                                         << QStringList { "абзац 2 («Hello 😀 world»), знак 7", "«😀»", "U+1F600",
                                                "Windows-1251" };
    QTest::newRow("an .odt without words") << odtArchive(odtContent("<text:p> </text:p><text:p/>")) << Prepare(fresh)
                                           << QStringList { "в документе нет текста" };
    QTest::newRow("no text file") << QByteArray() << Prepare(fresh)
                                  << QStringList { "text.txt", "не читается", "файл не найден" };
    // One file of a lesson is enough for a refusal. notes.txt is there so that the snapshot also
    // shows a file foreign to the lesson staying as it was.
    QTest::newRow("the folder holds tt.dll") << fine << Prepare([](const QDir &tmp) {
        tmp.mkdir(u"lesson"_s);
        writeFile(tmp.filePath(u"lesson/tt.dll"_s), "Mine\r\n");
        writeFile(tmp.filePath(u"lesson/notes.txt"_s), "keep");
        return tmp.filePath(u"lesson"_s);
    }) << QStringList { "уже есть файлы урока (tt.dll)", "ничего не перезаписывает" };
    // The name is matched without regard to case on each system, and the message gives it as it
    // stands in the folder.
    QTest::newRow("the folder holds FLAG3.DLL") << fine << Prepare([](const QDir &tmp) {
        tmp.mkdir(u"lesson"_s);
        writeFile(tmp.filePath(u"lesson/FLAG3.DLL"_s), "\r\n0\r\n");
        return tmp.filePath(u"lesson"_s);
    }) << QStringList { "FLAG3.DLL" };
    // A run does not write urok.ini, yet a folder that holds one already belongs to a lesson and
    // is refused.
    QTest::newRow("the folder holds only urok.ini") << fine << Prepare([](const QDir &tmp) {
        tmp.mkdir(u"lesson"_s);
        writeFile(tmp.filePath(u"lesson/urok.ini"_s), "[passwords]\n");
        return tmp.filePath(u"lesson"_s);
    }) << QStringList { "urok.ini" };
#ifdef Q_OS_UNIX
    // A plain test for existence says no here, because it asks about the target. Writing through
    // the link would create the file "nowhere" outside the lesson folder.
    QTest::newRow("a dangling link where a page would go") << fine << Prepare([](const QDir &tmp) {
        tmp.mkdir(u"lesson"_s);
        QFile::link(tmp.filePath(u"nowhere"_s), tmp.filePath(u"lesson/slovar1.htm"_s));
        return tmp.filePath(u"lesson"_s);
    }) << QStringList { "slovar1.htm" };
#endif
    // At most the last level of the path is made by a run; a missing parent is reported by name
    // and not created.
    QTest::newRow("the parent folder is missing")
        << fine << Prepare([](const QDir &tmp) { return tmp.filePath(u"no/lesson"_s); })
        << QStringList { "нет папки", QDir::toNativeSeparators(u"/no"_s) };
#ifdef Q_OS_WIN
    const QStringList nameTooLong { "слишком длинное", "300 знаков", "не больше 255 знаков" };
#else
    const QStringList nameTooLong { "слишком длинное", "300 байт", "не больше 255 байт" };
    // Each added level is 200 characters, within the 255 bytes a name may have, so it is the whole
    // path that is too long and not one of its names. The loop stops at 4200 characters or a
    // little more.
    QTest::newRow("a path longer than the system takes") << fine << Prepare([](const QDir &tmp) {
        QString path = tmp.path();
        while (path.size() < 4200)
            path += u'/' + QString(200, u'd');
        return path;
    }) << QStringList { "путь папки", "слишком длинный", "не больше 4077 байт" };
#endif
    QTest::newRow("a name longer than the file system takes")
        << fine << Prepare([](const QDir &tmp) { return tmp.filePath(QString(300, u'n')); }) << nameTooLong;
#ifdef Q_OS_UNIX
    // Windows takes no control character in a name.
    QTest::newRow("a folder name with control characters") << fine << Prepare([](const QDir &tmp) {
        // The folder exists and holds tt.dll, so the refusal has to print its name. A raw line end
        // in it would split the message, which the test demands to be a single line.
        const QString dir = tmp.filePath(u"les\nson\x01"_s);
        QDir().mkdir(dir);
        writeFile(QDir(dir).filePath(u"tt.dll"_s), "Mine\r\n");
        return dir;
    }) << QStringList { u"/les\\nson\\x01"_s, "уже есть файлы урока" };
#endif
    QTest::newRow("DIR is a file") << fine << Prepare([](const QDir &tmp) {
        writeFile(tmp.filePath(u"lesson"_s), "a file");
        return tmp.filePath(u"lesson"_s);
    }) << QStringList { "не папка" };
}

void TestNewLesson::refusesAndLeavesTheFolder()
{
    QFETCH(QByteArray, text);
    QFETCH(Prepare, prepare);
    QFETCH(QStringList, said);
    QTemporaryDir tmp;
    const QString textFile = tmp.filePath(u"text.txt"_s);
    if (!text.isNull())
        writeFile(textFile, text);
    // The text file and the prepared folder must be in place before the snapshot is taken. It
    // covers the whole temporary folder, so it also catches files made beside the lesson and
    // changes to the text itself.
    const QString dir = prepare(QDir(tmp.path()));
    const QMap<QString, QByteArray> before = snapshot(tmp.path());

    int status = -1;
    QString out;
    const QString err = runOnStreams(dir, textFile, &status, &out);
    QCOMPARE(status, 2);
    QVERIFY2(out.isEmpty(), qPrintable(out));
    // One line end in all: the refusal is one line, with no second message before or after it.
    QCOMPARE(err.count(u'\n'), 1);
    for (const QString &part : said)
        QVERIFY2(err.contains(part), qPrintable(err));
    QCOMPARE(snapshot(tmp.path()), before);
}

void TestNewLesson::failedWriteRemovesWhatItWrote_data()
{
    // Two ways to fail crossed with two starting points. With a new folder the clean-up has to
    // remove the folder as well; with an existing one it has to leave the folder and the file in
    // it.
    QTest::addColumn<bool>("smallDisk"); // else a file size limit
    QTest::addColumn<bool>("folderThere"); // a folder with a file of the teacher's, else made by the run
    QTest::newRow("file size limit, new folder") << false << false;
    QTest::newRow("file size limit, folder with a file in it") << false << true;
    QTest::newRow("full disk, new folder") << true << false;
    QTest::newRow("full disk, folder with a file in it") << true << true;
}

void TestNewLesson::failedWriteRemovesWhatItWrote()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, smallDisk);
    QFETCH(bool, folderThere);
    QTemporaryDir tmp;
    const QString textFile = tmp.filePath(u"text.txt"_s);
    writeFile(textFile, "Title\n\nSome words of a text.\n");

    // tmpfs keeps every file in whole 4 KiB pages: five files fill it.
    std::optional<SmallDisk> disk;
    // The text file stays in the ordinary temporary folder, so on the small disk just the lesson
    // and the teacher's note take up room.
    if (smallDisk) {
        disk.emplace(u"16k"_s);
        if (!disk->isMounted())
            QSKIP("no tmpfs can be mounted here (needs root)");
    }
    const QString base = smallDisk ? disk->path() : tmp.path();
    const QString dir = QDir(base).filePath(u"lesson"_s);
    if (folderThere) {
        QVERIFY(QDir(base).mkdir(u"lesson"_s));
        writeFile(QDir(dir).filePath(u"notes.txt"_s), "the teacher's");
    }
    // Taken after the folder is set up and before the limit is in force, so it holds just what the
    // run must leave behind.
    const QMap<QString, QByteArray> before = snapshot(base);

    NewLessonOutcome outcome;
    {
        // The grammar pages are about 4 KB, the lesson's own files smaller:
        // the run fails after writing some.
        std::optional<FileSizeLimit> limit;
        if (!smallDisk) {
            // 3500 bytes is enough for the small files of the lesson but not for a grammar page.
            // The limit lives in this block alone and is gone before the checks below.
            limit.emplace(3500);
            QVERIFY(limit->ok());
        }
        outcome = createNewLesson(dir, textFile, Sample);
    }
    QCOMPARE(outcome.code, NewLessonOutcome::Code::WriteFailed);
    // The message has to say both things: that a file was not written and that what had been
    // written was deleted. The snapshot then confirms the second.
    QVERIFY2(outcome.message.contains(u"не записан"_s) && outcome.message.contains(u"удалено"_s),
        qPrintable(outcome.message));
    QCOMPARE(snapshot(base), before);
#else
    QSKIP("Windows has neither a file size limit (RLIMIT_FSIZE) nor a small tmpfs to fill");
#endif
}

void TestNewLesson::checkWarnsAboutTheTemplates()
{
    QTemporaryDir tmp;
    const QString textFile = tmp.filePath(u"text.txt"_s);
    writeFile(textFile, "Title\n\nOne paragraph.\n\nAnd another one.\n");
    const QString dir = tmp.filePath(u"lesson"_s);
    QCOMPARE(createNewLesson(dir, textFile, Sample).code, NewLessonOutcome::Code::Created);

    // Maps each file with an unfilled template to its message. An error goes in under the key
    // "error", which no expected list has, so it fails the comparison of keys. Other warnings are
    // passed over.
    const auto unfilled = [](const QList<LessonFinding> &findings) {
        QMap<QString, QString> files;
        for (const LessonFinding &finding : findings) {
            if (finding.isError())
                files.insert(u"error"_s, findingLine(finding));
            else if (finding.message.contains(u"не заполнено"_s))
                files.insert(finding.file, finding.message);
        }
        return files;
    };
    QMap<QString, QString> found = unfilled(checkLesson(dir));
    // QMap gives its keys in sorted order, so the expected names have to be listed alphabetically.
    QCOMPARE(found.keys(), (QStringList { "predloj.dll", "slovar1.htm", "translate.htm", "vop.dll" }));
    QVERIFY2(found.value(u"vop.dll"_s).contains(u"1–15"_s), qPrintable(found.value(u"vop.dll"_s)));

    // Half a list filled: the warning names what is left.
    QStringList questions { u"Вопросы"_s };
    // Index 0 is the heading, so item n is line n. Odd items get a real question and even ones
    // keep the marker, which leaves 2, 4, 6 and so on to 14.
    for (int n = 1; n <= 15; ++n)
        questions << (n % 2 == 1 ? u"Question %1?"_s.arg(n) : unfilledTemplateMarker() + u" вопрос"_s);
    writeFile(QDir(dir).filePath(u"vop.dll"_s), cp1251Lines(questions));
    // A dictionary filled in and its instruction deleted: no warning.
    QString page = decodeCp1251(readFile(QDir(dir).filePath(u"slovar1.htm"_s)));
    // The pattern takes one paragraph, from its opening words up to the next tag, so the rest of
    // the page is written back as it was.
    page.remove(QRegularExpression(u"<p>Заполните:[^<]*</p>"_s));
    writeFile(QDir(dir).filePath(u"slovar1.htm"_s), encodeCp1251(page));
    found = unfilled(checkLesson(dir));
    QCOMPARE(found.keys(), (QStringList { "predloj.dll", "translate.htm", "vop.dll" }));
    // Items that do not follow each other are listed one by one, while the full set above was
    // shortened to the range 1–15.
    QVERIFY2(found.value(u"vop.dll"_s).contains(u"пунктах 2, 4, 6, 8, 10, 12, 14 "_s),
        qPrintable(found.value(u"vop.dll"_s)));
}

// The commands as a teacher types them: make, check, open.
void TestNewLesson::fromTheCommandLineToARunningLesson()
{
    QTemporaryDir tmp;
    // The spaces and the Cyrillic letters in both names put the passing of arguments and the
    // quoting in the printed commands to the test.
    const QString textFile = tmp.filePath(u"мой текст.txt"_s);
    writeFile(textFile, QString(u"Моя тема: London\r\n\r\nLondon is the capital.\r\nIt is big.\r\n"_s).toUtf8());
    const QString dir = tmp.filePath(u"урок 7"_s);
    const QString urok = QStringLiteral(UROK_EXECUTABLE);

    const ProcessRun made = runProcess(urok, { u"--new-lesson"_s, dir, textFile }, environmentWithoutDisplay());
    QVERIFY2(made.status == 0, qPrintable(made.err));
    // The nine lines are the title, one mark and 4 + 3 words: the two lines of text have no empty
    // line between them and form one paragraph.
    QVERIFY2(made.out.contains(u"«Моя тема: London»"_s) && made.out.contains(u"9 строк"_s), qPrintable(made.out));
    // The next steps, with the folder quoted for the shell: cmd.exe takes
    // only double quotes.
#ifdef Q_OS_WIN
    const QString quoted = u'"' + QDir::toNativeSeparators(dir) + u'"';
#else
    const QString quoted = u'\'' + dir + u'\'';
#endif
#ifdef Q_OS_WIN
    const QString ini = u'"' + QDir::toNativeSeparators(dir + u"/urok.ini"_s) + u'"';
#else
    const QString ini = u'\'' + dir + u"/urok.ini'"_s;
#endif
    // In their order: the passwords first, since --author asks for one.
    qsizetype at = made.out.indexOf(u"Дальше:"_s);
    for (const QString &step :
        { u"1. Задайте пароли учителя"_s, u"urok --settings %1 --set-password translation"_s.arg(ini),
            u"urok --settings %1 --set-password task4"_s.arg(ini), u"urok %1 --teacher-settings"_s.arg(quoted),
            u"2. "_s, u"vop.dll"_s, u"slovar1.htm"_s, u"urok %1 --author"_s.arg(quoted),
            u"urok --check-lesson %1"_s.arg(quoted) }) {
        const qsizetype next = made.out.indexOf(step, at);
        QVERIFY2(at >= 0 && next > at, qPrintable(step + u"\n"_s + made.out));
        at = next;
    }

    // The same command a second time meets its own files and must refuse them.
    const ProcessRun again = runProcess(urok, { u"--new-lesson"_s, dir, textFile }, environmentWithoutDisplay());
    QCOMPARE(again.status, 2);
    QVERIFY(again.err.contains(u"уже есть файлы урока"_s));

    const ProcessRun checked = runProcess(urok, { u"--check-lesson"_s, dir }, environmentWithoutDisplay());
    // Unfilled templates are warnings: the four of them are printed, and the status is still 0.
    QCOMPARE(checked.status, 0);
    QVERIFY2(
        checked.out.contains(u"ошибок нет"_s) && checked.out.count(u"не заполнено"_s) == 4, qPrintable(checked.out));

    // The offscreen platform lets the real window be created on a machine without a display. The
    // two console commands above ran without one as well.
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    const ProcessRun shown = runProcess(urok, { dir, u"--exit-when-shown"_s }, offscreen);
    QVERIFY2(shown.status == 0 && shown.out == u"shown\n"_s, qPrintable(shown.err));
}

// A folder name is the teacher's to choose, control characters and all:
// written out, the summary stays one line, and the next steps' commands
// still name the folder.
void TestNewLesson::controlCharactersInTheFolderNameAreWrittenOut()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows takes no control character in a name");
#else
    QTemporaryDir tmp;
    const QString textFile = tmp.filePath(u"text.txt"_s);
    writeFile(textFile, "Title\n\nSome words.\n");
    // Besides the control characters the name has a space and single quotes, which a shell would
    // otherwise take as the end of an argument or of a quoted string.
    const QString dir = tmp.filePath(u"les\nson\x01 'it'"_s);
    int status = -1;
    QString out;
    const QString err = runOnStreams(dir, textFile, &status, &out);
    QCOMPARE(status, 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(QFileInfo(dir).isDir());
    QVERIFY2(!out.contains(u'\x01'), qPrintable(out));
    // If the line end in the name were printed raw, this first line would stop in the middle of
    // the folder name.
    const QString summary = out.section(u'\n', 0, 0);
    QVERIFY2(
        summary.contains(u"создан в папке "_s + tmp.path() + u"/les\\nson\\x01 'it': в tt.dll"_s), qPrintable(summary));

    // The command to check it, as a shell reads it back.
    static const QRegularExpression check(u"urok --check-lesson (\\$'(?:[^'\\\\\\n]|\\\\.)*')\n"_s);
    // The group takes a $'…' string in which a backslash covers the next character, so an escaped
    // quote does not end it and a raw line end cannot occur.
    const QRegularExpressionMatch quoted = check.match(out);
    QVERIFY2(quoted.hasMatch(), qPrintable(out));
    // The $'…' form is bash's, and not each plain sh reads it, so bash is asked for by name.
    if (QStandardPaths::findExecutable(u"bash"_s).isEmpty())
        QSKIP("no bash to read the command back");
    // The captured text goes into the script and not into an argument, so bash itself undoes the
    // quoting. printf %s adds no line end, and the output must equal the folder name to the
    // character.
    const ProcessRun echoed = runProcess(u"bash"_s, { u"-c"_s, u"printf %s "_s + quoted.captured(1) });
    QCOMPARE(echoed.out, dir);
#endif
}

// Runs the tests without a GUI application; the one window needed is opened by the separate urok
// process.
QTEST_GUILESS_MAIN(TestNewLesson)
#include "tst_newlesson.moc"
