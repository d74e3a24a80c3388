/*
 * Runs the lesson editor's window: a list of sections beside a stack showing the chosen one, all
 * working on a single draft that the window owns. An edit in one section marks the others stale,
 * and a stale section is reloaded when it is next shown. Saving passes through a series of checks,
 * any of which can stop it, and then reloads every section from the draft. Opening another lesson,
 * making a new one and closing the window first settle unsaved changes, and go ahead only if the
 * teacher saved or discarded them.
 */
#include "editor/ui/LessonEditor.h"

#include "console/ConsoleText.h"
#include "console/NewLesson.h"
#include "editor/KeyRealign.h"
#include "editor/ui/CheckSection.h"
#include "editor/ui/DictionarySection.h"
#include "editor/ui/EditorSection.h"
#include "editor/ui/KeysSection.h"
#include "editor/ui/ListSection.h"
#include "editor/ui/PasswordsSection.h"
#include "editor/ui/TextSection.h"
#include "editor/ui/TranslationSection.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace urok {

namespace {

// The keys as the author's buttons name them.
const char16_t *const KeyNames[] = { u"инфинитив", u"герундий", u"причастие", u"действю. залог", u"страдат. залог" };

// Paths are shown with the system's own separators and passed through printable() before they
// enter a title or a message.
QString nativePath(const QString &path)
{
    return printable(QDir::toNativeSeparators(path));
}

} // namespace

LessonEditor::LessonEditor(const QString &lessonDir, const QString &sampleDir, QWidget *parent)
    : QWidget(parent)
    , m_sampleDir(sampleDir)
    , m_list(new QListWidget(this))
    , m_stack(new QStackedWidget(this))
    , m_readOnlyNotice(new QLabel(this))
    , m_save(new QPushButton(this))
    , m_newLesson(new QPushButton(u"&Новый урок…"_s, this))
{
    setObjectName(u"LessonEditor"_s);
    m_list->setObjectName(u"sections"_s);
    m_stack->setObjectName(u"sectionStack"_s);
    m_readOnlyNotice->setObjectName(u"readOnlyNotice"_s);
    m_save->setObjectName(u"save"_s);
    m_newLesson->setObjectName(u"newLesson"_s);
    m_readOnlyNotice->setWordWrap(true);
    m_readOnlyNotice->setStyleSheet(u"QLabel { background: rgb(255, 244, 204); padding: 4px }"_s);

    auto *commands = new QHBoxLayout;
    commands->addWidget(m_readOnlyNotice, 1);
    commands->addStretch();
    commands->addWidget(m_newLesson);
    commands->addWidget(m_save);
    auto *body = new QHBoxLayout;
    body->addWidget(m_list);
    body->addWidget(m_stack, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(commands);
    setTabOrder(m_list, m_stack);

    // The dialogs are called through members that take the owner, the title and the starting
    // folder. An empty string means the teacher cancelled, and every caller stops on it.
    m_chooseFolder = [](QWidget *owner, const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, title, start);
    };
    m_chooseFile = [](QWidget *owner, const QString &title, const QString &start) {
        return QFileDialog::getOpenFileName(
            owner, title, start, u"Тексты и документы (*.txt *.odt *.docx);;Все файлы (*)"_s);
    };
    connect(m_list, &QListWidget::currentRowChanged, this, &LessonEditor::showSection);
    connect(m_save, &QPushButton::clicked, this, &LessonEditor::save);
    connect(m_newLesson, &QPushButton::clicked, this, &LessonEditor::newLesson);

    // The sections come before the draft is loaded, because loadDraft() marks the existing entries
    // of m_stale; with none there, no section would be filled when first shown.
    addLessonSections();
    // The sections were made on an empty draft and hold nothing of their
    // own: each is filled when first shown, so that the window opens within
    // a frame however large the lesson.
    loadDraft(lessonDir, Fill::WhenShown);
    m_list->setCurrentRow(0);
    // Setting the row shows the section through the signal, but only if the row changes. The
    // direct call covers the other case, and does not reload twice because the stale mark is
    // already cleared.
    showSection(0);
    resize(1000, 680);
}

