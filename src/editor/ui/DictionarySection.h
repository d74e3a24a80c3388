#pragma once

#include "editor/EditorPages.h"
#include "editor/ui/EditorSection.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace urok {

class ForeignPagePanel;

// «Словарь»: slovar1.htm as a table of English, Russian and a note, written
// into the draft at every change. A page the editor did not write is shown
// as it is, and becomes the table only when the teacher says so.
class DictionarySection final : public EditorSection
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DictionarySection)

public:
    explicit DictionarySection(LessonDraft *draft, QWidget *parent = nullptr);

    QString sectionTitle() const override;
    void reload() override;

    // What keeps the table from being written now. While there is any, the
    // draft holds the page as it last could be written.
    const QList<PageRefusal> &refusals() const { return m_refusals; }

private:
    void showTable(const QList<DictionaryRow> &rows);
    QList<DictionaryRow> rows() const;
    void writePage();
    void markRefusals();
    void addRow();
    void removeRow();
    void moveRow(int by);
    void commitOpenCell();
    void updateButtons();

    QStackedWidget *m_stack;
    QWidget *m_tablePage;
    QTableWidget *m_table;
    QPushButton *m_add;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
    QLabel *m_problems;
    ForeignPagePanel *m_foreign;

    // The draft's bytes the table stands for: while the draft holds them,
    // reload() keeps the table as typed (a refused cell too).
    QByteArray m_tableBytes;
    bool m_showingTable = false;
    // The page is the editor's own and names the lesson in its heading.
    bool m_ownPage = false;
    QString m_pageTitle;
    QList<PageRefusal> m_refusals;
    bool m_filling = false;
};

} // namespace urok
