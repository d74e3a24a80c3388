/*
 * Splits HTML into tags in two separate manners. TagScanner reads as a browser does: next()
 * searches for "<" from where the last call stopped, fills the caller's Tag with positions and a
 * view of the name, and leaves attributes to readAttributes. The rich text functions follow the
 * rich text parser and keep no state; they move a `pos` that the caller owns, with
 * readRichTextTagName first, from just behind the "<", and readRichTextAttributes after it on the
 * same tag. Both manners have a cheaper mode that builds fewer strings.
 */
#include "pages/HtmlTokens.h"

#include "pages/HtmlEntities.h"
#include "pages/PageBounds.h"

#include <algorithm>

namespace urok::html {

using namespace Qt::Literals::StringLiterals;

// Names are stored in lower case, so `attributeName` must be too. Of repeated attributes the first
// wins. Finds nothing when the scanner was not reading attributes.
const Attribute *Tag::attribute(QStringView attributeName) const
{
    for (const Attribute &each : attributes) {
        if (each.name == attributeName)
            return &each;
    }
    return nullptr;
}

bool Tag::isNamed(QLatin1String lower) const
{
    if (name.size() != lower.size())
        return false;
    // Of all characters only the ASCII capital lowers to an ASCII letter.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if ((name.at(i).unicode() | 0x20) != QLatin1Char(lower.at(i)).unicode())
            return false;
    }
    return true;
}

namespace {

// A quoted value may hold a ">"; without quotes the next ">" is sure to end the tag, which the
// short paths rely on.
bool hasQuote(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'"' || c == u'\''; });
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_' || c == u'.';
}

// A start tag's attributes from `i` to its ">", as a browser reads them;
// without `keep`, only where they end.
void readAttributes(QStringView html, qsizetype i, Tag &tag, bool keep)
{
    const qsizetype n = html.size();
    if (!keep) {
        // Without quotes, the first ">" ends the tag.
        const qsizetype close = html.indexOf(u'>', i);
        if (close >= 0 && !hasQuote(html.sliced(i, close - i))) {
            tag.selfClosing = html.at(close - 1) == u'/';
            tag.end = close + 1;
            return;
        }
    }
    while (i < n) {
        while (i < n && (html.at(i).isSpace() || html.at(i) == u'/'))
            ++i;
        // The text ran out inside the tag: tag.end keeps the -1 that next() set, which tells it
        // so.
        if (i >= n)
            return;
        if (html.at(i) == u'>') {
            tag.selfClosing = html.at(i - 1) == u'/';
            tag.end = i + 1;
            return;
        }
        const qsizetype nameBegin = i;
        while (i < n && !html.at(i).isSpace() && html.at(i) != u'>' && html.at(i) != u'=' && html.at(i) != u'/')
            ++i;
        const qsizetype nameEnd = i;
        qsizetype valueBegin = -1;
        qsizetype valueEnd = -1;
        // Looks past blanks for a "=" without moving `i`: in "a b=c" the "a" has no value and
        // keeps valueBegin at -1, unlike an empty quoted value, where begin and end are equal.
        qsizetype j = i;
        while (j < n && html.at(j).isSpace())
            ++j;
        // A name can be empty only when it stands at "=", which is consumed here, so the outer
        // loop moves on in each round.
        if (j < n && html.at(j) == u'=') {
            ++j;
            while (j < n && html.at(j).isSpace())
                ++j;
            if (j < n && (html.at(j) == u'"' || html.at(j) == u'\'')) {
                const qsizetype close = html.indexOf(html.at(j), j + 1);
                valueBegin = j + 1;
                valueEnd = close < 0 ? n : close;
                j = close < 0 ? n : close + 1;
            } else {
                valueBegin = j;
                while (j < n && !html.at(j).isSpace() && html.at(j) != u'>')
                    ++j;
                valueEnd = j;
            }
            i = j;
        }
        // "=x" names nothing; those beyond the bound are passed over, and
        // cost no strings.
        if (nameEnd == nameBegin || ++tag.written > MaxTagAttributes || !keep)
            continue;
        Attribute attribute;
        attribute.name = html.sliced(nameBegin, nameEnd - nameBegin).toString().toLower();
        // Offsets into the page. In <a b="c"> the attribute begins at 3 and ends at 8, behind the
        // quote, while the value is 6 to 7 and still holds its entities unresolved.
        attribute.begin = nameBegin;
        attribute.end = i;
        attribute.valueBegin = valueBegin;
        attribute.valueEnd = valueEnd;
        tag.attributes.push_back(std::move(attribute));
    }
}

