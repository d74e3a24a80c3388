/*
 * Pins down how browserLikeHtml() rewrites a page: simple rules of its style sheets move into the
 * style attributes of the tags they match, lengths and borders are put into other forms, and
 * Word's own marks are dropped. Most rows name a fragment the result must hold and, where useful,
 * one it must not. Further slots demand that comments, scripts and broken markup come back
 * unchanged, that a huge sheet cannot swell the page without limit, and that tags with too many
 * attributes are cut and noted in a PageBoundsReport.
 */
#include "pages/WordPages.h"

#include <QtTest>

using namespace urok;
using namespace Qt::StringLiterals;

class WordPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void rewrites_data();
    void rewrites();
    void leavesWhatIsNotMarkupAlone_data();
    void leavesWhatIsNotMarkupAlone();
    void boundedOnAHugeSheet();
    void leavesOutAttributesBeyondTheBound_data();
    void leavesOutAttributesBeyondTheBound();
};

namespace {

// " a0 a1 ...": `count` attributes of distinct names.
QString attributes(int count)
{
    QString out;
    // Numbering starts at 0, so the last of MaxTagAttributes names is "a" followed by
    // MaxTagAttributes - 1; the checks on cut tags count on this.
    for (int i = 0; i < count; ++i)
        out += u" a"_s + QString::number(i);
    return out;
}

} // namespace

