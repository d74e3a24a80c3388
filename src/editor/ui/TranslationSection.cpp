/*
 * Shows the Russian translation beside the lesson's English paragraphs in a table and keeps the
 * draft's translation page in step with it. reload() reads the draft and shows either the table
 * or, for a foreign page, the panel that offers to replace it. A cell edit reaches writePage(),
 * which stores the new page bytes in the draft and emits edited(), or marks the refused cells and
 * leaves the draft alone. m_filling keeps the code's own cell changes from counting as edits, and
 * m_tableBytes tells whether the draft still holds the page the table stands for.
 */
#include "editor/ui/TranslationSection.h"

#include "console/TeacherText.h"

#include "editor/ui/ForeignPagePanel.h"
#include "io/LessonFileNames.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

enum Column { EnglishColumn, RussianColumn };

const QColor RefusedCell(255, 214, 214);
const QColor EnglishCell(242, 242, 242);

// A paragraph is typed in a box as tall as its cell, which wraps it; Enter
// ends the paragraph, since the page writes it as one line, and Tab leaves.
class ParagraphDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QPlainTextEdit(parent);
        edit->setTabChangesFocus(true);
        // The text stays where the cell showed it.
        edit->setFrameShape(QFrame::NoFrame);
        edit->document()->setDocumentMargin(2);
        return edit;
    }

protected:
    // A plain text edit would take Enter as a new line, so the key is caught before the editor
    // sees it. The commit comes before the close, while the editor still holds the text, and
    // changes the item, which leads to writePage().
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QPlainTextEdit *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

QTableWidgetItem *englishItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setBackground(EnglishCell);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    return item;
}

} // namespace

