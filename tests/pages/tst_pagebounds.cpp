#include "pages/PageBounds.h"
#include "pages/PageHtml.h"
#include "pages/PagePictures.h"
#include "pages/PageResources.h"

#include "support/LessonFixture.h"

#include <QRegularExpression>
#include <QtTest>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

// `levels` tables, each in a cell of the one around it, `inner` in the deepest.
QString nested(int levels, const QString &inner, bool closed = true)
{
    QString html = u"<table><tr><td>"_s.repeated(levels) + inner;
    if (closed)
        html += u"</td></tr></table>"_s.repeated(levels);
    return html;
}

int tableCount(const QString &html)
{
    return int(html.count(QRegularExpression(u"<table\\b"_s, QRegularExpression::CaseInsensitiveOption)));
}

// The words a reader meets, in order.
QString textOf(QString html)
{
    return html.replace(QRegularExpression(u"<[^>]*>"_s), u" "_s).simplified();
}

} // namespace

class PageBoundsTest : public QObject
{
    Q_OBJECT

private slots:
    void tablesNestedTooDeepAreFlattened_data();
    void tablesNestedTooDeepAreFlattened();
    void flattenedTablesKeepTheirReadingOrder();
    void malformedTablesAreNestedAsTheLayoutNestsThem_data();
    void malformedTablesAreNestedAsTheLayoutNestsThem();
    void elementsNestedTooDeepAreLeftOut_data();
    void elementsNestedTooDeepAreLeftOut();
    void valuesAreClamped_data();
    void valuesAreClamped();
    void valuesWithinBoundsAreLeftAsWritten_data();
    void valuesWithinBoundsAreLeftAsWritten();
    void linkedStyleSheetsAreClamped();
    void pagesBeyondTheirBoundsAreCut_data();
    void pagesBeyondTheirBoundsAreCut();
    void pagesFarBeyondTheirBoundsAreCutEarly();
    void largeLessonPagesAreWhole();
    void onePictureUnderManyNamesIsOneFile();
    void picturesStayWithinThePageBudget();
};

void PageBoundsTest::tablesNestedTooDeepAreFlattened_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("deepest"); // as written
    QTest::addColumn<int>("tablesKept"); // <table> tags left; -1 where they are not spelt so

    QTest::newRow("8 levels: all kept") << nested(8, u"x"_s) << 8 << 8;
    QTest::newRow("9 levels: the ninth flattened") << nested(9, u"x"_s) << 9 << 8;
    QTest::newRow("25 levels in under 1 KB") << nested(25, u"x"_s) << 25 << 8;
    QTest::newRow("5000 levels") << nested(5000, u"x"_s) << 5000 << 8;
    QTest::newRow("5000 levels, never closed") << nested(5000, u"x"_s, false) << 5000 << 8;
    QTest::newRow("siblings do not add up") << nested(8, u"x"_s).repeated(3) << 8 << 24;
    QTest::newRow("upper case, attributes") << u"<TABLE border=1><TR><TD>"_s.repeated(12) + u"x"_s << 12 << 8;
    // A cell outside any row gets a table and a row of its own from the
    // parser; the next cell finds that row open and goes in it.
    QTest::newRow("cells without rows") << u"<table><td>"_s.repeated(10) + u"x"_s << 3 << 10;
    // The parser resolves entities in tag names.
    QTest::newRow("tag name spelt with an entity") << u"<t&#97;ble><tr><td>"_s.repeated(10) + u"x"_s << 10 << -1;
    QTest::newRow("tables in a comment do not count")
        << u"<!--"_s + nested(20, u"x"_s) + u"-->"_s + nested(2, u"y"_s) << 2 << 22;
}

void PageBoundsTest::tablesNestedTooDeepAreFlattened()
{
    QFETCH(QString, html);
    QFETCH(int, deepest);
    QFETCH(int, tablesKept);
    PageBoundsReport report;
    const QString bounded = boundPageLayout(html, &report);
    QCOMPARE(report.deepestTable, deepest);
    QCOMPARE(report.flattenedTables > 0, deepest > MaxTableNesting);
    if (tablesKept >= 0)
        QCOMPARE(tableCount(bounded), tablesKept);
    QVERIFY(textOf(bounded).contains(u'x'));
    // Within bounds now: a second pass finds nothing to do.
    PageBoundsReport again;
    QCOMPARE(boundPageLayout(bounded, &again), bounded);
    QVERIFY(!again.changed());
    QVERIFY(again.deepestTable <= MaxTableNesting);
    if (deepest <= MaxTableNesting)
        QCOMPARE(bounded, html);
}

