/*
 * Lets a teacher set the two lesson passwords and the choice of marks not shown by colour alone,
 * and writes them to either the user's configuration file or a lesson's urok.ini. The radio
 * buttons and the lesson folder together pick the target file; showTarget reads it afresh whenever
 * that choice changes and fills the state texts, the current-password fields and the tick from it.
 * Saving runs in a fixed order: check every entry, read the file's present bytes, hash, write,
 * then report. A refusal or failure on the way leaves the dialog open with what was typed, and
 * only a successful write closes it as accepted.
 */
#include "teacher/ui/TeacherSettingsDialog.h"

#include "io/FileAccess.h"
#include "io/LessonFileNames.h"
#include "io/LineFile.h"
#include "widgets/AboveAll.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace urok {

namespace {
// This order is also the order of the boxes on screen, of the checks on saving and of the closing
// notes: with mistakes in both passwords, the translation one is reported first.
constexpr PasswordKind Kinds[] = { PasswordKind::Translation, PasswordKind::Task4 };

// Serves both as the title of a password's box and as the prefix of its refusals, so a message
// names the box it is about.
QString kindCaption(PasswordKind kind)
{
    return kind == PasswordKind::Translation ? QStringLiteral("Пароль перевода") : QStringLiteral("Пароль задания 4");
}

// Makes a sentence start out of a phrase kept in lower case for use inside other texts: "пароль
// задания 4" becomes "Пароль задания 4". The empty case is tested first because at(0) needs at
// least one character.
QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1);
}

QLineEdit *maskedEntry(const QString &name, QWidget *parent)
{
    auto *entry = new QLineEdit(parent);
    entry->setObjectName(name);
    entry->setEchoMode(QLineEdit::Password);
    // A password is a few letters; the bound keeps a pasted text from
    // reaching the hash whole.
    entry->setMaxLength(64);
    return entry;
}
} // namespace

// The controls have to exist before showTarget, which writes into them and asks the radio buttons
// which file is meant.
TeacherSettingsDialog::TeacherSettingsDialog(TeacherSettingsPlaces places, QWidget *parent)
    : QDialog(parent)
    , m_places(std::move(places))
{
    setObjectName(QStringLiteral("teacherSettings"));
    setWindowTitle(title());
    buildControls();
    showTarget();
}

