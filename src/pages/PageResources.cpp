/*
 * Sorts the name of an image or style sheet into embedded, local or elsewhere, and reduces a local
 * one to a single resolved path. The second function only filters the result of the first, so both
 * follow one rule.
 */
#include "pages/PageResources.h"

#include "pages/PageLinks.h"

#include <QDir>

namespace urok {

PageResource pageResource(const QUrl &name, const QString &currentPage)
{
    PageResource resource;
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        resource.source = PageResource::Source::Embedded;
        return resource;
    }
    // Relative to the page, from this computer only.
    const QUrl url = name.isRelative() ? QUrl::fromLocalFile(currentPage).resolved(name) : name;
    // A web scheme, or a file URL with a host, leaves the source at Elsewhere.
    if (!isLocalFileUrl(url))
        return resource;
    resource.source = PageResource::Source::LocalFile;
    const QString path = url.toLocalFile();
    if (!path.isEmpty())
        resource.file = resolvedFilePath(QDir::cleanPath(path));
    return resource;
}

QString pageResourceFile(const QUrl &name, const QString &currentPage)
{
    const PageResource resource = pageResource(name, currentPage);
    return resource.source == PageResource::Source::LocalFile ? resource.file : QString();
}

} // namespace urok