void WordPagesTest::rewrites_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected"); // a part of the result
    QTest::addColumn<QString>("absent"); // what the result must not hold

    const QString wordSheet = u"<style>p.MsoNormal, li.MsoNormal {margin:0cm; font-size:12.0pt; "
                              "font-family:\"Times New Roman\"; mso-fareast-font-family:\"Times New Roman\"}</style>"_s;
    // The font name's double quotes become single ones, because the style attribute is itself
    // written in double quotes. The mso- declaration is dropped.
    QTest::newRow("sheet rule under the inline style")
        << wordSheet + u"<p class=MsoNormal><span style='font-size:10.0pt;font-family:Arial'>x</span></p>"_s
        << u"<p class=MsoNormal style=\"margin:0px;font-size:12.0pt;font-family:'Times New Roman'\">"
           "<span style=\"font-size:10.0pt;font-family:Arial\">"_s
        << u"mso-"_s;
    // The sheet says MsoNormal and the tag msonormal. The class matches without regard to case,
    // and the tag's own spelling is kept.
    QTest::newRow("class in another case, quirks mode")
        << wordSheet + u"<P CLASS=msonormal>x</P>"_s << u"<P CLASS=msonormal style=\"margin:0px;"_s << QString();
    // The sheet's red is left out altogether rather than written before the blue. 1cm is 37.8
    // pixels at 96 to the inch, rounded to 38.
    QTest::newRow("own style wins over the sheet")
        << u"<style>p {color:red; margin-left:1cm}</style><p style='color:blue'>x</p>"_s
        << u"style=\"margin-left:38px;color:blue\""_s << u"red"_s;
    // A group of selectors is split: span.MsoHyperlink leaves the sheet, while a:link and the
    // descendant selector stay there.
    QTest::newRow("complex selectors stay in the sheet")
        << u"<style>div.Section1 p {color:red} a:link, span.MsoHyperlink {color:blue}</style><p>x</p>"_s
        << u"div.Section1 p {color:red} a:link {color:blue}"_s << u"MsoHyperlink {"_s;
    QTest::newRow("font faces, pages and lists go")
        << u"<style>@font-face {font-family:Tahoma;} @page Section1 {size:595.3pt 841.9pt;} "
           "@list l0:level1 {text-indent:-18.0pt;} p {color:red}</style><p>x</p>"_s
        << u"<p style=\"color:red\">"_s << u"@font-face"_s;
    // A point is 96/72 of a pixel, so 36pt gives 48 and -18pt gives -24. The rest is rounded:
    // 5.4pt is 7.2 and becomes 7, 2mm is 7.56 and becomes 8.
    QTest::newRow("lengths in pixels")
        << u"<p style='margin-left:36.0pt;text-indent:-18.0pt;padding:0cm 5.4pt 1in 2mm'>x</p>"_s
        << u"margin-left:48px;text-indent:-24px;padding:0px 7px 96px 8px"_s << u"pt"_s;
    QTest::newRow("font sizes stay in points")
        << u"<span style='font:7.0pt \"Times New Roman\";font-size:10.0pt'>x</span>"_s
        << u"font:7.0pt 'Times New Roman';font-size:10.0pt"_s << QString();
    // The parts are put in the order width, style, colour. 1pt is 1.33 pixels and .5pt is 0.67, so
    // both become 1px; windowtext becomes black.
    QTest::newRow("Word's border in the view's order")
        << u"<td style='border:solid windowtext 1.0pt;border-left:none;border-top:solid #2F5496 .5pt'>x</td>"_s
        << u"border:1px solid black;border-left:none;border-top:1px solid #2f5496"_s << u"windowtext"_s;
    QTest::newRow("transparent background dropped")
        << u"<style>p { line-height: 115%; background: transparent }</style><p>x</p>"_s
        << u"<p style=\"line-height:115%\">"_s << u"transparent"_s;
    // The sheet's justify replaces the tag's align=left and is left out of the style.
    QTest::newRow("justify through the attribute")
        << u"<style>p.MsoBodyText {text-align:justify}</style><p class=MsoBodyText align=left>x</p>"_s
        << u"<p class=MsoBodyText align=\"justify\">"_s << u"text-align"_s;
    // The size attribute goes where the style gives a font size; the second font tag has no style
    // and keeps it.
    QTest::newRow("a font's size in points wins over its size step")
        << u"<font size=\"2\" style=\"font-size: 9pt\">x</font><font size=2>y</font>"_s
        << u"<font style=\"font-size:9pt\">x</font><font size=2>y</font>"_s << QString();
    // A heading with a font size becomes a bold paragraph, with its usual margins written out:
    // 16pt is 21.3 pixels, and 0.67 of that, the browsers' share for h1, rounds to 14. The sheet's
    // margin:0px comes later in the same style, so it wins. The h2 has no size and stays a
    // heading.
    QTest::newRow("a heading with a size of its own")
        << u"<style>h1 {margin:0cm; font-size:16.0pt; color:navy}</style><h1>Словарь<o:p></o:p></h1><h2>b</h2>"_s
        << u"<p style=\"font-weight:bold;margin-top:14px;margin-bottom:14px;margin:0px;font-size:16.0pt;color:navy\">"
           "Словарь<o:p></o:p></p><h2>b</h2>"_s
        << QString();
    // 12pt is 16 pixels, and h2 takes 0.83 of its size: 13.28, rounded to 13.
    QTest::newRow("a heading's own margins scale with its size")
        << u"<h2 style='font-size:12pt'>b</h2>"_s
        << u"<p style=\"font-weight:bold;margin-top:13px;margin-bottom:13px;font-size:12pt\">b</p>"_s << QString();
    // Shown as the largest text the view shows; its margins fit an int.
    QTest::newRow("a heading's margins beyond the largest text")
        << u"<style>h1{font-size:4000000000pt</style><h1>b</h1>"_s
        << u"<p style=\"font-weight:bold;margin-top:268px;margin-bottom:268px;font-size:4000000000pt\">b</p>"_s
        << QString();
    // Only the marks go; the text and the picture between them stay.
    QTest::newRow("Word's marks for its own view go")
        << u"<p><![if !supportEmptyParas]>&nbsp;<![endif]><o:p></o:p></p><![if !vml]><img src=a.png><![endif]>"_s
        << u"<p>&nbsp;<o:p></o:p></p><img src=a.png>"_s << u"<![if"_s;
    // With the border attribute at 0 the cells would lose their lines, so a cell with no border of
    // its own is given one. The second cell keeps its own, 2pt or 2.67 pixels, as 3px. A table
    // without border:none is left as it is.
    QTest::newRow("a table without its frame keeps its cells' grid")
        << u"<table border=1 style='border:none'><tr><td>a</td><td style='border:solid red 2pt'>b</td></tr></table>"
           "<table border=1><tr><td>c</td></tr></table>"_s
        << u"<table border=\"0\" style=\"border:none\"><tr><td style=\"border:1px inset gray\">a</td>"
           "<td style=\"border:3px solid red\">b</td></tr></table><table border=1><tr><td>c</td></tr></table>"_s
        << QString();
    // @import and @charset stay in the sheet and @page goes, while the plain rules around them
    // move into the tags. The sheet's one line break is kept.
    QTest::newRow("at-rules among rules")
        << u"<style>@import url(a.css); p {color:red} @charset \"x\"; .y {margin:0}\n@page {size:1pt}"
           u" i{color:blue}</style><p class=y>x</p><i>y</i>"_s
        << u"<style>@import url(a.css);\n @charset \"x\"; </style><p class=y style=\"color:red;margin:0\">x</p>"
           u"<i style=\"color:blue\">"_s
        << u"@page"_s;
    // The surviving declaration takes the place of the last one, so color ends up after margin.
    // This holds for a rule left in the sheet as well as for a tag's own style.
    QTest::newRow("a declaration repeated counts once, the last")
        << u"<style>div p {color:red; margin:0; color:blue}</style><p style='color:red;color:green'>x</p>"_s
        << u"div p {margin:0;color:blue} </style><p style=\"color:green\">"_s << u"red"_s;
    // The rule has to reach a paragraph written before its sheet.
    QTest::newRow("a sheet after the body applies too")
        << u"<p class=x>a</p><style>.x {color:green}</style>"_s << u"<p class=x style=\"color:green\">"_s << QString();
}

