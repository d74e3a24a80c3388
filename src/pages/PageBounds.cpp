#include "pages/PageBounds.h"

#include <QStringView>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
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

// What the parser makes of an entity after "&" at `pos`: it reads up to a
// ";" within nine characters (or the end of the text) and, when that names
// a character, moves `pos` past it. Only numeric entities and the names
// that can matter to a length are resolved here; any other name stays as
// written, which reads as no number either way.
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
    const QStringView name = text.sliced(start, length);
    if (name == u"amp")
        return u"&"_s;
    if (name == u"lt")
        return u"<"_s;
    if (name == u"gt")
        return u">"_s;
    if (name == u"quot")
        return u"\""_s;
    if (name.size() > 1 && name.at(0) == u'#') {
        QStringView digits = name.sliced(1);
        int base = 10;
        if (digits.at(0).toLower() == u'x') {
            digits = digits.sliced(1);
            base = 16;
        }
        bool ok = false;
        const uint code = digits.toUInt(&ok, base);
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t character = code;
            return QString::fromUcs4(&character, 1);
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

class Bounder
{
public:
    Bounder(QStringView html, PageBoundsReport *report)
        : m_html(html)
        , m_report(report)
    {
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

    // The declarations of a style attribute or sheet with their lengths
    // bounded; nullopt when all are within bounds. `at` places the finding.
    std::optional<QString> boundCss(const QString &css, qsizetype at)
    {
        static const QLatin1String bounded[] = { "padding"_L1, "margin"_L1, "border"_L1, "width"_L1, "height"_L1 };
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
    int lineAt(qsizetype at) const { return int(m_html.first(qMin(at, m_html.size())).count(u'\n')) + 1; }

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
        std::optional<Range> range;
        if (name == u"padding" || name.startsWith(u"padding-"))
            range = Range { 0, MaxCellSpacingPx };
        else if (name == u"margin" || name.startsWith(u"margin-"))
            range = Range { -MaxCellSpacingPx, MaxLengthPx };
        else if (name.startsWith(u"border") && !name.contains(u"color") && !name.contains(u"style")
            && !name.contains(u"collapse"))
            range = Range { 0, MaxBorderPx };
        else if (name == u"width" || name == u"height")
            range = Range { 0, MaxLengthPx };
        if (!range)
            return std::nullopt;

        const QStringView value = declaration.sliced(colon + 1);
        QString out = declaration.first(colon + 1).toString();
        bool changed = false;
        const qsizetype n = value.size();
        qsizetype copied = 0;
        for (qsizetype i = 0; i < n;) {
            const QChar c = value.at(i);
            const bool digitNext = i + 1 < n && (value.at(i + 1).isDigit() || value.at(i + 1) == u'.');
            if (c.isLetter() || c == u'_' || c == u'#' || (c == u'-' && !digitNext)) {
                while (i < n
                    && (value.at(i).isLetterOrNumber() || value.at(i) == u'-' || value.at(i) == u'_'
                        || value.at(i) == u'#'))
                    ++i;
                continue;
            }
            if (!c.isDigit() && !(c == u'.' && digitNext) && !((c == u'+' || c == u'-') && digitNext)) {
                ++i;
                continue;
            }
            const qsizetype begin = i;
            if (c == u'+' || c == u'-')
                ++i;
            while (i < n && (value.at(i).isDigit() || value.at(i) == u'.'))
                ++i;
            if (i < n && (value.at(i) == u'e' || value.at(i) == u'E')) {
                qsizetype e = i + 1;
                if (e < n && (value.at(e) == u'+' || value.at(e) == u'-'))
                    ++e;
                if (e < n && value.at(e).isDigit()) {
                    i = e;
                    while (i < n && value.at(i).isDigit())
                        ++i;
                }
            }
            const qsizetype numberEnd = i;
            while (i < n && (value.at(i).isLetter() || value.at(i) == u'%'))
                ++i;
            bool ok = false;
            const double number = value.sliced(begin, numberEnd - begin).toDouble(&ok);
            if (!ok)
                continue;
            const QString unit = value.sliced(numberEnd, i - numberEnd).toString().toLower();
            const bool percent = unit == u"%";
            double factor = 1;
            if (unit == u"pt")
                factor = 4.0 / 3.0;
            else if (unit == u"pc" || unit == u"em" || unit == u"ex")
                factor = 16;
            else if (unit == u"in")
                factor = 96;
            else if (unit == u"cm")
                factor = 96 / 2.54;
            else if (unit == u"mm")
                factor = 96 / 25.4;
            const double low = percent ? qMax(range->low, 0.0) : range->low;
            const double high = percent ? MaxPercent : range->high;
            const double pixels = number * factor;
            if (std::isfinite(pixels) && pixels >= low && pixels <= high)
                continue;
            const double clamped = std::isnan(pixels) ? 0 : qBound(low, pixels, high);
            out += value.sliced(copied, begin - copied);
            out += numberText(clamped) + (percent ? u"%"_s : u"px"_s);
            copied = i;
            changed = true;
        }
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
        m_out += m_html.sliced(m_copied, begin - m_copied);
        m_out += with;
        m_copied = end;
    }

    void tag(qsizetype begin, qsizetype &pos);

    // The tables open where the scan is, as the parser nests them.
    struct Table
    {
        bool rowOpen = false;
        bool cellOpen = false;
    };

    bool flattening() const { return m_tables.size() > size_t(MaxTableNesting); }

    void openTable()
    {
        m_tables.push_back({});
        noteDepth(int(m_tables.size()));
    }

    QStringView m_html;
    PageBoundsReport *m_report;
    QString m_out;
    qsizetype m_copied = 0;
    std::vector<Table> m_tables;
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
        bool drop = false;
        if (name == u"table") {
            drop = flattening();
            if (!m_tables.empty())
                m_tables.pop_back();
        } else if (name == u"tr" || name == u"td" || name == u"th") {
            // The tables inside are left open here, though the parser may
            // close them: counting a table too many only flattens sooner.
            drop = flattening();
            if (!m_tables.empty()) {
                m_tables.back().cellOpen = false;
                if (name == u"tr")
                    m_tables.back().rowOpen = false;
            }
        } else if (name == u"thead" || name == u"tbody" || name == u"tfoot" || name == u"caption"
            || name == u"colgroup") {
            drop = flattening();
        }
        if (drop)
            replace(begin, pos, QString());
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
        if (key == u"style") {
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

    bool tableTag = true;
    bool opened = false;
    if (name == u"table") {
        openTable();
        opened = true;
    } else if (name == u"tr") {
        if (m_tables.empty()) {
            openTable(); // a row outside a table gets one of its own
            opened = true;
        }
        m_tables.back().rowOpen = !closedAtOnce;
        m_tables.back().cellOpen = false;
    } else if (name == u"td" || name == u"th") {
        if (m_tables.empty() || !m_tables.back().rowOpen) {
            // So does a cell outside any row; one in a table without an
            // open row counts as such too, to be on the safe side.
            openTable();
            opened = true;
            m_tables.back().rowOpen = true;
        }
        m_tables.back().cellOpen = !closedAtOnce;
    } else {
        tableTag = name == u"thead" || name == u"tbody" || name == u"tfoot" || name == u"caption" || name == u"col"
            || name == u"colgroup";
    }
    if (tableTag && flattening()) {
        if (opened)
            noteFlattened(begin);
        // A table or row starts a line, a cell is a word apart; empty ones
        // leave no blank lines.
        QString with;
        if ((name == u"table" || name == u"tr") && m_textSinceBreak) {
            with = u"<br>"_s;
            m_textSinceBreak = false;
        } else if (name == u"td" || name == u"th") {
            with = u" "_s;
        }
        replace(begin, pos, with);
        return;
    }
    for (const Edit &edit : edits)
        replace(edit.begin, edit.end, edit.with);

    // A style element's sheet is its text up to the next tag.
    if (name == u"style" && pos < n) {
        qsizetype sheetEnd = html.indexOf(u'<', pos);
        if (sheetEnd < 0)
            sheetEnd = n;
        const QStringView sheet = html.sliced(pos, sheetEnd - pos);
        if (const std::optional<QString> bound = boundCss(resolvedText(sheet), pos))
            replace(pos, sheetEnd, escaped(*bound, false));
        pos = sheetEnd;
    }
}

QString Bounder::run()
{
    const qsizetype n = m_html.size();
    qsizetype pos = 0;
    qsizetype textFrom = 0;
    while ((pos = m_html.indexOf(u'<', pos)) >= 0) {
        if (!m_textSinceBreak && !m_html.sliced(textFrom, pos - textFrom).trimmed().isEmpty())
            m_textSinceBreak = true;
        const qsizetype begin = pos++;
        tag(begin, pos);
        textFrom = pos;
        if (pos >= n)
            break;
    }
    if (m_copied == 0)
        return m_html.toString();
    m_out += m_html.sliced(m_copied);
    return m_out;
}

} // namespace

QString boundPageLayout(const QString &html, PageBoundsReport *report)
{
    return Bounder(html, report).run();
}

QSize pictureHeaderSize(QByteArrayView head)
{
    const auto byte = [&](qsizetype at) { return uint(uchar(head.at(at))); };
    const auto big16 = [&](qsizetype at) { return int(byte(at) << 8 | byte(at + 1)); };
    const auto little16 = [&](qsizetype at) { return int(byte(at) | byte(at + 1) << 8); };
    const auto big32 = [&](qsizetype at) { return qint64(big16(at)) << 16 | big16(at + 2); };
    const auto little32 = [&](qsizetype at) { return qint32(quint32(little16(at)) | quint32(little16(at + 2)) << 16); };
    const auto size = [](qint64 width, qint64 height) {
        return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX ? QSize(int(width), int(height))
                                                                                : QSize();
    };
    if (head.size() >= 24 && head.startsWith("\x89PNG\r\n\x1a\n") && head.sliced(12, 4) == "IHDR")
        return size(big32(16), big32(20));
    if (head.size() >= 10 && (head.startsWith("GIF87a") || head.startsWith("GIF89a")))
        return size(little16(6), little16(8));
    if (head.size() >= 26 && head.startsWith("BM"))
        return size(little32(18), qAbs(qint64(little32(22)))); // a negative height runs top down
    if (head.size() >= 4 && byte(0) == 0xFF && byte(1) == 0xD8) {
        // Segments up to the first frame header (SOF0 to SOF15 but DHT, JPG, DAC).
        for (qsizetype at = 2; at + 9 <= head.size();) {
            if (byte(at) != 0xFF)
                return {};
            const uint marker = byte(at + 1);
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                return size(big16(at + 7), big16(at + 5));
            at += 2 + big16(at + 2);
        }
    }
    return {};
}

bool PageImageBudget::admit(const QString &file, QSize size)
{
    const auto known = m_decided.constFind(file);
    if (known != m_decided.cend())
        return known.value();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : -1;
    const bool admitted = pixels > 0 && pixels <= m_max - m_used;
    if (admitted)
        m_used += pixels;
    m_decided.insert(file, admitted);
    return admitted;
}

void PageImageBudget::clear()
{
    m_used = 0;
    m_decided.clear();
}

QString boundStyleSheet(const QString &css, PageBoundsReport *report)
{
    Bounder bounder(css, report);
    return bounder.boundCss(css, 0).value_or(css);
}

} // namespace urok
