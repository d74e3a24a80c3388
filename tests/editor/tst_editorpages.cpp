/*
 * Checks how dictionary and translation pages are written as HTML and read back. Page values go
 * through the writers to bytes, through the readers to values again, and through the page view to
 * the text a reader sees. The readers also sort a page by origin: the editor's own, foreign, or a
 * new lesson's still unfilled one, and the tests feed them sample files, word processor fixtures
 * and altered pages to pin down where each begins. Last come characters the writers must refuse,
 * with the place they report.
 */
#include "console/NewLesson.h"
#include "editor/EditorPages.h"
#include "io/TextCodec.h"
#include "pages/HtmlEntities.h"
#include "pages/HtmlTokens.h"
#include "pages/PageHtml.h"

#include <QTest>

#include "support/Files.h"

using namespace urok;
using namespace Qt::Literals::StringLiterals;

// QTest keeps the cells of a data table by their meta type, which these declarations give to the
// types used as columns.
Q_DECLARE_METATYPE(urok::DictionaryPage)
Q_DECLARE_METATYPE(urok::TranslationPage)
Q_DECLARE_METATYPE(urok::PageField)
Q_DECLARE_METATYPE(QList<urok::DictionaryRow>)

namespace {

QString sampleFile(const char *name)
{
    return QStringLiteral(UROK_SAMPLE_LESSON "/") + QLatin1String(name);
}

QString fixture(const QString &name)
{
    return QStringLiteral(UROK_FIXTURES "/pages/wordprocessor/") + name;
}

// What a reader sees of the HTML the page view is given: the text between
// its tags, entities resolved, spaces collapsed.
QString shownText(const QString &html)
{
    // For "<p>a&amp;b</p>" the first tag adds a space, the second adds "a&b" and a space, and
    // simplified() leaves "a&b". Text is picked up when the next tag is met, so it needs a tag
    // after it.
    QString text;
    html::TagScanner scanner(html);
    html::Tag tag;
    qsizetype from = 0;
    while (scanner.next(tag)) {
        if (tag.begin > from)
            text += decodeAttributeEntities(html.sliced(from, tag.begin - from));
        // A space for each tag keeps the words of neighbouring cells apart.
        text += u' ';
        // An unfinished tag swallows the rest of the page. After a tag with raw text the scan goes
        // on behind that text, which thus doesn't count as shown.
        from = tag.end < 0 ? html.size() : (tag.rawTextEnd >= 0 ? tag.rawTextEnd : tag.end);
    }
    return text.simplified();
}

// The page as the lesson's files must be: Windows-1251 that declares it, CR
// LF everywhere.
void checkPageBytes(const QByteArray &bytes)
{
    // A failed check returns from this helper alone: the test is marked as failed, but its caller
    // goes on.
    QVERIFY(bytes.startsWith("<html>\r\n"));
    QVERIFY(bytes.contains("charset=windows-1251"));
    QVERIFY(isValidCp1251(bytes));
    // The two counts together rule out stray line ends: a lone LF would make this one differ, a
    // lone CR the next.
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    QVERIFY(bytes.endsWith("</html>\r\n"));
}

DictionaryPage manyRows(int count)
{
    DictionaryPage page { u"Many"_s, {} };
    // Each third row, 3, 6 and so on, has no note, so filled and empty notes alternate through the
    // table.
    for (int i = 1; i <= count; ++i)
        page.rows.append({ u"word %1"_s.arg(i), u"слово %1"_s.arg(i), i % 3 == 0 ? QString() : u"сущ."_s });
    return page;
}

} // namespace

class tst_EditorPages : public QObject
{
    Q_OBJECT

private slots:
    void dictionaryRoundTrip_data();
    void dictionaryRoundTrip();
    void translationRoundTrip_data();
    void translationRoundTrip();
    void sampleTranslationIsTheEditors();
    void sampleDictionaryIsForeignWithItsRows();
    void foreignPages_data();
    void foreignPages();
    void foreignDictionaryRows_data();
    void foreignDictionaryRows();
    void newLessonPagesAreUnfilled();
    void refusedCharacters_data();
    void refusedCharacters();
};

