#pragma once

#include "pages/PageBounds.h"

#include <QString>
#include <QStringView>

#include <algorithm>

// What the bounds read of CSS: the numbers of a value with their units, and
// the extents a box may take.
namespace urok::css {

QString numberText(double value);

// The bounds of one length, in pixels; a percentage is bounded by MaxPercent.
struct Range
{
    double low;
    double high;
};
// Pixels in one unit of CSS, as the layout counts them; 1 for none or px.
double pixelsPer(QStringView unit);

inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Calls `found(number, unit, begin, end)` for each number of a CSS value,
// its unit following it ("12pt", "150%", "3"); names ("solid", "#fff",
// "h1-2") are skipped whole. Numbers are split where the view's parser
// splits them: at a second point ("1.5.5e9px" is 1.5 and .5e9px).
template <typename Found> void forEachNumber(QStringView value, Found found)
{
    const qsizetype n = value.size();
    const auto digitAt = [&](qsizetype at) { return at < n && isAsciiDigit(value.at(at)); };
    for (qsizetype i = 0; i < n;) {
        const QChar c = value.at(i);
        const bool digitNext = digitAt(i + 1) || (i + 1 < n && value.at(i + 1) == u'.' && digitAt(i + 2));
        if (c.isLetter() || c == u'_' || c == u'#' || (c == u'-' && !digitNext)) {
            while (i < n
                && (value.at(i).isLetterOrNumber() || value.at(i) == u'-' || value.at(i) == u'_'
                    || value.at(i) == u'#'))
                ++i;
            continue;
        }
        if (!isAsciiDigit(c) && !(c == u'.' && digitAt(i + 1)) && !((c == u'+' || c == u'-') && digitNext)) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        if (c == u'+' || c == u'-')
            ++i;
        while (digitAt(i))
            ++i;
        if (i < n && value.at(i) == u'.' && digitAt(i + 1)) {
            ++i;
            while (digitAt(i))
                ++i;
        }
        // The parser reads "5e3" and "5e-3" as one number, but "5e+3" as
        // 5e and +3.
        if (i < n && (value.at(i) == u'e' || value.at(i) == u'E')) {
            qsizetype e = i + 1;
            if (e < n && value.at(e) == u'-')
                ++e;
            if (digitAt(e)) {
                i = e;
                while (digitAt(i))
                    ++i;
            }
        }
        const qsizetype numberEnd = i;
        while (i < n && (value.at(i).isLetter() || value.at(i) == u'%'))
            ++i;
        bool ok = false;
        const double number = value.sliced(begin, numberEnd - begin).toDouble(&ok);
        if (ok)
            found(number, value.sliced(numberEnd, i - numberEnd), begin, i);
    }
}

// What CSS may give a box and its lines, as its kind of property: the
// largest of each that style sheets or attributes name, within the bounds.
struct Extents
{
    double font = 0; // text size
    double lineHeight = 0;
    double lineHeightPercent = 0;
    double margin = 0; // one side of each
    double padding = 0;
    double border = 0;
    double height = 0;

    void merge(const Extents &other)
    {
        font = qMax(font, other.font);
        lineHeight = qMax(lineHeight, other.lineHeight);
        lineHeightPercent = qMax(lineHeightPercent, other.lineHeightPercent);
        margin = qMax(margin, other.margin);
        padding = qMax(padding, other.padding);
        border = qMax(border, other.border);
        height = qMax(height, other.height);
    }

    // What a block may take beyond its lines.
    double box() const { return 2 * (margin + padding + border) + height; }
};

// The tighter bounds of a linked sheet (MaxLinkedSheetLengthPx), and those of
// a page's own CSS.
inline constexpr Extents pageCaps { MaxFontPx, MaxLengthPx, MaxLineHeightPercent, MaxLengthPx, MaxCellSpacingPx,
    MaxBorderPx, MaxLengthPx };
inline constexpr Extents linkedSheetCaps { MaxLinkedSheetLengthPx, MaxLinkedSheetLengthPx,
    MaxLinkedSheetLineHeightPercent, MaxLinkedSheetLengthPx, MaxCellSpacingPx, MaxBorderPx, MaxLinkedSheetLengthPx };

// The property a declaration's name sets, as far as the extents go.
enum class Property : quint8 { Other, Font, FontSize, LineHeight, Margin, Padding, Border, Width, Height };

Property propertyOf(const QString &name);

// Where CSS text is parted into declarations: where a browser parts it (at
// ";" outside quotes and parentheses), or wherever the view's parser might
// (at every ";", "{" and "}"), so that no declaration it reads escapes the
// bounds.
enum class Parting : quint8 { AsBrowser, Everywhere };

// Calls `each(part, end)` for every part of `css` in order, the last one
// too (empty after a final ";"): `end` is the position of the character
// that ends it, css.size() for the last.
template <typename Each> void forEachDeclaration(QStringView css, Parting parting, Each each)
{
    const qsizetype n = css.size();
    qsizetype start = 0;
    QChar quote;
    int parens = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n) {
            const QChar c = css.at(i);
            if (parting == Parting::Everywhere) {
                if (c != u';' && c != u'{' && c != u'}')
                    continue;
            } else {
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                    continue;
                }
                if (c == u'"' || c == u'\'') {
                    quote = c;
                    continue;
                }
                if (c == u'(')
                    ++parens;
                else if (c == u')' && parens > 0)
                    --parens;
                if (c != u';' || parens > 0)
                    continue;
            }
        }
        each(css.sliced(start, i - start), i);
        start = i + 1;
    }
}

// The name of a declaration ("name: value"), trimmed and in lower case;
// `colon` is where its value starts, less one, or -1 without a ":".
inline QString declarationName(QStringView declaration, qsizetype &colon)
{
    colon = declaration.indexOf(u':');
    return colon < 0 ? QString() : declaration.first(colon).trimmed().toString().toLower();
}

// `css` with its comments replaced by `replacement`; one never closed runs
// to the end.
QString withoutComments(QStringView css, QStringView replacement);

// The extents CSS text names (declarations, or rules of a sheet), each at
// most as `caps` allow: what the layout gets once the text is bounded.
Extents cssExtents(QStringView css, const Extents &caps);

} // namespace urok::css
