/*
 * Feeds byte arrays to readDocumentText and checks the code, reason, format and paragraphs that
 * come back. There are two tables: the rows of paragraphs_data must all be read, and the rows of
 * kinds_data must all be turned down. QTest runs the table function first and then the matching
 * check once per row, so a new case is normally just a new row. Most inputs are built in memory
 * from a snippet of body markup packed into an archive; a few come from fixture files on disk.
 */
#include "io/DocumentText.h"

#include "support/Files.h"
#include "support/ZipBuilder.h"

#include <QTest>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

// Lets the enum travel as a column value in kinds_data. The macro specialises a Qt template, so it
// stands outside every namespace and takes the fully qualified name.
Q_DECLARE_METATYPE(urok::DocumentText::Code)

namespace {

// UROK_FIXTURES has to expand to a string literal, since it is joined to the next literal at
// compile time. The trailing slash lets file names be appended directly.
const QString Documents = QStringLiteral(UROK_FIXTURES "/documents/");

// Rows pass only what goes inside the body. A row that needs its own root element or a DTD calls
// docxArchive with the whole XML instead.
QByteArray docx(const QByteArray &body)
{
    return docxArchive(docxDocument(body));
}

QByteArray odt(const QByteArray &body)
{
    return odtArchive(odtContent(body));
}

// What LibreOffice saved of sources/lesson.fodt, in .odt and .docx alike.
const QStringList LessonParagraphs { u"Урок 7. London"_s, QString(),
    u"London is the capital of Great Britain. It stands on the river Thames. It is old, and it is big."_s,
    u"Лондон   — столица Великобритании."_s, QString(), QString(), u"First, the Tower."_s, u"Second, the bridges."_s,
    u"The end: «Good bye!»"_s };

} // namespace

class TestDocumentText : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a slot with its table by name: X_data fills the rows for X. Renaming one without
    // the other would leave the check with no data to fetch.
    void paragraphs_data();
    void paragraphs();
    void kinds_data();
    void kinds();
};

