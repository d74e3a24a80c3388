#include "pages/PageCss.h"

#include <cmath>

namespace urok::css {

QString numberText(double value)
{
    // Format 'f' without decimals never gives an exponent: 1000000 stays "1000000", and 2.6
    // becomes "3".
    return QString::number(value, 'f', 0);
}

double pixelsPer(QStringView unit)
{
    if (unit.compare(u"pt", Qt::CaseInsensitive) == 0)
        return 4.0 / 3.0;
    if (unit.compare(u"pc", Qt::CaseInsensitive) == 0 || unit.compare(u"em", Qt::CaseInsensitive) == 0
        || unit.compare(u"ex", Qt::CaseInsensitive) == 0)
        return 16;
    if (unit.compare(u"in", Qt::CaseInsensitive) == 0)
        return 96;
    if (unit.compare(u"cm", Qt::CaseInsensitive) == 0)
        return 96 / 2.54;
    if (unit.compare(u"mm", Qt::CaseInsensitive) == 0)
        return 96 / 25.4;
    // "%" and unknown units end up here too, so a caller has to tell percentages apart itself
    // before it uses the product as pixels.
    return 1;
}

Property propertyOf(const QString &name)
{
    if (name == u"font")
        return Property::Font;
    if (name == u"font-size")
        return Property::FontSize;
    if (name == u"line-height")
        return Property::LineHeight;
    if (name == u"padding" || name.startsWith(u"padding-"))
        return Property::Padding;
    if (name == u"margin" || name.startsWith(u"margin-"))
        return Property::Margin;
    // The names left out carry no width; the numbers of a colour such as rgb(200, 0, 0) would
    // otherwise be read as one.
    if (name.startsWith(u"border") && !name.contains(u"color") && !name.contains(u"style")
        && !name.contains(u"collapse"))
        return Property::Border;
    if (name == u"width")
        return Property::Width;
    if (name == u"height")
        return Property::Height;
    return Property::Other;
}

Extents cssExtents(QStringView css, const Extents &caps)
{
    Extents extents;
    // Braces part the text as well, so whole rules can be passed: "p { margin: 5px }" gives "p",
    // dropped for want of a colon, and then the margin.
    forEachDeclaration(css, Parting::Everywhere, [&](QStringView declaration, qsizetype) {
        qsizetype colon = 0;
        const QString name = declarationName(declaration, colon);
        if (colon < 0 || declaration.contains(u'\\'))
            return;
        const Property property = propertyOf(name);
        if (property == Property::Other || property == Property::Width)
            return;
        forEachNumber(declaration.sliced(colon + 1), [&](double number, QStringView unit, qsizetype, qsizetype) {
            // Extents start at 0 and only grow, so a negative margin never offsets a positive one.
            if (!std::isfinite(number) || number <= 0)
                return;
            const bool percent = unit == u"%";
            const double pixels = number * pixelsPer(unit);
            switch (property) {
            case Property::Font:
            case Property::FontSize:
                // A bare number in the font shorthand may be a weight: "700 12pt serif" counts as
                // 16 px, not 700.
                if (!percent && !unit.isEmpty())
                    extents.font = qMax(extents.font, qMin(pixels, caps.font));
                break;
            case Property::LineHeight:
                // A bare number is a multiple of the text size: 1.5 is kept as 150 percent.
                if (percent || unit.isEmpty())
                    extents.lineHeightPercent = qMax(
                        extents.lineHeightPercent, qMin(percent ? number : number * 100, caps.lineHeightPercent));
                else
                    extents.lineHeight = qMax(extents.lineHeight, qMin(pixels, caps.lineHeight));
                break;
            case Property::Margin:
                if (!percent)
                    extents.margin = qMax(extents.margin, qMin(pixels, caps.margin));
                break;
            case Property::Padding:
                if (!percent)
                    extents.padding = qMax(extents.padding, qMin(pixels, caps.padding));
                break;
            case Property::Border:
                if (!percent)
                    extents.border = qMax(extents.border, qMin(pixels, caps.border));
                break;
            case Property::Height:
                // A percentage of a height is one of the window's.
                extents.height = qMax(extents.height, percent ? double(MaxLengthPx) : qMin(pixels, caps.height));
                break;
            case Property::Other:
            case Property::Width:
                break;
            }
        });
    });
    return extents;
}

QString withoutComments(QStringView css, QStringView replacement)
{
    QString out;
    out.reserve(css.size());
    qsizetype pos = 0;
    while (pos < css.size()) {
        const qsizetype open = css.indexOf(u"/*", pos);
        if (open < 0) {
            out += css.sliced(pos);
            break;
        }
        out += css.sliced(pos, open - pos);
        out += replacement;
        const qsizetype close = css.indexOf(u"*/", open + 2);
        pos = close < 0 ? css.size() : close + 2;
    }
    return out;
}

} // namespace urok::css
