/*
 * Sends the same awkward HTML through separate readers of a page and demands one answer from them.
 * For tags, the pictures listed by pageReferences() must equal those that receive a sheet's red
 * colour, both from unwrapStyleSheets() followed by browserLikeHtml() and from pageHtml() on the
 * page's bytes. For lines, a picture with a width beyond bounds is put after each opening, and the
 * line pageReferences() gives it must equal the one pageHtml() writes to its report.
 */
#include "pages/PageBounds.h"
#include "pages/PageHtml.h"
#include "pages/PageScanner.h"
#include "pages/WordPages.h"

#include <QtTest>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

// The pictures the lesson check finds on a page.
QStringList checkedPictures(const QString &html)
{
    QStringList out;
    for (const PageReference &reference : pageReferences(html)) {
        if (reference.kind == PageReference::Kind::Image)
            out << reference.value;
    }
    return out;
}

// The pictures the rewriting gave a sheet's style, read back from its output.
QStringList restyledPictures(const QString &rewritten)
{
    QStringList out;
    scanPageTags(rewritten, [&out](const PageTag &tag) {
        // The test's sheets say "color: red" with a space and the rewriting writes "color:red", so
        // a match shows that a rule was really applied to this tag. An img without a style
        // attribute counts as having an empty one and is passed over.
        if (tag.name == u"img" && tag.attribute(u"style").value_or(QString()).contains(u"color:red"_s))
            out << tag.attribute(u"src").value_or(QString());
    });
    return out;
}

} // namespace

// The lesson check, the unwrapping of style sheets, the rewriting and the
// bounds read a page's tags each for itself: on pages that are hard to read
// they must still see the same tags, at the same lines of the file.
class PassesAgreeTest : public QObject
{
    Q_OBJECT

private slots:
    void sameTags_data();
    void sameTags();
    void sameLines_data();
    void sameLines();
};

void PassesAgreeTest::sameTags_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("pictures"); // as a browser shows them

    // Pictures carry class k, so a red style in the output marks each one the rewriting recognised
    // as a tag.
    const QString sheet = u"<style>.k { color: red }</style>"_s;
    QTest::newRow("plain") << sheet + u"<p><img class=k src=a.png></p>"_s << QStringList { u"a.png"_s };
    QTest::newRow("in a comment, and one never closed")
        << sheet + u"<!-- <img class=k src=x.png> --><img class=k src=a.png><!-- <img class=k src=y.png>"_s
        << QStringList { u"a.png"_s };
    // The "<!--" is script text. Taken as a comment, it would reach to the "-->" after a.png and
    // hide that picture.
    QTest::newRow("in a script, with a comment mark") << sheet
            + u"<script>if (a<b) document.write('<!-- <img class=k src=s.png>')</script>"
              u"<img class=k src=a.png>-->"_s << QStringList { u"a.png"_s };
    QTest::newRow("a style block's text")
        << sheet + u"<style>p { x: '<img class=k src=s.png>' }</style><img class=k src=a.png>"_s
        << QStringList { u"a.png"_s };
    // If the script's "<!--" opened a comment, it would end at the "-->" inside the sheet and take
    // the rule for .k with it. The sheet's own marks have to come off for the rule to apply.
    QTest::newRow("a sheet in comment marks, after a script holding one")
        << u"<script>var s = '<!--';</script><style><!-- .k { color: red } --></style><img class=k src=a.png>"_s
        << QStringList { u"a.png"_s };
    // The first tag must not end at the ">" in alt, nor may the tag written inside title be read
    // as a picture.
    QTest::newRow("> inside quotes") << sheet
            + u"<img alt='a > b' class=k src=a.png><img title=\"<img src=x.png>\" class=k src=b.png>"_s
                                     << QStringList { u"a.png"_s, u"b.png"_s };
    QTest::newRow("a style tag with > in a quote")
        << u"<style title='a>b'><!-- .k { color: red } --></style><img class=k src=a.png>"_s
        << QStringList { u"a.png"_s };
    // "x/class=k" is an attribute x followed by class=k, so both pictures match the rule.
    QTest::newRow("a slash in a name ends it")
        << sheet + u"<img x/class=k src=b.png><img src=c.png y/class=k>"_s << QStringList { u"b.png"_s, u"c.png"_s };
    // Each of these constructs ends at its first ">", and the img written inside goes with it. The
    // marks around a.png do not hide it.
    QTest::newRow("an end tag, markup and a processing instruction hold no tags") << sheet
            + u"</p <img class=k src=x.png>><!DOCTYPE <img class=k src=y.png>><?xml <img class=k src=z.png>?>"
              u"<![if !vml]><img class=k src=a.png><![endif]>"_s << QStringList { u"a.png"_s };
    // "img:x" is a different name from img, and a "<" followed by a digit opens no tag.
    QTest::newRow("names in capitals, a name of letters only")
        << sheet + u"<IMG CLASS=k SRC=A.PNG><img:x class=k src=x.png><1img class=k src=y.png>"_s
        << QStringList { u"A.PNG"_s };
}

