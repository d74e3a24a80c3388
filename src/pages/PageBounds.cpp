#include "pages/PageBounds.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

// The rich text parser's own notion of blank space between tags.
bool isBlank(QChar c)
{
    return c.isSpace() && c != QChar::ParagraphSeparator;
}

// The character names the rich text parser knows, with the code it gives
// each (its own, where it strays from HTML: "and", "or", "percnt").
struct NamedCharacter
{
    const char *name;
    char16_t code;
};

constexpr NamedCharacter namedCharacters[] = {
    // Latin letters and signs
    { "AElig", 0xc6 },
    { "Aacute", 0xc1 },
    { "Acirc", 0xc2 },
    { "Agrave", 0xc0 },
    { "Aring", 0xc5 },
    { "Atilde", 0xc3 },
    { "Auml", 0xc4 },
    { "Ccedil", 0xc7 },
    { "ETH", 0xd0 },
    { "Eacute", 0xc9 },
    { "Ecirc", 0xca },
    { "Egrave", 0xc8 },
    { "Euml", 0xcb },
    { "Iacute", 0xcd },
    { "Icirc", 0xce },
    { "Igrave", 0xcc },
    { "Iuml", 0xcf },
    { "Ntilde", 0xd1 },
    { "OElig", 0x152 },
    { "Oacute", 0xd3 },
    { "Ocirc", 0xd4 },
    { "Ograve", 0xd2 },
    { "Oslash", 0xd8 },
    { "Otilde", 0xd5 },
    { "Ouml", 0xd6 },
    { "Scaron", 0x160 },
    { "THORN", 0xde },
    { "Uacute", 0xda },
    { "Ucirc", 0xdb },
    { "Ugrave", 0xd9 },
    { "Uuml", 0xdc },
    { "Yacute", 0xdd },
    { "Yuml", 0x178 },
    { "aacute", 0xe1 },
    { "acirc", 0xe2 },
    { "aelig", 0xe6 },
    { "agrave", 0xe0 },
    { "aring", 0xe5 },
    { "atilde", 0xe3 },
    { "auml", 0xe4 },
    { "ccedil", 0xe7 },
    { "eacute", 0xe9 },
    { "ecirc", 0xea },
    { "egrave", 0xe8 },
    { "eth", 0xf0 },
    { "euml", 0xeb },
    { "fnof", 0x192 },
    { "iacute", 0xed },
    { "icirc", 0xee },
    { "igrave", 0xec },
    { "iuml", 0xef },
    { "ntilde", 0xf1 },
    { "oacute", 0xf3 },
    { "ocirc", 0xf4 },
    { "oelig", 0x153 },
    { "ograve", 0xf2 },
    { "oslash", 0xf8 },
    { "otilde", 0xf5 },
    { "ouml", 0xf6 },
    { "scaron", 0x161 },
    { "szlig", 0xdf },
    { "thorn", 0xfe },
    { "uacute", 0xfa },
    { "ucirc", 0xfb },
    { "ugrave", 0xf9 },
    { "uuml", 0xfc },
    { "yacute", 0xfd },
    { "yuml", 0xff },
    // Greek
    { "Alpha", 0x391 },
    { "Beta", 0x392 },
    { "Chi", 0x3a7 },
    { "Delta", 0x394 },
    { "Epsilon", 0x395 },
    { "Eta", 0x397 },
    { "Gamma", 0x393 },
    { "Iota", 0x399 },
    { "Kappa", 0x39a },
    { "Lambda", 0x39b },
    { "Mu", 0x39c },
    { "Nu", 0x39d },
    { "Omega", 0x3a9 },
    { "Omicron", 0x39f },
    { "Phi", 0x3a6 },
    { "Pi", 0x3a0 },
    { "Psi", 0x3a8 },
    { "Rho", 0x3a1 },
    { "Sigma", 0x3a3 },
    { "Tau", 0x3a4 },
    { "Theta", 0x398 },
    { "Upsilon", 0x3a5 },
    { "Xi", 0x39e },
    { "Zeta", 0x396 },
    { "alpha", 0x3b1 },
    { "beta", 0x3b2 },
    { "chi", 0x3c7 },
    { "delta", 0x3b4 },
    { "epsilon", 0x3b5 },
    { "eta", 0x3b7 },
    { "gamma", 0x3b3 },
    { "iota", 0x3b9 },
    { "kappa", 0x3ba },
    { "lambda", 0x3bb },
    { "mu", 0x3bc },
    { "nu", 0x3bd },
    { "omega", 0x3c9 },
    { "omicron", 0x3bf },
    { "phi", 0x3c6 },
    { "pi", 0x3c0 },
    { "piv", 0x3d6 },
    { "psi", 0x3c8 },
    { "rho", 0x3c1 },
    { "sigma", 0x3c3 },
    { "sigmaf", 0x3c2 },
    { "tau", 0x3c4 },
    { "theta", 0x3b8 },
    { "thetasym", 0x3d1 },
    { "upsih", 0x3d2 },
    { "upsilon", 0x3c5 },
    { "xi", 0x3be },
    { "zeta", 0x3b6 },
    // Markup, punctuation and spaces
    { "AMP", 38 },
    { "GT", 62 },
    { "LT", 60 },
    { "QUOT", 34 },
    { "amp", 38 },
    { "apos", 0x27 },
    { "gt", 62 },
    { "lt", 60 },
    { "quot", 34 },
    { "percnt", 0x25 },
    { "nbsp", 0xa0 },
    { "ensp", 0x2002 },
    { "emsp", 0x2003 },
    { "thinsp", 0x2009 },
    { "zwnj", 0x200c },
    { "zwj", 0x200d },
    { "lrm", 0x200e },
    { "rlm", 0x200f },
    { "shy", 0xad },
    { "ndash", 0x2013 },
    { "mdash", 0x2014 },
    { "lsquo", 0x2018 },
    { "rsquo", 0x2019 },
    { "sbquo", 0x201a },
    { "ldquo", 0x201c },
    { "rdquo", 0x201d },
    { "bdquo", 0x201e },
    { "dagger", 0x2020 },
    { "Dagger", 0x2021 },
    { "bull", 0x2022 },
    { "hellip", 0x2026 },
    { "permil", 0x2030 },
    { "prime", 0x2032 },
    { "Prime", 0x2033 },
    { "lsaquo", 0x2039 },
    { "rsaquo", 0x203a },
    { "oline", 0x203e },
    { "frasl", 0x2044 },
    { "laquo", 0xab },
    { "raquo", 0xbb },
    { "iexcl", 0xa1 },
    { "iquest", 0xbf },
    { "circ", 0x2c6 },
    { "tilde", 0x2dc },
    // Signs
    { "acute", 0xb4 },
    { "brvbar", 0xa6 },
    { "cedil", 0xb8 },
    { "cent", 0xa2 },
    { "copy", 0xa9 },
    { "curren", 0xa4 },
    { "deg", 0xb0 },
    { "divide", 0xf7 },
    { "euro", 0x20ac },
    { "frac12", 0xbd },
    { "frac14", 0xbc },
    { "frac34", 0xbe },
    { "macr", 0xaf },
    { "micro", 0xb5 },
    { "middot", 0xb7 },
    { "not", 0xac },
    { "ordf", 0xaa },
    { "ordm", 0xba },
    { "para", 0xb6 },
    { "plusmn", 0xb1 },
    { "pound", 0xa3 },
    { "reg", 0xae },
    { "sect", 0xa7 },
    { "sup1", 0xb9 },
    { "sup2", 0xb2 },
    { "sup3", 0xb3 },
    { "times", 0xd7 },
    { "trade", 0x2122 },
    { "uml", 0xa8 },
    { "yen", 0xa5 },
    { "alefsym", 0x2135 },
    { "image", 0x2111 },
    { "real", 0x211c },
    { "weierp", 0x2118 },
    // Arrows
    { "crarr", 0x21b5 },
    { "dArr", 0x21d3 },
    { "darr", 0x2193 },
    { "hArr", 0x21d4 },
    { "harr", 0x2194 },
    { "lArr", 0x21d0 },
    { "larr", 0x2190 },
    { "rArr", 0x21d2 },
    { "rarr", 0x2192 },
    { "uArr", 0x21d1 },
    { "uarr", 0x2191 },
    // Mathematics and shapes
    { "and", 0x22a5 },
    { "ang", 0x2220 },
    { "asymp", 0x2248 },
    { "cap", 0x2229 },
    { "cong", 0x2245 },
    { "cup", 0x222a },
    { "empty", 0x2205 },
    { "equiv", 0x2261 },
    { "exist", 0x2203 },
    { "forall", 0x2200 },
    { "ge", 0x2265 },
    { "infin", 0x221e },
    { "int", 0x222b },
    { "isin", 0x2208 },
    { "lang", 0x2329 },
    { "lceil", 0x2308 },
    { "le", 0x2264 },
    { "lfloor", 0x230a },
    { "lowast", 0x2217 },
    { "minus", 0x2212 },
    { "nabla", 0x2207 },
    { "ne", 0x2260 },
    { "ni", 0x220b },
    { "notin", 0x2209 },
    { "nsub", 0x2284 },
    { "oplus", 0x2295 },
    { "or", 0x22a6 },
    { "otimes", 0x2297 },
    { "part", 0x2202 },
    { "perp", 0x22a5 },
    { "prod", 0x220f },
    { "prop", 0x221d },
    { "radic", 0x221a },
    { "rang", 0x232a },
    { "rceil", 0x2309 },
    { "rfloor", 0x230b },
    { "sdot", 0x22c5 },
    { "sim", 0x223c },
    { "sub", 0x2282 },
    { "sube", 0x2286 },
    { "sum", 0x2211 },
    { "sup", 0x2283 },
    { "supe", 0x2287 },
    { "there4", 0x2234 },
    { "clubs", 0x2663 },
    { "diams", 0x2666 },
    { "hearts", 0x2665 },
    { "spades", 0x2660 },
    { "loz", 0x25ca },
};
static_assert(std::size(namedCharacters) == 258);