// The sections, in the order the window lists them: one per part of the
// lesson. Every section is added here and nowhere else.
void LessonEditor::addLessonSections()
{
    // The text section must stay first: save() and newLesson() reach it as index 0. All sections
    // keep a pointer to the same m_draft, which is why loading assigns into it and does not make
    // another.
    addSection(new TextSection(&m_draft));
    addSection(new ListSection(&m_draft, CardList::Questions));
    addSection(new ListSection(&m_draft, CardList::Sentences));
    // These three are also kept by name, since pendingInSections() asks them for what the draft
    // has not taken.
    addSection(m_dictionary = new DictionarySection(&m_draft));
    addSection(m_translation = new TranslationSection(&m_draft));
    addSection(m_keys = new KeysSection(&m_draft));
    addSection(new PasswordsSection(&m_draft));
    auto *check = new CheckSection(&m_draft);
    addSection(check);
    // A finding opens the section of its file, at its line.
    connect(check, &CheckSection::showPlace, this, [this](const QString &sectionTitle, int line, const QString &file) {
        // The section is found by its title, so titles must be unique. It is shown before
        // showLine(), because showing reloads a stale section, and the line must be looked up in
        // its present contents.
        for (qsizetype i = 0; i < m_sections.size(); ++i) {
            if (m_sections.at(i)->sectionTitle() == sectionTitle) {
                showSection(int(i));
                m_sections.at(i)->showLine(file, line);
            }
        }
    });
}

// What a section holds that the draft cannot take yet: a cell of a page it
// refused, and marks not yet put into their key.
QStringList LessonEditor::pendingInSections() const
{
    // An empty list means that saving may go on; save() stops on anything else and shows these
    // lines as they are.
    QStringList pending;
    for (const PageRefusal &refusal : m_dictionary->refusals())
        pending << u"Словарь: "_s + refusal.reason;
    for (const PageRefusal &refusal : m_translation->refusals())
        pending << u"Перевод: "_s + refusal.reason;
    for (const int category : m_keys->unsavedKeys())
        pending << u"Ключи: отметки ключа «%1» не сохранены кнопкой «Сохранить ключ»"_s.arg(
            QString::fromUtf16(KeyNames[category - 1]));
    return pending;
}

void LessonEditor::addSection(EditorSection *section)
{
    // m_sections, m_stale, the stack and the list grow together, so one index means the same
    // section in all four. A section put into only some of them would shift the rest.
    m_sections << section;
    m_stale << false;
    // In a scroll area of its own: the tallest section (the settings of
    // «Пароли») would otherwise make the window taller than a 768-line
    // screen, its save button out of reach.
    auto *scroll = new QScrollArea(m_stack);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the section, and the stack owns the scroll area, so
    // nothing has to be deleted by hand.
    scroll->setWidget(section);
    m_stack->addWidget(scroll);
    m_list->addItem(section->sectionTitle());
    // Wide enough for the longest name, and no wider.
    m_list->setFixedWidth(m_list->sizeHintForColumn(0) + 4 * m_list->frameWidth() + 24);
    connect(section, &EditorSection::edited, this, [this, section] { sectionEdited(section); });
}

void LessonEditor::showSection(int index)
{
    // The list reports row -1 when it has no current item, which must not reach the vectors.
    if (index < 0 || index >= m_sections.size())
        return;
    if (m_stale.at(index)) {
        // Cleared before the reload, so that a call coming back here does not reload the section
        // again.
        m_stale[index] = false;
        m_sections.at(index)->reload();
    }
    m_stack->setCurrentIndex(index);
    // When the call did not come from the list, this moves its row and re-enters through the
    // signal; by then the section is fresh and the row matches, so the second pass ends at once.
    if (m_list->currentRow() != index)
        m_list->setCurrentRow(index);
}

void LessonEditor::sectionEdited(EditorSection *section)
{
    // The others show what they hold again when next shown: the keys and
    // the translation follow the text.
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_stale[i] = m_sections.at(i) != section;
    // The flag shows in the title at its [*] placeholder, which showFolder() puts there.
    setWindowModified(m_draft.isModified());
}

// Fills every section at once, shown or not, and clears all the stale marks, so the next visit
// does not reload them again.
void LessonEditor::reloadAll()
{
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        m_stale[i] = false;
        m_sections.at(i)->reload();
    }
}