void tst_EditorPages::dictionaryRoundTrip_data()
{
    QTest::addColumn<DictionaryPage>("page");

    QTest::newRow("cyrillic and a note") << DictionaryPage { u"The Iron Lady"_s,
        { { u"monument"_s, u"памятник"_s, u"сущ.; здесь: сооружение"_s } } };
    QTest::newRow("quotes") << DictionaryPage { u"\"Quoted\" «title»"_s,
        { { u"it's"_s, u"«это»"_s, u"\"так\" и 'так'"_s }, { u"say \"hi\""_s, u"сказать „привет“"_s, {} } } };
    // Text that looks like markup must come back letter for letter: a typed "&amp;" is five
    // characters, not an ampersand.
    QTest::newRow("markup characters") << DictionaryPage { u"A < B & C"_s,
        { { u"<b>bold</b>"_s, u"x > y"_s, u"&amp; stays &amp;"_s }, { u"&nbsp;"_s, u"&#233;"_s, u"a&b"_s } } };
    // Rows with missing cells, and even the wholly empty last one, must survive, since the
    // editor's rows are kept by position.
    QTest::newRow("empty notes and cells")
        << DictionaryPage { u"Empty"_s, { { u"a"_s, u"б"_s, {} }, { {}, u"в"_s, {} }, { u"d"_s, {}, {} }, {} } };
    // The comparison is exact, so leading, doubled and trailing spaces, the tab and the no-break
    // space must all come back as they were.
    QTest::newRow("spaces as typed") << DictionaryPage { u"  two  spaces "_s,
        { { u" lead"_s, u"trail "_s, u"a  b\tc"_s }, { u"no\u00A0break"_s, u"\u00A0"_s, u" "_s } } };
    // The page puts a row number before each word, and here the word is itself a number that must
    // not be taken for one.
    QTest::newRow("a number for a word") << DictionaryPage { u"Numbers"_s, { { u"12"_s, u"двенадцать"_s, u"1"_s } } };
    QTest::newRow("no rows") << DictionaryPage { u"Nothing yet"_s, {} };
    QTest::newRow("no title") << DictionaryPage { {}, { { u"a"_s, u"б"_s, {} } } };
    QTest::newRow("title with guillemets") << DictionaryPage { u"«»"_s, { { u"a"_s, u"б"_s, {} } } };
    QTest::newRow("many rows") << manyRows(300);
    // Written as numeric references, which the view shows.
    QTest::newRow("what Windows-1251 has not")
        << DictionaryPage { u"Ĳ title"_s, { { u"ˈmɒnjumənt"_s, u"кафé"_s, u"x😀 ə"_s } } };
}

void tst_EditorPages::dictionaryRoundTrip()
{
    QFETCH(DictionaryPage, page);

    const PageBytes written = dictionaryPageBytes(page);
    QVERIFY(written.ok());
    checkPageBytes(written.bytes);
    // The HTML title is fixed for each kind of page. The page's own title is a separate text,
    // compared below.
    QVERIFY(decodeCp1251(written.bytes).contains(u"<title>Словарь новых слов</title>"_s));

    const DictionaryReading read = readDictionaryPage(written.bytes);
    QCOMPARE(read.origin, PageOrigin::Editor);
    QVERIFY(read.reason.isEmpty());
    // Titles and rows are compared after the origin, so a page that was read as foreign fails with
    // that as the first message.
    QCOMPARE(read.page.title, page.title);
    QCOMPARE(read.page.rows, page.rows);

    // The page view shows every row's text, in order.
    const QString shown = shownText(pageHtml(written.bytes));
    // The search for rows starts at the column headings, so that a title holding the same words
    // can't pass for a row.
    qsizetype at = shown.indexOf(u"Слово Перевод Примечание"_s);
    QVERIFY(at >= 0);
    for (qsizetype i = 0; i < page.rows.size(); ++i) {
        const DictionaryRow &row = page.rows.at(i);
        // Built the way shownText gives it: the row number, then the cells, with no gap left by an
        // empty one. The first row of "no title" becomes "1 a б".
        const QString line
            = QStringList { QString::number(i + 1), row.english, row.russian, row.note }.join(u' ').simplified();
        const qsizetype found = shown.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line));
        // Going on from the end of the last match is what makes this a check of order, and lets
        // equal rows each need a match of their own.
        at = found + line.size();
    }
}

