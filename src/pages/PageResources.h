#pragma once

#include <QString>
#include <QUrl>

namespace urok {

// Where an image or style sheet that a page names comes from. The page
// window loads only files of this computer; the lesson check warns of the
// rest by the same rule.
struct PageResource
{
    enum class Source {
        Embedded, // a data: URL, which holds its bytes itself; no file is read
        Elsewhere, // a web address, a network share, another scheme: never loaded
        LocalFile, // `file`
    };

    Source source = Source::Elsewhere;
    // LocalFile: the file that is read, resolved against the page, with links
    // followed, and without the query or fragment of the URL, so that
    // "p.png?1" and "p.png?2" are one file. Empty for a URL that names no
    // path ("file:").
    QString file;
};

// Decides `name` as written on the page at `currentPage`.
PageResource pageResource(const QUrl &name, const QString &currentPage);

// The file the page window reads for `name`: the LocalFile's file, empty
// for anything else.
QString pageResourceFile(const QUrl &name, const QString &currentPage);

} // namespace urok
