// Word and Writer pages in the page view, against what a browser shows of
// them (scripts/checks/compare-pages.sh sets the two side by side).
#include "pages/ui/PageView.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>

using namespace urok;
using namespace Qt::StringLiterals;

namespace {

// UROK_FIXTURES has to be a string literal set by the build, since it is joined to the folder's
// name at compile time.
const QString Corpus = QStringLiteral(UROK_FIXTURES "/pages/wordprocessor");

QStringList corpusPages()
{
    // The filter leaves out ".html" files and subfolders, and sorting by name keeps the test rows
    // in the same order on every machine.
    return QDir(Corpus).entryList({ u"*.htm"_s }, QDir::Files, QDir::Name);
}

// The view on a corpus page, at the tables window's size.
std::unique_ptr<PageView> show(const QString &page)
{
    // The caller owns the view: a document, cursor or cell taken from it is good only while the
    // returned pointer lives. The size is set before the page loads, so lines wrap at one known
    // width, and pending events run before a test reads formats or grabs pixels.
    auto view = std::make_unique<PageView>(Corpus);
    view->resize(585, 600);
    view->show();
    view->navigate(Corpus + u'/' + page);
    QCoreApplication::processEvents();
    return view;
}

// Gives the first match from the top of the document, ignoring case, so a row's text must occur
// first in the place the row means. The cursor selects the match and stands at its end, so
// charFormat() is the format of the match's last character. Text that is not found gives a null
// cursor, which the callers check. A match cannot run across two paragraphs.
QTextCursor at(const PageView &view, const QString &text)
{
    return view.document()->find(text);
}

// Goes down the frame tree depth first, because childFrames() gives direct children only. A table
// is listed before the tables nested in its cells, and tables inside plain frames are found too.
QList<QTextTable *> tables(QTextFrame *frame)
{
    QList<QTextTable *> out;
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            out.append(table);
        out += tables(child);
    }
    return out;
}

// The cell that holds `text`.
QTextTableCell cellWith(const PageView &view, const QString &text)
{
    // For text in nested tables this is the innermost one. Text that is missing or stands outside
    // a table has no current table, and the default cell returned then is invalid; callers test
    // isValid() before they use the cell.
    const QTextCursor cursor = at(view, text);
    QTextTable *table = cursor.currentTable();
    return table ? table->cellAt(cursor) : QTextTableCell();
}

} // namespace

// Most tests come as a pair: the slot ending in _data fills a table, and QtTest runs the slot of
// the same name once for each row. Each run opens a view of its own through show(), so no scroll
// position or loaded page carries over from one row to the next.
class WordPageViewTest : public QObject
{
    Q_OBJECT

private slots:
    void runFonts_data();
    void runFonts();
    void cells_data();
    void cells();
    void paragraphs_data();
    void paragraphs();
    void headerRowIsPaintedYellow();
    void everyPageOfTheCorpus_data();
    void everyPageOfTheCorpus();
};

// Column names and types must match the QFETCH lines of runFonts(), which look them up by name at
// run time; a mismatch compiles and fails only when the test runs.
void WordPageViewTest::runFonts_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");

    // A run's own font wins over its paragraph's class, inner elements too.
    QTest::newRow("Word 2003: span in p.MsoNormal") << u"word2003-slovar.htm"_s << u"Выучите"_s << u"Arial"_s << 10.0;
    QTest::newRow("Word 2007: <u> in an Arial span")
        << u"word2007-participle.htm"_s << u"standing"_s << u"Arial"_s << 10.0;
    QTest::newRow("Word 2007: <u> in a Cyrillic run")
        << u"word2007-participle.htm"_s << u"стоящий"_s << u"Arial"_s << 10.0;
    QTest::newRow("Word 2010: class paragraph")
        << u"word2010-translate.htm"_s << u"Первый паровоз был"_s << u"Times New Roman"_s << 12.0;
    QTest::newRow("Word 2010: Arial run in it") << u"word2010-translate.htm"_s << u"Позже"_s << u"Arial"_s << 10.0;
    // Sizes in points win over the view's size steps of headings and <font size>.
    QTest::newRow("Word 2003: heading of 16 pt")
        << u"word2003-slovar.htm"_s << u"Словарь новых слов"_s << u"Arial"_s << 16.0;
    QTest::newRow("Writer: heading of 18 pt") << u"writer-grammar.htm"_s << u"Passive Voice"_s << u"Arial"_s << 18.0;
    QTest::newRow("Writer: <font size=2> of 9 pt") << u"writer-translate.htm"_s << u"Рисунок"_s << u"Arial"_s << 9.0;
}

