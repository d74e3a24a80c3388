/*
 * Checks how the bytes of pages and style sheets become text: which charset counts as declared,
 * what is used when none or an unknown one is named, and how comment marks are taken off inside
 * style blocks. Four of the five cases are table driven: a data slot fills rows with input and
 * expected result, and the slot of the same name without _data runs once per row. The page rows
 * carry one Russian sentence in several encodings and pass when it comes out intact. The last case
 * checks the note made for a page that is missing.
 */
#include "pages/PageHtml.h"

#include "io/TextCodec.h"

#include <QStringEncoder>
#include <QtTest>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

// Windows-1251 through the program's table, so that a Qt without ICU runs
// these cases too.
QByteArray encoded(const char *charset, const QString &text)
{
    if (isCp1251Charset(charset))
        return encodeCp1251(text);
    // The encoder writes no byte order mark unless asked to, so a row that needs one puts it in
    // front itself.
    QStringEncoder encoder(charset);
    return encoder.encode(text);
}

// This sentence and the two byte strings below must stay the same text, because
// decodesAsDeclared() looks for this one in what the bytes decode to. In the byte strings a \x
// escape runs on over any hex digits that follow, so the character after it must not be 0-9 or
// a-f.
const QString Russian = u"Словарь новых слов: паровоз, машинист."_s;
// The same in two more Russian code pages, spelt out, since a Qt without ICU
// has no encoder for them.
const QByteArray RussianKoi8r = "\xF3\xCC\xCF\xD7\xC1\xD2\xD8 \xCE\xCF\xD7\xD9\xC8 \xD3\xCC\xCF\xD7: "
                                "\xD0\xC1\xD2\xCF\xD7\xCF\xDA, \xCD\xC1\xDB\xC9\xCE\xC9\xD3\xD4.";
const QByteArray RussianCp866 = "\x91\xAB\xAE\xA2\xA0\xE0\xEC \xAD\xAE\xA2\xEB\xE5 \xE1\xAB\xAE\xA2: "
                                "\xAF\xA0\xE0\xAE\xA2\xAE\xA7, \xAC\xA0\xE8\xA8\xAD\xA8\xE1\xE2.";

} // namespace

// Qt Test finds the slots through the meta-object. As the class is declared in a .cpp file, the
// .moc included at the end supplies that code, and the program would not link without it.
class PageHtmlTest : public QObject
{
    Q_OBJECT

private slots:
    void decodesAsDeclared_data();
    void decodesAsDeclared();
    void readsWithTheProgramsTable_data();
    void readsWithTheProgramsTable();
    void unwrapsCommentedStyleSheets_data();
    void unwrapsCommentedStyleSheets();
    void decodesLinkedStyleSheets_data();
    void decodesLinkedStyleSheets();
    void noteNamesThePageOnOneLine();
};