void WordPagesTest::rewrites()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QFETCH(QString, absent);
    const QString out = browserLikeHtml(html);
    QVERIFY2(out.contains(expected), qPrintable(out));
    // Each string contains the empty one, so a row with nothing to exclude has to skip this check.
    if (!absent.isEmpty())
        QVERIFY2(!out.contains(absent), qPrintable(out));
}

void WordPagesTest::leavesWhatIsNotMarkupAlone_data()
{
    QTest::addColumn<QString>("html");
    // The paragraph inside the comment has a style that would be rewritten if it were taken for a
    // tag.
    QTest::newRow("comments, Word's xml and VML")
        << u"<!--[if gte mso 9]><xml><w:WordDocument><p style='color:red'></xml><![endif]--><p>x</p>"_s;
    QTest::newRow("a script's text") << u"<script>var s = \"<p style='margin:1cm'>\";</script>"_s;
    QTest::newRow("text that only looks like markup") << u"<p>a < b, 3 <4, <!x></p>"_s;
    // A tag with no end is not restyled: its 1pt stays in points.
    QTest::newRow("an unclosed tag") << u"<p>x</p><td style='border:solid 1pt"_s;
    QTest::newRow("an unclosed comment") << u"<p>x</p><!-- <p style='margin:1cm'>"_s;
    QTest::newRow("the head") << u"<html><head><meta charset=utf-8><title>a</title></head></html>"_s;
}

void WordPagesTest::leavesWhatIsNotMarkupAlone()
{
    QFETCH(QString, html);
    // The whole text is compared, not a fragment, so even a changed space or quote fails.
    QCOMPARE(browserLikeHtml(html), html);
}

