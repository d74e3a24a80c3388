/*
 * Tells from an element's name how the rich text parser treats it. The table is built on the first
 * call and shared by later ones; ParserTree uses the kind to choose a parent and the display to
 * track blocks and hidden parts. The lookup is exact, so names must come in lower case.
 */
#include "pages/RichTextTree.h"

namespace urok::richtext {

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
        // ParserTree::open() passes None on to elements opened inside these, whatever their own
        // display.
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
        // As a block, a cell shields what surrounds its table: with p, table, tr, td open, a new p
        // finds the td as nearest block and closes nothing.
        add({ "td" }, { Kind::Cell, Display::Block, true });
        add({ "th" }, { Kind::HeaderCell, Display::Block, true });
        add({ "caption" }, { Kind::Caption, Display::Block, true });
        add({ "col", "colgroup" }, { Kind::Other, Display::Inline, true });
        return all;
    }();
    return types.value(name);
}

} // namespace urok::richtext
