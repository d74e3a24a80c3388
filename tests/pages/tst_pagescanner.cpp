/*
 * Feeds small pieces of HTML to the page scanner and compares what comes back with lists of
 * expected strings. pageReferences() is checked for the links, pictures and style sheets a page
 * names, scanPageTags() for the start tags it hands its callback, and decodeAttributeEntities()
 * for the text of attribute values. Each slot ending in _data fills a table, and Qt Test runs the
 * slot of the same name once per row. References and tags are flattened to strings first, so a
 * single list comparison covers content, line, order and count.
 */
#include "pages/PageScanner.h"

#include "pages/PageBounds.h"

#include <QtTest>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

// "image a.png @3": a reference as one comparable line.
QStringList described(const QList<PageReference> &references)
{
    QStringList out;
    for (const PageReference &reference : references) {
        // A kind that is neither Link nor Image is written as "sheet".
        const char *kind = reference.kind == PageReference::Kind::Link ? "link"
            : reference.kind == PageReference::Kind::Image             ? "image"
                                                                       : "sheet";
        // The two-argument arg() fills %1 and %2 in one pass; the line number then takes the
        // lowest marker left, %3.
        out << u"%1 %2 @%3"_s.arg(QLatin1String(kind), reference.value).arg(reference.line);
    }
    return out;
}

} // namespace

// The tags the lesson check reads a page by, as a browser meets them.
class PageScannerTest : public QObject
{
    Q_OBJECT

private slots:
    void references_data();
    void references();
    void tags_data();
    void tags();
    void entities_data();
    void entities();
};