// m_stack and m_tablePage are parents of later members. Members are initialised in the order the
// class declares them, so these two must stay declared first.
TranslationSection::TranslationSection(LessonDraft *draft, QWidget *parent)
    : EditorSection(draft, parent)
    , m_stack(new QStackedWidget(this))
    , m_tablePage(new QWidget(m_stack))
    , m_counts(new QLabel(m_tablePage))
    , m_table(new QTableWidget(0, 2, m_tablePage))
    , m_problems(new QLabel(m_tablePage))
    , m_foreign(new ForeignPagePanel(QString::fromLatin1(TranslationPage), m_stack))
{
    setObjectName(u"translationSection"_s);
    m_counts->setObjectName(u"translationCounts"_s);
    m_table->setObjectName(u"translationTable"_s);
    m_problems->setObjectName(u"translationProblems"_s);

    m_table->setHorizontalHeaderLabels({ u"Текст"_s, u"Перевод"_s });
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setWordWrap(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_table->setTabKeyNavigation(false);
    m_table->setItemDelegateForColumn(RussianColumn, new ParagraphDelegate(m_table));

    for (QLabel *label : { m_counts, m_problems }) {
        label->setWordWrap(true);
        label->setStyleSheet(u"color: #a00000"_s);
        label->hide();
    }

    auto *tableLayout = new QVBoxLayout(m_tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_counts);
    tableLayout->addWidget(m_table, 1);
    tableLayout->addWidget(m_problems);

    m_stack->addWidget(m_tablePage);
    m_stack->addWidget(m_foreign);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // itemChanged also fires when code sets an item or its colour, so without the m_filling test,
    // filling the table would write half-filled pages into the draft.
    connect(m_table, &QTableWidget::itemChanged, this, [this] {
        if (!m_filling)
            writePage();
    });
    // What could be read from the foreign page is written back at once, so the replacement does
    // not wait for a first edit. The English rows come from m_english, which reload() sets before
    // it shows the panel.
    connect(m_foreign, &ForeignPagePanel::replaceRequested, this, [this] {
        const TranslationReading reading = readTranslationPage(this->draft()->page(DraftPage::Translation));
        showTable(reading.page.title, reading.page.paragraphs, int(reading.page.paragraphs.size()));
        writePage();
        m_table->setFocus();
    });

    reload();
}

QString TranslationSection::sectionTitle() const
{
    return u"Перевод"_s;
}

void TranslationSection::reload()
{
    const QByteArray bytes = draft()->page(DraftPage::Translation);
    // The draft still holds the bytes this table stands for, so the rows are kept as typed,
    // including refused text that exists only in the cells. Reading the page again would lose it.
    if (m_showingTable && bytes == m_tableBytes) {
        // The translations stay in their rows: beside the same paragraph
        // when the count is the same.
        const QStringList russian = russianParagraphs();
        const int before = int(m_english.size());
        m_english = lessonTextParagraphs(draft()->lines());
        const bool sameCount = before == m_english.size();
        // With equal counts the earlier page count is passed on, so a mismatch already announced
        // stays announced. Otherwise the old count differs from the new one, so showTable() shows
        // m_counts and the text set below only changes its wording. If 5 paragraphs become 3,
        // translations 4 and 5 stay in rows without English.
        showTable(russianTitle(), russian, sameCount ? m_pageParagraphs : before);
        if (!sameCount)
            m_counts->setText(u"Абзацев в тексте теперь %1, а было %2: переводы остались в прежнем порядке. "
                              u"Проверьте, что каждый перевод стоит рядом со своим абзацем."_s.arg(m_english.size())
                                  .arg(before));
        return;
    }
    m_english = lessonTextParagraphs(draft()->lines());
    const TranslationReading reading = readTranslationPage(bytes);
    m_tableBytes = bytes;
    if (reading.origin == PageOrigin::Foreign) {
        // Makes the next reload read the page afresh, although m_tableBytes already equals it.
        m_showingTable = false;
        m_foreign->showPage(draft()->folder(), reading.reason);
        m_stack->setCurrentWidget(m_foreign);
        return;
    }
    // An empty or unfilled page has no count of its own to compare, so the text's count is used
    // and no mismatch is announced.
    const int pageParagraphs = bytes.isEmpty() || reading.origin == PageOrigin::Unfilled
        ? int(m_english.size())
        : int(reading.page.paragraphs.size());
    showTable(reading.page.title, reading.page.paragraphs, pageParagraphs);
}

// `pageParagraphs`: how many the translation had, said when it is not the
// text's count.
void TranslationSection::showTable(const QString &title, const QStringList &russian, int pageParagraphs)
{
    m_filling = true;
    m_pageParagraphs = pageParagraphs;
    // Row 0 is the title and the paragraph with index i sits in row i + 1. The longer list
    // decides: 3 English and 5 Russian paragraphs give 6 rows, and value(i) yields an empty string
    // past the end of the shorter list.
    const int rows = int(qMax(m_english.size(), russian.size()));
    m_table->clearContents();
    m_table->setRowCount(rows + 1);
    QStringList numbers { u"Заголовок"_s };
    m_table->setItem(0, EnglishColumn, englishItem(draft()->title()));
    m_table->setItem(0, RussianColumn, new QTableWidgetItem(title));
    for (int i = 0; i < rows; ++i) {
        numbers << QString::number(i + 1);
        QTableWidgetItem *english = englishItem(m_english.value(i));
        if (i >= m_english.size()) {
            english->setText(u"(в тексте нет этого абзаца)"_s);
            english->setForeground(Qt::darkGray);
        }
        m_table->setItem(i + 1, EnglishColumn, english);
        auto *translation = new QTableWidgetItem(russian.value(i));
        translation->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_table->setItem(i + 1, RussianColumn, translation);
    }
    m_table->setVerticalHeaderLabels(numbers);
    m_table->setCurrentCell(0, RussianColumn);
    m_filling = false;

    if (pageParagraphs != m_english.size()) {
        m_counts->setText(u"Абзацев в тексте: %1, в переводе: %2. "
                          u"Проверьте, что каждый перевод стоит рядом со своим абзацем; "
                          u"перевод без абзаца слева можно стереть."_s.arg(m_english.size())
                              .arg(pageParagraphs));
        m_counts->show();
    } else {
        m_counts->hide();
    }
    m_refusals.clear();
    markRefusals();
    m_showingTable = true;
    m_stack->setCurrentWidget(m_tablePage);
}

QString TranslationSection::russianTitle() const
{
    const QTableWidgetItem *item = m_table->item(0, RussianColumn);
    return item ? item->text() : QString();
}

QStringList TranslationSection::russianParagraphs() const
{
    QStringList paragraphs;
    for (int row = 1; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *item = m_table->item(row, RussianColumn);
        paragraphs << (item ? item->text() : QString());
    }
    return paragraphs;
}

void TranslationSection::writePage()
{
    // One paragraph for each of the text's; past them, only what holds a
    // translation, which is the teacher's to move or clear.
    QStringList paragraphs = russianParagraphs();
    // With 3 English paragraphs and 5 Russian ones, an empty fifth after a filled fourth leaves 4.
    // Empty ones before a filled one stay, so that the later ones keep their position.
    while (paragraphs.size() > m_english.size() && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    const PageBytes out = translationPageBytes({ russianTitle(), paragraphs });
    m_refusals = out.refusals;
    markRefusals();
    if (!out.ok())
        return;
    // Set before setPage() and edited(), so that a reload they may lead to finds matching bytes
    // and keeps the rows.
    m_tableBytes = out.bytes;
    if (out.bytes == draft()->page(DraftPage::Translation))
        return;
    draft()->setPage(DraftPage::Translation, out.bytes);
    emit edited();
}

// Removes the marks of the last attempt before setting the current ones, so it must run after a
// successful write too. Refusals name table rows, with the title at 0. If two name the same row,
// its tooltip holds the later reason while the label lists both.
void TranslationSection::markRefusals()
{
    // Colouring a cell fires itemChanged, which would call writePage() and this method again. The
    // old value is put back afterwards, so a caller that is itself filling stays guarded.
    const bool filling = std::exchange(m_filling, true);
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (QTableWidgetItem *item = m_table->item(row, RussianColumn)) {
            item->setData(Qt::BackgroundRole, QVariant());
            item->setToolTip(QString());
        }
    QStringList reasons;
    for (const PageRefusal &refusal : std::as_const(m_refusals)) {
        reasons << refusal.reason;
        if (QTableWidgetItem *item = m_table->item(refusal.row, RussianColumn)) {
            item->setBackground(RefusedCell);
            item->setToolTip(refusal.reason);
        }
    }
    m_filling = filling;
    if (reasons.isEmpty()) {
        m_problems->hide();
        return;
    }
    m_problems->setText(u"Перевод не записывается, пока это не исправлено:\n"_s + reasons.join(u'\n'));
    m_problems->show();
}

} // namespace urok
