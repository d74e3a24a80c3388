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

    bool changed() const
    {
        return flattenedTables > 0 || leftOutElements > 0 || leftOutTags > 0 || clampedValues > 0
            || tagsWithLeftOutAttributes > 0;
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
// clamped to the bounds above. A page within bounds comes back unchanged.
// The tags are read and nested as the parser reads and nests them, entities,
// stray end tags and all, so that what is checked here is what it builds.
QString boundPageLayout(const QString &html, PageBoundsReport *report = nullptr);

// A style sheet's text with its lengths clamped as in style attributes;
// unchanged when within bounds.
QString boundStyleSheet(const QString &css, PageBoundsReport *report = nullptr);

} // namespace urok
