#include "pages/PageBounds.h"

#include "pages/HtmlEntities.h"
#include "pages/HtmlTokens.h"
#include "pages/PageCss.h"
#include "pages/RichTextTree.h"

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

using namespace html;
using namespace richtext;
using namespace css;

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
        const qsizetype begin = pos++;
        RichTextTag tag = readRichTextTagName(html, pos, PlainName::AsWritten);
        if (tag.kind != RichTextTag::Kind::Start)
            continue;
        readRichTextAttributes(html, pos, tag);
        const auto named = [&tag](const char *lower) { return isRichTextTagNamed(tag, QLatin1String(lower)); };
        if (named("style")) {
            qsizetype sheetEnd = html.indexOf(u'<', pos);
            if (sheetEnd < 0)
                sheetEnd = n;
            sheets.extents.merge(cssExtents(resolvedRichText(html.sliced(pos, sheetEnd - pos)), pageCaps));
            pos = sheetEnd;
        } else if (named("link")) {
            if (html.sliced(begin, pos - begin).contains(u"stylesheet", Qt::CaseInsensitive))
                sheets.extents.merge(linkedSheetCaps);
        } else if (named("pre") || named("xmp") || named("listing") || named("plaintext")) {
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
        const QString text = withoutComments(css, u" ");
        QString out;
        out.reserve(text.size());
        bool changed = false;
        forEachDeclaration(text, Parting::Everywhere, [&](QStringView segment, qsizetype end) {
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
        });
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
        qsizetype colon = 0;
        const QString name = declarationName(declaration, colon);
        if (colon < 0)
            return std::nullopt;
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
            const bool apart = isRichTextBlank(before) || before == u':' || before == u',';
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
    RichTextTag read = readRichTextTagName(html, pos);
    if (read.kind == RichTextTag::Kind::Comment || read.kind == RichTextTag::Kind::Markup)
        return;
    if (read.kind == RichTextTag::Kind::End) {
        endTag(begin, pos, read.name);
        return;
    }

    const QString &name = read.name;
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
    readRichTextAttributes(html, pos, read, [&](const RichTextAttribute &attribute) {
        const QString &key = attribute.key;
        const QString &value = attribute.value;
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
            if (const std::optional<QString> bound = boundCss(value, attribute.valueBegin))
                edits.push_back(
                    { attribute.begin, attribute.end, u"style=\""_s + escapedForRichText(*bound, true) + u'"' });
        } else if (key == u"cellpadding" || key == u"cellspacing" || key == u"border" || key == u"width"
            || key == u"height" || key == u"colspan") {
            if (const std::optional<QString> bound = boundNumber(key, value)) {
                noteClamped(attribute.begin, html.sliced(attribute.begin, attribute.end - attribute.begin).toString());
                edits.push_back({ attribute.begin, attribute.end, key + u"=\""_s + *bound + u'"' });
            }
        }
    });
    const bool closedAtOnce = read.closedAtOnce;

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
    if (const std::optional<QString> bound = boundCss(resolvedRichText(css), sheet.begin))
        replace(sheet.begin, end, escapedForRichText(*bound, false));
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
        closing += u"</"_s + escapedForRichText(m_tree.nameAt(i), false).replace(u'>', u"&gt;"_s) + u'>';
    const QString note = u"Дальше страница не показана: "_s + pageCutReason(why) + u'.';
    m_cut = true;
    replace(at, m_html.size(), closing + u"<p>"_s + escapedForRichText(note, false) + u"</p>"_s);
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