void PageBoundsTest::flattenedTablesKeepTheirReadingOrder()
{
    const QString inner = u"<table class=grid><tr><td>one</td><td>two</td></tr>"
                          u"<tr><th>three</th><td><table><tr><td>four</td></tr></table></td></tr></table>"_s;
    const QString html = u"<p>before</p>"_s + nested(MaxTableNesting, inner) + u"<p>after</p>"_s;
    PageBoundsReport report;
    const QString bounded = boundPageLayout(html, &report);
    QCOMPARE(report.flattenedTables, 2);
    QCOMPARE(report.firstFlattenedLine, 1);
    // Cells a word apart, rows on lines of their own, nothing lost.
    QCOMPARE(textOf(bounded), u"before one two three four after"_s);
    QVERIFY2(bounded.contains(u"<br> one two<br> three <br> four</td>"_s), qPrintable(bounded));
}

void PageBoundsTest::malformedTablesAreNestedAsTheLayoutNestsThem_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("beyond"); // the layout would nest tables deeper than MaxTableNesting
    QTest::addColumn<int>("leftOutTags");

    // Rows closed before their cells: each cell makes a row of its own in
    // the table, which stays one level deep.
    QTest::newRow("row closed at once, then a cell") << u"<table><tr/><td>"_s.repeated(12) + u"x"_s << false << 0;
    QTest::newRow("row closed, then a cell") << u"<table><tr></tr><td>x"_s.repeated(12) << false << 0;
    // Where a table closes while the one around has no cell open, the
    // layout goes on inside the closed table: here two levels a time.
    QTest::newRow("table after a closed table, outside any cell")
        << u"<table><tr><td>a</td></tr><table><tr><td>b</td></tr></table>"_s.repeated(6) + u"x"_s << true << 0;
    // "</br>" right after a line break takes the parser back into the
    // element that held the line break, here the cell of a closed table.
    QTest::newRow("</br> back into a closed table")
        << u"<table><tr><td><br></td></tr></table></br>"_s.repeated(12) + u"x"_s << false << 12;
    QTest::newRow("</br> right after its line break") << u"<p>one<br></br>two</p>"_s << false << 0;
    QTest::newRow("</br> after text") << u"<b>one<br>two</b></br>three"_s << false << 0;
    // A table in the head is not shown, but the layout would close a table
    // around it where it ends.
    QTest::newRow("table in the head")
        << u"<table><tr><td><head><table><tr><td>x</td></tr></table></head>y</td></tr></table>"_s << false << 1;
}

void PageBoundsTest::malformedTablesAreNestedAsTheLayoutNestsThem()
{
    QFETCH(QString, html);
    QFETCH(bool, beyond);
    QFETCH(int, leftOutTags);
    PageBoundsReport report;
    const QString bounded = boundPageLayout(html, &report);
    QCOMPARE(report.flattenedTables > 0, beyond);
    QCOMPARE(report.deepestTable > MaxTableNesting, beyond);
    QCOMPARE(report.leftOutTags, leftOutTags);
    if (!report.changed())
        QCOMPARE(bounded, html);
    QCOMPARE(textOf(bounded).remove(u' '), textOf(html).remove(u' '));
    PageBoundsReport again;
    QCOMPARE(boundPageLayout(bounded, &again), bounded);
    QVERIFY(!again.changed());
}