void PageScannerTest::references_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected");

    // A background counts as an image on body, table, tr, td and th, and an area's href as a link
    // like that of an a.
    QTest::newRow("each kind") << u"<a href=a.htm><area href=m.htm><img src=p.png><body background=b.gif>"
                                  u"<table background=t.gif><tr background=r.gif><td background=d.gif>"
                                  u"<th background=h.gif><link rel=stylesheet href=s.css>"_s
                               << QStringList { u"link a.htm @1"_s, u"link m.htm @1"_s, u"image p.png @1"_s,
                                      u"image b.gif @1"_s, u"image t.gif @1"_s, u"image r.gif @1"_s,
                                      u"image d.gif @1"_s, u"image h.gif @1"_s, u"sheet s.css @1"_s };
    // Near misses: an anchor with no href, a picture with no src, a link whose rel is no style
    // sheet, and a background on p, which is not among the tags read for one. A "<" followed by a
    // space opens no tag.
    QTest::newRow("what names nothing") << u"<a name=top><img alt=x><link rel=icon href=i.ico><p background=p.gif>"
                                           u"</a><!DOCTYPE html>< img src=x.png>"_s
                                        << QStringList();
    // The rel value is searched as a list of words in any case, so "Alternate StyleSheet" still
    // makes a sheet.
    QTest::newRow("a style sheet among other rels")
        << u"<LINK REL=\"Alternate StyleSheet\" HREF=\"alt.css\">"_s << QStringList { u"sheet alt.css @1"_s };

    // Comments, scripts and style blocks hold no tags.
    QTest::newRow("in a comment") << u"<!-- <img src=\"x.png\"> --><img src=y.png>"_s
                                  << QStringList { u"image y.png @1"_s };
    // An open comment swallows the rest of the page, x.png with it.
    QTest::newRow("a comment never closed")
        << u"<img src=a.png><!-- <img src=x.png>"_s << QStringList { u"image a.png @1"_s };
    QTest::newRow("in a script") << u"<script>document.write('<img src=\"s.png\">')</script><img src=t.png>"_s
                                 << QStringList { u"image t.png @1"_s };
    QTest::newRow("a script closed in capitals")
        << u"<SCRIPT type=x><a href=no.htm></Script><a href=yes.htm>"_s << QStringList { u"link yes.htm @1"_s };
    QTest::newRow("in a style block") << u"<style>td { background: url(<img src=u.png>) }</style><img src=v.png>"_s
                                      << QStringList { u"image v.png @1"_s };
    // Like an open comment, an open script runs to the end of the page.
    QTest::newRow("a script never closed")
        << u"<img src=a.png><script><img src=x.png>"_s << QStringList { u"image a.png @1"_s };

    // The line of the tag's "<", whatever ends the lines.
    QTest::newRow("line numbers") << u"<html>\n\n<img src=a.png>\n<a\nhref=b.htm>\n\n<img src=c.png>"_s
                                  << QStringList { u"image a.png @3"_s, u"link b.htm @4"_s, u"image c.png @7"_s };
    QTest::newRow("CR LF lines") << u"<p>\r\n<!-- one\r\ntwo -->\r\n<img src=a.png>"_s
                                 << QStringList { u"image a.png @4"_s };
    QTest::newRow("lines inside a script count")
        << u"<script>\n\n</script>\n<img src=a.png>"_s << QStringList { u"image a.png @4"_s };

    // Attribute quoting.
    QTest::newRow("double quotes") << u"<img src=\"a b.png\">"_s << QStringList { u"image a b.png @1"_s };
    QTest::newRow("single quotes with > inside") << u"<img src='a>b.png'>"_s << QStringList { u"image a>b.png @1"_s };
    QTest::newRow("unquoted, up to a space") << u"<img src=a.png alt=x>"_s << QStringList { u"image a.png @1"_s };
    QTest::newRow("unquoted, up to >") << u"<img src=a.png><a href=b.htm>"_s
                                       << QStringList { u"image a.png @1"_s, u"link b.htm @1"_s };
    // A line break around "=" is a space like others, and the line reported is still that of the
    // "<", 1, though the value stands on 2.
    QTest::newRow("spaces around =") << u"<img src =\n \"a.png\">"_s << QStringList { u"image a.png @1"_s };
    QTest::newRow("spaces inside the value trimmed") << u"<a href=\" b.htm \">"_s << QStringList { u"link b.htm @1"_s };
    QTest::newRow("names in any case") << u"<IMG Src=\"A.PNG\">"_s << QStringList { u"image A.PNG @1"_s };
    // Without its closing quote the value runs to the end of the page. The tag still counts, and
    // the link inside the value does not become a reference.
    QTest::newRow("a quote never closed")
        << u"<img src=\"a.png><a href=b.htm>"_s << QStringList { u"image a.png><a href=b.htm> @1"_s };
    // The empty value leaves two spaces in the expected line, one on each side of it.
    QTest::newRow("no value") << u"<a href>"_s << QStringList { u"link  @1"_s };
    QTest::newRow("the first of two wins") << u"<img src=a.png src=b.png>"_s << QStringList { u"image a.png @1"_s };
    // The slash after the tag's name separates it from src, but a slash within an unquoted value
    // belongs to the value.
    QTest::newRow("unquoted runs up to >, a slash and all")
        << u"<img/src=a.png/>"_s << QStringList { u"image a.png/ @1"_s };
    // Beyond the attributes the page view keeps, a link or picture is not shown.
    const QString filler = u" x"_s.repeated(MaxTagAttributes - 1);
    // The filler takes MaxTagAttributes - 1 places. In the a tag y takes the last one and href
    // falls outside; in the img tag src is itself the last one kept. Repeated names use up places
    // too, or href would still fit.
    QTest::newRow("beyond the attributes of a tag") << u"<a"_s + filler + u" y href=far.htm><img"_s + filler
            + u" src=near.png>"_s << QStringList { u"image near.png @1"_s };
    // Values are decoded before they are reported: &#x41; is A and &#66; is B.
    QTest::newRow("entities in a value") << u"<a href=\"p.htm?a=1&amp;b=2\"><img src=&#x41;&#66;.png>"_s
                                         << QStringList { u"link p.htm?a=1&b=2 @1"_s, u"image AB.png @1"_s };
}