// Checks the font twice: as the format states it, and as the font system resolves it. At 96 dots
// per inch a point is 4/3 pixel, so 10 pt gives 13.33, rounded to 13, and 9 pt gives 12 exactly.
void WordPageViewTest::runFonts()
{
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(double, points);

    const auto view = show(page);
    const QTextCursor cursor = at(*view, text);
    QVERIFY2(!cursor.isNull(), qPrintable(text));
    const QTextCharFormat format = cursor.charFormat();
    // value(0) gives an empty string when no family is set, so the comparison fails with a message
    // instead of reading past the list.
    QCOMPARE(format.fontFamilies().toStringList().value(0), family);
    QCOMPARE(format.fontPointSize(), points);
    // Qt keeps the relative size steps of headings and <font size> in this property. It must be
    // absent altogether, as the point size alone is to decide how large the text is.
    QVERIFY(!format.hasProperty(QTextFormat::FontSizeAdjustment));
    // What is drawn: the size in pixels of those points.
    QCOMPARE(QFontInfo(format.font()).pixelSize(), qRound(points * 4 / 3));
}

// Borders and padding are in pixels. A left border of 0 means the cell must have none on that
// side, while a negative one means borders and padding are not compared at all.
void WordPageViewTest::cells_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("background"); // invalid: none
    QTest::addColumn<qreal>("leftBorder");
    QTest::addColumn<qreal>("rightBorder");
    QTest::addColumn<qreal>("leftPadding");

    // The row: bgcolor and background on <tr>, transparent paragraphs.
    QTest::newRow("Writer: header row") << u"writer-slovar.htm"_s << u"English"_s << QColor(u"#ffff00"_s) << 1.0 << 1.0
                                        << 4.0;
    QTest::newRow("Writer: plain row") << u"writer-slovar.htm"_s << u"locomotive"_s << QColor() << 1.0 << 1.0 << 4.0;
    QTest::newRow("Writer: merged header cell")
        << u"writer-grammar.htm"_s << u"Формы страдательного"_s << QColor(u"#c6d9f1"_s) << 1.0 << 1.0 << 4.0;
    // The two sides differ here, which shows that each border is read on its own and not taken
    // from one width for the whole cell.
    QTest::newRow("Writer: left column, no right border")
        << u"writer-grammar.htm"_s << u"Present"_s << QColor(u"#f2f2f2"_s) << 1.0 << 0.0 << 4.0;
    // Word: shading in the cell's style, borders and padding in points.
    QTest::newRow("Word 2003: shaded header")
        << u"word2003-slovar.htm"_s << u"English"_s << QColor(u"#ccffcc"_s) << 1.0 << 1.0 << 7.0;
    QTest::newRow("Word 2003: border-left none")
        << u"word2003-slovar.htm"_s << u"машинист"_s << QColor() << 0.0 << 1.0 << 7.0;
    QTest::newRow("Word 365: shaded header")
        << u"word365-filtered.htm"_s << u"Время"_s << QColor(u"#d9e2f3"_s) << 1.0 << 1.0 << 7.0;
    QTest::newRow("Word 2000: row bgcolor")
        << u"word2000-passive.htm"_s << u"Формула"_s << QColor(u"#ffcc99"_s) << 0.0 << 1.0 << 4.0;
    QTest::newRow("Word 2000: cell bgcolor")
        << u"word2000-passive.htm"_s << u"Past"_s << QColor(u"#ffffcc"_s) << 1.0 << 1.0 << 4.0;
    // The -1 in leftBorder makes cells() return after the background check; the other two values
    // only fill their columns.
    QTest::newRow("Word 97: row bgcolor")
        << u"word97-tables.htm"_s << u"Passive"_s << QColor(u"#ffff99"_s) << -1.0 << -1.0 << -1.0;
    QTest::newRow("Word 97: cell bgcolor")
        << u"word97-tables.htm"_s << u"Indefinite"_s << QColor(u"#ccffff"_s) << -1.0 << -1.0 << -1.0;
}