void WordPagesTest::boundedOnAHugeSheet()
{
    // One rule of every declaration the view reads, on many elements.
    QString sheet = u"<style>p {"_s;
    // arg() replaces all three %1 of a round with the same number. Repeated properties differ in
    // value each time, so the last round is the one that counts.
    for (int i = 0; i < 200; ++i)
        sheet += u"margin-left:%1pt; border-top:solid red %1pt; font-family:\"Family %1 with a long name\";"_s.arg(i);
    sheet += u"}</style>"_s;
    // Each of the 100000 open paragraphs matches the rule.
    const QString html = sheet + QString(u"<p>x"_s).repeated(100000);
    const QString out = browserLikeHtml(html);
    // The page has some 420000 characters, which makes the limit about 1.5 million. Giving each
    // paragraph the last margin, border and font name would add over 80 characters apiece, more
    // than 8 million in all.
    QVERIFY(out.size() <= 3 * html.size() + 256 * 1024);
    // Keeps an empty result from passing the size check.
    QVERIFY(out.contains(u"<p"_s));
}

void WordPagesTest::leavesOutAttributesBeyondTheBound_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("line"); // of the tag noted; 0: none is
    QTest::addColumn<QString>("absent"); // what the result must not hold

    const QString many = attributes(MaxTagAttributes + 44);
    QTest::newRow("at the bound") << u"<p"_s + attributes(MaxTagAttributes) + u">x</p>"_s << 0 << QString();
    QTest::newRow("a style among those left out")
        << u"<p>\n<p"_s + many + u" style='margin:1cm'>x</p>"_s << 2 << u"margin"_s;
    // Tags of the head are bounded as well, though they take no style.
    QTest::newRow("in the head") << u"<html><head>\n\n<meta"_s + many + u"></head>"_s << 3 << QString();
    QTest::newRow("a style element's") << u"<style"_s + many + u">p {color:red}</style><p>x</p>"_s << 1 << QString();
    // The tag is cut at the end of the page, and the result must still close it with ">".
    QTest::newRow("never closed") << u"<p>x</p><td"_s + many << 1 << QString();
    // Beyond its budget the page is not restyled; its tags are bounded all the same.
    QString sheet = u"<style>p {"_s;
    // Five values of 500 characters make over 2500 for each paragraph, so 2.5 million for the 1000
    // that follow.
    for (const char *name : { "font-family", "color", "background-color", "text-indent", "word-spacing" })
        sheet += QLatin1String(name) + u':' + QString(500, u'x') + u';';
    // The missing "style=" shows both that no paragraph was restyled and that the td lost its own
    // style to the bound.
    QTest::newRow("beyond the budget") << sheet + u"}</style>"_s + u"<p>x"_s.repeated(1000) + u"<td"_s + many
            + u" style='padding:1cm'>"_s
                                       << 1 << u"style="_s;
}

void WordPagesTest::leavesOutAttributesBeyondTheBound()
{
    QFETCH(QString, html);
    QFETCH(int, line);
    QFETCH(QString, absent);
    PageBoundsReport report;
    const QString out = browserLikeHtml(html, &report);
    // The first ones kept as written, the tag closed after them.
    QVERIFY2(out.contains(u" a"_s + QString::number(MaxTagAttributes - 1) + u'>'), qPrintable(out.right(300)));
    // This is the first name past the bound. Names that are kept have smaller numbers, so none of
    // them can contain it.
    QVERIFY(!out.contains(u" a"_s + QString::number(MaxTagAttributes)));
    if (!absent.isEmpty())
        QVERIFY(!out.contains(absent));
    QCOMPARE(report.firstLeftOutAttributesLine, line);
    // Each row has at most one tag beyond the bound, so the count is 0 or 1.
    QCOMPARE(report.tagsWithLeftOutAttributes, line == 0 ? 0 : 1);
    // The count noted is that of the tag as it came in, before the cut.
    if (line > 0)
        QVERIFY(report.firstAttributeCount > MaxTagAttributes);
    // A second pass over the result must find nothing left to cut.
    PageBoundsReport again;
    browserLikeHtml(out, &again);
    QCOMPARE(again.tagsWithLeftOutAttributes, 0);
}

QTEST_GUILESS_MAIN(WordPagesTest)
#include "tst_wordpages.moc"
