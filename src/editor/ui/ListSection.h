#pragma once

#include "editor/ui/EditorSection.h"

#include <QList>

class QLabel;
class QLineEdit;

namespace urok {

// «Вопросы» or «Предложения»: the header line and the 15 numbered items of
// a card list, with the rows the draws can show.
class ListSection final : public EditorSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListSection)

public:
    ListSection(LessonDraft *draft, CardList list, QWidget *parent = nullptr);

    QString sectionTitle() const override;
    void reload() override;
    // Line 1 is the header, line n + 1 item n.
    void showLine(const QString &file, int line) override;

private:
    void rowEdited();
    void showProblems();

    CardList m_list;
    QLineEdit *m_header;
    QList<QLineEdit *> m_items;
    QLabel *m_problems;
    bool m_showing = false;
};

} // namespace urok
