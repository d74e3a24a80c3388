#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace urok {

class PageView;

// What the dictionary and translation sections show for a page the editor
// did not write: the page as its window shows it, why it is not the
// editor's, and the teacher's three choices. Nothing here writes the page;
// replacing it is the section's business (replaceRequested()).
class ForeignPagePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForeignPagePanel)

public:
    explicit ForeignPagePanel(const QString &fileName, QWidget *parent = nullptr);

    // Shows the page of `lessonDir` afresh, with `reason` (why it is
    // foreign, a Russian sentence).
    void showPage(const QString &lessonDir, const QString &reason);

    PageView *view() const { return m_view; }

signals:
    void replaceRequested();

private:
    void openInWordProcessor();

    const QString m_fileName;
    QString m_path;
    QVBoxLayout *m_layout;
    QLabel *m_reason;
    PageView *m_view = nullptr;
    QPushButton *m_replace;
    QPushButton *m_keep;
    QPushButton *m_open;
    QLabel *m_note;
};

} // namespace urok
