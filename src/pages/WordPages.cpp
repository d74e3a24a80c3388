#include "pages/WordPages.h"

#include "pages/HtmlTokens.h"
#include "pages/PageBounds.h"
#include "pages/PageCss.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>

namespace urok {

namespace {

// A page of many thousand paragraphs gets its paragraph style on each: the
// rewritten page may be larger, but not without end.
qsizetype outputBudget(qsizetype inputSize)
{
    // Counted in characters: an input of 100 K may grow to 556 K. The fixed part leaves room for
    // short pages, where a few long styles can outweigh the text.
    return 3 * inputSize + 256 * 1024;
}
// Measured from the colon of a declaration; a longer one is dropped whole, not cut.
constexpr qsizetype MaxValueLength = 512;
// Bounds the rule lookups for one element: one for the tag and two for each class, so 17 at most.
constexpr int MaxClasses = 8;

// The name is lower case and trimmed once parseDeclarations has built it, so names can be compared
// directly.
struct Declaration
{
    QString name;
    QString value;
};
using Declarations = QList<Declaration>;

// What the view reads of CSS; the rest (mso-, tab-stops, page:) is noise to it.
bool viewReads(const QString &name)
{
    // A property missing here is lost from style attributes and from rules alike, so one that the
    // view should receive has to be added to this set.
    static const QSet<QString> names = {
        u"font"_qs,
        u"font-family"_qs,
        u"font-size"_qs,
        u"font-style"_qs,
        u"font-weight"_qs,
        u"font-variant"_qs,
        u"color"_qs,
        u"background"_qs,
        u"background-color"_qs,
        u"background-image"_qs,
        u"text-align"_qs,
        u"text-indent"_qs,
        u"text-decoration"_qs,
        u"text-transform"_qs,
        u"letter-spacing"_qs,
        u"word-spacing"_qs,
        u"vertical-align"_qs,
        u"white-space"_qs,
        u"line-height"_qs,
        u"margin"_qs,
        u"margin-top"_qs,
        u"margin-right"_qs,
        u"margin-bottom"_qs,
        u"margin-left"_qs,
        u"padding"_qs,
        u"padding-top"_qs,
        u"padding-right"_qs,
        u"padding-bottom"_qs,
        u"padding-left"_qs,
        u"border"_qs,
        u"border-top"_qs,
        u"border-right"_qs,
        u"border-bottom"_qs,
        u"border-left"_qs,
        u"border-width"_qs,
        u"border-style"_qs,
        u"border-color"_qs,
        u"border-top-width"_qs,
        u"border-right-width"_qs,
        u"border-bottom-width"_qs,
        u"border-left-width"_qs,
        u"border-top-style"_qs,
        u"border-right-style"_qs,
        u"border-bottom-style"_qs,
        u"border-left-style"_qs,
        u"border-top-color"_qs,
        u"border-right-color"_qs,
        u"border-bottom-color"_qs,
        u"border-left-color"_qs,
        u"border-collapse"_qs,
        u"width"_qs,
        u"height"_qs,
        u"list-style"_qs,
        u"list-style-type"_qs,
        u"float"_qs,
        u"page-break-before"_qs,
        u"page-break-after"_qs,
    };
    return names.contains(name);
}

// Lengths in the view's one sure unit, whole pixels at 96 per inch.
QString toPixels(const QString &value)
{
    // Only absolute units are listed; px, em and percentages pass through as written.
    static const QRegularExpression length(
        QStringLiteral("(-?(?:\\d+\\.?\\d*|\\.\\d+))(pt|pc|cm|mm|in)\\b"), QRegularExpression::CaseInsensitiveOption);
    // Most values hold no such length; the expression is the slow part.
    bool hasUnit = false;
    // Looks for a digit or point followed by the first letter of a unit. "12px" passes this test
    // too, but then finds no match and comes back unchanged. Starting at 1 makes the look back at
    // i - 1 valid.
    for (qsizetype i = 1; i + 1 < value.size() && !hasUnit; ++i) {
        const QChar c = value.at(i).toLower();
        hasUnit = (c == u'p' || c == u'c' || c == u'm' || c == u'i')
            && (value.at(i - 1).isDigit() || value.at(i - 1) == u'.');
    }
    if (!hasUnit)
        return value;
    QString out;
    qsizetype pos = 0;
    QRegularExpressionMatchIterator it = length.globalMatch(value);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString unit = m.captured(2).toLower();
        const double perUnit = unit == u"pt" ? 96.0 / 72
            : unit == u"pc"                  ? 16.0
            : unit == u"in"                  ? 96.0
            : unit == u"cm"                  ? 96.0 / 2.54
                                             : 96.0 / 25.4;
        const double px = m.captured(1).toDouble() * perUnit;
        out += QStringView(value).sliced(pos, m.capturedStart() - pos);
        // "1.0pt" is 1.33 and becomes "1px", "36pt" becomes "48px". The value is clamped before
        // rounding, because a number beyond the 64-bit range has no defined conversion.
        out += QString::number(std::isfinite(px) ? qRound64(qBound(-1e6, px, 1e6)) : 0) + u"px"_qs;
        pos = m.capturedEnd();
    }
    // The text after the last length, such as the end of a list of several values.
    out += QStringView(value).sliced(pos);
    return out;
}

// The token must already be lower case.
bool isBorderStyle(const QString &token)
{
    static const QSet<QString> styles = { u"none"_qs, u"hidden"_qs, u"solid"_qs, u"dotted"_qs, u"dashed"_qs,
        u"double"_qs, u"groove"_qs, u"ridge"_qs, u"inset"_qs, u"outset"_qs };
    return styles.contains(token);
}

// The view reads a border as "width style colour" in that order and whole
// pixels only; Word writes "solid windowtext 1.0pt".
QString normalBorder(const QString &value)
{
    // The three parts are collected in whatever order they come and written in a fixed one: "solid
    // black 1.0pt" gives "1px solid black".
    QString width;
    QString style;
    QString colour;
    for (const QString &raw : value.simplified().split(u' ', Qt::SkipEmptyParts)) {
        const QString token = raw.toLower();
        if (isBorderStyle(token))
            style = token;
        else if (token == u"thin")
            width = u"1px"_qs;
        else if (token == u"medium")
            width = u"3px"_qs;
        else if (token == u"thick")
            width = u"5px"_qs;
        else if (!token.isEmpty() && (token.at(0).isDigit() || token.at(0) == u'.'))
            width = toPixels(token);
        else
            colour = token;
    }
    // In CSS a border without a style is not drawn, whatever its width, so "1px red" becomes
    // "none".
    if (style.isEmpty() || style == u"none" || style == u"hidden")
        return u"none"_qs;
    // A hairline in points still shows as one pixel.
    bool ok = false;
    // The number without its unit: "3px" gives 3.
    const double px = QStringView(width).chopped(width.endsWith(u"px") ? 2 : 0).toDouble(&ok);
    // A missing width means medium, hence the same 3px as above. This has to be tested before ok,
    // since an empty string does not parse as a number either.
    if (width.isEmpty())
        width = u"3px"_qs;
    else if (!ok || px <= 0)
        return u"none"_qs;
    else if (px < 1)
        width = u"1px"_qs;
    QString out = width + u' ' + style;
    if (!colour.isEmpty())
        out += u' ' + colour;
    return out;
}

// A declaration as the view should get it; false when it should get none.
bool normalise(Declaration &decl)
{
    // Angle brackets belong in no CSS value outside a string; kept, they
    // would carry markup into the style attributes this writes.
    if (!viewReads(decl.name) || decl.value.contains(u'<') || decl.value.contains(u'>'))
        return false;
    // Works on a copy, so a declaration that is refused keeps its value as it was.
    QString value = decl.value;
    static const QRegularExpression important(
        QStringLiteral("\\s*!\\s*important\\s*$"), QRegularExpression::CaseInsensitiveOption);
    if (value.contains(u'!'))
        value.remove(important);
    // Done before the border is normalised, so that "solid windowtext 1.0pt" ends as "1px solid
    // black".
    value.replace(QLatin1String("windowtext"), QLatin1String("black"), Qt::CaseInsensitive);
    // A browser's initial value; the view paints it over the row's colour.
    if (decl.name.startsWith(u"background")) {
        // Dropped only if every part is an initial value: "transparent none" goes, while
        // "transparent url(a.png)" stays because it still names an image.
        const QStringList tokens = value.toLower().split(u' ', Qt::SkipEmptyParts);
        if (tokens.isEmpty() || std::all_of(tokens.begin(), tokens.end(), [](const QString &t) {
                return t == u"transparent" || t == u"none";
            }))
            return false;
    }
    // Selects the shorthands for the whole border or for one side: "border-top" has one hyphen,
    // while "border-top-width" has two and only gets its lengths converted. Font properties skip
    // that conversion and keep their units, so pointSize may meet points as well as pixels.
    if (decl.name == u"border"
        || (decl.name.startsWith(u"border-") && decl.name.count(u'-') == 1 && decl.name != u"border-collapse"
            && decl.name != u"border-width" && decl.name != u"border-style" && decl.name != u"border-color"))
        value = normalBorder(value);
    else if (!decl.name.startsWith(u"font"))
        value = toPixels(value);
    // Quotes inside a style attribute are single ones.
    value.replace(u'"', u'\'');
    if (value.isEmpty())
        return false;
    decl.value = value;
    return true;
}

// Parses "name: value; ..." and keeps what the view reads, normalised, the
// last of each name.
Declarations parseDeclarations(QStringView css)
{
    Declarations out;
    css::forEachDeclaration(css, css::Parting::AsBrowser, [&out](QStringView part, qsizetype) {
        qsizetype colon = 0;
        QString name = css::declarationName(part, colon);
        if (colon <= 0 || part.size() - colon > MaxValueLength)
            return;
        Declaration decl { std::move(name), part.sliced(colon + 1).trimmed().toString() };
        // One of each name, as the cascade keeps it: a rule repeating one
        // declaration costs no more than the declaration.
        if (normalise(decl)) {
            out.removeIf([&](const Declaration &d) { return d.name == decl.name; });
            out.append(decl);
        }
    });
    return out;
}

// Word repeats the same style on every cell and paragraph: each distinct
// text is parsed once. Bounded, so that a page of distinct styles costs
// parsing, not memory.
class DeclarationCache
{
public:
    // The reference points into the hash and holds only until the next call, which may clear or
    // rehash it. Merge from it at once, or take a copy.
    const Declarations &parse(const QString &css)
    {
        auto it = m_parsed.constFind(css);
        if (it != m_parsed.constEnd())
            return *it;
        // The whole cache is emptied, since no order of use is kept from which to choose single
        // entries.
        if (m_parsed.size() >= MaxEntries)
            m_parsed.clear();
        return *m_parsed.insert(css, parseDeclarations(css));
    }

private:
    static constexpr qsizetype MaxEntries = 4096;
    QHash<QString, Declarations> m_parsed;
};

// Later declarations win, as in the cascade; one of each name is kept.
void mergeInto(Declarations &into, const Declarations &from)
{
    // The old entry is removed and the new one appended, not replaced in place, because order
    // counts between a shorthand and its parts. With "margin-top:5px;margin:0" in the list, a new
    // margin-top:8px must land after margin to have an effect. The two lists must not be the same
    // object.
    for (const Declaration &decl : from) {
        into.removeIf([&](const Declaration &d) { return d.name == decl.name; });
        into.append(decl);
    }
}

QString styleText(const Declarations &decls)
{
    // Writes the values without escaping. It relies on normalise having refused angle brackets and
    // turned double quotes into single ones, so the text fits a style attribute as well as a
    // rule's braces.
    QString out;
    for (const Declaration &decl : decls) {
        if (!out.isEmpty())
            out += u';';
        out += decl.name + u':' + decl.value;
    }
    return out;
}

// Searches from the end, so the last of several equal names is found. The pointer goes into the
// list and must not be used once the list has changed.
const Declaration *find(const Declarations &decls, QLatin1String name)
{
    for (qsizetype i = decls.size() - 1; i >= 0; --i) {
        if (decls.at(i).name == name)
            return &decls.at(i);
    }
    return nullptr;
}

// The first `c` in `text` at or after a position, for positions that only
// grow: the text is searched once, however many times it is asked.
class NextOf
{
public:
    NextOf(const QString &text, QChar c)
        : m_text(text)
        , m_c(c)
        , m_found(text.indexOf(c))
    {
    }

