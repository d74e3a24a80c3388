#pragma once

// A page laid out as the page view lays it out, for the fuzz target and the
// regression test of pages: it needs a QGuiApplication (offscreen will do).

#include "pages/PageBounds.h"
#include "pages/PageHtml.h"
#include "pages/WordPages.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QString>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cmath>
#include <utility>
#include <vector>

namespace robustness {

// Every picture an empty one and every style sheet empty, as the view makes
// of what it does not show; nothing is read from the disk.
class PageDocument final : public QTextDocument
{
protected:
    QVariant loadResource(int type, const QUrl &) override
    {
        if (type == QTextDocument::ImageResource) {
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        return QStringLiteral("");
    }
};

// The deepest nesting of tables in the laid-out document.
inline int deepestTable(const QTextDocument &document)
{
    int deepest = 0;
    std::vector<std::pair<QTextFrame *, int>> frames { { document.rootFrame(), 0 } };
    while (!frames.empty()) {
        const auto [frame, depth] = frames.back();
        frames.pop_back();
        const int here = depth + (qobject_cast<QTextTable *>(frame) ? 1 : 0);
        deepest = qMax(deepest, here);
        for (QTextFrame *child : frame->childFrames())
            frames.emplace_back(child, here);
    }
    return deepest;
}

inline QString checkPageLayout(QByteArrayView bytes)
{
    using namespace urok;
    const QString shown = pageHtml(bytes);
    if (shown != boundPageLayout(browserLikeHtml(cutFarBeyondPageBounds(unwrapStyleSheets(decodePage(bytes))))))
        return QStringLiteral(
            "page: the view gets other text than decoding, unwrapping, cutting, rewriting and bounding give");
    PageDocument document;
    document.setHtml(shown);
    // The dictionary window's text width.
    document.setTextWidth(537);
    const QSizeF size = document.documentLayout()->documentSize();
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.height() < 0)
        return QStringLiteral("layout: the page has no finite size");
    const int deepest = deepestTable(document);
    if (deepest > urok::MaxTableNesting)
        return QStringLiteral("layout: tables nested %1 deep after bounding").arg(deepest);
    return {};
}

} // namespace robustness
