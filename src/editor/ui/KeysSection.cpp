/*
 * Shows the lesson text as clickable word labels and lets the teacher mark the words of five
 * grammar keys, once a password has been accepted. The view holds the marks of the category on
 * screen and signals each toggle; the section then copies them into its working set for that
 * category. Working marks reach the draft only through the save button, and differences from the
 * draft show as a star in the list. A reload runs in a fixed order: text, layout, marks, because
 * the marks are sized to the labels that the layout makes. The layout is redone whenever the
 * scroll area's viewport changes width.
 */
#include "editor/ui/KeysSection.h"

#include "editor/KeyRealign.h"
#include "exercises/GrammarHunt.h"
#include "reading/WordNavigation.h"
#include "teacher/ui/frmPASS4.h"
#include "widgets/Fonts.h"
#include "widgets/Twips.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace urok {

namespace {

// Categories count from 1, while list rows and m_working count from 0, hence the c - 1 below.
// m_working has five entries, so a larger count here would index past its end.
constexpr int KeyCount = 5;
constexpr int LabelHeightTwips = 300;
// The flow puts the title at the main window's text top; here the text
// starts just under the view's top edge.
constexpr float TopMarginTwips = 240;
// Subtracted from every label's top: a label the flow puts at flow::TextTop lands at 240 twips in
// this widget.
constexpr float FlowShift = flow::TextTop - TopMarginTwips;

// «1 слово», «3 слова», «5 слов».
QString wordsCount(int count)
{
    // The last two digits are tested before the last one, because 11 to 14 take the plural
    // whatever they end in: 21 gives «слово», 22 gives «слова», but 12 and 112 give «слов».
    const int lastTwo = count % 100;
    const int last = count % 10;
    const char *form = (lastTwo >= 11 && lastTwo <= 14) ? "слов"
        : last == 1                                     ? "слово"
        : (last >= 2 && last <= 4)                      ? "слова"
                                                        : "слов";
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(form));
}

// The start is moved by at most the size of the list, so an empty list of marks counts as 0
// instead of starting past its end.
int markCount(const KeyMarks &marks)
{
    // Label 0 is no word and is never judged.
    return int(std::count(marks.begin() + qMin<qsizetype>(1, marks.size()), marks.end(), true));
}

} // namespace