void PageBoundsTest::elementsNestedTooDeepAreLeftOut_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("kept"); // start and end tags of `tag` left
    QTest::addColumn<int>("deepest"); // as written

    const auto nested = [](const QString &tag, int levels, const QString &inner, bool closed = true) {
        return (u"<"_s + tag + u">"_s).repeated(levels) + inner
            + (closed ? (u"</"_s + tag + u">"_s).repeated(levels) : QString());
    };
    QTest::newRow("100000 nested <b>") << nested(u"b"_s, 100000, u"deep"_s) << u"b"_s << 100 << 100000;
    QTest::newRow("100000 nested <div>, never closed")
        << nested(u"div"_s, 100000, u"deep"_s, false) << u"div"_s << 100 << 100000;
    QTest::newRow("30000 nested blockquotes")
        << nested(u"blockquote"_s, 30000, u"deep"_s) << u"blockquote"_s << 100 << 30000;
    QTest::newRow("100 levels: all kept") << nested(u"div"_s, 100, u"deep"_s) << u"div"_s << 100 << 0;
    // The end tags of the elements left out close only those: the outer
    // <b> still ends where it did.
    QTest::newRow("end tags of the left out")
        << u"<i>"_s + nested(u"b"_s, 200, u"deep"_s) + u"</i><b>bold</b>"_s << u"b"_s << 100 << 201;
    // A table too deep is shown flattened, its cells a word apart.
    QTest::newRow("a table beyond the depth")
        << nested(u"div"_s, 100, u"<table><tr><td>deep</td><td>er</td></tr></table>"_s) << u"table"_s << 0 << 101;
}

void PageBoundsTest::elementsNestedTooDeepAreLeftOut()
{
    QFETCH(QString, html);
    QFETCH(QString, tag);
    QFETCH(int, kept);
    QFETCH(int, deepest);
    PageBoundsReport report;
    const QString bounded = boundPageLayout(html, &report);
    QCOMPARE(int(bounded.count(u"<"_s + tag + u'>')), kept);
    QCOMPARE(int(bounded.count(u"</"_s + tag + u'>')), html.contains(u"</"_s + tag + u'>') ? kept : 0);
    QCOMPARE(report.deepestElement, deepest);
    QCOMPARE(report.leftOutElements > 0, deepest > 0);
    QCOMPARE(report.flattenedTables, 0);
    QCOMPARE(textOf(bounded), textOf(html));
    if (deepest == 0)
        QCOMPARE(bounded, html);
    PageBoundsReport again;
    QCOMPARE(boundPageLayout(bounded, &again), bounded);
    QVERIFY(!again.changed());
}