// Where the last "<" followed by `lowerName` in any case stands, or -1.
qsizetype lastPossibleStartTag(QStringView html, QLatin1String lowerName)
{
    // Of all characters only the ASCII capital lowers to an ASCII letter.
    const auto sameLetter = [](QChar c, QLatin1Char lower) { return (c.unicode() | 0x20) == lower.unicode(); };
    qsizetype last = -1;
    const qsizetype n = html.size();
    for (qsizetype at = 0; (at = html.indexOf(u'<', at)) >= 0; ++at) {
        if (n - at - 1 < lowerName.size())
            break;
        qsizetype i = 0;
        while (i < lowerName.size() && sameLetter(html.at(at + 1 + i), lowerName.at(i)))
            ++i;
        // What follows the name is not checked, so "<styles" counts as well; the result is only a
        // bound past which next() need not look.
        if (i == lowerName.size())
            last = at;
    }
    return last;
}

} // namespace

TagScanner::TagScanner(QStringView html, Read read)
    : m_html(html)
    , m_read(read)
{
}

bool TagScanner::next(Tag &tag)
{
    const QStringView html = m_html;
    const qsizetype n = html.size();
    while (!m_done) {
        const qsizetype at = html.indexOf(u'<', m_pos);
        if (at < 0)
            break;
        // Past the last place where a wanted tag could start, the rest is not scanned. -2 means
        // not yet looked for; -1, none found, ends the scan at once.
        if (!m_wanted.isEmpty()) {
            // Found once a tag is met: a page that holds none costs nothing more.
            if (m_lastWanted == -2)
                m_lastWanted = lastPossibleStartTag(html, m_wanted);
            if (at > m_lastWanted)
                break;
        }
        // The caller's Tag may still hold the previous tag, so its leftovers are cleared; `kind`
        // and `end` are set on the paths below.
        tag.begin = at;
        tag.name = {};
        tag.lowerName.clear();
        tag.attributes.clear();
        tag.written = 0;
        tag.selfClosing = false;
        tag.rawTextEnd = -1;
        const QChar second = at + 1 < n ? html.at(at + 1) : QChar();
        const bool comment = second == u'!' && at + 3 < n && html.at(at + 2) == u'-' && html.at(at + 3) == u'-';
        if (comment || second == u'/' || second == u'!' || second == u'?') {
            const qsizetype close = comment ? html.indexOf(u"-->"_s, at + 4) : html.indexOf(u'>', at + 2);
            if (close < 0)
                break;
            tag.end = close + (comment ? 3 : 1);
            tag.kind = comment ? Tag::Kind::Comment : second == u'/' ? Tag::Kind::End : Tag::Kind::Markup;
            if (tag.kind == Tag::Kind::End) {
                qsizetype i = at + 2;
                while (i < close && isNameChar(html.at(i)))
                    ++i;
                tag.name = html.sliced(at + 2, i - at - 2);
                tag.lowerName = tag.name.toString().toLower();
            }
            m_pos = tag.end;
            return true;
        }
        // "a < b" or "<3" is text: go on just behind the "<". A "<" at the very end gives a null
        // character and comes here too.
        if (!second.isLetter()) {
            m_pos = at + 1;
            continue;
        }
        qsizetype i = at + 1;
        while (i < n && isNameChar(html.at(i)))
            ++i;
        tag.kind = Tag::Kind::Start;
        tag.name = html.sliced(at + 1, i - at - 1);
        const bool attributes = m_read == Read::Attributes;
        if (attributes)
            tag.lowerName = tag.name.toString().toLower();
        tag.end = -1;
        readAttributes(html, i, tag, attributes);
        // A start tag cut off by the end of the text is still handed out, with end at -1, and is
        // the last one; an unclosed comment or end tag is not.
        if (tag.end < 0) {
            m_done = true;
            return true;
        }
        m_pos = tag.end;
        const bool style = tag.isNamed("style"_L1);
        if (style || tag.isNamed("script"_L1)) {
            // A "<" inside a style or script starts no tag. For "<style>a<b</style>" the tag ends
            // at 7 and the raw text at 10, where the next call finds the end tag.
            const qsizetype close = html.indexOf(style ? "</style"_L1 : "</script"_L1, tag.end, Qt::CaseInsensitive);
            tag.rawTextEnd = close < 0 ? n : close;
            m_pos = tag.rawTextEnd;
        }
        return true;
    }
    m_done = true;
    return false;
}

