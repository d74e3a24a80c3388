#include "pages/ui/PageView.h"

#include "io/FileAccess.h"
#include "pages/PageHtml.h"
#include "pages/PageLinks.h"
#include "pages/PageResources.h"
#include "widgets/Fonts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBuffer>
#include <QDesktopServices>
#include <QImageReader>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace urok {

namespace {

// What a screen reader is told of a page: Qt's text view, but with a name
// (the window's title) and the reading text, in which Qt's own would run a
// table's cells together, joined by the document's frame marks (U+FDD0).
class PageViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit PageViewAccessible(PageView *view)
        : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString own = widget()->accessibleName();
            return own.isEmpty() ? widget()->window()->windowTitle() : own;
        }
        if (t == QAccessible::Value)
            return view()->readingText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(int startOffset, int endOffset) const override
    {
        const QString &all = view()->readingText();
        const qsizetype start = qBound(qsizetype(0), qsizetype(startOffset), all.size());
        const qsizetype end = endOffset < 0 ? all.size() : qBound(start, qsizetype(endOffset), all.size());
        return all.mid(start, end - start);
    }

    int characterCount() const override { return int(view()->readingText().size()); }

    int cursorPosition() const override { return view()->textCursor().position(); }

    void setCursorPosition(int position) override
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(clamped(position));
        view()->setTextCursor(cursor);
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = view()->textCursor();
        if (selectionIndex != 0 || !cursor.hasSelection()) {
            *startOffset = *endOffset = 0;
            return;
        }
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }

    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = view()->textCursor();
        cursor.clearSelection();
        view()->setTextCursor(cursor);
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        view()->setTextCursor(cursor);
    }

    QRect characterRect(int offset) const override
    {
        QTextCursor cursor(view()->document());
        cursor.setPosition(clamped(offset));
        QRect place = view()->cursorRect(cursor);
        if (cursor.movePosition(QTextCursor::NextCharacter) && view()->cursorRect(cursor).top() == place.top())
            place.setRight(view()->cursorRect(cursor).left());
        place.moveTopLeft(view()->viewport()->mapToGlobal(place.topLeft()));
        return place;
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint at = view()->viewport()->mapFromGlobal(point);
        return view()->viewport()->rect().contains(at) ? view()->cursorForPosition(at).position() : -1;
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        QTextCursor cursor(view()->document());
        cursor.setPosition(clamped(endIndex));
        view()->setTextCursor(cursor);
        view()->ensureCursorVisible();
        cursor.setPosition(clamped(startIndex));
        view()->setTextCursor(cursor);
        view()->ensureCursorVisible();
    }

    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // No attributes told: the whole text is one run.
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    PageView *view() const { return static_cast<PageView *>(widget()); }
    int clamped(int offset) const { return qBound(0, offset, qMax(0, view()->document()->characterCount() - 1)); }
};

QAccessibleInterface *pageViewAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String(PageView::staticMetaObject.className()))
        return nullptr;
    auto *view = qobject_cast<PageView *>(object);
    return view ? new PageViewAccessible(view) : nullptr;
}

// The marks a document keeps where a frame (a table cell among them) begins
// and ends; Qt names them in a private header only.
constexpr char16_t FrameStart = 0xFDD0;
constexpr char16_t FrameEnd = 0xFDD1;

// Every cell of `frame`'s tables but a row's first, and of the tables within.
void markCells(const QTextFrame *frame, QString &text)
{
    for (const QTextFrame *child : frame->childFrames()) {
        if (const auto *table = qobject_cast<const QTextTable *>(child)) {
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 1; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    // A cell spanning several keeps its mark where it starts.
                    if (cell.row() != row || cell.column() != column)
                        continue;
                    const int mark = cell.firstPosition() - 1;
                    if (mark >= 0 && mark < text.size() && text.at(mark) == QChar(FrameStart))
                        text[mark] = QLatin1Char('\t');
                }
            }
        }
        markCells(child, text);
    }
}

} // namespace