void PageBoundsTest::valuesAreClamped_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QString &html, const QString &expected) {
        QTest::newRow(name) << html << expected;
    };
    row("cellpadding", u"<table cellpadding=40000000>"_s, u"<table cellpadding=\"40\">"_s);
    row("cellspacing in exponent form", u"<table cellspacing=\"1e9\">"_s, u"<table cellspacing=\"40\">"_s);
    row("border", u"<table border=40000000>"_s, u"<table border=\"20\">"_s);
    row("table width", u"<table width=40000000>"_s, u"<table width=\"4000\">"_s);
    row("table height", u"<TABLE HEIGHT=40000000>"_s, u"<TABLE height=\"4000\">"_s);
    row("cell width as a percentage", u"<td width='5000%'>"_s, u"<td width=\"100%\">"_s);
    row("picture size", u"<img src=a.png width=40000000 height=-3>"_s,
        u"<img src=a.png width=\"4000\" height=\"0\">"_s);
    row("negative padding", u"<table cellpadding=-40000000>"_s, u"<table cellpadding=\"0\">"_s);
    row("not a number", u"<table cellpadding=nan>"_s, u"<table cellpadding=\"0\">"_s);
    row("infinite", u"<table cellspacing=inf>"_s, u"<table cellspacing=\"40\">"_s);
    row("spelt with entities", u"<table cellpadding=\"&#52;0000000\">"_s, u"<table cellpadding=\"40\">"_s);
    row("colspan", u"<td colspan=100000>"_s, u"<td colspan=\"100\">"_s);
    row("style padding", u"<td style=\"padding:40000000px\">"_s, u"<td style=\"padding:40px\">"_s);
    row("style padding in exponent form, single quotes", u"<td style='color:red; padding: 4e7px 1px'>"_s,
        u"<td style=\"color:red; padding: 40px 1px\">"_s);
    row("style margin both ways", u"<table style=\"margin-top:40000000px;margin-left:-40000000px\">"_s,
        u"<table style=\"margin-top:4000px;margin-left:-40px\">"_s);
    row("style border width", u"<table style=\"border:40000000px solid\">"_s, u"<table style=\"border:20px solid\">"_s);
    row("style width in centimetres", u"<td style=\"width:1000000cm\">"_s, u"<td style=\"width:4000px\">"_s);
    row("style spelt with entities", u"<td style=\"padding:&#52;0000000px;font-family:&quot;Arial&quot;\">"_s,
        u"<td style=\"padding:40px;font-family:&quot;Arial&quot;\">"_s);
    row("a comment between name and value", u"<td style=\"padding/**/:40000000px\">"_s,
        u"<td style=\"padding :40px\">"_s);
    row("an escaped name is left out", u"<td style=\"color:red;pa\\64 ding:40000000px\">"_s,
        u"<td style=\"color:red;\">"_s);
    // They change how the layout walks the tables, beyond what the bounds follow.
    row("Qt's own table type", u"<table style=\"color:red;-qt-table-type: frame\">"_s,
        u"<table style=\"color:red;\">"_s);
    row("Qt's own paragraph type in a sheet", u"<style>p { -qt-paragraph-type: empty }</style>"_s,
        u"<style>p {}</style>"_s);
    row("style element", u"<style>td { padding: 40000000px } p { color: red }</style>"_s,
        u"<style>td { padding: 40px } p { color: red }</style>"_s);
    row("style element spelt with entities", u"<style>td{padding:&#52;0000000px}</style>"_s,
        u"<style>td{padding:40px}</style>"_s);
    // Text sizes and line-heights: each line of 4000 px made a page of a
    // few thousand paragraphs taller than the layout ever finishes.
    row("text size", u"<p style=\"font-size:4000px\">"_s, u"<p style=\"font-size:400px\">"_s);
    row("text size in a font, its weight left alone", u"<p style=\"font:700 3000pt Arial\">"_s,
        u"<p style=\"font:700 400px Arial\">"_s);
    row("line-height", u"<p style=\"line-height:40000px\">"_s, u"<p style=\"line-height:4000px\">"_s);
    row("line-height as a percentage", u"<style>p{line-height:400000%}</style>"_s,
        u"<style>p{line-height:1000%}</style>"_s);
    row("line-height as a multiple", u"<p style=\"line-height:4000\">"_s, u"<p style=\"line-height:10\">"_s);
    // A signed number right after another is a token of its own; clamped,
    // it keeps its sign, or it would glue to the one before (8 and 4000px
    // read as 84000px).
    row("a signed length right after a number", u"<p style=\"margin:8+5000\">"_s, u"<p style=\"margin:8+4000px\">"_s);
    row("a negative length right after a number", u"<p style=\"border:3-1\">"_s, u"<p style=\"border:3+0px\">"_s);
    row("a sign before a signed length", u"<p style=\"BORDER:-+61\">"_s, u"<p style=\"BORDER:-+20px\">"_s);
    // A second point ends a number: the view reads 1.5 and .5e9px.
    row("a length after a second point", u"<p style=\"margin:1.5.5e9px\">"_s, u"<p style=\"margin:1.5+4000px\">"_s);
    row("a length after a digit of another script", u"<p style=\"margin:0 \u0660.5e9px\">"_s,
        u"<p style=\"margin:0 \u0660+4000px\">"_s);
    // The view reads a style element's sheet on over what is left out
    // here, over comments and over end tags that close nothing.
    row("a table left out of a style element", u"<style><table>{margin:8030}</style>"_s,
        u"<style>{margin:4000px}</style>"_s);
    row("a length parted by a tag left out", u"<style>p{margin:80<table><tr>30}</style>"_s,
        u"<style>p{margin:4000px}</style>"_s);
    row("a length parted by a comment", u"<style>p{margin:80<!x>30}</style>"_s, u"<style>p{margin:4000px}</style>"_s);
    row("a length parted by an end tag that closes nothing", u"<style>p{margin:80</b>30}</style>"_s,
        u"<style>p{margin:4000px}</style>"_s);
    row("a rule after a cell written as a space", u"<style><table><tr><td>p{margin:8030}</style>"_s,
        u"<style> p{margin:4000px}</style>"_s);
}