KeyTextView::KeyTextView(QWidget *parent)
    : QWidget(parent)
    , m_state(std::make_unique<SharedState>())
    , m_model([this](const QString &caption) { return measureCaption(caption); })
{
    setObjectName(QStringLiteral("keyText"));
    // The labels inherit the reading text's font, as in the main window.
    setFont(mainTextFont());
    // Takes the focus by Tab and by click; without a focus policy the arrows and Space would not
    // reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Текст урока"));
    setAccessibleDescription(QStringLiteral("стрелки — по словам, пробел — отметить"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

KeyTextView::~KeyTextView() = default;

// Each caption is measured once and its width in twips kept, since every change of width flows the
// whole text again. The cache is not cleared anywhere, so it holds good only while the font set in
// the constructor stays; a change of font would have to empty m_widths.
float KeyTextView::measureCaption(const QString &caption)
{
    auto it = m_widths.constFind(caption);
    if (it != m_widths.constEnd())
        return *it;
    const float width = pxToTwips(fontMetrics().horizontalAdvance(caption));
    m_widths.insert(caption, width);
    return width;
}

// Lines beyond SharedState::MaxWords are dropped. The marks are left alone here, so the caller
// gives them afterwards with setMarks().
void KeyTextView::setText(const QStringList &lines)
{
    SharedState &state = *m_state;
    const int count = int(qMin<qsizetype>(lines.size(), SharedState::MaxWords));
    // Every slot is written, the unused ones with an empty string, so that nothing of a longer
    // earlier text stays behind a shorter one.
    for (int k = 0; k < SharedState::MaxWords; ++k)
        state.Words[size_t(k)] = k < count ? lines[k] : QString();
    state.WordCount = qint16(count);
    m_focusWord = -1;
    // Forgetting the width makes layOutFor() work even when the widget is as wide as before;
    // otherwise its early return would leave the old text on screen.
    m_laidOutWidth = -1;
    layOutFor(width());
}

// The list is cut or filled with unmarked entries to one per label, so it should come after the
// layout. marksChanged() is not emitted: the marks come from the section, which need not copy them
// back.
void KeyTextView::setMarks(const KeyMarks &marks)
{
    m_marks = marks;
    m_marks.resize(qsizetype(m_text.size()), false);
    for (size_t i = 0; i < m_text.size(); ++i)
        showMark(int(i));
}

// Labels are reused by index, and only the surplus is created or deleted, so a resize keeps the
// marks and the keyboard's word. A width of zero or less, or the one already laid out, does
// nothing, which makes repeated calls cheap.
void KeyTextView::layOutFor(int width)
{
    if (width <= 0 || width == m_laidOutWidth)
        return;
    m_laidOutWidth = width;
    // A fresh flow at every width: the text always starts at the top here,
    // there is no band to keep.
    m_model = WordLabelModel([this](const QString &caption) { return measureCaption(caption); });
    layOutWords(m_model, *m_state, pxToTwips(width));
    const int wordCount = m_state->WordCount;
    // There is a label for index 0 and for each of the words 1 to WordCount, even where the model
    // made fewer; those without a model entry are hidden below. A text of 40 words has at least 41
    // labels.
    const size_t count = size_t(qMax(m_model.count(), wordCount + 1));
    while (m_text.size() < count) {
        auto *label = new WordLabel(int(m_text.size()), this);
        m_text.push_back(label);
    }
    // Deleting a child widget also takes it out of its parent, so the vector is the only other
    // place to clear.
    while (m_text.size() > count) {
        delete m_text.back();
        m_text.pop_back();
    }
    // Marks already made survive a new width; labels that are new start unmarked.
    m_marks.resize(qsizetype(count), false);
    const int height = twipsToPx(LabelHeightTwips);
    int bottom = 0;
    for (size_t i = 0; i < count; ++i) {
        WordLabel *label = m_text[i];
        if (int(i) >= m_model.count()) {
            label->hide();
            continue;
        }
        const WordLabelModel::Label &model = m_model.at(int(i));
        label->setText(model.caption);
        label->setGeometry(twipsToPx(model.left), twipsToPx(model.top - FlowShift), twipsToPx(model.width), height);
        label->setVisible(!model.caption.isEmpty());
        bottom = qMax(bottom, label->geometry().bottom());
        showMark(int(i));
    }
    // The scroll area resizes this widget to its viewport but not below its minimum height, so
    // this is what makes a long text scroll. The bottom margin equals the top one.
    setMinimumHeight(bottom + twipsToPx(TopMarginTwips));
    // The word has probably moved to another line, so its new place is announced and the section
    // scrolls to it.
    if (m_focusWord >= 0)
        emit focusWordMoved(m_text[size_t(m_focusWord)]->geometry());
}

void KeyTextView::showMark(int index)
{
    if (index < 0 || index >= int(m_text.size()))
        return;
    // An index past the end of the marks reads as false, that is, unmarked.
    const HuntMark mark = m_marks.value(index) ? HuntMark::Marked : HuntMark::Unmarked;
    const Rgb colour = mark == HuntMark::Marked ? HuntColours::Marked : HuntColours::Unmarked;
    WordLabel *label = m_text[size_t(index)];
    label->setColour(QColor::fromRgb(colour.rgb()));
    label->setMarked(mark == HuntMark::Marked);
    label->setAccessibleDescription(huntMarkDescription(mark));
}

// The one place where the teacher changes a mark. Indexes that isWord() refuses are left alone,
// and marksChanged() goes out after the change, because the section reads marks() in answer to it.
void KeyTextView::toggle(int index)
{
    if (!isWord(m_model, m_state->WordCount, index))
        return;
    m_marks[index] = !m_marks[index];
    showMark(index);
    emit marksChanged();
}

void KeyTextView::wordClicked(int index)
{
    toggle(index);
    // The keyboard goes on from the word last clicked.
    if (isWord(m_model, m_state->WordCount, index))
        setFocusWord(index);
}

// Takes the frame off the previous word before framing the new one, so that two words are not
// framed at once. An index of -1 means no word and announces nothing. The frame is drawn only
// while the view has the focus; focusInEvent() calls this again to draw it later.
void KeyTextView::setFocusWord(int index)
{
    if (m_focusWord >= 0 && m_focusWord < int(m_text.size()))
        m_text[size_t(m_focusWord)]->setFocusFrame(false);
    m_focusWord = index;
    if (index < 0)
        return;
    m_text[size_t(index)]->setFocusFrame(hasFocus());
    emit focusWordMoved(m_text[size_t(index)]->geometry());
}

void KeyTextView::showWord(int label)
{
    if (label < 0 || label >= int(m_text.size()))
        return;
    // The focus comes first, since focusInEvent() may pick a word of its own; the label asked for
    // then replaces it.
    setFocus(Qt::OtherFocusReason);
    setFocusWord(label);
}

void KeyTextView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const int wordCount = m_state->WordCount;
    int word = m_focusWord;
    // The word last used is kept if it is still a word. Otherwise the first word from label 1 on
    // is taken, or -1 when the text has none.
    if (!isWord(m_model, wordCount, word)) {
        word = -1;
        for (int i = 1; i <= wordCount && word < 0; ++i) {
            if (isWord(m_model, wordCount, i))
                word = i;
        }
    }
    setFocusWord(word);
}

void KeyTextView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Only the frame goes; m_focusWord stays, so the keyboard resumes at the same word when the
    // focus returns.
    if (m_focusWord >= 0)
        m_text[size_t(m_focusWord)]->setFocusFrame(false);
}

void KeyTextView::keyPressEvent(QKeyEvent *event)
{
    // The main window's keys for its reading text.
    static const std::pair<int, WordStep> steps[] = {
        { Qt::Key_Right, WordStep::Next },
        { Qt::Key_Left, WordStep::Previous },
        { Qt::Key_Home, WordStep::LineStart },
        { Qt::Key_End, WordStep::LineEnd },
        { Qt::Key_Down, WordStep::LineBelow },
        { Qt::Key_Up, WordStep::LineAbove },
    };
    // The keypad flag is masked out, so that the keypad's arrows and Enter work like the main
    // ones. With Shift, Ctrl or Alt held, or with no current word, the key goes on to QWidget,
    // which leaves it to the parent.
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if (held == Qt::NoModifier && m_focusWord >= 0) {
        for (const auto &[key, step] : steps) {
            if (event->key() == key) {
                event->accept();
                setFocusWord(stepWord(m_model, m_state->WordCount, m_focusWord, step));
                return;
            }
        }
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            toggle(m_focusWord);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

KeysSection::KeysSection(LessonDraft *draft, QWidget *parent)
    : EditorSection(draft, parent)
{
    setObjectName(QStringLiteral("keysSection"));
    // The controls must exist before reload(), which fills the view, the list and the labels.
    buildControls();
    reload();
}

KeysSection::KeysSection(LessonDraft *draft, PasswordSettings passwords, QWidget *parent)
    : KeysSection(draft, parent)
{
    // Set after the other constructor has run, which is early enough: askPassword() reads it when
    // the section is shown or the button pressed.
    m_passwords = std::move(passwords);
}

void KeysSection::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stack shows the page added first, so the locked page must stay at index 0 and the
    // marking page at index 1, the number askPassword() switches to.
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto *locked = new QWidget(m_pages);
    auto *lockedLayout = new QVBoxLayout(locked);
    m_lockNote = new QLabel(QStringLiteral("Ключи задания 4 открываются паролем задания 4."), locked);
    m_lockNote->setObjectName(QStringLiteral("lockNote"));
    m_lockNote->setWordWrap(true);
    m_lockNote->setTextFormat(Qt::PlainText);
    m_unlock = new QPushButton(QStringLiteral("&Ввести пароль…"), locked);
    m_unlock->setObjectName(QStringLiteral("unlock"));
    m_unlock->setAutoDefault(false);
    lockedLayout->addWidget(m_lockNote);
    lockedLayout->addWidget(m_unlock, 0, Qt::AlignLeft);
    lockedLayout->addStretch(1);
    m_pages->addWidget(locked);
    connect(m_unlock, &QPushButton::clicked, this, &KeysSection::askPassword);

    auto *open = new QWidget(m_pages);
    auto *openLayout = new QHBoxLayout(open);
    auto *side = new QVBoxLayout;
    auto *listCaption = new QLabel(QStringLiteral("&Категории:"), open);
    m_categories = new QListWidget(open);
    m_categories->setObjectName(QStringLiteral("categories"));
    listCaption->setBuddy(m_categories);
    for (int c = 1; c <= KeyCount; ++c)
        m_categories->addItem(huntCategoryName(c));
    // Wide enough for the longest name and its count, no wider.
    m_categories->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("страдательный залог — 999 слов *"))
        + 4 * fontMetrics().averageCharWidth());
    m_saveKey = new QPushButton(QStringLiteral("Со&хранить ключ"), open);
    m_saveKey->setObjectName(QStringLiteral("saveKey"));
    m_saveKey->setAutoDefault(false);
    side->addWidget(listCaption);
    side->addWidget(m_categories, 1);
    side->addWidget(m_saveKey);

    auto *main = new QVBoxLayout;
    m_scroll = new QScrollArea(open);
    m_scroll->setObjectName(QStringLiteral("keyTextScroll"));
    // The view follows the viewport's width, and the flow wraps to that width, so no horizontal
    // scroll bar is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view = new KeyTextView(m_scroll);
    m_scroll->setWidget(m_view);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_dropped = new QLabel(open);
    m_dropped->setObjectName(QStringLiteral("droppedMarks"));
    m_dropped->setWordWrap(true);
    // Plain text, so that characters such as < in a notice are shown and not read as markup.
    m_dropped->setTextFormat(Qt::PlainText);
    m_dropped->hide();
    main->addWidget(m_scroll, 1);
    main->addWidget(m_dropped);

    openLayout->addLayout(side);
    openLayout->addLayout(main, 1);
    m_pages->addWidget(open);
    setTabOrder(m_categories, m_view);
    setTabOrder(m_view, m_saveKey);

    connect(m_categories, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            chooseCategory(row + 1);
    });
    connect(m_view, &KeyTextView::marksChanged, this, [this] {
        // The view shows the marks of m_category alone, so the whole list replaces that category's
        // working copy; the other four keep theirs.
        m_working[size_t(m_category - 1)] = m_view->marks();
        showCounts();
    });
    // A vertical margin of one word's height around its centre brings the whole word into sight,
    // not just its middle line.
    connect(m_view, &KeyTextView::focusWordMoved, this,
        [this](const QRect &rect) { m_scroll->ensureVisible(rect.center().x(), rect.center().y(), 0, rect.height()); });
    connect(m_saveKey, &QPushButton::clicked, this, &KeysSection::saveKey_Click);
    // The flow follows the width the scroll area gives the text.
    m_scroll->viewport()->installEventFilter(this);
}