// Numeric references to 0x80 ... 0x9F mean Windows-1252 to the parser.
constexpr char16_t windows1252[32] = { 0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030,
    0x160, 0x2039, 0x152, 0x8d, 0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc,
    0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178 };

char16_t namedCharacter(QStringView name)
{
    static const QHash<QString, char16_t> codes = [] {
        QHash<QString, char16_t> all;
        for (const NamedCharacter &character : namedCharacters)
            all.insert(QString::fromLatin1(character.name), character.code);
        return all;
    }();
    return codes.value(name.toString());
}

// What the parser makes of an entity after "&" at `pos`: it reads up to a
// ";" within nine characters (or the end of the text) and, when that names
// a character, moves `pos` past it; otherwise the "&" stands for itself.
// Exactly as the parser does, since tag names are spelt with entities too
// and an end tag closes what its name matches.
QString entityAt(QStringView text, qsizetype &pos)
{
    const qsizetype start = pos;
    qsizetype length = 0;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c.isSpace() || pos - start > 9) {
            pos = start;
            return u"&"_s;
        }
        if (c == u';')
            break;
        ++length;
    }
    if (length > 0) {
        const QStringView name = text.sliced(start, length);
        if (const char16_t code = namedCharacter(name))
            return QString(QChar(code));
        if (name.size() > 1 && name.at(0) == u'#') {
            QStringView digits = name.sliced(1);
            int base = 10;
            if (digits.at(0).toLower() == u'x') {
                digits = digits.sliced(1);
                base = 16;
            }
            bool ok = false;
            uint code = digits.toUInt(&ok, base);
            if (ok) {
                if (code >= 0x80 && code < 0xa0)
                    code = windows1252[code - 0x80];
                return QStringView { QChar::fromUcs4(code) }.toString();
            }
        }
    }
    pos = start;
    return u"&"_s;
}

// One word of a tag, as the parser reads it: quoted with " (entities
// resolved) or ' (taken as written, \' does not end it), or bare up to a
// blank, "<", ">", "=" or "/>".
QString wordAt(QStringView text, qsizetype &pos)
{
    const qsizetype n = text.size();
    QString word;
    if (pos < n && text.at(pos) == u'"') {
        ++pos;
        while (pos < n) {
            const QChar c = text.at(pos++);
            if (c == u'"')
                break;
            if (c == u'&')
                word += entityAt(text, pos);
            else
                word += c;
        }
    } else if (pos < n && text.at(pos) == u'\'') {
        ++pos;
        while (pos < n) {
            const QChar c = text.at(pos++);
            if (c == u'\'' && text.at(pos - 2) != u'\\')
                break;
            word += c;
        }
    } else {
        while (pos < n) {
            const QChar c = text.at(pos++);
            if (c == u'>' || (c == u'/' && pos < n && text.at(pos) == u'>') || c == u'<' || c == u'=' || c.isSpace()) {
                --pos;
                break;
            }
            if (c == u'&')
                word += entityAt(text, pos);
            else
                word += c;
        }
    }
    return word;
}

void skipBlanks(QStringView text, qsizetype &pos)
{
    while (pos < text.size() && isBlank(text.at(pos)))
        ++pos;
}

// Text between tags with its entities resolved, as the parser reads a
// style element's sheet.
QString resolvedText(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype pos = 0; pos < text.size();) {
        const QChar c = text.at(pos++);
        if (c == u'&')
            out += entityAt(text, pos);
        else
            out += c;
    }
    return out;
}

// Written back so that the parser reads `value` again.
QString escaped(const QString &value, bool inAttribute)
{
    QString out = value;
    out.replace(u'&', u"&amp;"_s);
    out.replace(u'<', u"&lt;"_s);
    if (inAttribute)
        out.replace(u'"', u"&quot;"_s);
    return out;
}

QString numberText(double value)
{
    return QString::number(value, 'f', 0);
}

// The bounds of one length, in pixels; a percentage is bounded by MaxPercent.
struct Range
{
    double low;
    double high;
};

// Pixels in one unit of CSS, as the layout counts them; 1 for none or px.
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
    return 1;
}

bool isAsciiDigit(QChar c)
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
constexpr Extents pageCaps { MaxFontPx, MaxLengthPx, MaxLineHeightPercent, MaxLengthPx, MaxCellSpacingPx, MaxBorderPx,
    MaxLengthPx };
constexpr Extents linkedSheetCaps { MaxLinkedSheetLengthPx, MaxLinkedSheetLengthPx, MaxLinkedSheetLineHeightPercent,
    MaxLinkedSheetLengthPx, MaxCellSpacingPx, MaxBorderPx, MaxLinkedSheetLengthPx };

// The property a declaration's name sets, as far as the extents go.
enum class Property : quint8 { Other, Font, FontSize, LineHeight, Margin, Padding, Border, Width, Height };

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
    if (name.startsWith(u"border") && !name.contains(u"color") && !name.contains(u"style")
        && !name.contains(u"collapse"))
        return Property::Border;
    if (name == u"width")
        return Property::Width;
    if (name == u"height")
        return Property::Height;
    return Property::Other;
}

