#pragma once

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// The one place where a page's tags are read. A page is read two ways, and
// every pass takes its tags from here:
// - as a browser reads it (TagScanner): the passes that rewrite a page as a
//   browser would show it, and the lesson check's look at what a page
//   refers to;
// - as the rich text parser reads it (readRichTextTagName and
//   readRichTextAttributes): the bounds, which
//   must see the tree the view will build, entities in names, stray blanks
//   and all.
// Comments, the raw text of <style> and <script>, entities (pages/
// HtmlEntities.h) and line numbers are read the same way by each pass of a
// reading.
namespace urok::html {

// One attribute of a start tag, as a browser reads it.
struct Attribute
{
    QString name; // lower case
    qsizetype begin = 0; // the attribute as written, its value and all
    qsizetype end = 0;
    qsizetype valueBegin = -1; // -1: written without "="
    qsizetype valueEnd = -1;

    bool hasValue() const { return valueBegin >= 0; }
};

// A tag, a comment or markup ("<!DOCTYPE ...>", Word's "<![if ...]>", "<?xml
// ...?>"), as a browser reads it.
struct Tag
{
    enum class Kind { Start, End, Comment, Markup };

    Kind kind = Kind::Start;
    qsizetype begin = 0; // its "<"
    qsizetype end = -1; // just past its ">"; -1 where a start tag runs to the page's end
    QStringView name; // of a start or end tag, as written
    QString lowerName; // empty for a start tag whose extent alone is read
    // A start tag's attributes in the order written; those beyond
    // MaxTagAttributes are counted in `written` but not kept (none where
    // only the extent is read).
    std::vector<Attribute> attributes;
    qsizetype written = 0;
    bool selfClosing = false; // "/>"
    // <style> and <script>: where their text, which holds no tags, ends (at
    // their end tag, or the page's end).
    qsizetype rawTextEnd = -1;

    // The first attribute of that lower-case name, or null.
    const Attribute *attribute(QStringView attributeName) const;

    // Whether its name is `lower` (ASCII letters) in any case, as
    // lowerName would be.
    bool isNamed(QLatin1String lower) const;
};

// The tags of a page in reading order, as a browser meets them: a start tag
// is "<" and a letter, its name runs on over letters, digits and "-:_.";
// attributes are quoted with " or ' (to the same quote, wherever it is) or
// bare up to a blank or ">"; a comment runs from "<!--" to "-->"; "</",
// "<!" and "<?" run to the next ">"; the text of <style> and <script> runs
// to their end tag. A comment or end tag that never ends ends the scan, the
// rest of the page being text; a start tag that never ends is the last one.
// One pass, however long the page.
class TagScanner
{
public:
    // What is read of a start tag: its attributes (and its name in lower
    // case), or its extent alone, for a pass that looks for a few names.
    enum class Read : quint8 { Attributes, Extent };

    explicit TagScanner(QStringView html, Read read = Read::Attributes);

    // The next tag after the last one (and after its raw text); false at
    // the end.
    bool next(Tag &tag);

    // For a pass that looks for one kind of element: the scan ends after
    // the last "<" followed by `lowerName` (ASCII letters) in any case,
    // where the last such element could start.
    void lookFor(QLatin1String lowerName) { m_wanted = lowerName; }

    // The line of `pos`, counted from 1; LF alone ends a line. Positions
    // are asked in order, so that a long page is counted once.
    int lineAt(qsizetype pos);

    QStringView html() const { return m_html; }

private:
    QStringView m_html;
    Read m_read;
    QLatin1String m_wanted;
    qsizetype m_lastWanted = -2; // not yet looked for
    qsizetype m_pos = 0;
    bool m_done = false;
    int m_line = 1;
    qsizetype m_counted = 0;
};

// The rich text parser's own notion of blank space between tags.
inline bool isRichTextBlank(QChar c)
{
    return c.isSpace() && c != QChar::ParagraphSeparator;
}

void skipRichTextBlanks(QStringView text, qsizetype &pos);

// One word of a tag, as the rich text parser reads it: quoted with "
// (entities resolved) or ' (taken as written, \' does not end it), or bare
// up to a blank, "<", ">", "=" or "/>".
QString richTextWordAt(QStringView text, qsizetype &pos);

// An attribute the rich text parser takes: a key, "=" and a value that is
// not empty.
struct RichTextAttribute
{
    QString key; // lower case
    QString value; // entities resolved as the parser resolves them
    qsizetype begin = 0; // the key
    qsizetype valueBegin = 0;
    qsizetype end = 0; // past the value
};

// A tag as the rich text parser reads it.
struct RichTextTag
{
    enum class Kind { Start, End, Comment, Markup };

    Kind kind = Kind::Start;
    QString name; // lower case; the parser makes an element of a start tag even without one
    // A start tag's name of plain letters, as written, where it is not
    // read into `name`.
    QStringView plainName;
    bool attributesFollow = false; // a start tag's name ends at a blank
    bool closedAtOnce = false; // a "/" anywhere up to the ">"
};

// Reads the tag whose "<" is just before `pos` up to its name, as the
// parser does: blanks after the "<" are passed over, a comment runs to
// "-->" and other "<!" markup to ">", an end tag to its ">" (`pos` past
// each), and the name of a start tag is a word of the tag (`pos` just past
// it).
// A pass that looks for a few names leaves a plain one `asWritten`, and
// reads no end tag's name.
enum class PlainName : quint8 { Lowered, AsWritten };
RichTextTag readRichTextTagName(QStringView html, qsizetype &pos, PlainName plain = PlainName::Lowered);

// Whether the tag's name is `lower`, read either way.
bool isRichTextTagNamed(const RichTextTag &tag, QLatin1String lower);

// A start tag's attributes from `pos` (just past its name) to its end:
// `each` is called for every one the parser takes, and `pos` is left past
// the ">" (or at the page's end). Without `each` they are passed over
// without being read into strings.
void readRichTextAttributes(QStringView html, qsizetype &pos, RichTextTag &tag,
    const std::function<void(const RichTextAttribute &)> &each = {});

} // namespace urok::html