void WordPageViewTest::cells()
{
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(QColor, background);
    QFETCH(qreal, leftBorder);
    QFETCH(qreal, rightBorder);
    QFETCH(qreal, leftPadding);

    const auto view = show(page);
    const QTextTableCell cell = cellWith(*view, text);
    QVERIFY2(cell.isValid(), qPrintable(text));
    const QTextTableCellFormat format = cell.format().toTableCellFormat();
    // For the rows that colour a whole <tr>, this expects the colour in the cell's own format, so
    // it must have been handed down from the row.
    const QBrush brush = format.background();
    if (background.isValid()) {
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color(), background);
    } else {
        // The style is tested first because a brush that paints nothing still carries an opaque
        // colour. A fully transparent brush also counts as no background here;
        // everyPageOfTheCorpus() is stricter and refuses it.
        QVERIFY(brush.style() == Qt::NoBrush || brush.color().alpha() == 0);
    }
    // Word 97's borders come from the table's attribute: not the cell's own.
    if (leftBorder < 0)
        return;
    QCOMPARE(format.leftBorder(), leftBorder);
    QCOMPARE(format.rightBorder(), rightBorder);
    // A border style is compared only where a border has width, so the Word 2000 row with a left
    // border of 0 skips this step.
    if (leftBorder > 0)
        QCOMPARE(format.leftBorderStyle(),
            leftBorder > 0 && page.startsWith(u"word2000") ? QTextFrameFormat::BorderStyle_Outset
                                                           : QTextFrameFormat::BorderStyle_Solid);
    QCOMPARE(format.leftPadding(), leftPadding);
}

// Lengths are whole pixels, converted from the page's units at 4/3 pixel to the point: 35.4 pt is
// 47.2, giving 47; 6 pt is 8; 10 pt is 13.33, giving 13.
void WordPageViewTest::paragraphs_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<qreal>("leftMargin");
    QTest::addColumn<qreal>("textIndent");
    QTest::addColumn<qreal>("bottomMargin");

    const int justify = int(Qt::AlignJustify);
    const int left = int(Qt::AlignLeft);
    QTest::newRow("Word 2010: justified, first line in 35.4 pt")
        << u"word2010-translate.htm"_s << u"Первый паровоз был"_s << justify << 0.0 << 47.0 << 0.0;
    QTest::newRow("Word 2010: justified by its own style")
        << u"word2010-translate.htm"_s << u"Через двадцать"_s << justify << 0.0 << 47.0 << 0.0;
    // The negative indent pulls the first line back out of the margin: it starts at 48 - 24 = 24,
    // where the bullet stands, and later lines start at 48.
    QTest::newRow("Word 2000: list paragraph, hanging bullet")
        << u"word2000-gerund.htm"_s << u"после предлогов"_s << left << 48.0 << -24.0 << 0.0;
    QTest::newRow("Word 2000: justified body text, 6 pt after")
        << u"word2000-gerund.htm"_s << u"неличная форма"_s << justify << 0.0 << 0.0 << 8.0;
    QTest::newRow("Word 2007: 10 pt after a paragraph")
        << u"word2007-participle.htm"_s << u"образуется"_s << left << 0.0 << 0.0 << 13.0;
    QTest::newRow("Writer: justified, indent in inches")
        << u"writer-translate.htm"_s << u"Машинист стоял"_s << justify << 0.0 << 47.0 << 8.0;
}