void PageBoundsTest::valuesAreClamped()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const QString page = u"<html><body>\n"_s + html + u"x</body></html>"_s;
    PageBoundsReport report;
    const QString bounded = boundPageLayout(page, &report);
    QCOMPARE(bounded, u"<html><body>\n"_s + expected + u"x</body></html>"_s);
    QVERIFY(report.clampedValues >= 1);
    QCOMPARE(report.firstClampedLine, 2);
    QVERIFY(!report.firstClamped.isEmpty());
    // Within bounds after one pass.
    PageBoundsReport again;
    QCOMPARE(boundPageLayout(bounded, &again), bounded);
    QVERIFY(!again.changed());
}

void PageBoundsTest::valuesWithinBoundsAreLeftAsWritten_data()
{
    QTest::addColumn<QString>("html");
    // As a word processor writes them.
    QTest::newRow("Word's table") << uR"(<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0
 style='margin-left:-5.4pt;border-collapse:collapse;border:none;mso-padding-alt:0cm 5.4pt 0cm 5.4pt'>
 <tr><td width=295 valign=top style='width:221.4pt;border:solid windowtext 1.0pt;
  padding:0cm 5.4pt 0cm 5.4pt'><p class=MsoNormal>x</p></td></tr></table>)"_s;
    QTest::newRow("percentages") << u"<table width=\"100%\" height=50%><tr><td width=\"33.3%\">x</td></tr></table>"_s;
    QTest::newRow("style sheet") << u"<style>\np.MsoNormal {margin:0cm; font-size:12.0pt}\n"
                                    u"td {border:solid windowtext 1.0pt; padding:0cm 5.4pt}\n</style>"_s;
    QTest::newRow("colours and names with digits")
        << u"<td style=\"border-color:#400000; background:url(p40000000.png)\" bgcolor=#400000>"_s;
    // Not read by the parser at all, so nothing to bound.
    QTest::newRow("after a slash") << u"<table / cellpadding=40000000>"_s;
    QTest::newRow("in a comment") << u"<!-- <table cellpadding=40000000> -->"_s;
    QTest::newRow("in text") << u"<p>cellpadding=40000000 padding:40000000px</p>"_s;
    QTest::newRow("not a number to the parser") << u"<table cellpadding=40000000px>"_s;
    // A tag the view keeps ends a style element's sheet.
    QTest::newRow("a length parted by a tag kept") << u"<style>p{margin:80<b>30}</style>"_s;
    QTest::newRow("text sizes and line-heights")
        << u"<p style=\"font-size:72pt;line-height:150%\"><span style='font:bold 10.0pt/12pt Arial'>x</span>"_s;
}

void PageBoundsTest::valuesWithinBoundsAreLeftAsWritten()
{
    QFETCH(QString, html);
    PageBoundsReport report;
    QCOMPARE(boundPageLayout(html, &report), html);
    QVERIFY(!report.changed());
}

void PageBoundsTest::linkedStyleSheetsAreClamped()
{
    QCOMPARE(boundStyleSheet(u"td { padding: 40000000px; color: red }"_s), u"td { padding: 40px; color: red }"_s);
    const QString fine = u"/* sheet */ td { padding: 5.4pt }"_s;
    QCOMPARE(boundStyleSheet(fine), fine);
    QCOMPARE(boundStyleSheet(u"p{margin:8+5000}"_s), u"p{margin:8+100px}"_s);
    // "5e+3" is 5e and +3 to the parser: no exponent that a sign could make.
    QCOMPARE(boundStyleSheet(u"p{line-height:055e.8821e13}"_s), u"p{line-height:055e+3}"_s);
    QCOMPARE(boundStyleSheet(u"p{line-height:055e+3}"_s), u"p{line-height:055e+3}"_s);
    QCOMPARE(boundStyleSheet(u"p{line-height:111e11.69in}"_s), u"p{line-height:3 .69in}"_s);
    // pageStyleSheet is what the view gets: decoded, then bounded.
    QCOMPARE(
        pageStyleSheet("@charset \"utf-8\"; td{border-width:1e9px}"), u"@charset \"utf-8\"; td{border-width:20px}"_s);
    // The page counts a linked sheet unread, at the most it may give.
    QCOMPARE(boundStyleSheet(u"p { margin-bottom: 4000px; font-size: 200pt; line-height: 1000% }"_s),
        u"p { margin-bottom: 100px; font-size: 100px; line-height: 300% }"_s);
}

