#pragma once

#include "console/LessonCheck.h"
#include "editor/ui/EditorSection.h"

#include <QList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace urok {

// «Проверка»: what the lesson check finds in the folder as last saved, one
// finding a row; activating one asks the window to show its place.
class CheckSection final : public EditorSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckSection)

public:
    explicit CheckSection(LessonDraft *draft, QWidget *parent = nullptr);

    static QString title() { return QStringLiteral("Проверка"); }
    QString sectionTitle() const override { return title(); }
    // Checks the folder again.
    void reload() override;

    const QList<LessonFinding> &findings() const { return m_findings; }

    // The section that edits a lesson file ("tt.dll" is «Текст»); empty for a
    // file no section edits (a grammar page).
    static QString sectionOf(const QString &file);

signals:
    // The window opens section `sectionTitle` at `line` of its file (0: the
    // file as a whole).
    void showPlace(const QString &sectionTitle, int line, const QString &file);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void check();
    void activated(QListWidgetItem *item);

    bool m_checked = false;
    QList<LessonFinding> m_findings;
    QLabel *m_summary = nullptr;
    QLabel *m_unsaved = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_again = nullptr;
};

} // namespace urok