int TagScanner::lineAt(qsizetype pos)
{
    // Counts line breaks only from the last position asked about, so no stretch is counted twice.
    // Positions must come in rising order: an earlier one returns the line reached so far.
    if (pos > m_counted) {
        m_line += int(m_html.sliced(m_counted, pos - m_counted).count(u'\n'));
        m_counted = pos;
    }
    return m_line;
}

void skipRichTextBlanks(QStringView text, qsizetype &pos)
{
    while (pos < text.size() && isRichTextBlank(text.at(pos)))
        ++pos;
}

namespace {

// The end of the word at `pos` as richTextWordAt reads it, and whether it
// holds anything, without making it a string: an entity the parser
// resolves holds none of the characters that end a word.
bool skipRichTextWord(QStringView text, qsizetype &pos)
{
    const qsizetype n = text.size();
    const qsizetype from = pos;
    if (pos < n && text.at(pos) == u'"') {
        ++pos;
        while (pos < n) {
            // Both quotes are counted in the length, so an empty pair (2) holds nothing and "a"
            // (3) does; without the closing quote the limit is 1.
            if (text.at(pos++) == u'"')
                return pos - from > 2;
        }
        return pos - from > 1;
    }
    if (pos < n && text.at(pos) == u'\'') {
        ++pos;
        while (pos < n) {
            // `pos` is already behind the quote, so pos - 2 is the character before it; a
            // backslash there keeps the word going.
            if (text.at(pos++) == u'\'' && text.at(pos - 2) != u'\\')
                return pos - from > 2;
        }
        return pos - from > 1;
    }
    while (pos < n) {
        const QChar c = text.at(pos);
        // Must stay the same set of stops as in richTextWordAt, or the two modes would end a word
        // at different places.
        if (c == u'>' || (c == u'/' && pos + 1 < n && text.at(pos + 1) == u'>') || c == u'<' || c == u'='
            || c.isSpace())
            break;
        ++pos;
    }
    return pos > from;
}

} // namespace

QString richTextWordAt(QStringView text, qsizetype &pos)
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
                word += richTextEntityAt(text, pos);
            else
                word += c;
        }
    } else if (pos < n && text.at(pos) == u'\'') {
        ++pos;
        while (pos < n) {
            const QChar c = text.at(pos++);
            if (c == u'\'' && text.at(pos - 2) != u'\\')
                break;
            // Between single quotes entities stay as written, and so does the backslash before a
            // quote.
            word += c;
        }
    } else {
        while (pos < n) {
            const QChar c = text.at(pos++);
            // The stop is given back to the caller, so a word may be empty with `pos` unmoved. A
            // "/" ends it only before ">": "a/b" is one word.
            if (c == u'>' || (c == u'/' && pos < n && text.at(pos) == u'>') || c == u'<' || c == u'=' || c.isSpace()) {
                --pos;
                break;
            }
            if (c == u'&')
                word += richTextEntityAt(text, pos);
            else
                word += c;
        }
    }
    return word;
}

bool isRichTextTagNamed(const RichTextTag &tag, QLatin1String lower)
{
    // plainName is set only for a start tag of plain letters read AsWritten; other start tags have
    // `name`, already in lower case.
    if (tag.plainName.isNull())
        return tag.name == lower;
    return tag.plainName.size() == lower.size() && tag.plainName.compare(lower, Qt::CaseInsensitive) == 0;
}

