#pragma once

#include "pages/PagePictures.h"

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QTextBrowser>

namespace urok {

// The HTML view of the page windows. It shows local lesson pages only: it
// runs no scripts, loads nothing from the network and follows a link only to
// another page of the lesson; web addresses go to the desktop's browser.
class PageView final : public QTextBrowser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageView)

public:
    explicit PageView(const QString &lessonDir, QWidget *parent = nullptr);

    // Displays the page at `fullPath`, afresh even if it is the one shown. A
    // page that cannot be read shows one short line naming it instead.
    void navigate(const QString &fullPath);

    // The page last asked for, shown or not.
    QString currentPage() const { return m_page; }

    // The page's text as a screen reader is to read it: the document's
    // characters one for one, so that offsets are cursor positions, with a
    // tab before every table cell but a row's first and a line end for every
    // other break (paragraphs, line breaks, rows, the edges of frames).
    const QString &readingText() const;

    // The pixels the pictures of the page shown may take once decoded, as
    // its budget has admitted them.
    qint64 picturePixels() const { return m_budget.usedPixels(); }

public slots:
    // What a click on a link does.
    void followLink(const QUrl &link);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap picture(const QString &file);
    QString styleSheet(const QString &file);

    const QString m_lessonDir;
    QString m_page;
    // What the page shown has loaded, by file: every picture decoded once
    // and shared by all the names that lead to it, within the page's budget.
    QHash<QString, QPixmap> m_pictures;
    PageImageBudget m_budget;
    mutable QString m_readingText;
    mutable bool m_readingTextStale = true;
    QSet<QString> m_styleSheets;
    qint64 m_styleSheetBytes = 0;
    // Shown for a picture that is not shown: an empty resource would make
    // the text layout read the file itself, past every bound above.
    QPixmap m_nothing;
};

} // namespace urok