// Creates each control once. What depends on the content of the chosen file (state texts, enabled
// current-password fields, the tick) is left to showTarget, so it can be refreshed without
// rebuilding anything.
void TeacherSettingsDialog::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    auto *where = new QGroupBox(QStringLiteral("Где хранить настройки"), this);
    auto *whereLayout = new QVBoxLayout(where);
    storeInUser = new QRadioButton(
        QStringLiteral("в настройках пользователя (%1)").arg(QDir::toNativeSeparators(m_places.userFile)), where);
    storeInUser->setObjectName(QStringLiteral("storeInUser"));
    storeInLesson = new QRadioButton(QStringLiteral("в файле urok.ini урока в папке:"), where);
    storeInLesson->setObjectName(QStringLiteral("storeInLesson"));
    lessonFolder = new QLabel(where);
    lessonFolder->setObjectName(QStringLiteral("lessonFolder"));
    // A folder name may contain characters that look like markup; plain text shows the path
    // exactly as it is.
    lessonFolder->setTextFormat(Qt::PlainText);
    lessonFolder->setWordWrap(true);
    chooseLesson = new QPushButton(QStringLiteral("Выбрать папку урока…"), where);
    chooseLesson->setObjectName(QStringLiteral("chooseLesson"));
    // Without this the button could become the dialog's default, and Enter in a password box would
    // open the folder choice.
    chooseLesson->setAutoDefault(false);
    // The lesson file is preselected only if it is proposed and a folder is known; otherwise the
    // user's file is. The toggle is not connected yet at this point, so checking a button here
    // does not call showTarget before the password fields exist.
    auto *group = new QButtonGroup(this);
    group->addButton(storeInUser);
    group->addButton(storeInLesson);
    (m_places.proposeLesson && !m_places.lessonDir.isEmpty() ? storeInLesson : storeInUser)->setChecked(true);
    auto *lessonRow = new QHBoxLayout;
    lessonRow->addWidget(lessonFolder, 1);
    lessonRow->addWidget(chooseLesson);
    whereLayout->addWidget(storeInUser);
    whereLayout->addWidget(storeInLesson);
    whereLayout->addLayout(lessonRow);
    layout->addWidget(where);

    // Where a run looks each password up, said before anything is typed.
    order = new QLabel(this);
    order->setObjectName(QStringLiteral("order"));
    order->setTextFormat(Qt::PlainText);
    order->setWordWrap(true);
    const QString system
        = m_places.userLookUps.isEmpty() ? systemSettingsFilePath() : m_places.userLookUps.first().systemFile;
    // The two-argument arg() fills both places in one pass, so a "%2" occurring inside the first
    // path is not taken for a placeholder.
    order->setText(QStringLiteral("Каждый пароль программа ищет по порядку: в системном файле %1, в файле %2, "
                                  "в файле urok.ini урока. Действует первый файл, в котором этот пароль задан.")
                       .arg(QDir::toNativeSeparators(system), QDir::toNativeSeparators(m_places.userFile)));
    layout->addWidget(order);

    for (const PasswordKind kind : Kinds) {
        const QString name = passwordKindName(kind);
        auto *box = new QGroupBox(kindCaption(kind), this);
        box->setObjectName(name);
        auto *form = new QFormLayout(box);
        // A reference, not a copy: the pointers stored here are the ones showTarget and save_Click
        // later read through fields().
        PasswordFields &own = fields(kind);
        own.rule = new QLabel(capitalised(newPasswordRule(kind)) + u'.', box);
        own.rule->setObjectName(name + QStringLiteral("Rule"));
        own.rule->setWordWrap(true);
        own.state = new QLabel(box);
        own.state->setObjectName(name + QStringLiteral("State"));
        own.state->setTextFormat(Qt::PlainText);
        own.state->setWordWrap(true);
        own.current = maskedEntry(name + QStringLiteral("Current"), box);
        own.entered = maskedEntry(name + QStringLiteral("New"), box);
        own.repeated = maskedEntry(name + QStringLiteral("Repeat"), box);
        own.entered->setToolTip(capitalised(newPasswordRule(kind)));
        form->addRow(own.rule);
        form->addRow(own.state);
        form->addRow(QStringLiteral("Текущий пароль:"), own.current);
        form->addRow(QStringLiteral("Новый пароль:"), own.entered);
        form->addRow(QStringLiteral("Повторите новый пароль:"), own.repeated);
        layout->addWidget(box);
    }

    marksNotOnlyByColour = new QCheckBox(QStringLiteral("отметки не только цветом"), this);
    marksNotOnlyByColour->setObjectName(QStringLiteral("marksNotOnlyByColour"));
    marksNotOnlyByColour->setToolTip(QStringLiteral("После проверки задания 4 верные слова ещё и подчёркнуты, "
                                                    "неверные зачёркнуты, пропущенные подчёркнуты пунктиром."));
    layout->addWidget(marksNotOnlyByColour);

    auto *buttons = new QHBoxLayout;
    save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("save"));
    closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setObjectName(QStringLiteral("close"));
    // Enter in a password box must not save half-typed entries.
    save->setAutoDefault(false);
    closeButton->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // One button's signal is enough: the group is exclusive, so every switch between the two also
    // toggles this one, and the file is read once per switch.
    connect(storeInUser, &QRadioButton::toggled, this, [this] { showTarget(); });
    connect(chooseLesson, &QPushButton::clicked, this, &TeacherSettingsDialog::chooseLesson_Click);
    connect(save, &QPushButton::clicked, this, &TeacherSettingsDialog::save_Click);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Worked out from the controls on each call, so it cannot lag behind them. For a lesson the
// look-up is built as for a run on that folder, the --settings option included; for the user's
// file the look-ups handed in with the places are used.
SettingsTarget TeacherSettingsDialog::target() const
{
    if (storeInLesson->isChecked() && !m_places.lessonDir.isEmpty()) {
        const PasswordSettings lesson = PasswordSettings::forLesson(m_places.lessonDir, m_places.settingsOption);
        return SettingsTarget { lesson.lessonFile, false, { lesson }, true };
    }
    return SettingsTarget { m_places.userFile, false, m_places.userLookUps, false };
}

