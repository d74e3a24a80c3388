#include "pages/PageScanner.h"

#include "pages/PageBounds.h"

#include <QRegularExpression>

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

QString decodeAttributeEntities(const QString &value)
{
    if (!value.contains(u'&'))
        return value;
    static const QRegularExpression entity(u"&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|quot|apos|lt|gt);"_s);
    QString out;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(value).sliced(copied, m.capturedStart() - copied);
        const QString name = m.captured(1);
        if (name == u"amp")
            out += u'&';
        else if (name == u"quot")
            out += u'"';
        else if (name == u"apos")
            out += u'\'';
        else if (name == u"lt")
            out += u'<';
        else if (name == u"gt")
            out += u'>';
        else {
            const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
            bool ok = false;
            const uint code = (hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10));
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t character = code;
                out += QString::fromUcs4(&character, 1);
            }
        }
        copied = m.capturedEnd();
    }
    out += QStringView(value).sliced(copied);
    return out;
}

void scanPageTags(const QString &html, const std::function<void(const PageTag &)> &visit)
{
    const qsizetype n = html.size();
    qsizetype pos = 0;
    // Line numbers counted as the scan goes, so a long page stays one pass.
    int line = 1;
    qsizetype counted = 0;
    PageTag tag;
    while ((pos = html.indexOf(u'<', pos)) >= 0) {
        if (QStringView(html).sliced(pos).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(u"-->"_s, pos + 4);
            if (end < 0)
                break;
            pos = end + 3;
            continue;
        }
        qsizetype i = pos + 1;
        while (i < n && html.at(i).isLetterOrNumber())
            ++i;
        tag.name = html.mid(pos + 1, i - pos - 1).toLower();
        if (tag.name.isEmpty()) { // "</p>", "<!DOCTYPE ...>", a bare "<"
            pos = i;
            continue;
        }
        tag.attributes.clear();
        while (i < n) {
            while (i < n && (html.at(i).isSpace() || html.at(i) == u'/'))
                ++i;
            if (i >= n || html.at(i) == u'>')
                break;
            const qsizetype nameStart = i;
            while (i < n && !html.at(i).isSpace() && html.at(i) != u'=' && html.at(i) != u'>' && html.at(i) != u'/')
                ++i;
            const QString name = html.mid(nameStart, i - nameStart).toLower();
            while (i < n && html.at(i).isSpace())
                ++i;
            QString value;
            if (i < n && html.at(i) == u'=') {
                ++i;
                while (i < n && html.at(i).isSpace())
                    ++i;
                if (i < n && (html.at(i) == u'"' || html.at(i) == u'\'')) {
                    const qsizetype close = html.indexOf(html.at(i), i + 1);
                    const qsizetype end = close < 0 ? n : close;
                    value = html.mid(i + 1, end - i - 1);
                    i = close < 0 ? n : close + 1;
                } else {
                    const qsizetype start = i;
                    while (i < n && !html.at(i).isSpace() && html.at(i) != u'>')
                        ++i;
                    value = html.mid(start, i - start);
                }
            }
            // The view is not given more than these; they would take
            // memory many times the page's size.
            if (!name.isEmpty() && tag.attributes.size() < size_t(MaxTagAttributes))
                tag.attributes.emplace_back(name, decodeAttributeEntities(value));
        }
        line += int(QStringView(html).sliced(counted, pos - counted).count(u'\n'));
        counted = pos;
        tag.line = line;
        visit(tag);

        pos = i;
        if (tag.name == u"script" || tag.name == u"style") {
            const qsizetype end = html.indexOf(u"</"_s + tag.name, pos, Qt::CaseInsensitive);
            pos = end < 0 ? n : end;
        }
    }
}

QList<PageReference> pageReferences(const QString &html)
{
    QList<PageReference> references;
    scanPageTags(html, [&references](const PageTag &tag) {
        auto add = [&](PageReference::Kind kind, QStringView name) {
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
