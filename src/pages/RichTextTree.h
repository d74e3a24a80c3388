#pragma once

#include "pages/PageBounds.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

namespace urok::richtext {

using namespace Qt::Literals::StringLiterals;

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

ElementType elementType(const QString &name);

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

} // namespace urok::richtext