// The extents CSS text names (declarations, or rules of a sheet), each at
// most as `caps` allow: what the layout gets once the text is bounded.
Extents cssExtents(QStringView css, const Extents &caps)
{
    Extents extents;
    qsizetype start = 0;
    while (start < css.size()) {
        qsizetype end = start;
        while (end < css.size() && css.at(end) != u';' && css.at(end) != u'{' && css.at(end) != u'}')
            ++end;
        const QStringView declaration = css.sliced(start, end - start);
        start = end + 1;
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0 || declaration.contains(u'\\'))
            continue;
        const Property property = propertyOf(declaration.first(colon).trimmed().toString().toLower());
        if (property == Property::Other || property == Property::Width)
            continue;
        forEachNumber(declaration.sliced(colon + 1), [&](double number, QStringView unit, qsizetype, qsizetype) {
            if (!std::isfinite(number) || number <= 0)
                return;
            const bool percent = unit == u"%";
            const double pixels = number * pixelsPer(unit);
            switch (property) {
            case Property::Font:
            case Property::FontSize:
                if (!percent && !unit.isEmpty())
                    extents.font = qMax(extents.font, qMin(pixels, caps.font));
                break;
            case Property::LineHeight:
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
    }
    return extents;
}

// How the rich text parser places an element in its tree.
enum class Kind : quint8 {
    Other,
    Table,
    Row,
    Cell, // td
    HeaderCell, // th: unlike td, the parser makes no row for it
    Section, // thead, tbody, tfoot
    Caption,
    Paragraph,
    ListItem,
    DefinitionList,
    Definition, // dd, dt
    Body, // and qt
    Head,
    Empty, // br, hr, img, meta: never has children
};

// The parser's display of an element, fixed by its name (style sheets do
// not change it): a new paragraph closes the elements up to the nearest
// block when that is a paragraph.
enum class Display : quint8 { Block, Inline, Table, None };

struct ElementType
{
    Kind kind = Kind::Other;
    Display display = Display::Inline; // as for any name the parser does not know
    bool tablePart = false; // flattened with its table
};

ElementType elementType(const QString &name)
{
    static const QHash<QString, ElementType> types = [] {
        QHash<QString, ElementType> all;
        const auto add = [&all](std::initializer_list<const char *> names, ElementType type) {
            for (const char *each : names)
                all.insert(QString::fromLatin1(each), type);
        };
        add({ "blockquote", "center", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ol", "pre", "ul" },
            { Kind::Other, Display::Block });
        add({ "link", "script", "style", "title" }, { Kind::Other, Display::None });
        add({ "br", "img" }, { Kind::Empty, Display::Inline });
        add({ "hr" }, { Kind::Empty, Display::Block });
        add({ "meta" }, { Kind::Empty, Display::None });
        add({ "head" }, { Kind::Head, Display::None });
        add({ "body", "qt" }, { Kind::Body, Display::Block });
        add({ "p" }, { Kind::Paragraph, Display::Block });
        add({ "li" }, { Kind::ListItem, Display::Block });
        add({ "dl" }, { Kind::DefinitionList, Display::Block });
        add({ "dd", "dt" }, { Kind::Definition, Display::Block });
        add({ "table" }, { Kind::Table, Display::Table, true });
        add({ "tr" }, { Kind::Row, Display::Table, true });
        add({ "thead", "tbody", "tfoot" }, { Kind::Section, Display::Table, true });
        add({ "td" }, { Kind::Cell, Display::Block, true });
        add({ "th" }, { Kind::HeaderCell, Display::Block, true });
        add({ "caption" }, { Kind::Caption, Display::Block, true });
        add({ "col", "colgroup" }, { Kind::Other, Display::Inline, true });
        return all;
    }();
    return types.value(name);
}

// The elements open where the scan is, from the root to the one that takes
// the next text, as the rich text parser builds its tree from the page as
// written out: where it puts a row or cell outside a table (in a table and
// row of its own), what a paragraph, list item, section or body closes,
// which element an end tag closes (the nearest open one of its name, and
// all inside it). Only the tags written out are fed in, so the tree is the
// one the layout gets.
//
// One trick of the parser is followed apart: the end tag of an empty
// element ("</br>") right after it takes the parser back into the element
// that held it, open or long closed. Whether it is "right after" turns on
// the nodes the parser makes for the blank text in between, so such an end
// tag is left out wherever it would move the parser at all.
class ParserTree
{
public:
    // Where the parser puts a new element: the open element that becomes
    // its parent, and whether it first makes a table (1) or a table and a
    // row (2) of its own there.
    struct Placement
    {
        int parent = 0;
        int implicit = 0;
    };

    ParserTree()
    {
        m_open.reserve(MaxElementDepth + 4);
        m_open.push_back(Open {});
        m_names.insert(QString(), 0);
        m_nameList.push_back(QString());
        m_openNamed.push_back(0);
    }

    int depth() const { return int(m_open.size()) - 1; }
    int tables(int at) const { return m_open[size_t(at)].tables; }
    bool hidden(int at) const { return m_open[size_t(at)].display == Display::None; }

    // How deep among the layout's tables a table would be that opens as a
    // child of the element at depth `at`. The document is built at a cursor
    // that a cell moves into its table; when a table closes, it moves to the
    // cell open in the table around, but stays where it was when that table
    // has none open: the next table then lands inside the one closed.
    int frameDepthOfTableIn(int at) const
    {
        int cursor = m_cursor;
        size_t frames = m_frames.size();
        int openCells = frames > 0 ? m_frames.back().openCells : 0;
        for (int i = depth(); i > at; --i) {
            const Open &element = m_open[size_t(i)];
            if (element.cell)
                --openCells;
            if (element.framed) {
                --frames;
                if (frames == 0) {
                    cursor = 0;
                } else {
                    const Frame &around = m_frames[frames - 1];
                    openCells = around.openCells;
                    cursor = openCells > 0 ? around.depth : qMax(cursor, around.depth);
                }
            }
        }
        return cursor + 1;
    }
    quint64 current() const { return m_open.back().serial; }
    bool holds(int at, quint64 serial) const { return at <= depth() && m_open[size_t(at)].serial == serial; }

    int nameId(const QString &name)
    {
        const auto known = m_names.constFind(name);
        if (known != m_names.cend())
            return known.value();
        const int id = int(m_openNamed.size());
        m_names.insert(name, id);
        m_nameList.push_back(name);
        m_openNamed.push_back(0);
        return id;
    }

    // The name of the element open at depth `at`.
    const QString &nameAt(int at) const { return m_nameList[size_t(m_open[size_t(at)].name)]; }

    // The id of a name met before, or -1.
    int knownName(const QString &name) const { return m_names.value(name, -1); }

    Placement place(Kind kind) const
    {
        const int top = depth();
        const Open &here = m_open.back();
        switch (kind) {
        case Kind::Cell:
            return here.row > 0 ? Placement { here.row, 0 } : Placement { top, 2 };
        case Kind::HeaderCell:
            return { here.row, 0 }; // the root when no row is open
        case Kind::Row:
            return here.tables > 0 ? Placement { here.rowParent, 0 } : Placement { top, 1 };
        case Kind::Section:
        case Kind::Caption:
            return { here.table, 0 };
        case Kind::Definition:
            return { here.list, 0 };
        case Kind::Paragraph:
            return { here.block > 0 && m_open[size_t(here.block)].kind == Kind::Paragraph ? here.block - 1 : top, 0 };
        case Kind::ListItem:
            return { here.kind == Kind::ListItem ? top - 1 : top, 0 };
        case Kind::Body: {
            int at = top;
            while (at > 0 && m_open[size_t(at)].kind == Kind::Head)
                --at;
            return { at, 0 };
        }
        default:
            return { top, 0 };
        }
    }

    // A start tag written out, placed as place() says.
    void open(const QString &name, const ElementType &type, Placement at, bool closedAtOnce)
    {
        nodeForStartTag();
        truncate(at.parent);
        if (at.implicit > 0) {
            push(nameId(u"table"_s), Kind::Table, Display::Inline);
            if (at.implicit > 1)
                push(nameId(u"tr"_s), Kind::Row, Display::Inline);
            m_window = Window::Closed; // inserted before the new node
        }
        const int id = nameId(name);
        push(id, type.kind, m_open.back().display == Display::None ? Display::None : type.display);
        if (type.kind == Kind::Empty || closedAtOnce) {
            truncate(depth() - 1);
            m_window = Window::Closed;
            if (type.kind == Kind::Empty) {
                m_window = Window::Empty;
                m_emptyName = id;
                m_emptyParent = current();
            }
        }
    }

    // A start tag without a name ("<>"): a node of no element.
    void openNameless() { nodeForEndTag(); }

    // Whether the end tag `name`, written out, could move the parser by the
    // trick above: it names the last empty element, no other node may have
    // come since, and it would not leave the parser where it is.
    bool endTagMayReopen(const QString &name) const
    {
        if (m_window == Window::Closed || name.isEmpty())
            return false;
        const auto known = m_names.constFind(name);
        return known != m_names.cend() && known.value() == m_emptyName
            && (m_window == Window::Element || current() != m_emptyParent);
    }

    // An end tag written out.
    void close(const QString &name)
    {
        if (name.isEmpty()) {
            // It matches the text node being filled, if that is the last node.
            if (m_window == Window::Kept)
                m_window = Window::Closed;
            return;
        }
        const auto known = m_names.constFind(name);
        if (known == m_names.cend())
            return;
        const int id = known.value();
        if (m_window != Window::Closed && id == m_emptyName) {
            nodeForEndTag(); // back where it is: endTagMayReopen() said so
            return;
        }
        if (m_openNamed[size_t(id)] == 0)
            return; // the parser ignores it
        int at = depth();
        while (m_open[size_t(at)].name != id)
            --at;
        truncate(at - 1);
        nodeForEndTag();
    }

    // Text between tags, written out.
    void text(QStringView chunk)
    {
        if (chunk.isEmpty() || (m_window != Window::Empty && m_window != Window::Blank))
            return;
        // An entity may stand for a blank; any other character stays.
        const bool kept = std::any_of(chunk.begin(), chunk.end(), [](QChar c) { return !c.isSpace() && c != u'&'; });
        m_window = kept ? Window::Kept : Window::Blank;
    }

private:
    struct Open
    {
        int name = 0;
        quint64 serial = 0; // tells apart elements that held the same place
        Kind kind = Kind::Other;
        Display display = Display::Inline;
        int tables = 0; // tables among it and the elements around it
        // The nearest of these among it and around it, by depth; 0 for none.
        int row = 0;
        int table = 0;
        int rowParent = 0; // table, thead, tbody, tfoot: what a row goes in
        int list = 0; // dl
        int block = 0;
        bool framed = false; // a table the layout builds
        bool cell = false; // a cell that moved the layout's cursor
    };

    // A table as the layout builds it: how deep it is among tables, at most,
    // and how many of its cells are open.
    struct Frame
    {
        int depth = 0;
        int openCells = 0;
    };

    // What may follow the last empty element in the parser's list of nodes:
    // nothing yet for sure but its empty text node (Empty), a text node
    // holding blanks or nothing at all (Blank), a text node holding text
    // (Kept: the next node comes after it), an element made of that text
    // node or nothing at all (Element). Closed: some other node came since.
    enum class Window : quint8 { Closed, Empty, Blank, Kept, Element };

    void push(int name, Kind kind, Display display)
    {
        const Open &parent = m_open.back();
        const int at = int(m_open.size());
        Open element;
        element.name = name;
        element.serial = ++m_serials;
        element.kind = kind;
        element.display = display;
        element.tables = parent.tables + (kind == Kind::Table ? 1 : 0);
        element.row = kind == Kind::Row ? at : parent.row;
        element.table = kind == Kind::Table ? at : parent.table;
        element.rowParent = kind == Kind::Table || kind == Kind::Section ? at : parent.rowParent;
        element.list = kind == Kind::DefinitionList ? at : parent.list;
        element.block = display == Display::Block ? at : parent.block;
        // The layout skips hidden elements but closes their tables all the
        // same; tables are never left hidden (see Bounder::startTag).
        if (kind == Kind::Table && display != Display::None) {
            element.framed = true;
            m_frames.push_back({ m_cursor + 1, 0 });
        } else if ((kind == Kind::Cell || kind == Kind::HeaderCell) && display != Display::None && !m_frames.empty()) {
            element.cell = true;
            ++m_frames.back().openCells;
            m_cursor = m_frames.back().depth;
        }
        m_open.push_back(element);
        ++m_openNamed[size_t(name)];
    }

    // Closes everything inside the element at depth `at`.
    void truncate(int at)
    {
        while (depth() > at) {
            const Open &element = m_open.back();
            --m_openNamed[size_t(element.name)];
            if (element.cell && !m_frames.empty())
                --m_frames.back().openCells;
            if (element.framed && !m_frames.empty()) {
                m_frames.pop_back();
                if (m_frames.empty())
                    m_cursor = 0;
                else if (m_frames.back().openCells > 0)
                    m_cursor = m_frames.back().depth;
                else
                    m_cursor = qMax(m_cursor, m_frames.back().depth);
            }
            m_open.pop_back();
        }
    }

    // The parser starts a node for every start tag, reusing the last one
    // when that is a text node it may reuse.
    void nodeForStartTag()
    {
        m_window = m_window == Window::Empty || m_window == Window::Blank ? Window::Element : Window::Closed;
    }

    // ... and one for the text after an end tag.
    void nodeForEndTag()
    {
        if (m_window == Window::Kept || m_window == Window::Element)
            m_window = Window::Closed;
    }

    std::vector<Open> m_open; // [0] is the root
    quint64 m_serials = 0;
    std::vector<Frame> m_frames; // the tables open, as the layout builds them
    int m_cursor = 0; // how deep among them the layout's cursor is, at most
    QHash<QString, int> m_names;
    std::vector<QString> m_nameList; // by id
    std::vector<int> m_openNamed; // open elements by name
    Window m_window = Window::Closed;
    int m_emptyName = 0; // the last empty element
    quint64 m_emptyParent = 0;
};

// What a page's style sheets may give its blocks, read ahead of the page:
// its style elements as the scan below reads them, and for a linked sheet
// the most its tighter bounds allow.
struct PageSheets
{
    Extents extents;
    bool preformatted = false; // <pre> or a white-space property: line ends may count
};

PageSheets pageSheets(QStringView html)
{
    PageSheets sheets;
    const qsizetype n = html.size();
    for (qsizetype pos = 0; (pos = html.indexOf(u'<', pos)) >= 0;) {
        ++pos;
        skipBlanks(html, pos);
        if (pos < n && html.at(pos) == u'!') {
            const bool comment = pos + 2 < n && html.at(pos + 1) == u'-' && html.at(pos + 2) == u'-';
            const qsizetype end = comment ? html.indexOf(u"-->"_s, pos + 3) : html.indexOf(u'>', pos);
            if (end < 0)
                break;
            pos = end;
            continue;
        }
        if (pos >= n || html.at(pos) == u'/')
            continue;
        // Most names are plain letters: read them in place.
        qsizetype plainEnd = pos;
        while (plainEnd < n && plainEnd - pos < 16 && html.at(plainEnd).isLetter())
            ++plainEnd;
        const bool plain = plainEnd == n
            || (plainEnd > pos
                && (html.at(plainEnd) == u'>' || html.at(plainEnd) == u'/' || html.at(plainEnd) == u'<'
                    || html.at(plainEnd) == u'=' || html.at(plainEnd).isSpace()));
        QString name;
        if (plain) {
            static const QLatin1String wanted[]
                = { "style"_L1, "link"_L1, "pre"_L1, "xmp"_L1, "listing"_L1, "plaintext"_L1 };
            const QStringView word = html.sliced(pos, plainEnd - pos);
            if (std::none_of(std::begin(wanted), std::end(wanted),
                    [&](QLatin1String each) { return word.compare(each, Qt::CaseInsensitive) == 0; }))
                continue;
            name = word.toString().toLower();
            pos = plainEnd;
        } else {
            name = wordAt(html, pos).toLower();
        }
        if (name == u"style") {
            const qsizetype tagEnd = html.indexOf(u'>', pos);
            if (tagEnd < 0)
                break;
            qsizetype sheetEnd = html.indexOf(u'<', tagEnd + 1);
            if (sheetEnd < 0)
                sheetEnd = n;
            sheets.extents.merge(cssExtents(resolvedText(html.sliced(tagEnd + 1, sheetEnd - tagEnd - 1)), pageCaps));
            pos = sheetEnd;
        } else if (name == u"link") {
            qsizetype tagEnd = html.indexOf(u'>', pos);
            if (tagEnd < 0)
                tagEnd = n;
            if (html.sliced(pos, tagEnd - pos).contains(u"stylesheet", Qt::CaseInsensitive))
                sheets.extents.merge(linkedSheetCaps);
        } else if (name == u"pre" || name == u"xmp" || name == u"listing" || name == u"plaintext") {
            sheets.preformatted = true;
        }
    }
    if (html.contains(u"white-space", Qt::CaseInsensitive))
        sheets.preformatted = true;
    return sheets;
}

class Bounder
{
public:
    // `budgeted`: the part of the page the layout shows, bounded as a whole.
    Bounder(QStringView html, PageBoundsReport *report, int linesBefore = 0, bool budgeted = false,
        const Extents &caps = pageCaps)
        : m_html(html)
        , m_report(report)
        , m_linesBefore(linesBefore)
        , m_caps(caps)
        , m_budgeted(budgeted)
    {
    }

    // What the page's style sheets give every block, read before the page:
    // a sheet applies to the elements before it too.
    void setSheets(const Extents &sheets, bool preformatted)
    {
        m_sheets = sheets;
        m_seen.merge(sheets);
        m_preformatted = preformatted;
    }

    // Cuts only, and only beyond `scale` times the page's bounds.
    void cutOnlyBeyond(int scale)
    {
        m_cutOnly = true;
        m_scale = scale;
    }

    void noteClamped(qsizetype at, const QString &what)
    {
        if (!m_report)
            return;
        if (m_report->clampedValues++ == 0) {
            m_report->firstClampedLine = lineAt(at);
            m_report->firstClamped = what;
        }
    }

    void noteFlattened(qsizetype at)
    {
        if (m_report && m_report->flattenedTables++ == 0)
            m_report->firstFlattenedLine = lineAt(at);
    }

    void noteDepth(int depth)
    {
        if (m_report)
            m_report->deepestTable = qMax(m_report->deepestTable, depth);
    }

    void noteLeftOut(qsizetype at, int depth)
    {
        if (!m_report)
            return;
        m_report->deepestElement = qMax(m_report->deepestElement, depth);
        if (m_report->leftOutElements++ == 0)
            m_report->firstLeftOutLine = lineAt(at);
    }

    // A table opened where the scan flattens: too deep a table, or too deep
    // an element.
    void noteFlattenedTable(qsizetype at, int tables)
    {
        noteDepth(tables);
        if (tables > MaxTableNesting)
            noteFlattened(at);
        else
            noteLeftOut(at, m_tree.depth() + 1);
    }

    // The declarations of a style attribute or sheet with their lengths
    // bounded; nullopt when all are within bounds. `at` places the finding.
    std::optional<QString> boundCss(const QString &css, qsizetype at)
    {
        static const QLatin1String bounded[]
            = { "padding"_L1, "margin"_L1, "border"_L1, "width"_L1, "height"_L1, "font"_L1, "-qt-"_L1 };
        if (!css.contains(u'\\') && std::none_of(std::begin(bounded), std::end(bounded), [&](QLatin1String name) {
                return css.contains(name, Qt::CaseInsensitive);
            }))
            return std::nullopt;

        // Comments read as blank space; they could part a name from its value.
        QString text;
        text.reserve(css.size());
        for (qsizetype i = 0; i < css.size();) {
            if (css.at(i) == u'/' && i + 1 < css.size() && css.at(i + 1) == u'*') {
                const qsizetype end = css.indexOf(u"*/"_s, i + 2);
                i = end < 0 ? css.size() : end + 2;
                text += u' ';
            } else {
                text += css.at(i++);
            }
        }

        QString out;
        out.reserve(text.size());
        bool changed = false;
        qsizetype start = 0;
        while (start <= text.size()) {
            qsizetype end = start;
            while (end < text.size() && text.at(end) != u';' && text.at(end) != u'{' && text.at(end) != u'}')
                ++end;
            const QStringView segment = QStringView(text).sliced(start, end - start);
            const bool selector = end < text.size() && text.at(end) == u'{';
            const std::optional<QString> bound = selector ? std::nullopt : boundDeclaration(segment, at);
            if (bound) {
                out += *bound;
                changed = true;
            } else {
                out += segment;
            }
            if (end < text.size())
                out += text.at(end);
            start = end + 1;
        }
        if (!changed)
            return std::nullopt;
        return out;
    }

    QString run();

private:
    int lineAt(qsizetype at) const
    {
        return m_linesBefore + int(m_html.first(qMin(at, m_html.size())).count(u'\n')) + 1;
    }

    // One "name: value" of CSS, bounded, or nullopt when it is within bounds.
    std::optional<QString> boundDeclaration(QStringView declaration, qsizetype at)
    {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon < 0)
            return std::nullopt;
        const QString name = declaration.first(colon).trimmed().toString().toLower();
        // An escape can spell any name; such a declaration is left out.
        if (declaration.contains(u'\\')) {
            noteClamped(at, declaration.trimmed().toString());
            return QString();
        }
        // Qt's own: a table laid out as a frame, or a paragraph whose
        // elements the layout skips in a way the bounds cannot follow.
        if (name == u"-qt-table-type" || name == u"-qt-paragraph-type") {
            noteClamped(at, declaration.trimmed().toString());
            return QString();
        }
        // Text sizes count as lengths and percentages are left alone: the
        // layout takes neither percentages nor em for them. A line-height
        // without a unit is a multiple of the text's.
        const Property property = propertyOf(name);
        std::optional<Range> range;
        double percentHigh = MaxPercent;
        switch (property) {
        case Property::Padding:
            range = Range { 0, MaxCellSpacingPx };
            break;
        case Property::Margin:
            range = Range { -MaxCellSpacingPx, qMin(double(MaxLengthPx), m_caps.margin) };
            break;
        case Property::Border:
            range = Range { 0, MaxBorderPx };
            break;
        case Property::Width:
            range = Range { 0, MaxLengthPx };
            break;
        case Property::Height:
            range = Range { 0, qMin(double(MaxLengthPx), m_caps.height) };
            break;
        case Property::Font:
        case Property::FontSize:
            range = Range { 0, m_caps.font };
            break;
        case Property::LineHeight:
            range = Range { 0, m_caps.lineHeight };
            percentHigh = m_caps.lineHeightPercent;
            break;
        case Property::Other:
            break;
        }
        if (!range)
            return std::nullopt;
        const bool textSize = property == Property::Font || property == Property::FontSize;

        const QStringView value = declaration.sliced(colon + 1);
        QString out = declaration.first(colon + 1).toString();
        bool changed = false;
        qsizetype copied = 0;
        forEachNumber(value, [&](double number, QStringView unitText, qsizetype begin, qsizetype end) {
            const QString unit = unitText.toString().toLower();
            const bool percent = unit == u"%";
            const bool multiple = property == Property::LineHeight && unit.isEmpty();
            // A font's weight ("700") is no size.
            if (textSize && (percent || unit.isEmpty() || unit == u"em" || unit == u"ex"))
                return;
            const double low = percent || multiple ? qMax(range->low, 0.0) : range->low;
            const double high = multiple ? percentHigh / 100 : percent ? percentHigh : range->high;
            const double pixels = multiple || percent ? number : number * pixelsPer(unit);
            if (std::isfinite(pixels) && pixels >= low && pixels <= high)
                return;
            const double clamped = std::isnan(pixels) ? 0 : qBound(low, pixels, high);
            out += value.sliced(copied, begin - copied);
            // A number right after another is a token of its own ("8+5000" is
            // 8 and +5000, "1.5.5e9" 1.5 and .5e9): a sign keeps it apart.
            QString written = numberText(clamped);
            const QChar before = begin > 0 ? value.at(begin - 1) : QChar(u' ');
            const bool apart = isBlank(before) || before == u':' || before == u',';
            if ((value.at(begin) == u'+' || value.at(begin) == u'-' || !apart) && !written.startsWith(u'-'))
                written.prepend(u'+');
            out += written + (percent ? u"%"_s : multiple ? QString() : u"px"_s);
            // Nor may a number without a unit take the point after it
            // ("111e11.69in" is 111e11 and .69in).
            if (multiple && end < value.size() && value.at(end) == u'.')
                out += u' ';
            copied = end;
            changed = true;
        });
        if (!changed)
            return std::nullopt;
        out += value.sliced(copied);
        noteClamped(at, declaration.trimmed().toString());
        return out;
    }

    // A number attribute as the parser reads it (the whole value a number,
    // or for widths also a percentage), bounded; nullopt when within bounds
    // or not read as a number at all.
    static std::optional<QString> boundNumber(const QString &key, const QString &value)
    {
        bool ok = false;
        if (key == u"colspan") {
            const int span = value.toInt(&ok);
            if (!ok || (span >= 1 && span <= MaxColumnSpan))
                return std::nullopt;
            return QString::number(qBound(1, span, MaxColumnSpan));
        }
        const double high = key == u"border"                   ? MaxBorderPx
            : (key == u"cellpadding" || key == u"cellspacing") ? MaxCellSpacingPx
                                                               : MaxLengthPx;
        const double number = value.toDouble(&ok);
        if (ok) {
            if (std::isfinite(number) && number >= 0 && number <= high)
                return std::nullopt;
            return numberText(std::isnan(number) ? 0 : qBound(0.0, number, high));
        }
        if (key != u"width" && key != u"height")
            return std::nullopt;
        QStringView trimmed = QStringView(value).trimmed();
        if (!trimmed.endsWith(u'%'))
            return std::nullopt;
        const double percent = trimmed.chopped(1).toDouble(&ok);
        if (!ok || (std::isfinite(percent) && percent >= 0 && percent <= MaxPercent))
            return std::nullopt;
        return numberText(std::isnan(percent) ? 0 : qBound(0.0, percent, double(MaxPercent))) + u'%';
    }

    void replace(qsizetype begin, qsizetype end, const QString &with)
    {
        if (m_cutOnly && !m_cut)
            return;
        if (m_held) {
            m_held->push_back({ begin, end, with });
            return;
        }
        m_out += m_html.sliced(m_copied, begin - m_copied);
        m_out += with;
        m_copied = end;
    }

    void tag(qsizetype begin, qsizetype &pos);
    void takeSheetTag(qsizetype begin, qsizetype &pos);
    void finishSheet(qsizetype end);
    bool startTag(qsizetype begin, qsizetype end, const QString &name, bool closedAtOnce);
    void endTag(qsizetype begin, qsizetype end, const QString &name);
    void text(QStringView chunk);
    void writeFlattened(qsizetype begin, qsizetype end, Kind kind);
    void leaveOut(qsizetype begin, const QString &name);
    void moved();

    bool flattening() const { return !m_flattened.empty(); }

    struct Replacement
    {
        qsizetype begin;
        qsizetype end;
        QString with;
    };
    // A style element's sheet as the parser reads it: its text runs on over
    // comments, over end tags that close nothing and over the tags left out
    // here or written as text, since those are gone when the view reads the
    // page. It is bounded as one when it ends.
    struct SheetPart
    {
        QString text;
        bool css; // else a comment or an end tag kept as written
    };
    struct Sheet
    {
        qsizetype begin;
        std::vector<SheetPart> parts;
        bool rewritten = false; // a tag in it left out or written as text
    };

    // A table shown flattened, as the parser would nest it.
    struct FlattenedTable
    {
        bool rowOpen = false;
    };

    // The page's estimate, from above: every line as tall as the largest
    // text or line-height seen, every block with the sheets' largest box.
    double lineCost() const
    {
        const double font = qMax(double(DefaultFontPx), m_seen.font);
        return std::max(
            { double(DefaultLinePx), font * 1.25, m_seen.lineHeight, m_seen.lineHeightPercent / 100 * font * 1.25 });
    }
    double charWidth() const { return qMax(double(DefaultFontPx), m_seen.font); }
    bool shownHere() const { return !m_tree.hidden(m_tree.depth()); }
    bool inTable() const { return m_tree.tables(m_tree.depth()) > 0; }
    // Whether the page takes a start tag of `type` and what it costs (if
    // not, the page is cut in its place); or, with `charge`, counts it.
    bool admitStartTag(qsizetype begin, const ElementType &type, double box, bool charge);
    // The part of a text within the page's bounds; the page is cut after it.
    qsizetype admitText(QStringView chunk, PageCut &why);
    void cut(qsizetype at, PageCut why);
    // Text up to the next tag; false where the page is cut in it.
    bool takeText(qsizetype from, qsizetype to);

    // Lines a default font's paragraph takes at most, and its text size.
    static constexpr int DefaultLinePx = 48; // headings and <font size=7> too
    static constexpr int DefaultFontPx = 16;
    // The narrowest page view, less its scroll bar.
    static constexpr int ViewWidthPx = 500;

    QStringView m_html;
    PageBoundsReport *m_report;
    int m_linesBefore;
    Extents m_caps;
    bool m_budgeted;
    Extents m_sheets;
    Extents m_seen; // the sheets' and the style attributes' so far
    double m_height = 0;
    double m_lines = 0;
    int m_cells = 0;
    int m_elements = 0;
    bool m_cut = false;
    bool m_preformatted = false; // the page may keep its line ends
    bool m_leftOut = false; // the start tag just read
    bool m_cutOnly = false;
    int m_scale = 1;
    qsizetype m_noteAt = std::numeric_limits<qsizetype>::max(); // an earlier cut's note
    QString m_out;
    qsizetype m_copied = 0;
    std::optional<Sheet> m_sheet; // the style element's sheet being read
    std::vector<Replacement> *m_held = nullptr; // a tag's replacements, while a sheet may run on over it
    ParserTree m_tree;
    // The tables shown flattened, innermost last, and the element that
    // holds them: when the parser leaves it, they are closed too.
    std::vector<FlattenedTable> m_flattened;
    int m_flattenedAt = 0;
    quint64 m_flattenedIn = 0;
    int m_flattenedAround = 0; // the tables around them
    bool m_flattenedHidden = false; // in an element not shown
    // The names of the elements left out beyond MaxElementDepth, innermost
    // last, with a count by name: their end tags are left out too.
    std::vector<int> m_tooDeep;
    std::vector<int> m_tooDeepNamed;
    bool m_textSinceBreak = false; // text since the last line break of a flattened table
};

void Bounder::tag(qsizetype begin, qsizetype &pos)
{
    const QStringView html = m_html;
    const qsizetype n = html.size();
    skipBlanks(html, pos);
    if (pos < n && html.at(pos) == u'!') {
        ++pos;
        if (pos + 1 < n && html.at(pos) == u'-' && html.at(pos + 1) == u'-') {
            const qsizetype end = html.indexOf(u"-->"_s, pos + 2);
            pos = end < 0 ? n : end + 3;
        } else {
            const qsizetype end = html.indexOf(u'>', pos);
            pos = end < 0 ? n : end + 1;
        }
        return;
    }

    if (pos < n && html.at(pos) == u'/') {
        ++pos;
        const QString name = wordAt(html, pos).toLower().trimmed();
        const qsizetype end = html.indexOf(u'>', pos);
        pos = end < 0 ? n : end + 1;
        endTag(begin, pos, name);
        return;
    }

    const QString name = wordAt(html, pos).toLower();
    // Attributes follow only after a blank.
    const bool attributes = pos < n && html.at(pos).isSpace();
    struct Edit
    {
        qsizetype begin;
        qsizetype end;
        QString with;
    };
    std::vector<Edit> edits;
    // What its attributes add to the page's height, as bounded.
    double box = 0;
    bool heightGiven = false;
    const auto attributeNumber = [](const QString &value, double high) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return std::isfinite(number) ? qBound(0.0, number, high) : (number > 0 ? high : 0.0);
        return QStringView(value).trimmed().endsWith(u'%') ? high : 0.0;
    };
    while (attributes && pos < n) {
        skipBlanks(html, pos);
        if (pos >= n || html.at(pos) == u'>' || html.at(pos) == u'/')
            break;
        const qsizetype keyBegin = pos;
        const QString key = wordAt(html, pos).toLower();
        if (key.isEmpty())
            break;
        skipBlanks(html, pos);
        if (pos >= n || html.at(pos) != u'=')
            continue;
        ++pos;
        skipBlanks(html, pos);
        const qsizetype valueBegin = pos;
        const QString value = wordAt(html, pos);
        const QStringView written = html.sliced(keyBegin, pos - keyBegin);
        if (value.isEmpty())
            continue;
        if (key == u"height") {
            box += attributeNumber(value, MaxLengthPx);
            heightGiven = true;
        } else if (key == u"cellpadding") {
            box += 2 * attributeNumber(value, MaxCellSpacingPx);
        } else if (key == u"cellspacing") {
            box += attributeNumber(value, MaxCellSpacingPx);
        } else if (key == u"border") {
            box += 2 * attributeNumber(value, MaxBorderPx);
        }
        if (key == u"style") {
            const Extents own = cssExtents(value, m_caps);
            m_seen.merge(own);
            box += own.box();
            heightGiven = heightGiven || own.height > 0;
            if (const std::optional<QString> bound = boundCss(value, valueBegin))
                edits.push_back({ keyBegin, pos, u"style=\""_s + escaped(*bound, true) + u'"' });
        } else if (key == u"cellpadding" || key == u"cellspacing" || key == u"border" || key == u"width"
            || key == u"height" || key == u"colspan") {
            if (const std::optional<QString> bound = boundNumber(key, value)) {
                noteClamped(keyBegin, written.toString());
                edits.push_back({ keyBegin, pos, key + u"=\""_s + *bound + u'"' });
            }
        }
    }
    // A "/" anywhere up to the ">" closes the element at once.
    qsizetype end = html.indexOf(u'>', pos);
    if (end < 0)
        end = n;
    const bool closedAtOnce = html.sliced(pos, end - pos).contains(u'/');
    pos = qMin(end + 1, n);

    if (m_budgeted && !name.isEmpty()) {
        // A picture is as tall as it says, or may be as tall as any.
        if (name == u"img" && !heightGiven)
            box += MaxLengthPx;
        if (!admitStartTag(begin, elementType(name), box, false)) {
            pos = n;
            return;
        }
    }
    m_leftOut = false;
    const bool written = startTag(begin, pos, name, closedAtOnce);
    // What is left out beyond MaxElementDepth makes nothing to lay out.
    if (m_budgeted && !name.isEmpty() && !m_leftOut)
        admitStartTag(begin, elementType(name), box, true);
    if (!written)
        return;
    for (const Edit &edit : edits)
        replace(edit.begin, edit.end, edit.with);

    if (name == u"style" && pos < n)
        m_sheet = Sheet { pos, {} };
}

// A tag within a style element's sheet: the sheet ends at it, unless the
// parser would read on over it.
void Bounder::takeSheetTag(qsizetype begin, qsizetype &pos)
{
    Sheet sheet = std::move(*m_sheet);
    m_sheet.reset();
    std::vector<Replacement> held;
    m_held = &held;
    const quint64 before = m_tree.current();
    tag(begin, pos);
    m_held = nullptr;
    const bool asText = held.size() == 1 && held.front().begin == begin && held.front().end == pos
        && !held.front().with.contains(u'<');
    const bool endTag = begin + 1 < m_html.size() && m_html.at(begin + 1) == u'/';
    const bool keptOver = held.empty() && !m_sheet
        && (m_html.at(begin + 1 < m_html.size() ? begin + 1 : begin) == u'!' || (endTag && m_tree.current() == before));
    if (!m_cut && (asText || keptOver)) {
        if (asText) {
            sheet.rewritten = true;
            sheet.parts.push_back({ held.front().with, true });
        } else {
            sheet.parts.push_back({ m_html.sliced(begin, pos - begin).toString(), false });
        }
        m_sheet = std::move(sheet);
        return;
    }
    std::optional<Sheet> next = std::move(m_sheet);
    m_sheet = std::move(sheet);
    finishSheet(begin);
    m_sheet = std::move(next);
    for (const Replacement &r : held)
        replace(r.begin, r.end, r.with);
}

void Bounder::finishSheet(qsizetype end)
{
    const Sheet sheet = std::move(*m_sheet);
    m_sheet.reset();
    QString css;
    QString written;
    for (const SheetPart &part : sheet.parts) {
        written += part.text;
        if (part.css)
            css += part.text;
    }
    if (const std::optional<QString> bound = boundCss(resolvedText(css), sheet.begin))
        replace(sheet.begin, end, escaped(*bound, false));
    else if (sheet.rewritten)
        replace(sheet.begin, end, written);
}

// Whether the start tag is written out as it is; if not, it is left out or
// written flattened here.
bool Bounder::startTag(qsizetype begin, qsizetype end, const QString &name, bool closedAtOnce)
{
    if (name.isEmpty()) {
        m_tree.openNameless();
        return true;
    }
    const ElementType type = elementType(name);
    if (flattening() && type.tablePart) {
        bool opened = false;
        if (type.kind == Kind::Table) {
            if (!closedAtOnce) {
                m_flattened.push_back({ false });
                opened = true;
            }
        } else if (type.kind == Kind::Row) {
            m_flattened.back().rowOpen = !closedAtOnce;
        } else if ((type.kind == Kind::Cell || type.kind == Kind::HeaderCell) && !m_flattened.back().rowOpen) {
            // A cell outside any row gets a table and a row of its own.
            m_flattened.push_back({ true });
            opened = true;
        }
        if (opened && m_flattenedHidden) {
            if (m_report)
                ++m_report->leftOutTags;
        } else if (opened) {
            noteFlattenedTable(begin, m_flattenedAround + int(m_flattened.size()));
        }
        writeFlattened(begin, end, type.kind);
        return false;
    }

    const ParserTree::Placement at = m_tree.place(type.kind);
    const bool leaf = type.kind == Kind::Empty || closedAtOnce;
    const bool opensTable = type.kind == Kind::Table || at.implicit > 0;
    // As deep as the parser nests it, or the layout, whichever is deeper.
    const int tables = opensTable ? qMax(m_tree.tables(at.parent) + 1, m_tree.frameDepthOfTableIn(at.parent)) : 0;
    // The deepest element that stays open: a leaf takes no children.
    const bool tooDeep = at.parent + at.implicit + (leaf ? 0 : 1) > MaxElementDepth;
    // A table in a hidden element (<head>, <title>) is not shown, but the
    // layout would close a table around it in its place.
    const bool hiddenTable = type.kind == Kind::Table && m_tree.hidden(at.parent);
    if (hiddenTable) {
        if (!closedAtOnce) {
            m_flattenedAt = m_tree.depth();
            m_flattenedIn = m_tree.current();
            m_flattenedAround = 0;
            m_flattenedHidden = true;
            m_flattened.push_back({ false });
        }
        if (m_report)
            ++m_report->leftOutTags;
        writeFlattened(begin, end, type.kind);
        return false;
    }
    if (type.tablePart && (tooDeep || (opensTable && tables > MaxTableNesting))) {
        if (opensTable && !(type.kind == Kind::Table && closedAtOnce)) {
            m_flattenedAt = m_tree.depth();
            m_flattenedIn = m_tree.current();
            m_flattenedAround = tables - 1;
            m_flattenedHidden = false;
            m_flattened.push_back({ type.kind != Kind::Table && !closedAtOnce });
            noteFlattenedTable(begin, tables);
        } else if (opensTable) {
            noteFlattenedTable(begin, tables);
        } else if (!leaf) {
            m_leftOut = true;
            leaveOut(begin, name);
        }
        writeFlattened(begin, end, type.kind);
        return false;
    }
    if (tooDeep) {
        m_leftOut = true;
        leaveOut(begin, name);
        replace(begin, end, QString());
        return false;
    }

    const quint64 before = m_tree.current();
    m_tree.open(name, type, at, closedAtOnce);
    if (opensTable)
        noteDepth(tables);
    if (m_tree.current() != before)
        moved();
    return true;
}

void Bounder::endTag(qsizetype begin, qsizetype end, const QString &name)
{
    const ElementType type = elementType(name);
    if (flattening() && type.tablePart) {
        if (type.kind == Kind::Table)
            m_flattened.pop_back();
        else if (type.kind == Kind::Row)
            m_flattened.back().rowOpen = false;
        replace(begin, end, QString());
        return;
    }
    if (!m_tooDeep.empty()) {
        const int id = m_tree.knownName(name);
        if (id >= 0 && size_t(id) < m_tooDeepNamed.size() && m_tooDeepNamed[size_t(id)] > 0) {
            // It closes the innermost left-out element of its name, and all
            // left out inside it.
            while (m_tooDeep.back() != id) {
                --m_tooDeepNamed[size_t(m_tooDeep.back())];
                m_tooDeep.pop_back();
            }
            --m_tooDeepNamed[size_t(id)];
            m_tooDeep.pop_back();
            replace(begin, end, QString());
            return;
        }
    }
    if (m_tree.endTagMayReopen(name)) {
        if (m_report)
            ++m_report->leftOutTags;
        replace(begin, end, QString());
        return;
    }
    const quint64 before = m_tree.current();
    m_tree.close(name);
    if (m_tree.current() != before)
        moved();
}

void Bounder::text(QStringView chunk)
{
    if (chunk.isEmpty())
        return;
    if (!m_textSinceBreak && !chunk.trimmed().isEmpty())
        m_textSinceBreak = true;
    m_tree.text(chunk);
}

// A table, row or cell shown flattened: a table or row starts a line, a cell
// is a word apart; empty ones leave no blank lines.
void Bounder::writeFlattened(qsizetype begin, qsizetype end, Kind kind)
{
    if ((kind == Kind::Table || kind == Kind::Row) && m_textSinceBreak) {
        replace(begin, end, u"<br>"_s);
        m_textSinceBreak = false;
        const ElementType lineBreak = elementType(u"br"_s);
        m_tree.open(u"br"_s, lineBreak, m_tree.place(lineBreak.kind), false);
    } else if (kind == Kind::Cell || kind == Kind::HeaderCell) {
        replace(begin, end, u" "_s);
        m_tree.text(u" ");
    } else {
        replace(begin, end, QString());
    }
}

// A start tag beyond MaxElementDepth: its text stays where the scan is.
void Bounder::leaveOut(qsizetype begin, const QString &name)
{
    const int id = m_tree.nameId(name);
    if (m_tooDeepNamed.size() <= size_t(id))
        m_tooDeepNamed.resize(size_t(id) + 1);
    ++m_tooDeepNamed[size_t(id)];
    m_tooDeep.push_back(id);
    noteLeftOut(begin, m_tree.depth() + int(m_tooDeep.size()));
}

// The parser's current element changed: what was left out or flattened
// within the one before is closed, unless it is still open around it.
void Bounder::moved()
{
    for (const int id : m_tooDeep)
        --m_tooDeepNamed[size_t(id)];
    m_tooDeep.clear();
    if (flattening() && !m_tree.holds(m_flattenedAt, m_flattenedIn))
        m_flattened.clear();
}

bool Bounder::admitStartTag(qsizetype begin, const ElementType &type, double box, bool charge)
{
    if (begin >= m_noteAt)
        return true;
    const bool shown = shownHere() && type.display != Display::None;
    // A table's lines are its rows'.
    const bool line = shown && (type.display == Display::Block || type.kind == Kind::Row || type.kind == Kind::Empty);
    const double height = shown ? box + (line ? lineCost() + m_sheets.box() : 0) : 0;
    const int cells = type.kind == Kind::Cell || type.kind == Kind::HeaderCell ? 1 : 0;
    if (charge) {
        ++m_elements;
        m_cells += cells;
        m_lines += line ? 1 : 0;
        m_height += height;
        return true;
    }
    PageCut why = PageCut::None;
    if (m_elements >= qint64(MaxPageElements) * m_scale)
        why = PageCut::Elements;
    else if (m_cells + cells > qint64(MaxTableCells) * m_scale)
        why = PageCut::Cells;
    else if (m_lines + (line ? 1 : 0) > double(MaxPageLines) * m_scale)
        why = PageCut::Lines;
    else if (m_height + height > double(MaxPageHeightPx) * m_scale)
        why = PageCut::Height;
    if (why == PageCut::None)
        return true;
    cut(begin, why);
    return false;
}

qsizetype Bounder::admitText(QStringView chunk, PageCut &why)
{
    if (!shownHere() || chunk.data() - m_html.data() >= m_noteAt)
        return chunk.size();
    // Blanks run together; a word in a table may take a line of its own in
    // a narrow column; a line end counts where blanks may be kept.
    const double perChar = charWidth() / ViewWidthPx;
    const double perLine = lineCost();
    const bool table = inTable();
    bool blank = true;
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        const QChar c = chunk.at(i);
        double lines = 0;
        if (c == u'\n' && m_preformatted) {
            lines = 1;
            blank = true;
        } else if (c.isSpace()) {
            if (!blank)
                lines = perChar;
            blank = true;
        } else {
            lines = perChar + (table && blank ? 1 : 0);
            blank = false;
        }
        // An entity is one character.
        const qsizetype from = i;
        if (c == u'&') {
            const qsizetype semicolon = chunk.sliced(i, qMin(chunk.size() - i, qsizetype(10))).indexOf(u';');
            if (semicolon > 0)
                i += semicolon;
        }
        if (lines == 0)
            continue;
        why = m_lines + lines > double(MaxPageLines) * m_scale               ? PageCut::Lines
            : m_height + lines * perLine > double(MaxPageHeightPx) * m_scale ? PageCut::Height
                                                                             : PageCut::None;
        if (why != PageCut::None) {
            // Not within a character.
            return from > 0 && chunk.at(from - 1).isHighSurrogate() ? from - 1 : from;
        }
        m_lines += lines;
        m_height += lines * perLine;
    }
    return chunk.size();
}