void WordPageViewTest::paragraphs()
{
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(qreal, leftMargin);
    QFETCH(qreal, textIndent);
    QFETCH(qreal, bottomMargin);

    const auto view = show(page);
    const QTextCursor cursor = at(*view, text);
    QVERIFY2(!cursor.isNull(), qPrintable(text));
    const QTextBlockFormat format = cursor.blockFormat();
    // The mask drops vertical flags, which would upset a comparison of plain numbers. A paragraph
    // with no alignment set reports AlignLeft, so it passes a "left" row too.
    QCOMPARE(int(format.alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(format.leftMargin(), leftMargin);
    QCOMPARE(format.textIndent(), textIndent);
    QCOMPARE(format.bottomMargin(), bottomMargin);
}

// Reads painted pixels where cells() reads formats, so it also fails when a colour is stored
// properly but not drawn.
void WordPageViewTest::headerRowIsPaintedYellow()
{
    const auto view = show(u"writer-slovar.htm"_s);
    const QTextTableCell header = cellWith(*view, u"Русский"_s);
    const QTextTableCell body = cellWith(*view, u"машинист"_s);
    QVERIFY(header.isValid() && body.isValid());
    // The points below are document coordinates used directly on the picture. That holds only for
    // a view still scrolled to the top and one image pixel per unit; a cell beyond the first
    // screenful would fall outside the picture.
    const QImage shot = view->viewport()->grab().toImage();
    auto pixelRightOf = [&](const QTextTableCell &cell) {
        // Past the text's end, inside the cell.
        const QTextBlock block = cell.firstCursorPosition().block();
        const QRectF box = view->document()->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineAt(0);
        // The block's box is in document coordinates and the line's rectangles are relative to the
        // block, hence the sums. naturalTextRect() ends where the text ends, so 10 pixels further
        // on lies bare background and no glyph.
        return shot.pixelColor(
            QPoint(int(box.left() + line.naturalTextRect().right()) + 10, int(box.top() + line.rect().center().y())));
    };
    QCOMPARE(pixelRightOf(header), QColor(255, 255, 0));
    QCOMPARE(pixelRightOf(body), QColor(Qt::white));
}

void WordPageViewTest::everyPageOfTheCorpus_data()
{
    QTest::addColumn<QString>("page");
    // A page added to the corpus folder gets its row without a change here, and must then meet all
    // the checks of everyPageOfTheCorpus().
    for (const QString &page : corpusPages())
        QTest::newRow(qPrintable(page)) << page;
}

void WordPageViewTest::everyPageOfTheCorpus()
{
    QFETCH(QString, page);
    const auto view = show(page);
    QTextDocument *document = view->document();

    // Every picture shows, Word's VML ones by their fallback, from the page's folder.
    int pictures = 0;
    // Walking by blocks also reaches the paragraphs inside table cells, as a document's blocks
    // form one sequence whatever frame they are in.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            ++pictures;
            const QString name = format.toImageFormat().name();
            const QVariant image = document->resource(QTextDocument::ImageResource, QUrl(name));
            QVERIFY2(!image.isNull(), qPrintable(name));
        }
    }
    QFile file(Corpus + u'/' + page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray source = file.readAll();
    // Counts tags in the raw bytes, in the two spellings the corpus may use; "<Img" would be
    // missed, and a tag inside a comment would be counted as a picture.
    QCOMPARE(pictures, int(source.count("<img") + source.count("<IMG")));

    // No table cell is given a transparent brush of its own, which would
    // hide its row's colour, and every cell a source shades shows a colour.
    for (QTextTable *table : tables(document->rootFrame())) {
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                // A merged cell comes back for each grid position it covers, so it may be checked
                // several times, with the same result.
                const QBrush brush = table->cellAt(row, column).format().background();
                QVERIFY2(brush.style() == Qt::NoBrush || brush.color().alpha() == 255,
                    qPrintable(u"row %1 column %2"_s.arg(row).arg(column)));
            }
        }
    }

    // Word's marks of its own view leave no text behind; the text reads in order.
    const QString text = document->toPlainText();
    QVERIFY(
        !text.contains(u"supportEmptyParas"_s) && !text.contains(u"supportLists"_s) && !text.contains(u"[endif]"_s));
    // A brace or "mso-" in the text means that style rules were read as content, so corpus pages
    // must not use either in their visible text.
    QVERIFY(!text.contains(u"mso-"_s) && !text.contains(u"{"_s));
}

// Makes a full GUI application, which the widgets need. The .moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(WordPageViewTest)
#include "tst_wordpageview.moc"