void PassesAgreeTest::sameTags()
{
    QFETCH(QString, html);
    QFETCH(QStringList, pictures);

    QCOMPARE(checkedPictures(html), pictures);
    // Sheets are unwrapped before the restyling, so that rules inside comment marks can be found.
    QCOMPARE(restyledPictures(browserLikeHtml(unwrapStyleSheets(html))), pictures);
    QCOMPARE(restyledPictures(pageHtml(html.toUtf8())), pictures);
}

void PassesAgreeTest::sameLines_data()
{
    QTest::addColumn<QString>("before"); // what stands before the one value beyond bounds
    QTest::addColumn<int>("line");

    QTest::newRow("lines of text") << u"<p>a\nb\r\nc</p>\n"_s << 4;
    QTest::newRow("a comment and a script") << u"<!-- a\nb -->\n<script>\n</script>\n"_s << 5;
    QTest::newRow("tags written over lines, restyled")
        << u"<style>p.MsoNormal { margin: 0cm }</style>\n<p class=MsoNormal\nstyle='margin-top:0cm;\n"
           u"margin-bottom:.0001pt'>a</p>\n"_s
        << 5;
    QTest::newRow("a heading written over lines, made a paragraph") << u"<h1\nstyle='font-size:14pt'>a</h1\n>\n"_s << 4;
    QTest::newRow("Word's marks over lines") << u"<![if\n!supportLists]>a<![endif]>\n"_s << 3;
    // Ten line breaks stand before the picture. They count even where the rules around them are
    // dropped.
    QTest::newRow("a word processor's sheet, most of it dropped")
        << u"<style>\n/* Style Definitions */\np.MsoNormal, li.MsoNormal\n\t{mso-style-parent:\"\";\n\tmargin:0cm;}\n"
           u"@page Section1\n\t{size:595.3pt 841.9pt;}\ndiv.Section1\n\t{page:Section1;}\n</style>\n"_s
        << 11;
    QTest::newRow("a sheet of more rules than lines")
        << u"<style>td b { color: red } td i { color: blue } td u { color: green }</style>\n"_s << 2;
    QTest::newRow("a tag of many attributes over lines")
        << u"<p"_s + u"\n x"_s.repeated(MaxTagAttributes + 1) + u">\n"_s << MaxTagAttributes + 3;
}

void PassesAgreeTest::sameLines()
{
    QFETCH(QString, before);
    QFETCH(int, line);

    const QString html = u"<html><body>"_s + before + u"<img src=a.png width=99999></body></html>"_s;
    const QList<PageReference> references = pageReferences(html);
    // A failed QCOMPARE leaves the slot, so first() below is not reached with an empty list.
    QCOMPARE(references.size(), 1);
    QCOMPARE(references.first().line, line);
    PageBoundsReport report;
    pageHtml(html.toUtf8(), &report);
    // Exactly one clamped value proves that the line below belongs to the width of 99999 and not
    // to something in the opening.
    QCOMPARE(report.clampedValues, 1);
    QCOMPARE(report.firstClampedLine, line);
}

QTEST_GUILESS_MAIN(PassesAgreeTest)
#include "tst_passesagree.moc"