void LessonEditor::loadDraft(const QString &lessonDir, Fill fill)
{
    // Assigned into the same object, so the sections' pointers stay valid; until reloaded, though,
    // they still show the former lesson. Hence each is either reloaded now or marked stale.
    m_draft = LessonDraft::load(lessonDir);
    m_readOnly = !m_draft.folderWritable();
    if (fill == Fill::Now)
        reloadAll();
    else
        m_stale.fill(true);
    showFolder();
    // Files that could not be read do not stop the load: the rest of the lesson is shown and the
    // teacher is told which ones are concerned.
    if (!m_draft.readFailures().isEmpty()) {
        QStringList lines;
        for (const FileResult &failure : m_draft.readFailures())
            lines << u"%1: %2"_s.arg(nativePath(failure.path), failure.reason);
        // Once the window is up, above it.
        QTimer::singleShot(0, this, [this, lines] {
            QMessageBox::warning(this, u"Редактор урока"_s,
                u"Не все файлы урока прочитаны; их части пусты, и файлы не будут перезаписаны, пока их не "
                u"измените:\n"_s
                    + lines.join(u'\n'));
        });
    }
}

// Brings the title, the modified mark, the save button and the notice into line with the draft and
// m_readOnly. It is called after a load, a save, a failed save and a copy, as each may change one
// of them.
void LessonEditor::showFolder()
{
    setWindowTitle(u"Редактор урока — %1%2[*]"_s.arg(
        nativePath(m_draft.folder()), m_readOnly ? u" (только для чтения)"_s : QString()));
    setWindowModified(m_draft.isModified());
    m_save->setText(m_readOnly ? u"Сохранить &копию как…"_s : u"&Сохранить"_s);
    m_readOnlyNotice->setText(m_readOnly ? u"Папка урока открыта только для чтения: её нельзя изменить. Изменения "
                                           u"можно сохранить копией урока в другой папке."_s
                                         : QString());
    m_readOnlyNotice->setVisible(m_readOnly);
}

// Asks only when some key has lost marks, and returns true straight away otherwise. Closing the
// box with Escape counts as Cancel, so only a clear Save lets the caller write.
bool LessonEditor::confirmDroppedMarks()
{
    QStringList notices;
    for (int category = 1; category <= 5; ++category) {
        if (const int dropped = m_draft.droppedMarks(category); dropped > 0)
            notices << droppedMarksNotice(QString::fromUtf16(KeyNames[category - 1]), dropped);
    }
    if (notices.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Question, u"Сохранить урок"_s,
        u"Текст изменён, и ключи потеряли отметки изменённых и удалённых слов:\n"_s + notices.join(u'\n')
            + u"\n\nСохранить урок?"_s,
        QMessageBox::Save | QMessageBox::Cancel, this);
    box.setObjectName(u"droppedMarks"_s);
    box.button(QMessageBox::Save)->setText(u"Сохранить"_s);
    box.button(QMessageBox::Cancel)->setText(u"Отмена"_s);
    return box.exec() == QMessageBox::Save;
}

// Returns true only when the lesson was written, in place or as a copy; settleChanges() relies on
// this to keep the draft when saving failed or was cancelled. The checks run before anything is
// written.
bool LessonEditor::save()
{
    // A cell still being typed in is taken into its page first.
    m_save->setFocus(Qt::OtherFocusReason);
    // This comes before the read-only branch, so that a copy does not leave out such entries
    // either.
    if (const QStringList pending = pendingInSections(); !pending.isEmpty()) {
        QMessageBox::warning(this, u"Урок не сохранён"_s,
            u"Урок не сохранён: сначала исправьте или сохраните эти места.\n\n"_s + pending.join(u'\n'));
        return false;
    }
    if (m_readOnly)
        return saveCopy();
    if (const QList<DraftProblem> problems = m_draft.problems(); !problems.isEmpty()) {
        // A pasted page of accents would fill the screen: the first few say
        // enough, and the sections mark every one.
        constexpr qsizetype Shown = 10;
        QStringList lines;
        // With 13 problems, the first ten are listed and one more line counts the remaining 3.
        for (const DraftProblem &problem : problems.mid(0, Shown))
            lines << problem.place() + u": "_s + problem.reason;
        if (problems.size() > Shown)
            lines << u"…и ещё %1."_s.arg(countOf(problems.size() - Shown, u"место", u"места", u"мест"));
        // The first place is shown: the text section marks them all.
        if (problems.constFirst().part == DraftPart::Text || problems.constFirst().part == DraftPart::Title)
            showSection(0);
        QMessageBox::warning(
            this, u"Урок не сохранён"_s, u"Урок не сохранён: сначала исправьте эти места.\n\n"_s + lines.join(u'\n'));
        return false;
    }
    if (!confirmDroppedMarks())
        return false;
    const DraftSaveResult saved = m_draft.save();
    // On failure the sections are not reloaded, but the modified mark is refreshed, because part
    // of the draft may have been written.
    if (!saved.ok()) {
        // The reason names the file and those already written, which are
        // whole; what is left stays changed for the next try.
        QMessageBox::critical(this, u"Урок не сохранён"_s, saved.reason);
        showFolder();
        return false;
    }
    // The sections show the draft as it is after saving, which also clears notices that saving has
    // settled.
    reloadAll();
    showFolder();
    return true;
}