// The rest of the page from `at` is not shown: the elements open there are
// closed, so that the note stands on its own after them.
void Bounder::cut(qsizetype at, PageCut why)
{
    QString closing;
    for (int i = m_tree.depth(); i > 0; --i)
        closing += u"</"_s + escaped(m_tree.nameAt(i), false).replace(u'>', u"&gt;"_s) + u'>';
    const QString note = u"Дальше страница не показана: "_s + pageCutReason(why) + u'.';
    m_cut = true;
    replace(at, m_html.size(), closing + u"<p>"_s + escaped(note, false) + u"</p>"_s);
    if (m_report) {
        m_report->cut = why;
        m_report->cutLine = lineAt(at);
    }
}

bool Bounder::takeText(qsizetype from, qsizetype to)
{
    const QStringView chunk = m_html.sliced(from, to - from);
    if (m_budgeted && !chunk.isEmpty()) {
        PageCut why = PageCut::None;
        const qsizetype kept = admitText(chunk, why);
        if (why != PageCut::None) {
            text(chunk.first(kept));
            cut(from + kept, why);
            return false;
        }
    }
    text(chunk);
    return true;
}

// The note of an earlier cut, at the very end: it takes nothing from the
// bounds, so that a page once cut is within them.
qsizetype cutNoteAt(QStringView html)
{
    static const QString start = u"<p>Дальше страница не показана: "_s;
    const qsizetype at = html.lastIndexOf(start);
    if (at < 0)
        return -1;
    const QStringView reason = html.sliced(at + start.size());
    for (const PageCut cut : { PageCut::Height, PageCut::Lines, PageCut::Cells, PageCut::Elements }) {
        if (reason == pageCutReason(cut) + u".</p>"_s)
            return at;
    }
    return -1;
}

