/*
 * Shows the draft's dictionary page as a table and writes the table back as page bytes. reload()
 * reads the draft: a foreign page goes to the panel, any other to showTable(). Edits of cells and
 * rows end in writePage(), which hands the bytes to the draft and emits edited() only when nothing
 * is refused and the bytes differ. m_filling silences itemChanged while the code itself changes
 * cells. m_tableBytes tells reload() whether the table still stands for the draft's page.
 */
#include "editor/ui/DictionarySection.h"

#include "editor/ui/ForeignPagePanel.h"
#include "io/LessonFileNames.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

enum Column { EnglishColumn, RussianColumn, NoteColumn, ColumnCount };

// Gives -1 for a field that has no column. The table has no item there, so markRefusals() lists
// such a refusal under the table without colouring a cell.
int columnOf(PageField field)
{
    switch (field) {
    case PageField::English:
        return EnglishColumn;
    case PageField::Russian:
        return RussianColumn;
    case PageField::Note:
        return NoteColumn;
    case PageField::Title:
    case PageField::Paragraph:
        break;
    }
    return -1;
}

const QColor RefusedCell(255, 214, 214);

} // namespace

DictionarySection::DictionarySection(LessonDraft *draft, QWidget *parent)
    : EditorSection(draft, parent)
    , m_stack(new QStackedWidget(this))
    , m_tablePage(new QWidget(m_stack))
    , m_table(new QTableWidget(0, ColumnCount, m_tablePage))
    , m_add(new QPushButton(u"&Добавить строку"_s, m_tablePage))
    , m_remove(new QPushButton(u"&Удалить строку"_s, m_tablePage))
    , m_up(new QPushButton(u"В&ыше"_s, m_tablePage))
    , m_down(new QPushButton(u"&Ниже"_s, m_tablePage))
    , m_problems(new QLabel(m_tablePage))
    , m_foreign(new ForeignPagePanel(QString::fromLatin1(DictionaryPage), m_stack))
{
    setObjectName(u"dictionarySection"_s);
    m_table->setObjectName(u"dictionaryTable"_s);
    m_add->setObjectName(u"addRow"_s);
    m_remove->setObjectName(u"removeRow"_s);
    m_up->setObjectName(u"moveRowUp"_s);
    m_down->setObjectName(u"moveRowDown"_s);
    m_problems->setObjectName(u"dictionaryProblems"_s);

    // The column names are the page's own, as the refusals name them.
    m_table->setHorizontalHeaderLabels({ u"Слово"_s, u"Перевод"_s, u"Примечание"_s });
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Tab leaves the table for the buttons, in the order set below, instead of walking through the
    // cells.
    m_table->setTabKeyNavigation(false);

    m_add->setToolTip(u"Новая строка под текущей (Insert)"_s);
    m_remove->setToolTip(u"Удалить текущую строку (Ctrl+Delete)"_s);
    m_up->setToolTip(u"Поднять текущую строку (Alt+Вверх)"_s);
    m_down->setToolTip(u"Опустить текущую строку (Alt+Вниз)"_s);
    const auto key = [this](QKeySequence keys, auto slot) {
        auto *shortcut = new QShortcut(keys, m_table, this, slot);
        // Inside the table only, a cell being edited included.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    };
    key(QKeySequence(Qt::Key_Insert), &DictionarySection::addRow);
    key(QKeySequence(Qt::CTRL | Qt::Key_Delete), &DictionarySection::removeRow);
    key(QKeySequence(Qt::ALT | Qt::Key_Up), [this] { moveRow(-1); });
    key(QKeySequence(Qt::ALT | Qt::Key_Down), [this] { moveRow(1); });

    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(u"color: #a00000"_s);
    m_problems->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_up);
    buttons->addWidget(m_down);
    buttons->addStretch();

    auto *tableLayout = new QVBoxLayout(m_tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_table, 1);
    tableLayout->addWidget(m_problems);
    tableLayout->addLayout(buttons);
    setTabOrder(m_table, m_add);
    setTabOrder(m_add, m_remove);
    setTabOrder(m_remove, m_up);
    setTabOrder(m_up, m_down);

    m_stack->addWidget(m_tablePage);
    m_stack->addWidget(m_foreign);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(m_add, &QPushButton::clicked, this, &DictionarySection::addRow);
    connect(m_remove, &QPushButton::clicked, this, &DictionarySection::removeRow);
    connect(m_up, &QPushButton::clicked, this, [this] { moveRow(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveRow(1); });
    // This fires for a change of colour or tooltip as well as of text, so code that touches items
    // has to set m_filling first.
    connect(m_table, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            writePage();
    });
    connect(m_table, &QTableWidget::currentCellChanged, this, &DictionarySection::updateButtons);
    connect(m_foreign, &ForeignPagePanel::replaceRequested, this, [this] {
        // The rows the page holds are the table's start, and the table is
        // the page from now on.
        showTable(readDictionaryPage(this->draft()->page(DraftPage::Dictionary)).page.rows);
        m_ownPage = true;
        // Builds the page from the cells, so the table has to be filled before this call.
        writePage();
        m_table->setFocus();
    });

    reload();
}

