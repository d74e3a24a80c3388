#include "pages/PageHtml.h"

#include "io/TextCodec.h"
#include "pages/HtmlTokens.h"
#include "pages/WordPages.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace urok {

namespace {

// Browsers look for the declaration near the top; Word puts its <meta> before
// long style blocks, so the whole head is searched, up to a bound.
constexpr qsizetype CharsetScanLimit = 64 * 1024;

QByteArray bomCharset(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    if (bytes.startsWith("\xFF\xFE"))
        return "UTF-16LE";
    if (bytes.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    return {};
}

QString decodeAs(const QByteArray &charset, QByteArrayView bytes)
{
    // What no decoder knows is read as the lessons' own code page.
    if (std::optional<QString> text = decodeCharset(charset, bytes))
        return *std::move(text);
    return decodeCp1251(bytes);
}

} // namespace

QByteArray declaredCharset(QByteArrayView page)
{
    const QByteArray bom = bomCharset(page);
    if (!bom.isEmpty())
        return bom;

    const QString head = QString::fromLatin1(page.first(qMin(page.size(), CharsetScanLimit)));
    // <meta charset=...>, or the charset of a value (content="text/html;
    // charset=...").
    static const QRegularExpression ownValue(QStringLiteral("^\\s*([A-Za-z0-9._:-]+)"));
    static const QRegularExpression inValue(
        QStringLiteral("\\bcharset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"), QRegularExpression::CaseInsensitiveOption);
    QByteArray charset;
    html::TagScanner scanner(head);
    for (html::Tag tag; charset.isEmpty() && scanner.next(tag);) {
        if (tag.kind != html::Tag::Kind::Start)
            continue;
        if (tag.lowerName == u"body")
            break;
        if (tag.lowerName != u"meta")
            continue;
        for (const html::Attribute &attribute : tag.attributes) {
            if (!attribute.hasValue())
                continue;
            const QStringView value
                = QStringView(head).sliced(attribute.valueBegin, attribute.valueEnd - attribute.valueBegin);
            const QRegularExpressionMatch match = (attribute.name == u"charset" ? ownValue : inValue).match(value);
            if (match.hasMatch()) {
                charset = match.captured(1).toLatin1();
                break;
            }
        }
    }
    if (charset.isEmpty())
        return {};
    // An 8-bit file cannot be UTF-16; browsers read such a page as UTF-8.
    if (charset.toLower().startsWith("utf-16"))
        charset = "UTF-8";
    return charset;
}

QString decodePage(QByteArrayView page)
{
    return decodeAs(declaredCharset(page), page);
}

QString unwrapStyleSheets(const QString &html)
{
    QString out;
    qsizetype pos = 0; // copied up to here
    html::TagScanner scanner(html, html::TagScanner::Read::Extent);
    scanner.lookFor(QLatin1String("style"));
    for (html::Tag tag; scanner.next(tag);) {
        if (tag.kind != html::Tag::Kind::Start || !tag.isNamed(QLatin1String("style")))
            continue;
        if (tag.end < 0)
            break;
        out += QStringView(html).sliced(pos, tag.end - pos);
        // In CSS the comment marks carry no meaning of their own.
        const QStringView sheet = QStringView(html).sliced(tag.end, tag.rawTextEnd - tag.end);
        if (sheet.contains(QLatin1String("<!--")) || sheet.contains(QLatin1String("-->"))) {
            QString css = sheet.toString();
            css.remove(QLatin1String("<!--"));
            css.remove(QLatin1String("-->"));
            out += css;
        } else {
            out += sheet;
        }
        pos = tag.rawTextEnd;
    }
    if (pos == 0)
        return html; // shared, not copied
    out += QStringView(html).sliced(pos);
    return out;
}

QString pageHtml(QByteArrayView page, PageBoundsReport *report)
{
    // Cut first where it is far beyond what is shown, so that the rewriting
    // need not go through all of a 16 MB page; bounded last, so that
    // whatever the rewriting wrote is within bounds too.
    PageBoundsReport early;
    const QString text = cutFarBeyondPageBounds(unwrapStyleSheets(decodePage(page)), &early);
    QString html = boundPageLayout(browserLikeHtml(text, report), report);
    if (report && report->cut == PageCut::None && early.cut != PageCut::None) {
        report->cut = early.cut;
        report->cutLine = early.cutLine;
    }
    return html;
}

QString decodeStyleSheet(QByteArrayView css)
{
    QByteArray charset = bomCharset(css);
    if (charset.isEmpty() && css.startsWith("@charset")) {
        static const QRegularExpression rule(QStringLiteral("^@charset\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        const QRegularExpressionMatch match = rule.match(QString::fromLatin1(css.first(qMin(css.size(), 128))));
        if (match.hasMatch())
            charset = match.captured(1).toLatin1();
    }
    return decodeAs(charset, css);
}

QString pageStyleSheet(QByteArrayView css)
{
    return boundStyleSheet(decodeStyleSheet(css));
}

QString pageNote(const QString &pagePath, const FileResult &failure)
{
    // Both values go into one arg() call, so a "%2" in a file name is not taken for a placeholder.
    const QString line
        = QStringLiteral("Страница «%1» не открывается: %2.").arg(QFileInfo(pagePath).fileName(), failure.reason);
    return QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace urok