void PageHtmlTest::decodesAsDeclared_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("charset"); // as declared; empty for none

    const QString body = u"<body><p>"_s + Russian + u"</p></body></html>"_s;
    // Joins the page first and encodes it in one go, so the markup is in the given charset too:
    // for utf-16le each character of the tags becomes two bytes.
    auto page = [&](const char *charset, const QString &head) {
        return encoded(charset, u"<html><head>"_s + head + u"</head>"_s + body);
    };

    QTest::newRow("none: Windows-1251") << page("windows-1251", u"<title>Словарь</title>"_s) << QByteArray();
    QTest::newRow("meta charset utf-8") << page("utf-8", u"<meta charset=\"utf-8\">"_s) << QByteArray("utf-8");
    QTest::newRow("Word's unquoted http-equiv")
        << page("windows-1251", u"<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"_s)
        << QByteArray("windows-1251");
    // The + operators bind tighter than <<, so the three pieces form a single value for the first
    // column. The expected name keeps the capitals of the page: the charset is reported as spelt
    // there.
    QTest::newRow("koi8-r") << "<html><head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=KOI8-R\">"
                               "</head><body><p>"
            + RussianKoi8r + "</p></body></html>"
                            << QByteArray("KOI8-R");
    QTest::newRow("ibm866") << "<html><head><meta charset=ibm866></head><body><p>" + RussianCp866 + "</p></body></html>"
                            << QByteArray("ibm866");
    // The declaration starts more than 20000 bytes into the page, so a search limited to a short
    // stretch at the start would miss it.
    QTest::newRow("after a long style block")
        << page("utf-8", u"<style>"_s + QString(20000, u' ') + u"</style><meta charset=utf-8>"_s)
        << QByteArray("utf-8");
    // The bytes really are UTF-8 and the meta tag is wrong, so following the tag would garble the
    // sentence.
    QTest::newRow("BOM wins over meta") << QByteArray("\xEF\xBB\xBF") + page("utf-8", u"<meta charset=windows-1251>"_s)
                                        << QByteArray("UTF-8");
    QTest::newRow("UTF-16 with BOM") << QByteArray("\xFF\xFE") + page("utf-16le", QString()) << QByteArray("UTF-16LE");
    // A meta tag that can be read as single bytes proves that the file is not UTF-16, so the
    // answer is UTF-8 instead of the declared name.
    QTest::newRow("utf-16 meta in an 8-bit file reads as UTF-8")
        << page("utf-8", u"<meta charset=utf-16>"_s) << QByteArray("UTF-8");
    QTest::newRow("meta inside a comment does not count")
        << page("windows-1251", u"<!-- <meta charset=utf-8> -->"_s) << QByteArray();
    // Spelt out without page(), which would put the meta tag inside the head.
    QTest::newRow("meta in the body does not count")
        << encoded("windows-1251", u"<html><body><meta charset=utf-8><p>"_s + Russian + u"</p></body></html>"_s)
        << QByteArray();
    // The unknown name is still reported as declared; the fallback to Windows-1251 shows in the
    // decoded text.
    QTest::newRow("unknown charset: Windows-1251")
        << page("windows-1251", u"<meta charset=x-no-such-charset>"_s) << QByteArray("x-no-such-charset");
}

void PageHtmlTest::decodesAsDeclared()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, charset);

    QCOMPARE(declaredCharset(bytes), charset);
    const QString text = decodePage(bytes);
    // The sentence has 38 characters and the closing tags 18, so the last 80 shown on failure take
    // in the whole sentence if each letter decoded to one character.
    QVERIFY2(text.contains(Russian), qPrintable(text.right(80)));
}

void PageHtmlTest::readsWithTheProgramsTable_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::newRow("windows-1251") << QByteArray("windows-1251");
    QTest::newRow("Windows-1251, Word's spelling") << QByteArray("Windows-1251");
    QTest::newRow("CP1251") << QByteArray("CP1251");
    QTest::newRow("x-cp1251") << QByteArray("x-cp1251");
    // A name that no table knows must give the same text as the Windows-1251 spellings above.
    QTest::newRow("unknown") << QByteArray("x-no-such-charset");
}

// Every byte of the upper half, 0x98 too, as the program's own table has it,
// whether or not Qt could decode the declared charset itself.
void PageHtmlTest::readsWithTheProgramsTable()
{
    QFETCH(QByteArray, charset);
    QByteArray bytes = "<html><head><meta charset=" + charset + "></head><body><p>";
    // The counter is an int so that it can reach 0x100 and end the loop after 128 bytes; an 8-bit
    // counter would wrap round and never stop.
    for (int byte = 0x80; byte < 0x100; ++byte)
        bytes += char(byte);
    bytes += "</p></body></html>";
    QCOMPARE(declaredCharset(bytes), charset);
    // Compares the whole page, so the markup must come through unchanged along with the upper
    // half.
    QCOMPARE(decodePage(bytes), decodeCp1251(bytes));
}