QString DictionarySection::sectionTitle() const
{
    return u"Словарь"_s;
}

void DictionarySection::reload()
{
    const QByteArray bytes = draft()->page(DraftPage::Dictionary);
    // Equal bytes mean nobody else changed the page, so the cells stay as typed, refused ones
    // included. Without this test a reload would put the last page that could be written over
    // them.
    if (m_showingTable && bytes == m_tableBytes) {
        // The heading names the lesson: a new title is written into a page
        // that is the editor's own.
        if (m_ownPage && m_pageTitle != draft()->title())
            writePage();
        return;
    }
    const DictionaryReading reading = readDictionaryPage(bytes);
    // Set for a foreign page too: if the teacher turns it into a table and the first write is
    // refused, these bytes still match the draft and reload() keeps the table.
    m_tableBytes = bytes;
    m_pageTitle = reading.page.title;
    // Empty bytes don't count as the editor's own page, so a new title alone doesn't make reload()
    // write a page into a lesson that has none.
    m_ownPage = reading.origin == PageOrigin::Editor && !bytes.isEmpty();
    if (reading.origin == PageOrigin::Foreign) {
        m_showingTable = false;
        m_foreign->showPage(draft()->folder(), reading.reason);
        m_stack->setCurrentWidget(m_foreign);
        return;
    }
    showTable(reading.page.rows);
}

void DictionarySection::showTable(const QList<DictionaryRow> &rows)
{
    // Each setItem() emits itemChanged; unguarded, the first one would write a half-filled table
    // into the draft.
    m_filling = true;
    m_table->clearContents();
    m_table->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const DictionaryRow &row = rows.at(i);
        m_table->setItem(i, EnglishColumn, new QTableWidgetItem(row.english));
        m_table->setItem(i, RussianColumn, new QTableWidgetItem(row.russian));
        m_table->setItem(i, NoteColumn, new QTableWidgetItem(row.note));
    }
    if (!rows.isEmpty())
        m_table->setCurrentCell(0, EnglishColumn);
    m_filling = false;
    m_refusals.clear();
    markRefusals();
    m_showingTable = true;
    m_stack->setCurrentWidget(m_tablePage);
    updateButtons();
}

// Takes the rows in table order, blank ones included; a cell without an item counts as empty text.
QList<DictionaryRow> DictionarySection::rows() const
{
    const auto text = [this](int row, int column) {
        const QTableWidgetItem *item = m_table->item(row, column);
        return item ? item->text() : QString();
    };
    QList<DictionaryRow> rows;
    for (int i = 0; i < m_table->rowCount(); ++i)
        rows.append({ text(i, EnglishColumn), text(i, RussianColumn), text(i, NoteColumn) });
    return rows;
}

void DictionarySection::writePage()
{
    const QString title = draft()->title();
    const PageBytes out = dictionaryPageBytes({ title, rows() });
    m_refusals = out.refusals;
    markRefusals();
    // On a refusal m_tableBytes stays as it was, like the draft's page, so the two still match and
    // reload() leaves the typed cells alone.
    if (!out.ok())
        return;
    m_pageTitle = title;
    // Set before edited() goes out, so that a reload() called in answer finds equal bytes and
    // doesn't refill the table under the cursor.
    m_tableBytes = out.bytes;
    if (out.bytes == draft()->page(DraftPage::Dictionary))
        return;
    draft()->setPage(DraftPage::Dictionary, out.bytes);
    emit edited();
}