RichTextTag readRichTextTagName(QStringView html, qsizetype &pos, PlainName plain)
{
    const qsizetype n = html.size();
    RichTextTag tag;
    skipRichTextBlanks(html, pos);
    if (pos < n && html.at(pos) == u'!') {
        ++pos;
        if (pos + 1 < n && html.at(pos) == u'-' && html.at(pos + 1) == u'-') {
            tag.kind = RichTextTag::Kind::Comment;
            const qsizetype end = html.indexOf(u"-->"_s, pos + 2);
            pos = end < 0 ? n : end + 3;
        } else {
            tag.kind = RichTextTag::Kind::Markup;
            const qsizetype end = html.indexOf(u'>', pos);
            pos = end < 0 ? n : end + 1;
        }
        return tag;
    }
    if (pos < n && html.at(pos) == u'/') {
        ++pos;
        tag.kind = RichTextTag::Kind::End;
        // In this mode an end tag gets no name at all; the word is only passed, quotes included,
        // to find the right ">".
        if (plain == PlainName::AsWritten)
            skipRichTextWord(html, pos);
        else
            tag.name = richTextWordAt(html, pos).toLower().trimmed();
        const qsizetype end = html.indexOf(u'>', pos);
        pos = end < 0 ? n : end + 1;
        return tag;
    }
    // Most names are plain letters: read in place, they need no entities.
    qsizetype plainEnd = pos;
    while (plainEnd < n && html.at(plainEnd).isLetter() && html.at(plainEnd).unicode() < 0x80)
        ++plainEnd;
    const auto endsWord = [&](qsizetype at) {
        const QChar c = html.at(at);
        return c == u'>' || c == u'<' || c == u'=' || c.isSpace()
            || (c == u'/' && at + 1 < n && html.at(at + 1) == u'>');
    };
    // "h1" fails here, as the digit ends the letters but not the word, and goes the general way,
    // which sets tag.name even for AsWritten.
    if (plainEnd > pos && (plainEnd == n || endsWord(plainEnd))) {
        if (plain == PlainName::AsWritten)
            tag.plainName = html.sliced(pos, plainEnd - pos);
        else
            tag.name = html.sliced(pos, plainEnd - pos).toString().toLower();
        pos = plainEnd;
    } else {
        tag.name = richTextWordAt(html, pos).toLower();
    }
    // Without a blank right after the name, as in "<br/>", no attributes are read.
    tag.attributesFollow = pos < n && html.at(pos).isSpace();
    return tag;
}

void readRichTextAttributes(
    QStringView html, qsizetype &pos, RichTextTag &tag, const std::function<void(const RichTextAttribute &)> &each)
{
    const qsizetype n = html.size();
    if (!each) {
        // Without quotes, the first ">" ends the tag.
        const qsizetype close = html.indexOf(u'>', pos);
        const QStringView rest = html.sliced(pos, (close < 0 ? n : close) - pos);
        if (!hasQuote(rest)) {
            tag.closedAtOnce = rest.contains(u'/');
            pos = close < 0 ? n : close + 1;
            return;
        }
    }
    // One object serves all the calls of `each`, which must copy what it wants to keep.
    RichTextAttribute attribute;
    while (tag.attributesFollow && pos < n) {
        skipRichTextBlanks(html, pos);
        if (pos >= n || html.at(pos) == u'>' || html.at(pos) == u'/')
            break;
        attribute.begin = pos;
        if (each) {
            attribute.key = richTextWordAt(html, pos).toLower();
            if (attribute.key.isEmpty())
                break;
        } else if (!skipRichTextWord(html, pos)) {
            break;
        }
        skipRichTextBlanks(html, pos);
        if (pos >= n || html.at(pos) != u'=')
            continue;
        ++pos;
        skipRichTextBlanks(html, pos);
        // Points at the opening quote when there is one, unlike the valueBegin of readAttributes,
        // which lies behind it.
        attribute.valueBegin = pos;
        if (!each) {
            skipRichTextWord(html, pos);
            continue;
        }
        attribute.value = richTextWordAt(html, pos);
        attribute.end = pos;
        // `each` sees only attributes with a non-empty value; "checked" alone or alt="" is passed
        // over.
        if (!attribute.value.isEmpty())
            each(attribute);
    }
    // A "/" anywhere up to the ">" closes the element at once.
    qsizetype end = html.indexOf(u'>', pos);
    if (end < 0)
        end = n;
    tag.closedAtOnce = html.sliced(pos, end - pos).contains(u'/');
    pos = qMin(end + 1, n);
}

} // namespace urok::html