void tst_EditorPages::translationRoundTrip_data()
{
    QTest::addColumn<TranslationPage>("page");

    QTest::newRow("paragraphs") << TranslationPage { u"Железная леди Парижа"_s,
        { u"В 1886 году правительство решило провести конкурс."_s, u"Строительство заняло два года."_s } };
    QTest::newRow("markup characters and quotes")
        << TranslationPage { u"A & B"_s, { u"if a<b && b > c"_s, u"«кавычки» и \"кавычки\""_s, u"&lt;p&gt;"_s } };
    QTest::newRow("what Windows-1251 has not") << TranslationPage { u"Café"_s, { u"résumé ˈstress 😀"_s } };
    // Paragraphs are matched to those of the text by position, so an empty one in the middle or at
    // the end must not be dropped.
    QTest::newRow("an empty paragraph keeps its place")
        << TranslationPage { u"Пропуск"_s, { u"первый"_s, {}, u"третий"_s, {} } };
    QTest::newRow("no-break space") << TranslationPage { u"Числа"_s, { u"18\u00A0038 деталей"_s } };
    QTest::newRow("no paragraphs") << TranslationPage { u"Пусто"_s, {} };
    QTest::newRow("no title") << TranslationPage { {}, { u"абзац"_s } };
}

void tst_EditorPages::translationRoundTrip()
{
    QFETCH(TranslationPage, page);

    const PageBytes written = translationPageBytes(page);
    QVERIFY(written.ok());
    checkPageBytes(written.bytes);
    QVERIFY(decodeCp1251(written.bytes).contains(u"<title>Перевод текста</title>"_s));

    const TranslationReading read = readTranslationPage(written.bytes);
    QCOMPARE(read.origin, PageOrigin::Editor);
    QCOMPARE(read.page.title, page.title);
    QCOMPARE(read.page.paragraphs, page.paragraphs);

    const QString shown = shownText(pageHtml(written.bytes));
    qsizetype at = 0;
    for (const QString &paragraph : page.paragraphs) {
        // shownText collapses spaces, the no-break one included, so the paragraph is simplified
        // too. An empty paragraph matches where the search stands and moves nothing.
        const qsizetype found = shown.indexOf(paragraph.simplified(), at);
        QVERIFY2(found >= 0, qPrintable(paragraph));
        at = found + paragraph.simplified().size();
    }
}

void tst_EditorPages::sampleTranslationIsTheEditors()
{
    const QByteArray bytes = readFile(sampleFile("translate.htm"));
    QVERIFY(!bytes.isEmpty());

    const TranslationReading read = readTranslationPage(bytes);
    QCOMPARE(read.origin, PageOrigin::Editor);
    QCOMPARE(read.page.title, u"Железная леди Парижа"_s);
    QCOMPARE(read.page.paragraphs.size(), 5);
    QVERIFY(read.page.paragraphs.first().startsWith(u"В 1886 году французское правительство"_s));
    QVERIFY(read.page.paragraphs.at(1).contains(u"Все 18\u00A0038 железных деталей"_s));

    // Saved unchanged, it is the same file.
    const PageBytes again = translationPageBytes(read.page);
    QVERIFY(again.ok());
    // Compared byte for byte: a change in what the writer puts out, even one the reader would
    // accept, fails here until the sample agrees with it.
    QCOMPARE(again.bytes, bytes);
}

void tst_EditorPages::sampleDictionaryIsForeignWithItsRows()
{
    // Its transcriptions, parts of speech and three tables under headings
    // have no place in the editor's table: replacing it would lose them.
    const QByteArray bytes = readFile(sampleFile("slovar1.htm"));
    QVERIFY(!bytes.isEmpty());

    const DictionaryReading read = readDictionaryPage(bytes);
    QCOMPARE(read.origin, PageOrigin::Foreign);
    QVERIFY(!read.reason.isEmpty());
    QCOMPARE(read.page.title, u"The Iron Lady of Paris"_s);
    // The rows of the three tables follow one another in a single list of 52.
    QCOMPARE(read.page.rows.size(), 28 + 13 + 11);
    // The transcription and the part of speech have no columns in DictionaryRow, so they arrive
    // joined in the note. The parentheses keep the commas within the braces from splitting the
    // macro's arguments.
    QCOMPARE(read.page.rows.first(),
        (DictionaryRow {
            u"monument"_s, u"памятник; здесь: монументальное сооружение"_s, u"[\u02C8m\u0252njum\u0259nt]; сущ."_s }));
    // Indexes 0 to 27 belong to the first table, so 28 is the first row of the second.
    QCOMPARE(read.page.rows.at(28).english, u"fair"_s);
    QCOMPARE(read.page.rows.last(), (DictionaryRow { u"take"_s, u"брать; занимать (о времени)"_s, u"took; taken"_s }));
}

