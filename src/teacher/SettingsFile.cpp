/*
 * Changes a teacher's settings file and tells what the change means for the lessons that read it.
 * A save takes the bytes read beforehand, edits them in memory, parses the result to see that it
 * says what was meant, writes it whole and then reads the file back. The same comparison,
 * holdsChange(), judges both the edited bytes and the stored file. Losing the demo mark on a new
 * password is worked out in three places (comparing, announcing and writing), which have to agree.
 */
#include "teacher/SettingsFile.h"

#include "io/FileAccess.h"
#include "teacher/IniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#endif

namespace urok {

namespace {
constexpr PasswordKind Kinds[] = { PasswordKind::Translation, PasswordKind::Task4 };

#ifndef Q_OS_WIN
// Folders are made one by one, owner only (0700) for a teacher's file, so
// that other accounts cannot even list it; the system folder must be
// readable by every account that runs the program.
bool makeFolders(const QString &folder, mode_t mode)
{
    // Ends the recursion at the nearest folder that exists, whose mode is left as it is. Only
    // folders made here get `mode`.
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    // A root is its own parent; without the first test the recursion would not end there.
    if (parent != folder && !makeFolders(parent, mode))
        return false;
    const QByteArray name = QFile::encodeName(folder);
    // EEXIST with a folder in place means another process made it since the test above, which is
    // just as good; a plain file of that name is a failure.
    if (::mkdir(name.constData(), mode) != 0)
        return errno == EEXIST && QFileInfo(folder).isDir();
    // mkdir's mode passes through the umask; the folder gets exactly `mode`.
    return ::chmod(name.constData(), mode) == 0;
}
#else
// There are no mode bits to set here, so the second parameter is ignored and the missing parents
// are made in one call.
bool makeFolders(const QString &folder, int)
{
    return QDir().mkpath(folder);
}
#endif

bool changesPassword(const SettingsChange &change)
{
    return change.hashes[0] || change.hashes[1];
}

// Whether `file` holds what `change` asks, and otherwise what `old` held. A
// password written into a file of the published demo passwords ends the
// mark, and the other demo password goes with it: it would otherwise count
// as the teacher's own.
bool holdsChange(const PasswordFile &file, const PasswordFile &old, const SettingsChange &change)
{
    const bool demoDropped = old.demo && changesPassword(change);
    for (const PasswordKind kind : Kinds) {
        // Example: a demo file holds both passwords and the change brings a new translation hash.
        // Then the translation must equal the new hash and task 4 must be absent. Without the demo
        // mark, task 4 would have to equal its old value.
        const std::optional<QString> kept = demoDropped ? std::nullopt : old.value(kind);
        const std::optional<QString> &meant = change.hash(kind) ? change.hash(kind) : kept;
        if (file.value(kind) != meant)
            return false;
    }
    // The mark must survive a change that touches no password, such as the marks setting alone,
    // and be gone after one that does.
    if (file.demo != (old.demo && !changesPassword(change)))
        return false;
    const std::optional<bool> meant
        = change.marksNotOnlyByColour ? change.marksNotOnlyByColour : old.marksNotOnlyByColour;
    return file.marksNotOnlyByColour == meant;
}
} // namespace

QString passwordInForce(const SettingsTarget &target, PasswordKind kind)
{
    QStringList files;
    // The files go in look-up order (system, teacher's, lesson's) for each look-up in turn, as the
    // first usable hash wins. For the system target the list stays empty here and holds just the
    // target file.
    if (!target.system) {
        for (const PasswordSettings &settings : target.lookUps)
            files << settings.systemFile << settings.primaryFile << settings.lessonFile;
    }
    // Comes last, so it counts only when no look-up gave a hash. Being in the list twice does no
    // harm, because the loop returns at the first hit.
    files << target.file;
    for (const QString &path : std::as_const(files)) {
        if (path.isEmpty())
            continue;
        const PasswordFile file = readPasswordFile(path);
        // The published demo passwords are never asked for: everyone knows them.
        if (!file.read.ok() || file.demo)
            continue;
        const std::optional<QString> &value = file.value(kind);
        // A malformed value is passed over and the next file is tried, so it does not hide a
        // usable hash further down.
        if (value && isWellFormedPasswordHash(*value))
            return *value;
    }
    return {};
}

QList<PasswordKind> droppedDemoPasswords(const QByteArray &before, const SettingsChange &change)
{
    QList<PasswordKind> dropped;
    const PasswordFile old = parsePasswordFile(before);
    if (!old.demo || !changesPassword(change))
        return dropped;
    for (const PasswordKind kind : Kinds) {
        // Names only passwords the old file really holds and the change does not replace, so that
        // the teacher is not told of a loss that did not happen.
        if (!change.hash(kind) && old.holds(kind))
            dropped << kind;
    }
    return dropped;
}

QString droppedDemoPasswordNote(PasswordKind kind, const QString &file)
{
    return QStringLiteral("%1-образец удалён из %2: его знает каждый; задайте свой.")
        .arg(kind == PasswordKind::Translation ? QStringLiteral("Пароль перевода") : QStringLiteral("Пароль задания 4"),
            QDir::toNativeSeparators(file));
}

QString lessonOfLookUp(const PasswordSettings &settings)
{
    return QDir::toNativeSeparators(QFileInfo(settings.lessonFile).absolutePath());
}

QStringList passwordNotesAfterSaving(const SettingsTarget &target, const QList<PasswordKind> &stored)
{
    QStringList notes;
    // Several look-ups may lead to the same sentence, for instance when two of them name one
    // lesson; it is told once.
    const auto note = [&notes](const QString &text) {
        if (!notes.contains(text))
            notes << text;
    };
    for (const PasswordSettings &lookUp : target.lookUps) {
        const QString lesson = lessonOfLookUp(lookUp);
        for (const PasswordKind kind : Kinds) {
            // Reads the files afresh, so this must run after the write for the new password to be
            // seen.
            const PasswordOrigin origin = passwordOrigin(passwordSources(lookUp, kind));
            const QString name = passwordNameInRussian(kind);
            if (stored.contains(kind) && origin.deciding) {
                // Three outcomes: the written file decides, and whatever it hides is listed;
                // another file decides, and the new password has no effect for this lesson; or
                // none decides, and there is nothing to say.
                if (isSameSettingsFile(origin.deciding->path, target.file)) {
                    for (const PasswordSource &hidden : origin.hidden)
                        note(QStringLiteral("Новый %1 перекрывает для урока %2 %1 из %3.")
                                 .arg(name, lesson, QDir::toNativeSeparators(hidden.path)));
                } else {
                    note(QStringLiteral("Учтите: для урока %1 новый %2 не действует, его перекрывает файл %3.")
                             .arg(lesson, name, QDir::toNativeSeparators(origin.deciding->path)));
                }
            }
            // Asked for both kinds, not just the stored ones, so a remaining demo password is
            // mentioned after either is saved.
            if (origin.deciding && origin.deciding->demo)
                note(QStringLiteral("Урок %1: %2 (файл %3); задайте свой.")
                         .arg(lesson, demoPasswordNotice(kind), QDir::toNativeSeparators(origin.deciding->path)));
        }
    }
    return notes;
}

QString newPasswordRule(PasswordKind kind)
{
    return kind == PasswordKind::Translation
        ? QStringLiteral("пароль перевода должен состоять ровно из семи строчных латинских букв (a-z)")
        : QStringLiteral("пароль задания 4 должен состоять ровно из пяти строчных латинских букв (a-z)");
}

SettingsFileBefore readSettingsFileBefore(const QString &path)
{
    SettingsFileBefore before;
    // Tested before reading, since reading would follow the link and show nothing unusual.
    if (QFileInfo(path).isSymLink()) {
        before.problem = QStringLiteral("файл настроек %1 — ссылка, а не обычный файл; ничего не изменено")
                             .arg(QDir::toNativeSeparators(path));
        return before;
    }
    const FileResult read = readWholeFile(path, before.bytes, MaxLineFileBytes);
    // A missing file is no problem: the first save starts from nothing and creates it. Any other
    // failure blocks the save, because rewriting from incomplete bytes would drop the teacher's
    // other lines.
    if (!read.ok() && read.code != FileResult::Code::Missing)
        before.problem = QStringLiteral("файл настроек %1 не читается (%2); ничего не изменено")
                             .arg(QDir::toNativeSeparators(path), read.reason);
    return before;
}

QString writeSettingsChange(const SettingsTarget &target, const QByteArray &before, const SettingsChange &change)
{
    const QString &path = target.file;
    // Messages name the file as the system spells it (C:\... on Windows).
    const QString shown = QDir::toNativeSeparators(path);
    QByteArray after = before;
    for (const PasswordKind kind : Kinds) {
        if (change.hash(kind))
            after = withPasswordHash(after, kind, *change.hash(kind));
    }
    // Parsed from the bytes before the edit: `after` may already hold new hashes, and what must be
    // kept is judged by the old content.
    const PasswordFile oldFile = parsePasswordFile(before);
    if (oldFile.demo && changesPassword(change)) {
        // Mark and remaining demo password go in one edit. With both passwords in the change, the
        // inner loop removes nothing and only the mark disappears.
        after = withoutIniEntry(after, QByteArrayLiteral("lesson"), QByteArrayLiteral("demo"));
        for (const PasswordKind kind : Kinds) {
            if (!change.hash(kind))
                after = withoutIniEntry(after, QByteArrayLiteral("passwords"), passwordKindName(kind).toLatin1());
        }
    }
    if (change.marksNotOnlyByColour)
        after = withIniEntry(after, MarksSettingSection, MarksSettingName,
            *change.marksNotOnlyByColour ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
    // Nothing has been written or created yet, so refusing here leaves the disk as it was. It
    // catches an edit that the parser would read differently from what was asked.
    if (!holdsChange(parsePasswordFile(after), oldFile, change))
        return QStringLiteral("файл настроек %1 не удаётся изменить так, чтобы он читался; ничего не изменено")
            .arg(shown);

    const auto unwritten = [&shown](const QString &reason) {
        return QStringLiteral("файл настроек %1 не записан (%2); прежний файл не изменён").arg(shown, reason);
    };
    // For a lesson a missing folder more likely means a wrong path than a first use, so it is
    // reported instead of made.
    if (target.lessonFile) {
        // A lesson is not made here: its folder must be there already.
        if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
            return unwritten(QStringLiteral("папки урока нет"));
    } else {
#ifndef Q_OS_WIN
        const mode_t folderMode = target.system ? 0755 : 0700;
#else
        const int folderMode = 0;
#endif
        if (!makeFolders(QFileInfo(path).absolutePath(), folderMode))
            return unwritten(QStringLiteral("папка не создаётся"));
    }
    // Every account that runs the program reads the system file; only its
    // owner, the administrator, writes it. The mode is set on the new file
    // before it takes the name: a chmod() by name would follow a link put
    // there in the meantime.
    const FileMode mode = target.system ? FileMode::Public : target.lessonFile ? FileMode::Default : FileMode::Private;
    const FileResult written = writeFileAtomically(path, after, mode);
    if (!written.ok())
        return unwritten(written.reason);
    // The file on disk is judged again by the same rule as the edited bytes, so success is
    // reported only for what a later run would read.
    const PasswordFile stored = readPasswordFile(path);
    if (!stored.read.ok() || !holdsChange(stored, oldFile, change)) {
        return changesPassword(change)
            ? QStringLiteral("файл настроек %1 после записи не содержит нового пароля").arg(shown)
            : QStringLiteral("файл настроек %1 после записи не содержит новых настроек").arg(shown);
    }
    return {};
}

TeacherSettings lookUpTeacherSettings(const PasswordSettings &files)
{
    TeacherSettings settings;
    for (const QString &path : { files.systemFile, files.primaryFile, files.lessonFile }) {
        if (path.isEmpty())
            continue;
        const PasswordFile file = readPasswordFile(path);
        // A setting that says "false" decides as well: with false in the system file and true in
        // the lesson's, the answer is false. Only a file without a usable value passes the
        // question on.
        if (file.read.ok() && file.marksNotOnlyByColour) {
            settings.marksNotOnlyByColour = *file.marksNotOnlyByColour;
            break;
        }
    }
    return settings;
}

} // namespace urok
