#include "pages/ui/PageView.h"

#include "io/FileAccess.h"
#include "pages/PageHtml.h"
#include "pages/PageLinks.h"
#include "widgets/Fonts.h"

#include <QDesktopServices>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>

namespace urok {

PageView::PageView(const QString &lessonDir, QWidget *parent) : QTextBrowser(parent), m_lessonDir(lessonDir)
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
    if (type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource)
        return {};
    const QUrl url = name.isRelative() ? QUrl::fromLocalFile(m_page).resolved(name) : name;
    if (!isLocalFileUrl(url))
        return {}; // nothing from the network
    QByteArray bytes;
    if (!readWholeFile(url.toLocalFile(), bytes, MaxResourceBytes).ok())
        return {};
    if (type == QTextDocument::StyleSheetResource)
        return decodeStyleSheet(bytes);
    return bytes;
}

} // namespace urok
