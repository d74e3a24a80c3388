#pragma once

#include "io/FileAccess.h"
#include "pages/PageBounds.h"

#include <QByteArray>
#include <QString>

namespace urok {

// The charset a page declares: its byte order mark, else a <meta> charset in
// its head (outside comments). Empty when it declares none.
QByteArray declaredCharset(QByteArrayView page);

// The page's text: decoded as declared; a page that declares no charset, or
// one unknown here, is Windows-1251 like every other lesson file.
QString decodePage(QByteArrayView page);

// Older editors wrap a page's style sheet in an HTML comment so that ancient
// browsers skip it; browsers still apply it, the rich text parser does not.
// Drops the comment marks inside every <style> element that is not itself
// inside a comment.
QString unwrapStyleSheets(const QString &html);

// What the view is given for a page file's bytes: decoded, unwrapped and
// rewritten as a browser would show it (pages/WordPages.h) and brought within
// the layout's bounds (pages/PageBounds.h).
QString pageHtml(QByteArrayView page, PageBoundsReport *report = nullptr);

// A linked style sheet: as its BOM or @charset says, else Windows-1251.
QString decodeStyleSheet(QByteArrayView css);

// What the view is given for a linked style sheet's bytes: decoded and
// brought within the layout's bounds.
QString pageStyleSheet(QByteArrayView css);

// The one short line shown in place of a page that cannot be read, as HTML.
QString pageNote(const QString &pagePath, const FileResult &failure);

} // namespace urok