    qsizetype from(qsizetype pos)
    {
        if (m_found >= 0 && m_found < pos)
            m_found = m_text.indexOf(m_c, pos);
        return m_found;
    }

private:
    const QString &m_text;
    QChar m_c;
    qsizetype m_found; // -1: none from there to the end
};

// The rules of simple selectors, merged per selector: "p", ".x" and "p.x"
// (lower case: these pages are read in quirks mode, where classes are).
struct Sheet
{
    // Keyed by the selector as text. All sheets of the page add to the same hash in reading order,
    // so a later sheet overrides an earlier one for the same selector.
    QHash<QString, Declarations> rules;

    // What a sheet keeps: the rules the view can match itself.
    QString add(QStringView css)
    {
        static const QRegularExpression simple(QStringLiteral("^([a-z][a-z0-9]*)?(\\.[a-z0-9_-]+)?$"));
        const QString text = css::withoutComments(css, {});
        QString kept;
        qsizetype pos = 0;
        // Each search goes on from where the last one found its character,
        // so that a sheet of many rules is read in one pass.
        NextOf openAfter(text, u'{');
        NextOf semicolonAfter(text, u';');
        while (pos < text.size()) {
            const qsizetype open = openAfter.from(pos);
            const qsizetype semicolon = semicolonAfter.from(pos);
            const QStringView head = QStringView(text).sliced(pos, (open < 0 ? text.size() : open) - pos).trimmed();
            if (head.startsWith(u'@') && semicolon >= 0 && (open < 0 || semicolon < open)) {
                kept += QStringView(text).sliced(pos, semicolon + 1 - pos); // @import, @charset
                kept += u'\n';
                pos = semicolon + 1;
                continue;
            }
            if (open < 0)
                break;
            if (head.startsWith(u'@')) {
                // @font-face, @page, @list: nothing the view shows; @media as written.
                int depth = 0;
                qsizetype end = open;
                for (; end < text.size(); ++end) {
                    if (text.at(end) == u'{')
                        ++depth;
                    else if (text.at(end) == u'}' && --depth == 0)
                        break;
                }
                if (head.startsWith(u"@media", Qt::CaseInsensitive)) {
                    kept += QStringView(text).sliced(pos, qMin(end + 1, text.size()) - pos);
                    kept += u'\n';
                }
                pos = end + 1;
                continue;
            }
            qsizetype close = text.indexOf(u'}', open + 1);
            if (close < 0)
                close = text.size();
            const Declarations decls = parseDeclarations(QStringView(text).sliced(open + 1, close - open - 1));
            // A rule of many selectors costs its text, not a list of them:
            // each selector is read where it stands and a new one shares
            // the rule's declarations.
            Declarations merged;
            mergeInto(merged, decls);
            QString others;
            for (const QStringView selector : QStringTokenizer(head, u',')) {
                const QString written = selector.toString().simplified();
                const QString s = written.toLower();
                if (s.isEmpty())
                    continue;
                if (simple.match(s).hasMatch()) {
                    Declarations &rule = rules[s];
                    if (rule.isEmpty())
                        rule = merged;
                    else
                        mergeInto(rule, decls);
                } else {
                    if (!others.isEmpty())
                        others += u", "_qs;
                    others += written;
                }
            }
            if (!others.isEmpty() && !decls.isEmpty())
                kept += others + u" {"_qs + styleText(decls) + u"}\n"_qs;
            pos = close + 1;
        }
        return kept;
    }

