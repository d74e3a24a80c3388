#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QSize>
#include <QString>

namespace urok {

// What a page may ask of the rich text layout. Its table layout costs about
// twice as much time for every level of nesting and recurses once per level
// (25 levels take minutes, 5000 overflow the stack); a padding, spacing or
// margin of millions of pixels makes it loop for ever. The pre-pass brings
// every page within these bounds before it is laid out.
inline constexpr int MaxTableNesting = 8;
inline constexpr int MaxCellSpacingPx = 40; // cellpadding, cellspacing; CSS padding
inline constexpr int MaxBorderPx = 20; // border; CSS border widths
inline constexpr int MaxLengthPx = 4000; // width, height; CSS width, height, margins
inline constexpr int MaxPercent = 100; // the same as a percentage
inline constexpr int MaxColumnSpan = 100; // colspan: the layout makes every spanned column

// The parser and the layout spend time on every element for each one around
// it: 1600 nested elements take 40 ms, 100000 minutes. At 100 a page costs
// at most about twice what it would cost flat.
inline constexpr int MaxElementDepth = 100;

// The parser keeps every attribute of a tag as strings of its own, several
// times their size: one tag of 8 million attributes (16 MB) takes 1.6 GB.
// Word writes fewer than ten to a tag and no editor writes hundreds; beyond
// this many the rest are left out, before the view sees them.
inline constexpr int MaxTagAttributes = 256;

// Text sizes: 72 pt, the largest size a word processor offers, is 96 px; a
// line-height of 1000 % is ten lines in one.
inline constexpr int MaxFontPx = 400; // font-size, and the size in font
inline constexpr int MaxLineHeightPercent = 1000; // line-height as a percentage (4000 px at most as a length)

// What a page may hold as a whole; the rest of a page beyond any of these is
// cut, with a note in its place. Qt's document layout never finishes a page
// taller than 2^23 pixels, however the height is made up (8.30 million px
// lay out at once, 8.45 million not in ten minutes): the pre-pass estimates
// the height from above (every line as tall as the page's largest text or
// line-height, every block with the largest margins and paddings the page
// gives any) and stops at half that limit.
inline constexpr int MaxPageHeightPx = 4'000'000;
// Lines, line breaks and text wrapped at the window's width alike. The
// layout takes a paragraph's lines all at once, about 13 us each (50000
// line breaks 0.65 s); a lesson page has a few hundred.
inline constexpr int MaxPageLines = 20'000;
// A table is laid out whole, about 60 us and a few KB a cell: 10000 cells
// take 0.56 s, 1.6 million 43 s and 1.7 GB. A dictionary of a thousand
// words in three columns has 3000.
inline constexpr int MaxTableCells = 5'000;
// Elements (start tags): in one paragraph each costs more the more there
// are (30000 <b> take 0.26 s, 100000 1.6 s, 300000 12 s). A word
// processor's lesson page has a few hundred.
inline constexpr int MaxPageElements = 30'000;

// A linked style sheet is read only when the layout asks for it, after the
// pre-pass: its vertical lengths and text sizes are bounded tighter, so that
// the page's estimate can count them unread.
inline constexpr int MaxLinkedSheetLengthPx = 100; // margins, heights, line-heights, text sizes
inline constexpr int MaxLinkedSheetLineHeightPercent = 300;

// Which of the bounds above cut a page.
enum class PageCut : quint8 { None, Height, Lines, Cells, Elements };

// Why the rest of a page is not shown, in a few words ("окно страниц
// показывает не больше 5000 ячеек таблиц"); empty for PageCut::None.
QString pageCutReason(PageCut cut);

// What the pre-pass changed in a page, for the lesson check.
struct PageBoundsReport
{
    int deepestTable = 0; // table nesting as the parser builds it (beyond the bound as written)
    int flattenedTables = 0; // tables shown flattened, beyond MaxTableNesting
    int firstFlattenedLine = 0;
    int deepestElement = 0; // element nesting as written, where it goes beyond MaxElementDepth
    int leftOutElements = 0; // start tags left out (or tables flattened) beyond MaxElementDepth
    int firstLeftOutLine = 0;
    // Tags left out where the layout would not follow the parser: end tags
    // of empty elements ("</br>") that would take it back into an element,
    // tables in elements not shown (<head>, <title>).
    int leftOutTags = 0;
    int clampedValues = 0; // attributes and declarations brought within bounds
    int firstClampedLine = 0;
    QString firstClamped; // that value, e.g. cellpadding=40000000
    // Tags written with more than MaxTagAttributes attributes, the rest of
    // which are left out; the first one's name and count.
    int tagsWithLeftOutAttributes = 0;
    int firstLeftOutAttributesLine = 0;
    QString firstManyAttributesTag;
    qsizetype firstAttributeCount = 0;

    PageCut cut = PageCut::None; // the bound the page was cut at, if any
    int cutLine = 0;

    bool changed() const
    {
        return flattenedTables > 0 || leftOutElements > 0 || leftOutTags > 0 || clampedValues > 0
            || tagsWithLeftOutAttributes > 0 || cut != PageCut::None;
    }
};

// The page's HTML as the view lays it out: tables the rich text parser would
// nest deeper than MaxTableNesting (the ones it makes itself for rows and
// cells outside a table count) are shown flattened (their text stays, in
// reading order, cells apart by a space and rows by a line break); start
// tags of elements it would nest deeper than MaxElementDepth are left out,
// with their end tags, and their text stays; cellpadding, cellspacing,
// border, width, height and colspan, and the paddings, margins, border
// widths, widths and heights of style attributes and style sheets, are
// clamped to the bounds above, as are text sizes and line-heights. Where the
// page as a whole goes beyond its height, lines, cells or elements, the rest
// is cut: the elements open there are closed and a paragraph saying why
// takes its place. A page within bounds comes back unchanged.
// The tags are read and nested as the parser reads and nests them, entities,
// stray end tags and all, so that what is checked here is what it builds.
QString boundPageLayout(const QString &html, PageBoundsReport *report = nullptr);

// The page cut where it goes twice beyond its bounds as a whole (the rest
// replaced by the note), and nothing else changed: what rewrites a page
// before boundPageLayout then has about what may be shown to do, however
// much more the page holds. Only the cut is reported. A page of fewer than
// EarlyCutFromChars characters comes back as it is: rewriting it costs less
// than walking it once more, and boundPageLayout cuts it after all.
inline constexpr qsizetype EarlyCutFromChars = 1024 * 1024;
QString cutFarBeyondPageBounds(const QString &html, PageBoundsReport *report = nullptr);

// A linked style sheet's text with its lengths clamped as in style
// attributes, and its vertical ones and text sizes within the tighter
// bounds above; unchanged when within bounds.
QString boundStyleSheet(const QString &css, PageBoundsReport *report = nullptr);

} // namespace urok