// Replaces the working marks of all five categories with the draft's, so marks not yet saved with
// the button are gone after this call.
void KeysSection::reload()
{
    LessonDraft *lesson = draft();
    for (int c = 1; c <= KeyCount; ++c)
        m_working[size_t(c - 1)] = lesson->keyMarks(c);
    m_view->setText(lesson->lines());
    m_view->layOutFor(m_scroll->viewport()->width());
    m_view->setMarks(m_working[size_t(m_category - 1)]);
    if (m_categories->currentRow() != m_category - 1)
        m_categories->setCurrentRow(m_category - 1);
    showCounts();
    showDropped();
}

void KeysSection::chooseCategory(int category)
{
    if (category < 1 || category > KeyCount)
        return;
    // Set before the list's row, because setCurrentRow() comes back here through
    // currentRowChanged. With 3 asked for, row 2 is set, the inner call finds the row right and
    // the recursion ends.
    m_category = category;
    if (m_categories->currentRow() != category - 1)
        m_categories->setCurrentRow(category - 1);
    m_view->setMarks(m_working[size_t(category - 1)]);
    showCounts();
}

QList<int> KeysSection::unsavedKeys() const
{
    QList<int> unsaved;
    // No marks can be made before the password opens the text, so a closed section reports nothing
    // and does not hold up the window's save.
    if (!m_open)
        return unsaved;
    for (int c = 1; c <= 5; ++c) {
        if (m_working[size_t(c - 1)] != draft()->keyMarks(c))
            unsaved << c;
    }
    return unsaved;
}

