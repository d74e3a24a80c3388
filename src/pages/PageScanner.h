#pragma once

#include "pages/HtmlEntities.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace urok {

// A start tag of a page as a browser meets it.
struct PageTag
{
    QString name; // lower case: "a", "img", "link"
    // In the order written; names lower case, values with their entities
    // decoded. An attribute without "=" has an empty value. Those beyond
    // MaxTagAttributes are left out, as the page view leaves them out.
    std::vector<std::pair<QString, QString>> attributes;
    int line = 0; // of its "<", counted from 1; LF alone ends a line

    // The first attribute of that (lower-case) name, if any.
    std::optional<QString> attribute(QStringView attributeName) const;
};

// Calls `visit` for every start tag of `html` in reading order, as a
// browser reads them (pages/HtmlTokens.h): tags inside comments and inside
// the text of <script> and <style> are not tags; end tags, "<!DOCTYPE ...>"
// and a bare "<" are passed over. One pass, however long the page.
void scanPageTags(const QString &html, const std::function<void(const PageTag &)> &visit);

// A page's link, or the file of an image or style sheet it shows.
struct PageReference
{
    enum class Kind { Link, Image, StyleSheet };
    Kind kind = Kind::Link;
    QString value; // the attribute's value, entities decoded and spaces trimmed
    int line = 0;
};

// What a page refers to: <a href> and <area href> links, <img src> and the
// background of body, table, tr, td and th as images, and <link
// rel=stylesheet href> as style sheets.
QList<PageReference> pageReferences(const QString &html);

} // namespace urok