void PageScannerTest::references()
{
    // QFETCH finds a column by its name and checks its type, so both must match the addColumn()
    // call of the _data slot.
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    QCOMPARE(described(pageReferences(html)), expected);
}

void PageScannerTest::tags_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("expected"); // "name@line attr=value ..."

    // Names arrive in lower case, the slash of <br/> adds no attribute, and nowrap without a value
    // is listed as "nowrap=". The doctype and </p> call nothing back, but their lines count, which
    // puts td on 3.
    QTest::newRow("start tags only") << u"<!DOCTYPE html>\n<P Class=x><br/>\n</p><td colspan=2 nowrap>"_s
                                     << QStringList { u"p@2 class=x"_s, u"br@2"_s, u"td@3 colspan=2 nowrap="_s };
    // The b and i tags are text of the style block and the script, so they must be missing from
    // the list.
    QTest::newRow("script and style are tags, their text is not")
        << u"<style><b></style><script src=s.js><i></script><u>"_s
        << QStringList { u"style@1"_s, u"script@1 src=s.js"_s, u"u@1"_s };
    QTest::newRow("digits in names") << u"<h1 id=t><h2>"_s << QStringList { u"h1@1 id=t"_s, u"h2@1"_s };
}

void PageScannerTest::tags()
{
    QFETCH(QString, html);
    QFETCH(QStringList, expected);
    QStringList seen;
    // The callback fills a local list by reference, so the comparison relies on the scan being
    // finished when scanPageTags() returns.
    scanPageTags(html, [&seen](const PageTag &tag) {
        QString line = tag.name + u'@' + QString::number(tag.line);
        for (const auto &[name, value] : tag.attributes)
            line += u' ' + name + u'=' + value;
        seen << line;
    });
    QCOMPARE(seen, expected);
}

void PageScannerTest::entities_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << u"a.png"_s << u"a.png"_s;
    QTest::newRow("named") << u"&lt;&gt;&amp;&quot;&apos;"_s << u"<>&\"'"_s;
    QTest::newRow("decimal") << u"&#1087;&#1088;"_s << u"пр"_s;
    // The same letters as in the decimal row: 0x43F is 1087 and 0x440 is 1088.
    QTest::newRow("hexadecimal, either case") << u"&#x43F;&#X440;"_s << u"пр"_s;
    // The code point lies above 0xFFFF, so it has to become two UTF-16 units.
    QTest::newRow("beyond the basic plane") << u"&#x1F600;"_s << QString::fromUcs4(U"\U0001F600", 1);
    // The view's parser knows these names, and follows such a link to the
    // file they spell.
    QTest::newRow("names the view knows") << u"&nbsp;&copy;&eacute;"_s << u"\u00a0\u00a9\u00e9"_s;
    // Names are matched with their case: &nbsp; is known, &Nbsp; is not and stays as written.
    QTest::newRow("unknown names stay") << u"&nosuch;&Nbsp;"_s << u"&nosuch;&Nbsp;"_s;
    // 150 is 0x96, an en dash in Windows-1252, and 0x99 is the trade mark sign; as plain Unicode
    // both would be control characters.
    QTest::newRow("0x80 to 0x9f as Windows-1252") << u"a&#150;b&#x99;"_s << u"a\u2013b\u2122"_s;
    QTest::newRow("no semicolon stays") << u"a&amp b"_s << u"a&amp b"_s;
    // 0x110000 is one past the last Unicode code point, 0x10FFFF.
    QTest::newRow("zero and beyond Unicode dropped") << u"a&#0;b&#x110000;c"_s << u"abc"_s;
    // The result is not read again: &amp; gives "&", and the "&lt;" this forms must not turn into
    // "<".
    QTest::newRow("decoded once") << u"&amp;lt;"_s << u"&lt;"_s;
}

void PageScannerTest::entities()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(decodeAttributeEntities(value), expected);
}

// The tests need no windows, so this main() creates a QCoreApplication. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PageScannerTest)
#include "tst_pagescanner.moc"