void PageBoundsTest::pagesBeyondTheirBoundsAreCut_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("cut"); // PageCut
    QTest::addColumn<QString>("unit"); // counted in what is kept
    QTest::addColumn<double>("perUnit"); // what one takes of the bound: pixels, lines, cells, elements

    const auto numbered = [](const QString &piece, int count) {
        QString out;
        for (int i = 1; i <= count; ++i)
            out += piece.arg(i);
        return out;
    };
    const auto row = [](const char *name, const QString &body, PageCut cut, const QString &unit, double perUnit,
                         const QString &head = {}) {
        QTest::newRow(name) << u"<html><head>"_s + head + u"</head><body>\n"_s + body + u"</body></html>"_s << int(cut)
                            << unit << perUnit;
    };
    // Each within its own bound, too tall together: Qt's layout never
    // finished any of these.
    row("2200 paragraphs of line-height 4000px", numbered(u"<p style=\"line-height: 4000px\">%1</p>\n"_s, 2200),
        PageCut::Height, u"<p "_s, 4000);
    row("margins of 4000px from a style sheet", numbered(u"<p>%1</p>\n"_s, 2300), PageCut::Height, u"<p>"_s, 4000,
        u"<style>p { margin-bottom: 4000px }</style>"_s);
    row("pictures 4000px tall", numbered(u"<img height=4000 alt=%1>"_s, 1100), PageCut::Height, u"<img"_s, 4000);
    // A picture may be as tall as its file says.
    row("pictures of no stated height", numbered(u"<img src=%1.png>"_s, 1100), PageCut::Height, u"<img"_s, MaxLengthPx);
    row("629000 line breaks", u"x<br>"_s.repeated(629000), PageCut::Lines, u"<br>"_s, 1);
    row("paragraphs", numbered(u"<p>%1</p>"_s, 30000), PageCut::Lines, u"<p>"_s, 1);
    // Some 25 words to a line, 50 characters.
    row("one paragraph of many words", u"<p>"_s + u"xx "_s.repeated(400000), PageCut::Lines, u"xx "_s, 0.04);
    row("a cut keeps whole entities", u"<p>"_s + u"&amp;"_s.repeated(800000), PageCut::Lines, u"&amp;"_s, 0.02);
    row("line ends kept in <pre>", u"<pre>"_s + u"x\n"_s.repeated(30000), PageCut::Lines, u"x\n"_s, 1);
    row("table cells", u"<table><tr>"_s + numbered(u"<td>%1</td>"_s, 6000), PageCut::Cells, u"<td>"_s, 1);
    row("elements", numbered(u"<b>%1</b>"_s, 40000), PageCut::Elements, u"<b>"_s, 1);
}