void TestDocumentText::paragraphs_data()
{
    // The names and types here must match the QFETCH lines in paragraphs(), and each row must
    // stream its values in this same order.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("expected");

    // Both fixtures share one expected list, so the two formats have to give the same paragraphs.
    // The empty strings in that list count: an empty paragraph keeps its place, and the run of
    // three spaces is not collapsed.
    QTest::newRow("LibreOffice's .odt") << readFile(Documents + u"lesson.odt"_s) << ".odt" << LessonParagraphs;
    QTest::newRow("LibreOffice's .docx") << readFile(Documents + u"lesson.docx"_s) << ".docx" << LessonParagraphs;

    // A span and a link add no space of their own, hence "twothree". Each table cell gives its own
    // paragraph in document order, and the outer list item adds no entry, because only its inner
    // item holds a paragraph.
    QTest::newRow(".odt: headings, spans, links, tables, sections, nested lists")
        << odt("<text:h text:outline-level=\"1\">Title</text:h><text:p>One <text:span>two</text:span><text:a "
               "xlink:href=\"x\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">three</text:a></text:p>"
               "<table:table><table:table-row><table:table-cell><text:p>Cell one</text:p></table:table-cell>"
               "<table:table-cell><text:p>Cell two</text:p></table:table-cell></table:table-row></table:table>"
               "<text:section text:name=\"s\"><text:p>In a section</text:p></text:section><text:list><text:list-item>"
               "<text:list><text:list-item><text:p>nested item</text:p></text:list-item></text:list>"
               "</text:list-item></text:list>")
        << ".odt" << QStringList { "Title", "One twothree", "Cell one", "Cell two", "In a section", "nested item" };
    // The paragraphs inside the deletion, the text box, the comment and the note must neither
    // become entries nor split the paragraph around them: "Before", " after" and "." join into
    // "Before after.". For the page number, the value stored in the file is kept.
    QTest::newRow(".odt: frames, deleted text, ruby, comments and notes left out; fields kept")
        << odt("<text:tracked-changes><text:changed-region text:id=\"c1\"><text:deletion><text:p>deleted words"
               "</text:p></text:deletion></text:changed-region></text:tracked-changes>"
               "<text:p>Before<draw:frame draw:name=\"f\"><draw:text-box><text:p>boxed text</text:p></draw:text-box>"
               "</draw:frame> after<text:change text:change-id=\"c1\"/>.</text:p>"
               "<text:p><text:ruby><text:ruby-base>base</text:ruby-base><text:ruby-text>note</text:ruby-text>"
               "</text:ruby></text:p><text:p>Page <text:page-number>3</text:page-number><office:annotation>"
               "<text:p>a comment</text:p></office:annotation><text:note><text:note-citation>1</text:note-citation>"
               "<text:note-body><text:p>a note</text:p></text:note-body></text:note></text:p>")
        << ".odt" << QStringList { "Before after.", "base", "Page 3" };
    // A space element without a count is one space, and a count of 3 gives three. The count
    // 999999999 is held to 16, so a few bytes of markup cannot ask for a gigabyte of text. Tab,
    // line break, raw newline and raw tab each become one space, giving "d e f g h".
    QTest::newRow(".odt: spaces, tabs and line breaks")
        << odt("<text:p>a<text:s/>b<text:s text:c=\"3\"/>c<text:s text:c=\"999999999\"/>d<text:tab/>e"
               "<text:line-break/>f\ng\th</text:p>")
        << ".odt" << QStringList { u"a b   c"_s + QString(16, u' ') + u"d e f g h"_s };
    // An inner paragraph ends the text gathered so far and the rest of the outer one starts a new
    // entry, so one outer paragraph gives three entries in reading order, with their edge spaces
    // kept.
    QTest::newRow(".odt: a paragraph inside a paragraph")
        << odt("<text:p>outer <text:span><text:p>inner</text:p></text:span> rest</text:p>") << ".odt"
        << QStringList { "outer ", "inner", " rest" };
    // Both spellings of an empty element count. The result is a list of two empty strings, not an
    // empty list, and the document is still ok().
    QTest::newRow(".odt: empty paragraphs only")
        << odt("<text:p/><text:p></text:p>") << ".odt" << QStringList { "", "" };
    // The mimetype differs from a plain document's by its "-template" ending, yet the file is read
    // the same way and its format is reported as ".odt".
    QTest::newRow(".ott, a template") << zipArchive(
        { item("mimetype", "application/vnd.oasis.opendocument.text-template", false),
            item("content.xml", odtContent("<text:p>From a template</text:p>")) })
                                      << ".odt" << QStringList { "From a template" };

    // The w:tab inside w:pPr defines a tab stop and gives no text, while the one inside a run
    // becomes a space, as do w:br and w:cr. The hard hyphen gives "-", the soft one nothing. Of a
    // field only the result stays ("7", not " PAGE "). Text marked as moved stands in the file
    // twice and must come out once, from w:moveTo.
    QTest::newRow(".docx: runs, tabs, breaks, hyphens, fields, links, revisions")
        << docx("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>Title</w:t>"
                "</w:r></w:p><w:p><w:r><w:t xml:space=\"preserve\">One </w:t></w:r><w:proofErr "
                "w:type=\"spellStart\"/><w:r><w:t>two</w:t></w:r><w:proofErr w:type=\"spellEnd\"/><w:bookmarkStart "
                "w:id=\"0\" w:name=\"b\"/><w:r><w:rPr><w:b/></w:rPr><w:tab/><w:t>three</w:t><w:br/><w:t>four</w:t>"
                "<w:cr/><w:t>e</w:t><w:noBreakHyphen/><w:t>mail</w:t><w:softHyphen/></w:r><w:bookmarkEnd "
                "w:id=\"0\"/></w:p><w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>link</w:t></w:r></w:hyperlink><w:r>"
                "<w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r><w:r>"
                "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r><w:r><w:fldChar "
                "w:fldCharType=\"end\"/></w:r><w:fldSimple w:instr=\" DATE \"><w:r><w:t>today</w:t></w:r>"
                "</w:fldSimple></w:p><w:p><w:ins w:id=\"1\"><w:r><w:t>inserted</w:t></w:r></w:ins><w:del "
                "w:id=\"2\"><w:r><w:delText>deleted</w:delText></w:r></w:del><w:moveFrom w:id=\"3\"><w:r><w:t>moved "
                "away</w:t></w:r></w:moveFrom><w:moveTo w:id=\"4\"><w:r><w:t xml:space=\"preserve\"> moved "
                "here</w:t></w:r></w:moveTo></w:p>")
        << ".docx" << QStringList { "Title", "One two three four e-mail", "link7today", "inserted moved here" };
    // Where the markup offers alternatives, the Fallback branch is read and the Choice skipped,
    // hence "old" and not "new". The boxed text stands in both branches of the first paragraph and
    // must come from neither, so "Before " and "after" meet.
    QTest::newRow(".docx: text boxes, notes and symbols left out; tables and content controls kept")
        << docx("<w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r><w:r><mc:AlternateContent><mc:Choice "
                "Requires=\"wps\"><w:drawing><wp:anchor><wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>boxed"
                "</w:t></w:r></w:p></w:txbxContent></wps:txbx></wps:wsp></wp:anchor></w:drawing></mc:Choice>"
                "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p>"
                "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r><w:r>"
                "<w:t>after</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:sym w:font=\"Symbol\" "
                "w:char=\"F0E0\"/></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell</w:t></w:r></w:p></w:tc>"
                "</w:tr></w:tbl><w:sdt><w:sdtPr><w:placeholder><w:docPart w:val=\"y\"/></w:placeholder></w:sdtPr>"
                "<w:sdtContent><w:p><w:r><w:t>In a control</w:t></w:r></w:p></w:sdtContent></w:sdt><w:p>"
                "<mc:AlternateContent><mc:Choice Requires=\"w14\"><w:r><w:t>new</w:t></w:r></mc:Choice>"
                "<mc:Fallback><w:r><w:t>old</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>")
        << ".docx" << QStringList { "Before after", "Cell", "In a control", "old" };
    // The strict form has the same element names under another namespace, so a reader that matched
    // only the usual namespace would find no paragraphs here.
    QTest::newRow(".docx in strict form")
        << docxArchive("<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body><w:p><w:r>"
                       "<w:t>Strict</w:t></w:r></w:p></w:body></w:document>")
        << ".docx" << QStringList { "Strict" };
    QTest::newRow(".docx: Word's text outside w:t is not text")
        << docx("<w:p><w:r>stray<w:t>kept</w:t></w:r></w:p>") << ".docx" << QStringList { "kept" };
}