void DictionarySection::markRefusals()
{
    // Colours and tooltips emit itemChanged too, which would call writePage() and come back here
    // without end. The former value is restored at the end, so a caller that is filling stays
    // guarded.
    const bool filling = std::exchange(m_filling, true);
    for (int row = 0; row < m_table->rowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            if (QTableWidgetItem *item = m_table->item(row, column)) {
                // Old marks go first, since a cell mended since then is no longer among the
                // refusals.
                item->setData(Qt::BackgroundRole, QVariant());
                item->setToolTip(QString());
            }
    QStringList reasons;
    for (const PageRefusal &refusal : std::as_const(m_refusals)) {
        reasons << refusal.reason;
        // Refusals count rows from 1: row 3 is table row 2.
        QTableWidgetItem *item = m_table->item(refusal.row - 1, columnOf(refusal.field));
        if (!item)
            continue;
        item->setBackground(RefusedCell);
        item->setToolTip(refusal.reason);
    }
    m_filling = filling;
    if (reasons.isEmpty()) {
        m_problems->hide();
        return;
    }
    m_problems->setText(u"Словарь не записывается, пока это не исправлено:\n"_s + reasons.join(u'\n'));
    m_problems->show();
}

void DictionarySection::addRow()
{
    if (!m_showingTable)
        return;
    commitOpenCell();
    // With row 1 current the new row becomes row 2; with no current row it goes to the end.
    const int row = m_table->currentRow() < 0 ? m_table->rowCount() : m_table->currentRow() + 1;
    m_filling = true;
    m_table->insertRow(row);
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setItem(row, column, new QTableWidgetItem);
    m_filling = false;
    m_table->setCurrentCell(row, EnglishColumn);
    m_table->setFocus();
    // The cells were put in under m_filling, so no signal has written the page yet.
    writePage();
}

void DictionarySection::removeRow()
{
    const int row = m_table->currentRow();
    if (!m_showingTable || row < 0)
        return;
    const int column = qMax(0, m_table->currentColumn());
    m_table->removeRow(row);
    // The row that moves up into the gap becomes current, or the new last one: removing row 3 of
    // rows 0 to 3 leaves three rows, and min(3, 2) gives row 2.
    if (m_table->rowCount() > 0)
        m_table->setCurrentCell(qMin(row, m_table->rowCount() - 1), column);
    writePage();
    // The current cell can keep its place while the row count drops, and the state of m_down
    // depends on both.
    updateButtons();
}

// Swaps the current row with the one `by` rows away, -1 being up. The range is tested here because
// the shortcuts work whether or not the buttons are enabled.
void DictionarySection::moveRow(int by)
{
    const int row = m_table->currentRow();
    const int to = row + by;
    if (!m_showingTable || row < 0 || to < 0 || to >= m_table->rowCount())
        return;
    commitOpenCell();
    const int column = qMax(0, m_table->currentColumn());
    m_filling = true;
    for (int c = 0; c < ColumnCount; ++c) {
        // Both items are taken out before either is put back: setItem() deletes an item it
        // replaces, while takeItem() hands it over alive.
        QTableWidgetItem *from = m_table->takeItem(row, c);
        QTableWidgetItem *other = m_table->takeItem(to, c);
        m_table->setItem(row, c, other);
        m_table->setItem(to, c, from);
    }
    m_filling = false;
    // The current cell follows the moved row, so pressing the key again carries the same row
    // further.
    m_table->setCurrentCell(to, column);
    writePage();
}

// A key pressed while a cell is being edited acts on what was typed in it.
void DictionarySection::commitOpenCell()
{
    // An open cell editor is a child of the table's viewport; with the focus anywhere else there
    // is nothing to commit.
    QWidget *editor = QApplication::focusWidget();
    if (!editor || editor->parentWidget() != m_table->viewport())
        return;
    QAbstractItemDelegate *delegate = m_table->itemDelegate();
    // Committing comes before closing, or the typed text would be lost. It changes the item, so
    // writePage() may already run here, before the caller touches the rows.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor);
}

// With no current row, -1 turns all three off. A single row can be removed but not moved: 0 > 0
// and 0 + 1 < 1 are both false.
void DictionarySection::updateButtons()
{
    const int row = m_table->currentRow();
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row + 1 < m_table->rowCount());
}

} // namespace urok