PageView::PageView(const QString &lessonDir, QWidget *parent)
    : QTextBrowser(parent)
    , m_lessonDir(lessonDir)
{
    // The pages name Windows fonts; registering the stand-ins again is harmless.
    installFontSubstitutes();
    // Text that names no font shows as it did in the authors' browser.
    setFont(designFont(QStringLiteral("Times New Roman"), 12));
    // A long page must be laid out once, not again when the window first
    // shows or a scroll bar comes and goes: the text width follows the
    // viewport's width only, and the vertical bar is always there, as in the
    // browsers these pages were written for.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    // A word longer than the line runs past it, as in those browsers; cutting
    // it anywhere costs time that grows with the square of its length (a
    // minute for a word of a megabyte).
    setWordWrapMode(QTextOption::WordWrap);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    m_nothing = QPixmap(1, 1);
    m_nothing.fill(Qt::transparent);
    connect(this, &QTextBrowser::anchorClicked, this, &PageView::followLink);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { m_readingTextStale = true; });
    static const bool accessible = [] {
        QAccessible::installFactory(pageViewAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
}

const QString &PageView::readingText() const
{
    if (!m_readingTextStale)
        return m_readingText;
    // The document's text ends with no mark of its own after the last block.
    QString text = document()->toRawText();
    markCells(document()->rootFrame(), text);
    for (QChar &c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case FrameStart:
        case FrameEnd:
            c = QLatin1Char('\n');
            break;
        case QChar::Nbsp:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    m_readingText = text;
    m_readingTextStale = false;
    return m_readingText;
}

void PageView::navigate(const QString &fullPath)
{
    // Before the first showing the viewport has no size yet; the page is
    // laid out for the width it will have.
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
        setLineWrapColumnOrWidth(qMax(1, width() - 2 * frameWidth() - bar));
    }
    m_page = fullPath;
    m_pictures.clear();
    m_budget.clear();
    m_styleSheets.clear();
    m_styleSheetBytes = 0;
    QByteArray bytes;
    const FileResult result = readWholeFile(fullPath, bytes, MaxPageBytes);
    if (!result.ok()) {
        document()->setBaseUrl(QUrl());
        setHtml(pageNote(fullPath, result));
        return;
    }
    // Images and style sheets named relative to the page resolve against it.
    document()->setBaseUrl(QUrl::fromLocalFile(fullPath));
    setHtml(pageHtml(bytes));
}

void PageView::followLink(const QUrl &link)
{
    const PageLink target = resolvePageLink(link, m_page, m_lessonDir);
    switch (target.action) {
    case PageLink::Action::ShowPage:
        navigate(target.page);
        if (!target.anchor.isEmpty())
            scrollToAnchor(target.anchor);
        break;
    case PageLink::Action::ShowAnchor:
        if (!target.anchor.isEmpty())
            scrollToAnchor(target.anchor);
        break;
    case PageLink::Action::OpenInBrowser:
        QDesktopServices::openUrl(target.url);
        break;
    case PageLink::Action::Ignore:
        break;
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    if (event->size().width() != lineWrapColumnOrWidth())
        setLineWrapColumnOrWidth(event->size().width());
    QTextBrowser::resizeEvent(event);
}

QVariant PageView::loadResource(int type, const QUrl &name)
{
    // Nothing from the network; files as the page's own, query or not.
    const QString file = pageResourceFile(name, m_page);
    if (type == QTextDocument::ImageResource)
        return picture(file);
    if (type == QTextDocument::StyleSheetResource)
        return styleSheet(file);
    return {};
}

QPixmap PageView::picture(const QString &file)
{
    if (file.isEmpty())
        return m_nothing;
    if (const auto known = m_pictures.constFind(file); known != m_pictures.cend())
        return known.value();
    QPixmap shown = m_nothing;
    QByteArray bytes;
    if (readWholeFile(file, bytes, MaxResourceBytes).ok()) {
        // Judged by its bytes before any decoding: a picture beyond the
        // page's budget, or one the decoder would spend minutes on, is never
        // decoded, and the bytes choose the decoder, not the file's name.
        const PagePicture judged = pagePicture(bytes);
        if (judged.ok() && m_budget.admit(file, judged.size)) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, judged.format);
            reader.setAutoDetectImageFormat(false);
            const QImage image = reader.read();
            if (!image.isNull())
                shown = QPixmap::fromImage(image);
        }
    }
    m_pictures.insert(file, shown);
    return shown;
}

QString PageView::styleSheet(const QString &file)
{
    // A sheet applies once; again under another name it would only be
    // parsed again. All of a page's sheets together stay within one bound.
    // Empty, not null: a null sheet would have the document read the file.
    static const QString none = QStringLiteral("");
    if (file.isEmpty() || m_styleSheets.contains(file))
        return none;
    m_styleSheets.insert(file);
    QByteArray bytes;
    if (!readWholeFile(file, bytes, MaxResourceBytes - m_styleSheetBytes).ok())
        return none;
    m_styleSheetBytes += bytes.size();
    return pageStyleSheet(bytes);
}

} // namespace urok