    // The declarations of the rules that match an element, least specific first.
    Declarations matching(const QString &tag, const QStringList &classes) const
    {
        // For a p with the classes a and b the order is p, .a, .b, p.a, p.b. Each merge overrides
        // the ones before it, so two loops are needed: a single one would let .b override p.a.
        Declarations out;
        if (rules.isEmpty())
            return out;
        auto apply = [&](const QString &key) {
            const auto it = rules.constFind(key);
            if (it != rules.constEnd())
                mergeInto(out, *it);
        };
        apply(tag);
        for (const QString &c : classes)
            apply(u'.' + c);
        for (const QString &c : classes)
            apply(tag + u'.' + c);
        return out;
    }
};

// tagText writes raw and the lookups read value, so an attribute that nobody changes keeps its own
// quotes.
struct Attribute
{
    QString name; // lower case
    QString raw; // as written, with its value
    QString value;
    bool hasValue = false;
};

struct StartTag
{
    QString name; // as written
    QList<Attribute> attributes;
    bool selfClosing = false;
    qsizetype end = -1; // just past '>'
    qsizetype written = 0; // attributes as written: those beyond MaxTagAttributes are not kept
    qsizetype lineEnds = 0; // in the tag as written
};

// A start tag as read, to be rewritten.
StartTag startTagOf(const QString &html, const html::Tag &read)
{
    StartTag tag;
    tag.name = read.name.toString();
    tag.selfClosing = read.selfClosing;
    tag.end = read.end;
    tag.written = read.written;
    tag.lineEnds
        = QStringView(html).sliced(read.begin, (read.end < 0 ? html.size() : read.end) - read.begin).count(u'\n');
    tag.attributes.reserve(qsizetype(read.attributes.size()));
    for (const html::Attribute &each : read.attributes) {
        Attribute attribute;
        attribute.name = each.name;
        attribute.hasValue = each.hasValue();
        if (attribute.hasValue)
            attribute.value = html.sliced(each.valueBegin, each.valueEnd - each.valueBegin);
        attribute.raw = html.sliced(each.begin, each.end - each.begin);
        tag.attributes.append(attribute);
    }
    return tag;
}

// Returns the first of that name. The pointer goes into the tag's list and is invalid after
// setAttribute or removeAttribute.
const Attribute *attribute(const StartTag &tag, QLatin1String name)
{
    for (const Attribute &a : tag.attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

void setAttribute(StartTag &tag, const QString &name, const QString &value)
{
    // All attributes of that name go, so a duplicate cannot compete with the new one, which is
    // written last.
    tag.attributes.removeIf([&](const Attribute &a) { return a.name == name; });
    // Only the raw text gets the escaped quotes; value keeps the plain ones.
    QString quoted = value;
    quoted.replace(u'"', QLatin1String("&quot;"));
    tag.attributes.append({ name, name + QLatin1String("=\"") + quoted + u'"', value, true });
}

void removeAttribute(StartTag &tag, QLatin1String name)
{
    tag.attributes.removeIf([&](const Attribute &a) { return a.name == name; });
}

// The line ends of what is written in place of a tag or a sheet: as many
// as it had, so that the lines of what follows, which the lesson check
// names, stay the file's.
QString lineEnds(qsizetype count)
{
    return QString(count, u'\n');
}

QString withLineEndsOf(QString text, QStringView original)
{
    qsizetype extra = text.count(u'\n') - original.count(u'\n');
    if (extra > 0) {
        QChar *const begin = text.data();
        for (QChar *c = begin + text.size(); extra > 0 && c-- != begin;) {
            if (*c == u'\n') {
                *c = u' ';
                --extra;
            }
        }
    }
    return text + lineEnds(qMax(qsizetype(0), -extra));
}

QString tagText(const StartTag &tag)
{
    QString out = u'<' + tag.name;
    for (const Attribute &a : tag.attributes)
        out += u' ' + a.raw;
    out += lineEnds(tag.lineEnds);
    out += tag.selfClosing ? u"/>"_qs : u">"_qs;
    return out;
}

// A browser's own size and margins of a heading, in points of a 12 pt page.
struct HeadingLook
{
    double sizePt;
    // In units of the heading's own font size, so the margins grow with a size that the page
    // declares.
    double marginEm;
};
// Index 0 is h1. The sizes are multiples of 12 pt: h3 is 1.17 times that, or 14.04.
constexpr HeadingLook Headings[6]
    = { { 24, 0.67 }, { 18, 0.83 }, { 14.04, 1 }, { 12, 1.33 }, { 9.96, 1.67 }, { 8.04, 2.33 } };

// A font size in points when it is given in pt or px, else 0.
double pointSize(const Declarations &decls)
{
    const Declaration *size = find(decls, QLatin1String("font-size"));
    if (!size)
        return 0;
    static const QRegularExpression number(
        QStringLiteral("^\\s*(\\d+\\.?\\d*|\\.\\d+)\\s*(pt|px)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = number.match(size->value);
    if (!m.hasMatch())
        return 0;
    const double value = m.captured(1).toDouble();
    const double points = m.captured(2).compare(u"px", Qt::CaseInsensitive) == 0 ? value * 0.75 : value;
    // The view shows no larger text; beyond it the margins made of it would
    // not fit an int.
    return std::isfinite(points) ? qMin(points, MaxFontPx * 0.75) : MaxFontPx * 0.75;
}

bool declaresFontSize(const Declarations &decls)
{
    // The font shorthand counts because it carries a size. pointSize does not read it, so a
    // heading styled that way gets margins from its usual size.
    return find(decls, QLatin1String("font-size")) || find(decls, QLatin1String("font"));
}

bool hasBorder(const Declarations &decls)
{
    // One property of one side is enough, and "border:none" counts as well: a cell that asks for
    // no border is not given the table's.
    for (const Declaration &d : decls) {
        if (d.name.startsWith(u"border") && d.name != u"border-collapse")
            return true;
    }
    return false;
}

// One for each open table, kept as a stack, so that a nested table does not pass its grid to the
// cells of the outer one.
struct TableState
{
    bool gridFromAttribute = false; // cells without a border of their own get the attribute's
};

bool startsWithAt(const QString &html, qsizetype at, QLatin1String what)
{
    return QStringView(html).sliced(at).startsWith(what, Qt::CaseInsensitive);
}

// The first tag of too many attributes places the finding; the scan to its
// line is made once.
void noteLeftOutAttributes(PageBoundsReport *report, const QString &html, qsizetype at, const StartTag &tag)
{
    if (!report || report->tagsWithLeftOutAttributes++ > 0)
        return;
    report->firstLeftOutAttributesLine = int(QStringView(html).first(at).count(u'\n')) + 1;
    report->firstManyAttributesTag = tag.name.toLower();
    report->firstAttributeCount = tag.written;
}

bool isHeadElement(const QString &lower)
{
    // These elements get no style attribute. The body is not among them and is styled like a
    // paragraph.
    return lower == u"html" || lower == u"head" || lower == u"meta" || lower == u"title" || lower == u"link"
        || lower == u"base" || lower == u"style" || lower == u"script";
}

bool rewritePage(const QString &html, const Sheet &sheet, const QList<QString> &keptSheets, bool restyle,
    qsizetype budget, QString &out, PageBoundsReport *report);

} // namespace

QString browserLikeHtml(const QString &html, PageBoundsReport *report)
{
    // The page's style sheets, wherever they stand, apply to all of it. The
    // scan reads the tags as the rewriting below does, so that both see the
    // same <style> elements (not one inside an attribute or a comment).
    Sheet sheet;
    QList<QString> keptSheets;
    html::TagScanner scanner(html, html::TagScanner::Read::Extent);
    scanner.lookFor(QLatin1String("style"));
    for (html::Tag tag; scanner.next(tag);) {
        if (tag.kind == html::Tag::Kind::Start && tag.isNamed(QLatin1String("style")) && tag.end >= 0)
            keptSheets.append(sheet.add(QStringView(html).sliced(tag.end, tag.rawTextEnd - tag.end)));
    }

    const qsizetype budget = outputBudget(html.size());
    const PageBoundsReport before = report ? *report : PageBoundsReport();
    QString out;
    if (rewritePage(html, sheet, keptSheets, true, budget, out, report))
        return out;
    out.clear();
    if (report)
        *report = before;
    rewritePage(html, sheet, keptSheets, false, budget, out, report);
    return out;
}

namespace {

// The page with its tags rewritten (restyle) or, beyond the budget, as it
// came but for tags of too many attributes; false when the rewriting grew
// past `budget`.
bool rewritePage(const QString &html, const Sheet &sheet, const QList<QString> &keptSheets, bool restyle,
    qsizetype budget, QString &out, PageBoundsReport *report)
{
    QList<TableState> tables;
    DeclarationCache styles;
    QHash<QString, Declarations> matches; // by element and classes
    bool renamedHeading[6] = {};
    qsizetype sheetIndex = 0;
    qsizetype pos = 0; // copied up to here
    html::TagScanner scanner(html);
    for (html::Tag read; scanner.next(read);) {
        if (out.size() > budget)
            return false;
        const qsizetype at = read.begin;
        if (read.kind == html::Tag::Kind::Comment)
            continue;
        if (read.kind == html::Tag::Kind::Markup) {
            // Word's marks for what only Word shows differently; browsers ignore them.
            if (restyle
                && (startsWithAt(html, at, QLatin1String("<![if"))
                    || startsWithAt(html, at, QLatin1String("<![endif")))) {
                out += QStringView(html).sliced(pos, at - pos);
                out += lineEnds(QStringView(html).sliced(at, read.end - at).count(u'\n'));
                pos = read.end;
            }
            continue;
        }
        if (read.kind == html::Tag::Kind::End) {
            if (!restyle)
                continue;
            const QString &name = read.lowerName;
            if (name == u"table" && !tables.isEmpty())
                tables.removeLast();
            if (name.size() == 2 && name.at(0) == u'h' && name.at(1) >= u'1' && name.at(1) <= u'6'
                && renamedHeading[name.at(1).unicode() - u'1']) {
                renamedHeading[name.at(1).unicode() - u'1'] = false;
                out += QStringView(html).sliced(pos, at - pos);
                out += u"</p"_qs + lineEnds(QStringView(html).sliced(at, read.end - at).count(u'\n')) + u'>';
                pos = read.end;
            }
            continue;
        }
        StartTag tag = startTagOf(html, read);
        const bool tooManyAttributes = tag.written > MaxTagAttributes;
        if (tooManyAttributes)
            noteLeftOutAttributes(report, html, at, tag);
        // The tag as kept, when it is not rewritten otherwise.
        const auto writeTag = [&] {
            if (!tooManyAttributes)
                return;
            out += QStringView(html).sliced(pos, at - pos);
            out += tagText(tag);
            pos = tag.end < 0 ? html.size() : tag.end;
        };
        if (tag.end < 0) {
            // Read to the end as one tag: its attributes all the same.
            writeTag();
            break;
        }
        const QString lower = tag.name.toLower();
        if (lower == u"style" || lower == u"script") {
            writeTag();
            if (lower == u"style" && restyle) {
                out += QStringView(html).sliced(pos, tag.end - pos);
                out += withLineEndsOf(
                    keptSheets.value(sheetIndex++), QStringView(html).sliced(tag.end, read.rawTextEnd - tag.end));
                pos = read.rawTextEnd;
            }
            continue;
        }
        if (!restyle || isHeadElement(lower)) {
            writeTag();
            continue;
        }

        QStringList classes;
        if (const Attribute *c = attribute(tag, QLatin1String("class"))) {
            for (const QStringView each : QStringTokenizer(c->value, u' ', Qt::SkipEmptyParts)) {
                if (classes.size() == MaxClasses)
                    break;
                classes.append(each.toString().toLower());
            }
        }
        const QString matchKey = lower + u'|' + classes.join(u' ');
        auto match = matches.constFind(matchKey);
        if (match == matches.constEnd()) {
            if (matches.size() >= 4096)
                matches.clear();
            match = matches.insert(matchKey, sheet.matching(lower, classes));
        }
        Declarations decls = *match;
        const Attribute *style = attribute(tag, QLatin1String("style"));
        if (style)
            mergeInto(decls, styles.parse(style->value));
        const bool hadStyle = style != nullptr;
        bool changed = hadStyle || !decls.isEmpty() || tooManyAttributes;

        if (const Declaration *align = find(decls, QLatin1String("text-align"));
            align && align->value.trimmed().compare(u"justify", Qt::CaseInsensitive) == 0) {
            setAttribute(tag, u"align"_qs, u"justify"_qs);
            decls.removeIf([](const Declaration &d) { return d.name == u"text-align"; });
        }
        // The view's size steps of <font size> and of headings win over a
        // size in points; a browser's do not.
        if (lower == u"font" && declaresFontSize(decls) && attribute(tag, QLatin1String("size"))) {
            removeAttribute(tag, QLatin1String("size"));
            changed = true;
        }
        const int level = lower.size() == 2 && lower.at(0) == u'h' && lower.at(1) >= u'1' && lower.at(1) <= u'6'
            ? lower.at(1).unicode() - u'0'
            : 0;
        if (level > 0 && declaresFontSize(decls) && !tag.selfClosing) {
            const HeadingLook look = Headings[level - 1];
            const double size = pointSize(decls) > 0 ? pointSize(decls) : look.sizePt;
            const QString margin = QString::number(qRound(look.marginEm * size * 4 / 3)) + u"px"_qs;
            Declarations heading { { u"font-weight"_qs, u"bold"_qs }, { u"margin-top"_qs, margin },
                { u"margin-bottom"_qs, margin } };
            mergeInto(heading, decls);
            decls = heading;
            tag.name = u"p"_qs;
            renamedHeading[level - 1] = true;
            changed = true;
        }
        if (lower == u"table") {
            TableState state;
            const Attribute *border = attribute(tag, QLatin1String("border"));
            const Declaration *cssBorder = find(decls, QLatin1String("border"));
            if (border && border->value != u"0" && cssBorder && cssBorder->value == u"none") {
                // The table's own frame goes; its cells keep the attribute's.
                setAttribute(tag, u"border"_qs, u"0"_qs);
                state.gridFromAttribute = true;
                changed = true;
            }
            tables.append(state);
        }
        if ((lower == u"td" || lower == u"th") && !tables.isEmpty() && tables.last().gridFromAttribute
            && !hasBorder(decls)) {
            decls.append({ u"border"_qs, u"1px inset gray"_qs });
            changed = true;
        }
        if (!changed)
            continue;
        if (decls.isEmpty())
            removeAttribute(tag, QLatin1String("style"));
        else
            setAttribute(tag, u"style"_qs, styleText(decls));
        out += QStringView(html).sliced(pos, at - pos);
        out += tagText(tag);
        pos = tag.end;
    }
    if (pos == 0) {
        out = html; // shared, not copied
        return true;
    }
    out += QStringView(html).sliced(pos);
    return out.size() <= budget;
}

} // namespace

} // namespace urok