void KeysSection::showCounts()
{
    for (int c = 1; c <= KeyCount; ++c) {
        const KeyMarks &marks = m_working[size_t(c - 1)];
        // A star while the marks differ from the draft's key.
        const bool unsaved = marks != draft()->keyMarks(c);
        QListWidgetItem *item = m_categories->item(c - 1);
        item->setText(
            QStringLiteral("%1 — %2%3")
                .arg(huntCategoryName(c), wordsCount(markCount(marks)), unsaved ? QStringLiteral(" *") : QString()));
        item->setToolTip(unsaved ? QStringLiteral("Отметки не сохранены: нажмите «Сохранить ключ».") : QString());
    }
    // The button saves the shown category only, so it follows that one's state; another category's
    // unsaved marks appear as its star in the list.
    m_saveKey->setEnabled(m_working[size_t(m_category - 1)] != draft()->keyMarks(m_category));
}

void KeysSection::showDropped()
{
    QStringList notices;
    for (int c = 1; c <= KeyCount; ++c) {
        const QString notice = droppedMarksNotice(huntCategoryName(c), draft()->droppedMarks(c));
        if (!notice.isEmpty())
            notices << notice;
    }
    m_dropped->setText(notices.join(u'\n'));
    m_dropped->setVisible(!notices.isEmpty());
}