QString Bounder::run()
{
    const qsizetype n = m_html.size();
    if (m_budgeted) {
        const qsizetype note = cutNoteAt(m_html);
        if (note >= 0)
            m_noteAt = note;
    }
    qsizetype pos = 0;
    qsizetype textFrom = 0;
    while ((pos = m_html.indexOf(u'<', pos)) >= 0) {
        if (m_sheet)
            m_sheet->parts.push_back({ m_html.sliced(textFrom, pos - textFrom).toString(), true });
        else if (!takeText(textFrom, pos))
            break;
        const qsizetype begin = pos++;
        if (m_sheet)
            takeSheetTag(begin, pos);
        else
            tag(begin, pos);
        textFrom = pos;
        if (m_cut || pos >= n)
            break;
    }
    if (m_sheet) {
        if (pos < 0)
            m_sheet->parts.push_back({ m_html.sliced(textFrom).toString(), true });
        finishSheet(pos < 0 ? n : pos);
    } else if (!m_cut && pos < 0) {
        takeText(textFrom, n);
    }
    if (m_copied == 0)
        return m_html.toString();
    m_out += m_html.sliced(m_copied);
    return m_out;
}

} // namespace

namespace {

// `earlyScale` > 0: only cut, beyond that many times the bounds.
QString boundLayout(const QString &html, PageBoundsReport *report, int earlyScale)
{
    const PageSheets sheets = pageSheets(html);
    const auto budgeted = [&](QStringView part, int linesBefore) {
        Bounder bounder(part, report, linesBefore, true);
        bounder.setSheets(sheets.extents, sheets.preformatted);
        if (earlyScale > 0)
            bounder.cutOnlyBeyond(earlyScale);
        return bounder.run();
    };
    const auto unbudgeted = [&](QStringView part, int linesBefore) {
        return earlyScale > 0 ? part.toString() : Bounder(part, report, linesBefore).run();
    };
    // With these marks the layout takes only the text between them, and
    // builds its tree from there afresh.
    const qsizetype start = html.indexOf("<!--StartFragment-->"_L1);
    if (start < 0)
        return budgeted(html, 0);
    const qsizetype end = html.indexOf("<!--EndFragment-->"_L1);
    const qsizetype stop = start < end ? end : html.size();
    const QStringView text(html);
    const auto linesUpTo = [&](qsizetype at) { return int(text.first(at).count(u'\n')); };
    QString out = unbudgeted(text.first(start), 0);
    out += budgeted(text.sliced(start, stop - start), linesUpTo(start));
    out += unbudgeted(text.sliced(stop), linesUpTo(stop));
    return out;
}

} // namespace

