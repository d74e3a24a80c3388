#include "pages/ui/PageView.h"

#include "io/FileAccess.h"
#include "pages/PageHtml.h"
#include "pages/PageLinks.h"
#include "pages/PageResources.h"
#include "widgets/Fonts.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImageReader>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>

namespace urok {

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
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        // The header tells the size; a picture beyond the page's budget is
        // never decoded.
        if (m_budget.admit(file, reader.size())) {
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