bool LessonEditor::saveCopy()
{
    if (!confirmDroppedMarks())
        return false;
    // The folder is chosen after the question about lost marks, so a teacher who cancels there is
    // not asked for a folder in vain.
    const QString target = m_chooseFolder(this, u"Сохранить копию урока в папку"_s, QDir::homePath());
    if (target.isEmpty())
        return false;
    const DraftSaveResult saved = m_draft.saveCopyTo(target);
    if (!saved.ok()) {
        QMessageBox::critical(this, u"Копия не сохранена"_s, saved.reason);
        return false;
    }
    // Asked again after the copy, because m_readOnly decides whether the next save writes in place
    // or asks for another folder.
    m_readOnly = !m_draft.folderWritable();
    reloadAll();
    showFolder();
    // Files left out are only a warning: the copy itself stands, so the result is still true and a
    // pending close or open goes on.
    if (!saved.notCopied.isEmpty()) {
        QStringList lines;
        for (const FileResult &failure : saved.notCopied)
            lines << u"%1: %2"_s.arg(nativePath(failure.path), failure.reason);
        QMessageBox::warning(
            this, u"Копия урока"_s, u"Копия сохранена, но эти файлы не скопированы:\n"_s + lines.join(u'\n'));
    }
    return true;
}

// True means the caller may drop the draft: it was unchanged, has been saved, or the teacher chose
// to discard it. An unchanged draft raises no question.
bool LessonEditor::settleChanges()
{
    if (!m_draft.isModified())
        return true;
    QMessageBox box(QMessageBox::Question, u"Редактор урока"_s, u"Сохранить изменения в уроке?"_s,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName(u"unsavedChanges"_s);
    box.button(QMessageBox::Save)->setText(u"Сохранить"_s);
    box.button(QMessageBox::Discard)->setText(u"Не сохранять"_s);
    box.button(QMessageBox::Cancel)->setText(u"Отмена"_s);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        // The result is passed on, so a save stopped by a problem or a cancelled dialog also stops
        // what the caller was about to do.
        return save();
    case QMessageBox::Discard:
        return true;
    // Cancel, and Escape with it, leaves everything as it was.
    default:
        return false;
    }
}

// Returns false, with the present lesson still open, if the teacher cancels or the save does not
// succeed.
bool LessonEditor::openLesson(const QString &lessonDir)
{
    if (!settleChanges())
        return false;
    loadDraft(lessonDir);
    return true;
}

void LessonEditor::newLesson()
{
    // Settled before any folder is asked for, because loading the new lesson at the end replaces
    // the draft.
    if (!settleChanges())
        return;
    // absolutePath() gives the folder that contains the present lesson: for /lessons/5 both
    // dialogs start in /lessons, where a sibling folder is easy to choose.
    const QString start = QFileInfo(m_draft.folder()).absolutePath();
    const QString folder = m_chooseFolder(this, u"Папка нового урока"_s, start);
    if (folder.isEmpty())
        return;
    const QString text = m_chooseFile(this, u"Текст нового урока"_s, start);
    if (text.isEmpty())
        return;
    // Nothing is created until both the folder and the text are chosen. If creation fails, the
    // message is shown and the present lesson stays loaded.
    const NewLessonOutcome outcome = createNewLesson(folder, text, m_sampleDir);
    if (outcome.code != NewLessonOutcome::Code::Created) {
        QMessageBox::warning(this, u"Новый урок"_s, outcome.message);
        return;
    }
    // The directory is taken from the outcome and not from the dialog's answer, so the lesson
    // opened is the one reported as created.
    loadDraft(outcome.directory);
    showSection(0);
}

void LessonEditor::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open, so a cancelled question or a failed save loses
    // nothing.
    if (settleChanges())
        event->accept();
    else
        event->ignore();
}

} // namespace urok