void TeacherSettingsDialog::showTarget()
{
    const bool haveLesson = !m_places.lessonDir.isEmpty();
    lessonFolder->setText(
        haveLesson ? QDir::toNativeSeparators(m_places.lessonDir) : QStringLiteral("(папка урока не выбрана)"));
    storeInLesson->setEnabled(haveLesson);
    const SettingsTarget chosen = target();
    // Read once for both passwords and the marks, so all that is shown comes from the same state
    // of the file.
    const PasswordFile file = readPasswordFile(chosen.file);
    for (const PasswordKind kind : Kinds) {
        PasswordFields &own = fields(kind);
        // What the chosen file itself holds; the current password is asked
        // wherever a run would check one first.
        QString state;
        // The first matching case gives the text, so the order matters: a missing file is no error
        // here, since saving creates it, and a demo password is named as such before the form of
        // its hash is looked at.
        if (file.read.code == FileResult::Code::Missing)
            state = QStringLiteral("Файла ещё нет, он будет создан.");
        else if (!file.read.ok())
            state = QStringLiteral("Файл не читается (%1).").arg(file.read.reason);
        else if (!file.holds(kind))
            state = QStringLiteral("В этом файле пароль не задан.");
        else if (file.demo)
            state = capitalised(demoPasswordNotice(kind)) + QStringLiteral(". Задайте свой.");
        else if (!isWellFormedPasswordHash(*file.value(kind)))
            state = QStringLiteral("В этом файле пароль записан не так, как его записывает программа, и не "
                                   "принимается.");
        else
            state = QStringLiteral("Пароль задан в этом файле.");
        const bool guarded = !passwordInForce(chosen, kind).isEmpty();
        if (guarded)
            state += QStringLiteral(" Чтобы сменить пароль, введите текущий.");
        own.state->setText(state);
        // A disabled field must also be empty: save_Click takes text in any of the three fields as
        // a wish to change the password, so a leftover here would be answered with "новый пароль
        // не введён".
        own.current->setEnabled(guarded);
        if (!guarded)
            own.current->clear();
    }
    // Kept as the baseline save_Click compares the tick with. A file without the setting shows as
    // unticked. Switching the target replaces a tick not yet saved with the new file's own value.
    m_marksInFile = file.marksNotOnlyByColour;
    marksNotOnlyByColour->setChecked(m_marksInFile.value_or(false));
}

void TeacherSettingsDialog::chooseLesson_Click()
{
    if (!m_places.chooseLessonFolder)
        return;
    const QString chosen
        = m_places.chooseLessonFolder(m_places.lessonDir.isEmpty() ? QDir::homePath() : m_places.lessonDir, this);
    // An empty answer leaves the folder and the target as they were.
    if (chosen.isEmpty())
        return;
    // Set before the button is checked, because checking it can run showTarget at once, and
    // target() falls back to the user's file while the folder is empty.
    m_places.lessonDir = chosen;
    storeInLesson->setEnabled(true);
    storeInLesson->setChecked(true);
    // Also when the lesson button was checked already and nothing toggled.
    showTarget();
}

// Returns nothing, so that save_Click can refuse and leave in one statement. The field is focused
// after the box has been answered, with its text selected so that typing replaces it; a null field
// leaves the focus alone.
void TeacherSettingsDialog::refuse(const QString &text, QLineEdit *field)
{
    askAboveAll(QMessageBox::Warning, title(), text, QMessageBox::Ok, this);
    if (field) {
        field->setFocus();
        field->selectAll();
    }
}

