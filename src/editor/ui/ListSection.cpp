/*
 * Edits one card list as a header field above a column of numbered fields, both held against the
 * shared draft. An edit in a field makes rowEdited gather all the fields into one whole list,
 * store it in the draft, redraw the problems from the draft and only then emit edited. reload
 * carries data the other way, from the draft into the fields. The fields' order ties it together:
 * item n sits at index n - 1 of m_items and of the draft's items, and a problem's row n means that
 * same item, with row 0 for the header.
 */
#include "editor/ui/ListSection.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace urok {

ListSection::ListSection(LessonDraft *draft, CardList list, QWidget *parent)
    : EditorSection(draft, parent)
    , m_list(list)
    , m_header(new QLineEdit(this))
    , m_problems(new QLabel(this))
{
    const bool questions = list == CardList::Questions;
    setObjectName(questions ? u"questionsSection"_s : u"sentencesSection"_s);
    m_header->setObjectName(u"header"_s);
    m_problems->setObjectName(u"problems"_s);
    m_problems->setWordWrap(true);
    m_problems->setStyleSheet(u"color: rgb(192, 0, 0)"_s);
    m_problems->setVisible(false);

    // The draws of tasks 2 and 3 never reach some rows: the teacher is told
    // which, so that the lesson's best items are where a student sees them.
    auto *note = new QLabel(questions
            ? u"Задание 2 показывает два вопроса, выбранных наугад из вопросов 1–10; вопросы 11–15 не "
              u"показываются никогда."_s
            : u"Задание 3 показывает два предложения: первое выбирается наугад из предложений 1–10, второе — из "
              u"предложений 1–15, так что предложения 11–15 бывают только вторыми."_s,
        this);
    note->setObjectName(u"note"_s);
    note->setWordWrap(true);

    // Made without a parent; the scroll area below takes ownership through setWidget.
    auto *rows = new QWidget;
    auto *grid = new QGridLayout(rows);
    auto *headerLabel = new QLabel(u"&Заголовок:"_s, rows);
    headerLabel->setBuddy(m_header);
    grid->addWidget(headerLabel, 0, 0);
    grid->addWidget(m_header, 0, 1);
    const int shownToAll = 10;
    QWidget *previous = m_header;
    for (int n = 1; n <= int(CardItems().size()); ++n) {
        auto *item = new QLineEdit(rows);
        item->setObjectName(u"item%1"_s.arg(n));
        // Rows no draw shows, or only second, are set apart.
        const bool unseen = questions && n > shownToAll;
        // A mnemonic is a single key, so only items 1 to 9 get one: 9 gives "&9)", reached with
        // Alt+9, while 10 gives a plain "10)".
        auto *label = new QLabel(n < 10 ? u"&%1)"_s.arg(n) : u"%1)"_s.arg(n), rows);
        label->setBuddy(item);
        if (n > shownToAll)
            label->setToolTip(questions ? u"Этот вопрос не показывается"_s : u"Только как второе предложение"_s);
        // Only the label is greyed; the field itself stays editable and its text still goes into
        // the draft.
        if (unseen)
            label->setEnabled(false);
        grid->addWidget(label, n, 0, Qt::AlignRight);
        grid->addWidget(item, n, 1);
        // Both widgets must already be in the same window for this. Adding the header to the grid
        // has moved it into rows, so the chain runs header, item 1, item 2 and on.
        setTabOrder(previous, item);
        previous = item;
        m_items << item;
        connect(item, &QLineEdit::textEdited, this, &ListSection::rowEdited);
    }
    grid->setRowStretch(int(CardItems().size()) + 1, 1);
    connect(m_header, &QLineEdit::textEdited, this, &ListSection::rowEdited);

    auto *scroll = new QScrollArea(this);
    scroll->setWidget(rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_problems);
    reload();
}

QString ListSection::sectionTitle() const
{
    return m_list == CardList::Questions ? u"Вопросы"_s : u"Предложения"_s;
}

void ListSection::reload()
{
    m_showing = true;
    const DraftList list = draft()->list(m_list);
    // setText moves the cursor to the end and drops the undo history, so a field that already
    // holds the draft's text is left alone.
    if (m_header->text() != list.header)
        m_header->setText(list.header);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->text() != list.items.at(size_t(i)))
            m_items.at(i)->setText(list.items.at(size_t(i)));
    }
    m_showing = false;
    showProblems();
}

void ListSection::rowEdited()
{
    if (m_showing)
        return;
    DraftList list;
    list.header = m_header->text();
    for (qsizetype i = 0; i < m_items.size(); ++i)
        list.items[size_t(i)] = m_items.at(i)->text();
    // The draft must have the new list before showProblems runs, because the problems are read
    // back from the draft.
    draft()->setList(m_list, list);
    showProblems();
    emit edited();
}

void ListSection::showProblems()
{
    const DraftPart part = m_list == CardList::Questions ? DraftPart::Questions : DraftPart::Sentences;
    QStringList lines;
    // Runs parallel to lines: bad.at(i) is the row that lines.at(i) speaks of.
    QList<int> bad;
    for (const DraftProblem &problem : draft()->problems()) {
        if (problem.part != part)
            continue;
        lines << problem.place() + u": "_s + problem.reason;
        bad << problem.row;
    }
    // The row that holds one is framed red and says why.
    for (int row = 0; row <= int(m_items.size()); ++row) {
        QLineEdit *edit = row == 0 ? m_header : m_items.at(row - 1);
        const bool wrong = bad.contains(row);
        edit->setStyleSheet(wrong ? u"QLineEdit { border: 2px solid rgb(192, 0, 0) }"_s : QString());
        QString tip;
        for (qsizetype i = 0; i < bad.size(); ++i) {
            if (bad.at(i) == row)
                tip += (tip.isEmpty() ? QString() : u"\n"_s) + lines.at(i);
        }
        edit->setToolTip(tip);
    }
    m_problems->setText(lines.join(u'\n'));
    m_problems->setVisible(!lines.isEmpty());
}

void ListSection::showLine(const QString &file, int line)
{
    Q_UNUSED(file);
    QLineEdit *edit = line <= 1 ? m_header : m_items.value(line - 2, nullptr);
    if (!edit)
        return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

} // namespace urok