// The rest of the page is cut at the bound, and a note takes its place at
// the end of the page, outside whatever was open there. What is kept comes
// near the bound: a cut does not take more than it must.
void PageBoundsTest::pagesBeyondTheirBoundsAreCut()
{
    QFETCH(QString, html);
    QFETCH(int, cut);
    QFETCH(QString, unit);
    QFETCH(double, perUnit);
    PageBoundsReport report;
    const QString bounded = boundPageLayout(html, &report);
    QCOMPARE(int(report.cut), cut);
    QVERIFY(report.changed());
    QVERIFY(report.cutLine >= 2);
    const QString note = u"<p>Дальше страница не показана: "_s + pageCutReason(report.cut) + u".</p>"_s;
    QVERIFY2(bounded.endsWith(note), qPrintable(bounded.right(200)));
    // Within bounds now, note and all.
    PageBoundsReport again;
    QCOMPARE(boundPageLayout(bounded, &again), bounded);
    QVERIFY(!again.changed());

    // Kept as written up to the cut, which falls between tags and entities.
    const qsizetype noteAt = bounded.size() - note.size();
    qsizetype kept = 0;
    while (kept < noteAt && bounded.at(kept) == html.at(kept))
        ++kept;
    const qsizetype lastTag = bounded.first(kept).lastIndexOf(u'<');
    if (lastTag >= 0 && !bounded.sliced(lastTag, kept - lastTag).contains(u'>'))
        kept = lastTag;
    const QString keptText = bounded.first(kept);
    QVERIFY2(!keptText.contains(QRegularExpression(u"&[a-z]*$"_s)), qPrintable(keptText.right(20)));
    // The elements open at the cut are closed, innermost first.
    const QString closing = bounded.sliced(kept, noteAt - kept);
    QVERIFY2(QRegularExpression(u"^(</[a-z]+>)*$"_s).match(closing).hasMatch(), qPrintable(closing));
    qsizetype open = 0;
    for (const QString &name : { u"html"_s, u"body"_s, u"table"_s, u"tr"_s, u"td"_s, u"p"_s, u"pre"_s, u"b"_s })
        open += keptText.count(u'<' + name + u'>') + keptText.count(u'<' + name + u' ')
            - keptText.count(u"</"_s + name + u'>');
    QCOMPARE(closing.count(u"</"_s), open);

    const double bound = cut == int(PageCut::Height) ? MaxPageHeightPx
        : cut == int(PageCut::Lines)                 ? MaxPageLines
        : cut == int(PageCut::Cells)                 ? MaxTableCells
                                                     : MaxPageElements;
    const double taken = double(keptText.count(unit)) * perUnit;
    QVERIFY2(taken <= bound && taken >= bound / 4, qPrintable(QString::number(taken)));
}

// Before the rewriting, only what is far beyond the bounds goes: nothing
// else is changed, and what is kept is twice what the page shows.
void PageBoundsTest::pagesFarBeyondTheirBoundsAreCutEarly()
{
    // Only a long page: a shorter one is rewritten whole and cut after.
    const QString shorter = u"<table><tr>"_s + u"<td>x</td>"_s.repeated(3 * MaxTableCells);
    QCOMPARE(cutFarBeyondPageBounds(shorter), shorter);

    const QString filler = u"<!--"_s + QString(EarlyCutFromChars, u'x') + u"-->"_s;
    const QString head = u"<html><body>"_s + filler + u"<table cellpadding=40000000><tr>"_s;
    const QString twice = head + u"<td>x</td>"_s.repeated(2 * MaxTableCells);
    QCOMPARE(cutFarBeyondPageBounds(twice), twice);

    PageBoundsReport report;
    const QString cut = cutFarBeyondPageBounds(twice + u"<td>beyond</td>"_s, &report);
    QCOMPARE(report.cut, PageCut::Cells);
    QCOMPARE(report.clampedValues, 0);
    QVERIFY(cut.startsWith(twice));
    QVERIFY(!cut.contains(u"beyond"_s));
    QVERIFY(cut.endsWith(u"<p>Дальше страница не показана: "_s + pageCutReason(PageCut::Cells) + u".</p>"_s));
    // The bounds proper then cut at the bound.
    PageBoundsReport bounded;
    boundPageLayout(cut, &bounded);
    QCOMPARE(bounded.cut, PageCut::Cells);
}

void PageBoundsTest::largeLessonPagesAreWhole()
{
    // Far beyond any lesson page: a thousand dictionary rows as Word writes
    // them, two thousand paragraphs of text with its headings.
    const QString wordRow
        = uR"(<tr style='height:15.0pt'><td width=200 valign=top style='width:150pt;border:solid windowtext 1.0pt;
  padding:0cm 5.4pt 0cm 5.4pt;height:15.0pt'><p class=MsoNormal><span lang=EN-US>word</span></p></td>
  <td width=400 style='width:300pt;padding:0cm 5.4pt 0cm 5.4pt'><p class=MsoNormal>слово, перевод</p></td></tr>
)"_s;
    const QString paragraph = uR"(<p class=MsoNormal style='margin-top:12.0pt;line-height:150%'><span