QString boundPageLayout(const QString &html, PageBoundsReport *report)
{
    return boundLayout(html, report, 0);
}

QString cutFarBeyondPageBounds(const QString &html, PageBoundsReport *report)
{
    if (html.size() < EarlyCutFromChars)
        return html;
    PageBoundsReport all;
    QString out = boundLayout(html, &all, 2);
    if (report) {
        report->cut = all.cut;
        report->cutLine = all.cutLine;
    }
    return out;
}

QString pageCutReason(PageCut cut)
{
    switch (cut) {
    case PageCut::None:
        break;
    case PageCut::Height:
        return u"окно страниц показывает страницы высотой не больше %1 пикселей"_s.arg(MaxPageHeightPx);
    case PageCut::Lines:
        return u"окно страниц показывает не больше %1 строк"_s.arg(MaxPageLines);
    case PageCut::Cells:
        return u"окно страниц показывает не больше %1 ячеек таблиц"_s.arg(MaxTableCells);
    case PageCut::Elements:
        return u"окно страниц показывает не больше %1 элементов"_s.arg(MaxPageElements);
    }
    return {};
}

QString boundStyleSheet(const QString &css, PageBoundsReport *report)
{
    Bounder bounder(css, report, 0, false, linkedSheetCaps);
    return bounder.boundCss(css, 0).value_or(css);
}

} // namespace urok