void PageHtmlTest::unwrapsCommentedStyleSheets_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // The marks alone are removed: the spaces that stood beside them stay in the expected text.
    QTest::newRow("commented sheet") << u"<style><!-- p {color:red} --></style><p>x</p>"_s
                                     << u"<style> p {color:red} </style><p>x</p>"_s;
    // Line breaks stay as well. The break before the opening mark and the one after it end up side
    // by side, hence the doubled \r\n at both ends.
    QTest::newRow("Word's layout, with attributes and upper case")
        << u"<STYLE type=\"text/css\">\r\n<!--\r\np.MsoNormal {margin:0}\r\n-->\r\n</STYLE>"_s
        << u"<STYLE type=\"text/css\">\r\n\r\np.MsoNormal {margin:0}\r\n\r\n</STYLE>"_s;
    QTest::newRow("two sheets") << u"<style><!--a{}--></style><p><style><!--b{}--></style>"_s
                                << u"<style>a{}</style><p><style>b{}</style>"_s;
    QTest::newRow("plain sheet unchanged") << u"<style>p {color:red}</style>"_s << u"<style>p {color:red}</style>"_s;
    QTest::newRow("sheet inside a comment stays hidden")
        << u"<!--[if gte mso 9]><style>p {color:red}</style><![endif]--><p>x</p>"_s
        << u"<!--[if gte mso 9]><style>p {color:red}</style><![endif]--><p>x</p>"_s;
    QTest::newRow("comments in the text stay") << u"<p>a<!-- note --></p>"_s << u"<p>a<!-- note --></p>"_s;
    // The tag name has to match in full; a test for the beginning "<style" would accept this one.
    QTest::newRow("not a style tag") << u"<styles><!-- x --></styles>"_s << u"<styles><!-- x --></styles>"_s;
    // The opening mark goes even though neither its end nor the end of the sheet ever comes.
    QTest::newRow("unclosed sheet") << u"<style><!-- p {}"_s << u"<style> p {}"_s;
    // A comment without an end reaches to the end of the page, so the sheet in it is comment text
    // and keeps its marks.
    QTest::newRow("unclosed comment") << u"<p>a<!-- <style><!--x--></style>"_s << u"<p>a<!-- <style><!--x--></style>"_s;
}

void PageHtmlTest::unwrapsCommentedStyleSheets()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(unwrapStyleSheets(html), expected);
}

void PageHtmlTest::decodesLinkedStyleSheets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each row holds this one word in a different encoding, so the table needs no column for the
    // expected text.
    const QString css = u"p:before { content: \"Слово\" }"_s;
    QTest::newRow("none: Windows-1251") << encoded("windows-1251", css);
    QTest::newRow("@charset") << encoded("utf-8", u"@charset \"utf-8\";\n"_s + css);
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF") + encoded("utf-8", css);
    // Spelt as bytes for the same reason as the sentence above: F3 CC CF D7 CF is the word in
    // KOI8-R.
    QTest::newRow("@charset koi8-r") << QByteArray(
        "@charset \"koi8-r\";\np:before { content: \"\xF3\xCC\xCF\xD7\xCF\" }");
}

void PageHtmlTest::decodesLinkedStyleSheets()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(decodeStyleSheet(bytes).contains(u"\"Слово\""_s));
}

void PageHtmlTest::noteNamesThePageOnOneLine()
{
    const FileResult missing = FileResult::failure(FileResult::Code::Missing, u"файл не найден"_s);
    const QString note = pageNote(u"/lesson/passive voice.htm"_s, missing);
    QVERIFY(note.contains(u"passive voice.htm"_s));
    QVERIFY(note.contains(missing.reason));
    QVERIFY(!note.contains(u'\n'));

    // A name is text, never markup.
    const QString odd = pageNote(u"/lesson/a<b>&c.htm"_s, missing);
    // The ampersand has to be escaped before the angle brackets. In the other order the & of a
    // fresh &lt; would be escaped again, giving a&amp;lt;b.
    QVERIFY(odd.contains(u"a&lt;b&gt;&amp;c.htm"_s));
}

QTEST_GUILESS_MAIN(PageHtmlTest)
#include "tst_pagehtml.moc"
