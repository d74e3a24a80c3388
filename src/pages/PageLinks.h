#pragma once

#include <QString>
#include <QUrl>

namespace urok {

// What a click on a link in a lesson page does.
struct PageLink
{
    enum class Action {
        Ignore, // not followed; nothing is opened or run
        ShowPage, // another page of the lesson, in the same view
        ShowAnchor, // a place on the page shown
        OpenInBrowser, // a web address, in the desktop's browser
    };

    Action action = Action::Ignore;
    QString page; // ShowPage: the page's full path
    QString anchor; // ShowPage, ShowAnchor: the place on the page, if any
    QUrl url; // OpenInBrowser
};

// Decides a link of the page at `currentPage`: only HTML pages inside the
// lesson directory (or below it) are shown, only http and https addresses go
// to the browser, and everything else is ignored. A link to translate.htm is
// followed only from translate.htm itself.
PageLink resolvePageLink(const QUrl &link, const QString &currentPage, const QString &lessonDir);

// True when `path`, with links followed and ".." resolved, lies inside `dir`.
// The file itself need not exist.
bool isInsideDirectory(const QString &path, const QString &dir);

// `path` with every existing part resolved: the canonical path of its
// nearest existing ancestor (the file itself, if it exists) and the rest as
// written.
QString resolvedFilePath(const QString &path);

// A local file with no host: no network share, no remote scheme.
bool isLocalFileUrl(const QUrl &url);

} // namespace urok