void TeacherSettingsDialog::save_Click()
{
    // Taken once, so the checks, the write and the messages all speak of the same file.
    const SettingsTarget chosen = target();
    const QString nothingSaved = QStringLiteral(" Ничего не сохранено.");
    // Index 0 is the translation password, 1 the task-4 one, as in PasswordFile::values. An entry
    // stays unset when that password is not to be changed. Both are checked before anything is
    // written, so a mistake in the second also holds back a correct first.
    std::array<std::optional<QString>, 2> passwords;
    for (const PasswordKind kind : Kinds) {
        PasswordFields &own = fields(kind);
        const QString current = trimSpaces(own.current->text());
        const QString entered = trimSpaces(own.entered->text());
        const QString repeated = trimSpaces(own.repeated->text());
        // One filled field is enough to ask for a change: a repeat typed alone goes on to the
        // checks and is refused there, not silently ignored.
        if (current.isEmpty() && entered.isEmpty() && repeated.isEmpty())
            continue; // this password stays as it is
        const QString prefix = kindCaption(kind) + QStringLiteral(": ");
        // The rules and their order are those of --set-password.
        const QString inForce = passwordInForce(chosen, kind);
        // An empty result means there is no password to prove knowledge of, and a first one can be
        // set without the current one.
        if (!inForce.isEmpty()) {
            if (current.isEmpty())
                return refuse(prefix + QStringLiteral("текущий пароль не введён.") + nothingSaved, own.current);
            if (!passwordMatches(inForce, current))
                return refuse(prefix + QStringLiteral("текущий пароль не верен.") + nothingSaved, own.current);
        }
        if (entered.isEmpty())
            return refuse(prefix + QStringLiteral("новый пароль не введён.") + nothingSaved, own.entered);
        if (!isValidNewPassword(kind, entered))
            return refuse(capitalised(newPasswordRule(kind)) + QStringLiteral(".") + nothingSaved, own.entered);
        // Compared after trimming, so a stray space around one of the two entries does not count
        // as a difference.
        if (repeated != entered)
            return refuse(prefix + QStringLiteral("пароли не совпадают.") + nothingSaved, own.repeated);
        passwords[kind == PasswordKind::Task4] = entered;
    }

    SettingsChange change;
    // Only a difference from the file is a change. With no setting in the file and the box
    // unticked, both sides are false and no marks entry is requested.
    if (marksNotOnlyByColour->isChecked() != m_marksInFile.value_or(false))
        change.marksNotOnlyByColour = marksNotOnlyByColour->isChecked();
    if (!passwords[0] && !passwords[1] && !change.marksNotOnlyByColour)
        return refuse(QStringLiteral("Изменений нет: файл не записан."), nullptr);

    const auto failed = [this](const QString &reason) {
        askAboveAll(QMessageBox::Critical, title(), QStringLiteral("Настройки не сохранены: %1.").arg(reason),
            QMessageBox::Ok, this);
    };
    // Read before the slow hashing, so an unusable file is reported without that wait. The same
    // bytes serve the write and, afterwards, the note on dropped demo passwords.
    const SettingsFileBefore before = readSettingsFileBefore(chosen.file);
    if (!before.problem.isEmpty())
        return failed(before.problem);
    {
        // Each hash takes a noticeable moment by design.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (const PasswordKind kind : Kinds) {
            if (const std::optional<QString> &password = passwords[kind == PasswordKind::Task4])
                change.hash(kind) = hashPassword(*password);
        }
        // Restored before any message box can open, so the teacher does not answer it under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
    }
    // An empty hash is how a failed computation shows. Both are tested before the write, so one
    // failure keeps the other password and the marks from being stored too.
    for (const PasswordKind kind : Kinds) {
        if (change.hash(kind) && change.hash(kind)->isEmpty())
            return failed(QStringLiteral("хэш пароля не вычисляется; ничего не изменено"));
    }
    // The reason is empty on success. On failure the dialog stays open and the entries can be
    // saved again.
    if (const QString reason = writeSettingsChange(chosen, before.bytes, change); !reason.isEmpty())
        return failed(reason);

    QString said = QStringLiteral("Настройки сохранены в файле %1.").arg(QDir::toNativeSeparators(chosen.file));
    QStringList notes;
    QList<PasswordKind> stored;
    for (const PasswordKind kind : Kinds) {
        if (change.hash(kind))
            stored << kind;
    }
    // Compares with the bytes from before the write, since the file on disk already has its new
    // content.
    for (const PasswordKind kind : droppedDemoPasswords(before.bytes, change))
        notes << droppedDemoPasswordNote(kind, chosen.file);
    notes << passwordNotesAfterSaving(chosen, stored);
    // The choice of marks is looked up in the same order: a file read first decides it.
    if (change.marksNotOnlyByColour) {
        QStringList earlier;
        for (const PasswordSettings &lookUp : chosen.lookUps) {
            // The lesson file is not asked, being the last in the order: it cannot come before the
            // file just saved. The saved file itself is skipped, even when reached by another
            // path.
            for (const QString &other : { lookUp.systemFile, lookUp.primaryFile }) {
                if (other.isEmpty() || isSameSettingsFile(other, chosen.file) || earlier.contains(other))
                    continue;
                // Having a value is what counts, not which: an explicit false in an earlier file
                // also overrides the choice saved here.
                if (readPasswordFile(other).marksNotOnlyByColour)
                    earlier << QDir::toNativeSeparators(other);
            }
        }
        if (!earlier.isEmpty())
            notes << QStringLiteral("Учтите: выбор «отметки не только цветом» из %1 действует прежде этого файла.")
                         .arg(earlier.join(QStringLiteral(", ")));
    }
    if (!notes.isEmpty())
        said += QStringLiteral("\n\n") + notes.join(u'\n');
    askAboveAll(QMessageBox::Information, title(), said, QMessageBox::Ok, this);
    accept();
}

} // namespace urok