style='font-size:14.0pt;line-height:150%'>An English sentence of the lesson, and another one after it.</span></p>
)"_s;
    const QString html = u"<html><head><style>h1 {margin-top:24pt; font-size:24pt} p {margin:0cm}</style></head><body>"
                         u"<h1>Dictionary</h1><table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0>"_s
        + wordRow.repeated(1000) + u"</table>"_s + paragraph.repeated(2000) + u"</body></html>"_s;
    PageBoundsReport report;
    QCOMPARE(boundPageLayout(html, &report), html);
    QCOMPARE(report.cut, PageCut::None);
}

void PageBoundsTest::onePictureUnderManyNamesIsOneFile()
{
    LessonFixture lesson;
    QVERIFY(lesson.isValid());
    QVERIFY(QDir(lesson.path()).mkpath(u"sub"_s));
    QVERIFY(lesson.writeBytes(u"p.png"_s, "png"));
#ifdef Q_OS_UNIX
    // (On Windows QFile::link makes a shortcut, a file of its own.)
    QVERIFY(QFile::link(lesson.path() + u"/p.png"_s, lesson.path() + u"/alias.png"_s));
#endif
    const QString page = lesson.path() + u"/slovar1.htm"_s;
    const QString file = QFileInfo(lesson.path() + u"/p.png"_s).canonicalFilePath();

    QSet<QString> files;
    for (int n = 1; n <= 60; ++n)
        files.insert(pageResourceFile(QUrl(u"p.png?%1"_s.arg(n)), page));
    QStringList names { u"sub/../p.png#top"_s, u"./p.png"_s };
#ifdef Q_OS_UNIX
    names << u"alias.png"_s;
#endif
    for (const QString &name : std::as_const(names))
        files.insert(pageResourceFile(QUrl(name), page));
    files.insert(pageResourceFile(QUrl::fromLocalFile(file), page));
    QCOMPARE(files, QSet<QString> { file });

    for (const QString &name :
        { u"http://example.com/p.png"_s, u"file://server/share/p.png"_s, u"data:image/png;base64,AA=="_s })
        QVERIFY2(pageResourceFile(QUrl(name), page).isEmpty(), qPrintable(name));

    // However often it is named, the file takes its pixels once.
    PageImageBudget budget;
    for (int n = 0; n < 60; ++n)
        QVERIFY(budget.admit(file, QSize(5000, 5000)));
    QCOMPARE(budget.usedPixels(), qint64(5000) * 5000);
}

void PageBoundsTest::picturesStayWithinThePageBudget()
{
    PageImageBudget budget;
    // A header claiming 100000 x 100000 is refused before any decoding.
    QVERIFY(!budget.admit(u"/huge.png"_s, QSize(100000, 100000)));
    QVERIFY(!budget.admit(u"/huge.png"_s, QSize(1, 1))); // decided once
    // A size the header does not give, or a senseless one, is refused too.
    QVERIFY(!budget.admit(u"/unknown.png"_s, QSize()));
    QVERIFY(!budget.admit(u"/empty.png"_s, QSize(0, 10)));
    QCOMPARE(budget.usedPixels(), 0);

    // Pictures until the budget is spent; the one beyond it is refused,
    // a smaller one that still fits is not.
    const QSize large(4096, 4096); // 16 megapixels
    for (int n = 0; n < 3; ++n)
        QVERIFY(budget.admit(u"/large%1.png"_s.arg(n), large));
    QVERIFY(!budget.admit(u"/large3.png"_s, QSize(4096, 4097)));
    QVERIFY(budget.admit(u"/last.png"_s, large));
    QCOMPARE(budget.usedPixels(), MaxPagePixels);
    QVERIFY(!budget.admit(u"/tiny.png"_s, QSize(1, 1)));
    QVERIFY(budget.admit(u"/large0.png"_s, large)); // admitted before: still shown

    // The next page starts afresh.
    budget.clear();
    QCOMPARE(budget.usedPixels(), 0);
    QVERIFY(budget.admit(u"/tiny.png"_s, QSize(1, 1)));
}

QTEST_GUILESS_MAIN(PageBoundsTest)
#include "tst_pagebounds.moc"