void tst_EditorPages::foreignPages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named"); // the program the reason names, if any

    // The fixture's file name serves as the name of the row as well.
    const auto wordProcessor = [](const char *name, const char *generator) {
        QTest::newRow(name) << readFile(fixture(QLatin1String(name))) << QString::fromLatin1(generator);
    };
    wordProcessor("word2003-slovar.htm", "Microsoft Word");
    wordProcessor("word2010-translate.htm", "Microsoft Word");
    wordProcessor("word97-tables.htm", "Microsoft Word 97");
    wordProcessor("writer-slovar.htm", "LibreOffice");
    wordProcessor("writer-translate.htm", "LibreOffice");

    QTest::newRow("hand-written table") << encodeCp1251(
        u"<html><head><meta charset=windows-1251><title>Словарь</title></head><body>\n"
        u"<table><tr><th>Слово</th><th>Перевод</th></tr><tr><td>cat</td><td>кошка</td></tr></table>\n"
        u"</body></html>\n"_s) << QString();

    // The editor's own pages, touched outside it: a line end, an attribute.
    QByteArray lineEnds = dictionaryPageBytes({ u"T"_s, { { u"cat"_s, u"кошка"_s, {} } } }).bytes;
    // The text is unchanged here; the line ends alone must be enough to lose the editor's origin.
    // The two cases below do the same with one attribute and one comment.
    lineEnds.replace("\r\n", "\n");
    QTest::newRow("editor's dictionary with LF") << lineEnds << QString();
    QByteArray attribute = translationPageBytes({ u"T"_s, { u"абзац"_s } }).bytes;
    attribute.replace("<p>", "<p align=\"justify\">");
    QTest::newRow("editor's translation with an attribute") << attribute << QString();
    QByteArray comment = dictionaryPageBytes({ u"T"_s, { { u"cat"_s, u"кошка"_s, {} } } }).bytes;
    comment.replace("</table>", "<!-- mine --></table>");
    QTest::newRow("editor's dictionary with a comment") << comment << QString();
}

void tst_EditorPages::foreignPages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    QVERIFY(!bytes.isEmpty());

    // Both readers get each page, whichever kind it is, and neither may claim it.
    const DictionaryReading dictionary = readDictionaryPage(bytes);
    QCOMPARE(dictionary.origin, PageOrigin::Foreign);
    QVERIFY(!dictionary.reason.isEmpty());
    // An empty `named` is contained in any string, so for those rows the check above, that there
    // is a reason at all, is the one that counts.
    QVERIFY2(dictionary.reason.contains(named), qPrintable(dictionary.reason));

    const TranslationReading translation = readTranslationPage(bytes);
    QCOMPARE(translation.origin, PageOrigin::Foreign);
    QVERIFY2(translation.reason.contains(named), qPrintable(translation.reason));
}

