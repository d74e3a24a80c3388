/*
 * Turns a page's HTML into the list of what it refers to. pageReferences() hands a visitor to
 * scanPageTags(), which drives the tokenizer, makes a PageTag with decoded values from each start
 * tag and calls the visitor before reading on. The visitor picks the attribute by tag name, so
 * results keep reading order and repeated targets stay repeated.
 */
#include "pages/PageScanner.h"

#include "pages/HtmlTokens.h"

namespace urok {

using namespace Qt::Literals::StringLiterals;

std::optional<QString> PageTag::attribute(QStringView attributeName) const
{
    for (const auto &[key, value] : attributes) {
        if (key == attributeName)
            return value;
    }
    return std::nullopt;
}

void scanPageTags(const QString &html, const std::function<void(const PageTag &)> &visit)
{
    html::TagScanner scanner(html);
    html::Tag read;
    // One object serves every start tag, so a visitor must copy what it keeps beyond its call.
    PageTag tag;
    while (scanner.next(read)) {
        if (read.kind != html::Tag::Kind::Start)
            continue;
        tag.name = read.lowerName;
        tag.attributes.clear();
        for (const html::Attribute &attribute : read.attributes) {
            const QString value = attribute.hasValue()
                ? html.sliced(attribute.valueBegin, attribute.valueEnd - attribute.valueBegin)
                : QString();
            tag.attributes.emplace_back(attribute.name, decodeAttributeEntities(value));
        }
        tag.line = scanner.lineAt(read.begin);
        visit(tag);
    }
}

QList<PageReference> pageReferences(const QString &html)
{
    QList<PageReference> references;
    scanPageTags(html, [&references](const PageTag &tag) {
        auto add = [&](PageReference::Kind kind, QStringView name) {
            // A bare href without a value still counts and gives an empty reference; a tag lacking
            // the attribute gives none.
            if (const std::optional<QString> value = tag.attribute(name))
                references.append({ kind, value->trimmed(), tag.line });
        };
        const QString &name = tag.name;
        if (name == u"a" || name == u"area")
            add(PageReference::Kind::Link, u"href");
        else if (name == u"img")
            add(PageReference::Kind::Image, u"src");
        else if (name == u"body" || name == u"table" || name == u"tr" || name == u"td" || name == u"th")
            add(PageReference::Kind::Image, u"background");
        else if (name == u"link"
            && tag.attribute(u"rel").value_or(QString()).contains(u"stylesheet"_s, Qt::CaseInsensitive))
            add(PageReference::Kind::StyleSheet, u"href");
    });
    return references;
}

} // namespace urok