void TestDocumentText::paragraphs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, format);
    QFETCH(QStringList, expected);
    // Empty input is classed as NotADocument (see the row "nothing" in kinds_data). Checking first
    // keeps an empty fixture from looking like a wrong classification.
    QVERIFY(!bytes.isEmpty());
    const DocumentText document = readDocumentText(bytes);
    QVERIFY2(document.ok(), qPrintable(document.reason));
    QCOMPARE(document.format, format);
    QCOMPARE(document.paragraphs, expected);
}

void TestDocumentText::kinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DocumentText::Code>("code");
    // Holds fragments that must each occur somewhere in the reason, so the wording around them can
    // change without touching the row.
    QTest::addColumn<QStringList>("said");

    using Code = DocumentText::Code;
    // With no fragments to look for, these rows rely on the last check in kinds(), which wants the
    // reason to be empty.
    const QStringList plain;
    QTest::newRow("plain text") << QString(u"Урок\n\nText.\n"_s).toUtf8() << Code::NotADocument << plain;
    QTest::newRow("nothing") << QByteArray() << Code::NotADocument << plain;
    // The letters PK alone do not make a ZIP archive; plain text may begin with them.
    QTest::newRow("a text that starts with PK") << QByteArray("PK is a text too\n") << Code::NotADocument << plain;
    // A signature counts only at the very start. Here "%PDF-" begins at offset 6, after "Title"
    // and its newline.
    QTest::newRow("a text that mentions %PDF- later")
        << QByteArray("Title\n%PDF-1.4 and {\\rtf are words here\n") << Code::NotADocument << plain;

    // The length is given because the literal holds zero bytes; without it the array would end
    // after the first 8 of its 16 bytes.
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0\0\0\0\0", 16);
    QTest::newRow(".doc") << ole + QByteArray(512, '\0') << Code::Foreign
                          << QStringList { "Word 97–2003 (.doc)", ".docx или .odt", "«Файл → Сохранить как»" };
    // Starts with the same 16 bytes as the .doc row. What tells them apart is the name
    // EncryptedPackage, written with a zero byte after each of its 16 letters, hence the explicit
    // length of 32.
    QTest::newRow("a .docx locked with a password")
        << ole + QByteArray(100, '\0') + QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32)
        << Code::Foreign << QStringList { "защищённый паролем", "без пароля" };
    QTest::newRow(".rtf") << QByteArray("{\\rtf1\\ansi\\deff0 {\\fonttbl}Hello}") << Code::Foreign
                          << QStringList { "RTF (.rtf)", ".docx или .odt" };
    // The advice differs from the other foreign formats: copy the text out into a .txt file,
    // rather than save as .docx or .odt.
    QTest::newRow(".pdf") << QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj") << Code::Foreign
                          << QStringList { "PDF", "скопируйте из него текст", ".txt" };
    // A [Content_Types].xml entry does not make an archive a .docx; without word/document.xml it
    // is just a ZIP of some other kind.
    QTest::newRow("a spreadsheet (.xlsx)")
        << zipArchive({ item("[Content_Types].xml", "<Types/>"), item("xl/workbook.xml", "<workbook/>") })
        << Code::Foreign << QStringList { "архив ZIP, но не документ .odt или .docx", ".docx или .odt" };
    // This archive does hold a content.xml, so it is the mimetype that must keep it from being
    // taken for an .odt.
    QTest::newRow("a spreadsheet (.ods)")
        << zipArchive({ item("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false),
               item("content.xml", "<office:document-content/>") })
        << Code::Foreign << QStringList { "архив ZIP" };
    QTest::newRow("an empty zip") << zipArchive({}) << Code::Foreign << QStringList { "архив ZIP" };
    // The 300 bytes of content.xml are not XML, so parsing them would end in Unreadable. The
    // expected answer has to come from the encryption-data element in the manifest instead.
    QTest::newRow("a locked .odt") << zipArchive({ item("mimetype", "application/vnd.oasis.opendocument.text", false),
        item("content.xml", QByteArray(300, '\x9C'), false),
        item("META-INF/manifest.xml",
            "<manifest:manifest><manifest:file-entry manifest:full-path=\"content.xml\"><manifest:encryption-data "
            "manifest:checksum-type=\"SHA1/1K\"/></manifest:file-entry></manifest:manifest>") })
                                   << Code::Foreign << QStringList { "защищённый паролем" };

    const QByteArray lesson = docx("<w:p><w:r><w:t>Title</w:t></w:r></w:p><w:p><w:r><w:t>Text.</w:t></w:r></w:p>");
    // A ZIP keeps its directory at the end, so the cut loses it while the first bytes still mark
    // an archive. The expected wording therefore names no format: "документ не читается", without
    // ".docx".
    QTest::newRow("a truncated .docx") << lesson.left(lesson.size() * 2 / 3) << Code::Unreadable
                                       << QStringList { "документ не читается", "обрезан", "Word или LibreOffice" };
    const QByteArray odtLesson = readFile(Documents + u"lesson.odt"_s);
    // chopped() requires at least that many bytes, so the fixture must stay larger than 1024
    // bytes.
    QTest::newRow("LibreOffice's .odt, its last kilobyte lost")
        << odtLesson.chopped(1024) << Code::Unreadable << QStringList { "обрезан" };
    // Unpacks to 100 MB of spaces, far past the 8 MB that the reason must name together with the
    // entry.
    ZipItem bomb = item("word/document.xml", QByteArray(100 * 1024 * 1024, ' '));
    QTest::newRow("a .docx zip bomb") << zipArchive({ item("[Content_Types].xml", "<Types/>"), bomb })
                                      << Code::Unreadable
                                      << QStringList { "документ .docx не читается", "«word/document.xml»", "8 МБ" };
    QTest::newRow("a .docx without a body that is XML")
        << docxArchive("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
                       "<w:p><w:r><w:t>never closed</w:r></w:p></w:body></w:document>")
        << Code::Unreadable << QStringList { "документ .docx не читается", "не разбирается как XML", "строка 1" };
    // Each entity repeats the one before it ten times: a is 10 characters, b is 100, and i would
    // be 1,000,000,000. The reason must name the DTD, not a size limit.
    QTest::newRow("billion laughs") << docxArchive(
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
        "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f "
        "\"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h "
        "\"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:p><w:r><w:t>&i;</w:t></w:r></w:p></w:body></w:document>")
                                    << Code::Unreadable << QStringList { "DTD" };
    // The entity points at a local file whose text must never reach a paragraph. The row puts its
    // own XML declaration and DOCTYPE in place of the first 39 bytes that odtContent returns, so
    // that number is tied to how the helper's output begins.
    QTest::newRow("an external entity") << odtArchive(
        "<?xml version=\"1.0\"?><!DOCTYPE office:document-content [<!ENTITY x SYSTEM "
        "\"file:///etc/passwd\">]>"
        + odtContent("<text:p>&x;</text:p>").mid(39))
                                        << Code::Unreadable << QStringList { "документ .odt не читается", "DTD" };
    // The mimetype alone settles that this is an .odt, so the absent entry is reported as a
    // damaged document and not as a foreign archive.
    QTest::newRow("an .odt without content.xml")
        << zipArchive({ item("mimetype", "application/vnd.oasis.opendocument.text", false) }) << Code::Unreadable
        << QStringList { "документ .odt не читается", "нет файла «content.xml»" };
    ZipItem locked = item("word/document.xml", docxDocument("<w:p/>"));
    // Bit 0 of a ZIP entry's flags marks it as encrypted. The bytes themselves stay plain, so the
    // flag alone must cause the refusal.
    locked.flags = 1;
    QTest::newRow("a .docx whose part is encrypted")
        << zipArchive({ locked }) << Code::Unreadable << QStringList { "зашифрован" };
}

void TestDocumentText::kinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(DocumentText::Code, code);
    QFETCH(QStringList, said);
    const DocumentText document = readDocumentText(bytes);
    // QVERIFY2 is used rather than QCOMPARE so that a wrong code prints the reason the reader
    // gave.
    QVERIFY2(document.code == code, qPrintable(document.reason));
    // A refusal carries no partial result, even when the damage comes after readable paragraphs.
    QVERIFY(document.paragraphs.isEmpty());
    for (const QString &part : said)
        QVERIFY2(document.reason.contains(part), qPrintable(document.reason));
    // The loop above checks nothing for these rows, whose list is empty, so this line pins down
    // that such input gets no message at all.
    if (code == DocumentText::Code::NotADocument)
        QVERIFY(document.reason.isEmpty());
}

// Runs the tests without a GUI application, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDocumentText)
#include "tst_documenttext.moc"