void tst_EditorPages::foreignDictionaryRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<DictionaryRow>>("rows");

    // The header has no th cells here, yet it must not turn up as a row.
    QTest::newRow("LibreOffice, a header of bold cells") << readFile(fixture(u"writer-slovar.htm"_s))
                                                         << QList<DictionaryRow> {
                                                                { u"locomotive"_s, u"паровоз, локомотив"_s, {} },
                                                                { u"engine driver"_s, u"машинист"_s, {} },
                                                                { u"to be built"_s, u"быть построенным"_s, {} },
                                                                { u"railway"_s, u"железная дорога"_s, {} },
                                                            };
    QTest::newRow("Word 2003") << readFile(fixture(u"word2003-slovar.htm"_s))
                               << QList<DictionaryRow> {
                                      { u"locomotive*"_s, u"паровоз, локомотив"_s, {} },
                                      { u"engine driver"_s, u"машинист"_s, {} },
                                      { u"steam"_s, u"пар"_s, {} },
                                  };
    // With no header to name the columns, the leading numbers are dropped, the bracketed cell goes
    // to the note, and the row with nothing but blanks disappears. A line break inside a cell
    // becomes one space.
    QTest::newRow("no header, numbered, spaces and an empty row")
        << encodeCp1251(u"<table><tr><td>1</td><td> cat </td><td>[k&aelig;t]</td><td>кошка\n  домашняя</td></tr>"
                        u"<tr><td>2</td><td>&nbsp;</td><td></td><td> </td></tr>"
                        u"<tr><td>3</td><td><b>dog</b></td><td>собака</td></tr></table>"_s)
        << QList<DictionaryRow> { { u"cat"_s, u"кошка домашняя"_s, u"[kæt]"_s }, { u"dog"_s, u"собака"_s, {} } };
    // The headings decide which column is which, not their order: the note stands first here. The
    // inner table's text joins the cell around it and makes no row of its own.
    QTest::newRow("note column and a table inside a cell") << encodeCp1251(
        u"<table><tr><th>Примечание</th><th>Word</th><th>Перевод</th></tr>"
        u"<tr><td>разг.</td><td>kid<table><tr><td>kids</td></tr></table></td><td>ребёнок</td></tr>"
        u"</table>"_s) << QList<DictionaryRow> { { u"kid kids"_s, u"ребёнок"_s, u"разг."_s } };
}

void tst_EditorPages::foreignDictionaryRows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<DictionaryRow>, rows);

    const DictionaryReading read = readDictionaryPage(bytes);
    QCOMPARE(read.origin, PageOrigin::Foreign);
    QCOMPARE(read.page.rows, rows);
}

void tst_EditorPages::newLessonPagesAreUnfilled()
{
    // A title and two paragraphs; the translation page must later offer one empty place for each
    // of the two.
    const NewLessonPlan plan
        = planNewLesson("The Title\r\n\r\nFirst paragraph of the text.\r\n\r\nSecond paragraph here.\r\n", {});
    QVERIFY2(plan.ok(), qPrintable(plan.refusal));
    QByteArray dictionary;
    QByteArray translation;
    // Picked by name, so the order of the files in the plan does not matter. A missing file leaves
    // its bytes empty and fails below.
    for (const NewLessonFile &file : plan.files) {
        if (file.name == u"slovar1.htm"_s)
            dictionary = file.bytes;
        else if (file.name == u"translate.htm"_s)
            translation = file.bytes;
    }
    QVERIFY(!dictionary.isEmpty() && !translation.isEmpty());

    const DictionaryReading emptyDictionary = readDictionaryPage(dictionary);
    QCOMPARE(emptyDictionary.origin, PageOrigin::Unfilled);
    QCOMPARE(emptyDictionary.page.title, u"The Title"_s);
    QVERIFY(emptyDictionary.page.rows.isEmpty());
    const TranslationReading emptyTranslation = readTranslationPage(translation);
    QCOMPARE(emptyTranslation.origin, PageOrigin::Unfilled);
    // Unfilled paragraphs are still counted, as two empty strings, while the unfilled dictionary
    // has no rows.
    QCOMPARE(emptyTranslation.page.paragraphs, QStringList({ QString(), QString() }));

    // Once a teacher has written in them, they are theirs: a paragraph of
    // their own, a save in a word processor, a row.
    for (const QByteArray &page : { dictionary, translation }) {
        QByteArray paragraph = page;
        paragraph.replace("</table>", encodeCp1251(u"</table>\r\n<p>Выучите эти слова.</p>"_s));
        QCOMPARE(readDictionaryPage(paragraph).origin, PageOrigin::Foreign);
        QCOMPARE(readTranslationPage(paragraph).origin, PageOrigin::Foreign);
        QByteArray saved = page;
        // Nothing visible changes here; the generator line alone is enough to end the unfilled
        // state.
        saved.replace("</title>", "</title>\r\n<meta name=\"generator\" content=\"LibreOffice 7.4\">");
        QCOMPARE(readDictionaryPage(saved).origin, PageOrigin::Foreign);
        QCOMPARE(readTranslationPage(saved).origin, PageOrigin::Foreign);
    }

    QByteArray filled = dictionary;
    const QByteArray emptyCells = "<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>";
    // Guards the replacement below: were the pattern absent, indexOf would give -1 and there would
    // be no row to fill.
    QVERIFY(filled.contains(emptyCells));
    // Replaces the first blank row by position. The overload that takes a pattern would fill each
    // one that matches.
    filled.replace(filled.indexOf(emptyCells), emptyCells.size(),
        encodeCp1251(u"<td>title</td><td>[taitl]</td><td>сущ.</td><td>заголовок</td>"_s));
    const DictionaryReading written = readDictionaryPage(filled);
    QCOMPARE(written.origin, PageOrigin::Foreign);
    // The four cells become three fields: the second and third are joined by "; " into the note,
    // and the fourth is the translation.
    QCOMPARE(
        written.page.rows, QList<DictionaryRow>({ DictionaryRow { u"title"_s, u"заголовок"_s, u"[taitl]; сущ."_s } }));

    QByteArray translated = translation;
    // The last blank cell is the second paragraph's place, so the result must show that the first
    // stays empty before it.
    const qsizetype cell = translated.lastIndexOf("<td>&nbsp;</td>");
    QVERIFY(cell > 0);
    // 15 is the length of the pattern found above: 4 for the opening tag, 6 for the entity and 5
    // for the closing tag.
    translated.replace(cell, 15, encodeCp1251(u"<td>Второй абзац.</td>"_s));
    const TranslationReading translatedReading = readTranslationPage(translated);
    QCOMPARE(translatedReading.origin, PageOrigin::Foreign);
    QCOMPARE(translatedReading.page.paragraphs, QStringList({ QString(), u"Второй абзац."_s }));
}