void KeysSection::saveKey_Click()
{
    draft()->setKeyMarks(m_category, m_working[size_t(m_category - 1)]);
    // What the draft holds now, cut or filled to the text.
    m_working[size_t(m_category - 1)] = draft()->keyMarks(m_category);
    showCounts();
    showDropped();
    // Sent last, when the draft already holds the key: the window reads the draft's modified state
    // in answer.
    emit edited();
}

void KeysSection::showEvent(QShowEvent *event)
{
    EditorSection::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored, and do not count as opening the section. After the first question the button is
    // the way to ask again.
    if (m_asked || event->spontaneous())
        return;
    m_asked = true;
    // Asked once the section is on screen, so that the box stands over it.
    QMetaObject::invokeMethod(this, &KeysSection::askPassword, Qt::QueuedConnection);
}

bool KeysSection::eventFilter(QObject *watched, QEvent *event)
{
    // A filter sees the event before the viewport does, so the view may still have its old width;
    // the viewport's own width is passed instead. The event is not consumed, so the scroll area
    // still handles it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        m_view->layOutFor(m_scroll->viewport()->width());
    return EditorSection::eventFilter(watched, event);
}

void KeysSection::askPassword()
{
    // The question may be queued by showEvent() and also come from the button; once open there is
    // nothing to ask.
    if (m_open)
        return;
    // Without settings given to the constructor, the folder's are read anew at every attempt, so a
    // password set in the meantime is found.
    const PasswordSetting setting = lookUpPasswordHash(
        m_passwords ? *m_passwords : PasswordSettings::forLesson(draft()->folder()), PasswordKind::Task4);
    if (setting.hash.isEmpty()) {
        // No entry could be right: the reason, and no box for a password
        // that does not exist.
        m_lockNote->setText(QStringLiteral("Ключи задания 4 открываются паролем задания 4.\n\n")
            + (setting.warning.notice.isEmpty() ? setting.warning.line : setting.warning.notice)
            + QStringLiteral("\n\nЗдесь, в редакторе, пароль задаётся в разделе «Пароли»; затем нажмите «Ввести "
                             "пароль…»."));
        return;
    }
    m_open = frmPASS4::grantsAuthoring(setting.hash, this);
    if (!m_open)
        return;
    m_pages->setCurrentIndex(1);
    // The marking page may get its real size only on becoming current, so the text is flowed again
    // for the width it now has.
    m_view->layOutFor(m_scroll->viewport()->width());
    m_categories->setFocus(Qt::OtherFocusReason);
}

void KeysSection::showLine(const QString &file, int line)
{
    static const QRegularExpression keyFile(
        QStringLiteral("^flag([1-5])\\.dll$"), QRegularExpression::CaseInsensitiveOption);
    // Only the file name is matched, so a full path works too. While the section is closed, or for
    // a file of another name, nothing happens.
    const QRegularExpressionMatch match = keyFile.match(QFileInfo(file).fileName());
    if (!m_open || !match.hasMatch())
        return;
    const int category = match.captured(1).toInt();
    if (m_categories->currentRow() != category - 1)
        m_categories->setCurrentRow(category - 1);
    if (line >= 2)
        m_view->showWord(line - 2);
}

} // namespace urok