void tst_EditorPages::refusedCharacters_data()
{
    QTest::addColumn<DictionaryPage>("dictionary");
    QTest::addColumn<TranslationPage>("translation");
    // Rows and paragraphs count from 1, and 0 stands for the title. The position is that of the
    // character, also from 1.
    QTest::addColumn<int>("row");
    QTest::addColumn<PageField>("field");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("inReason");

    // The control character is the second one of the first row's word: row 1, position 2.
    QTest::newRow("control character") << DictionaryPage { u"T"_s, { { u"a\u0007"_s, u"б"_s, {} } } }
                                       << TranslationPage {} << 1 << PageField::English << 2 << u"U+0007"_s;
    QTest::newRow("title of the translation") << DictionaryPage {} << TranslationPage { u"\u0008"_s, { u"абзац"_s } }
                                              << 0 << PageField::Title << 1 << u"заголовок, знак 1"_s;
    // In the second paragraph the break follows three letters, which makes it character 4.
    QTest::newRow("line break in a paragraph")
        << DictionaryPage {} << TranslationPage { u"T"_s, { u"один"_s, u"два\nтри"_s } } << 2 << PageField::Paragraph
        << 4 << u"одной строкой"_s;
}

void tst_EditorPages::refusedCharacters()
{
    QFETCH(DictionaryPage, dictionary);
    QFETCH(TranslationPage, translation);
    QFETCH(int, row);
    QFETCH(PageField, field);
    QFETCH(int, position);
    QFETCH(QString, inReason);

    // Each data row fills just one of the two pages. A dictionary case needs at least one row, or
    // it would be taken for a translation.
    const bool isDictionary = !dictionary.rows.isEmpty();
    const PageBytes written = isDictionary ? dictionaryPageBytes(dictionary) : translationPageBytes(translation);
    QVERIFY(!written.ok());
    // A refusal leaves no partial page behind that could be saved by mistake.
    QVERIFY(written.bytes.isEmpty());
    QCOMPARE(written.refusals.size(), 1);
    const PageRefusal &refusal = written.refusals.first();
    QCOMPARE(refusal.row, row);
    QCOMPARE(refusal.field, field);
    QCOMPARE(refusal.position, position);
    QVERIFY2(refusal.reason.contains(inReason), qPrintable(refusal.reason));

    // The refusals can also be had without writing a page, and must then be the same as those the
    // writer gives, down to the wording.
    const QList<PageRefusal> live = isDictionary ? dictionaryRefusals(dictionary) : translationRefusals(translation);
    QCOMPARE(live.size(), 1);
    QCOMPARE(live.first().reason, refusal.reason);
}

QTEST_GUILESS_MAIN(tst_EditorPages)
#include "tst_editorpages.moc"
