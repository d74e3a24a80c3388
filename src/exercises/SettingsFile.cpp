/*
 * Finds the teacher's settings across several files and rewrites one of them, checking that the
 * change took effect. For a change, the old bytes come from readSettingsFileBefore and go to
 * writeSettingsChange, which treats them as the file's whole content; bytes that came with a
 * problem must therefore not be passed on. The writer edits in memory, checks the result, writes
 * it and reads the file back. Problems are returned as text for the user, and an empty string
 * means success.
 */
#include "exercises/SettingsFile.h"

#include "exercises/IniText.h"
#include "io/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // Existing folders end the recursion and keep their mode. With only /a present, /a/b/c makes
    // /a/b first and then /a/b/c.
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    // At the root the parent is the folder itself, which would otherwise recurse without end.
    if (parent != folder && !makeFolders(parent, mode))
        return false;
    const QByteArray name = QFile::encodeName(folder);
    // The folder may have appeared since the check above. That is accepted if it really is a
    // folder, and its mode is left alone.
    if (::mkdir(name.constData(), mode) != 0)
        return errno == EEXIST && QFileInfo(folder).isDir();
    // mkdir's mode passes through the umask; the folder gets exactly `mode`.
    return ::chmod(name.constData(), mode) == 0;
}
#else
// mkpath makes missing parents itself, and the mode has no use here.
bool makeFolders(const QString &folder, int)
{
    return QDir().mkpath(folder);
}
#endif

// Whether `file` holds what `change` asks, and otherwise what `old` held.
bool holdsChange(const PasswordFile &file, const PasswordFile &old, const SettingsChange &change)
{
    for (const PasswordKind kind : Kinds) {
        // A kind the change does not mention must still equal the old value, or be absent if it
        // was absent. Setting only the Task4 hash thus also proves that the Translation hash
        // survived.
        const std::optional<QString> &meant = change.hash(kind) ? change.hash(kind) : old.value(kind);
        if (file.value(kind) != meant)
            return false;
    }
    const std::optional<bool> meant
        = change.marksNotOnlyByColour ? change.marksNotOnlyByColour : old.marksNotOnlyByColour;
    return file.marksNotOnlyByColour == meant;
}
} // namespace

QString passwordInForce(const SettingsTarget &target, PasswordKind kind)
{
    struct Source
    {
        QString file;
        bool demoCounts;
    };
    // Files are listed in order of precedence. For the system file only that file counts;
    // otherwise each look-up adds its system, primary and lesson file, and the target comes last.
    QList<Source> sources;
    if (target.system) {
        sources.append({ target.file, true });
    } else {
        for (const PasswordSettings &settings : target.lookUps) {
            sources.append({ settings.systemFile, true });
            sources.append({ settings.primaryFile, true });
            // Demo passwords in a lesson file count only if the lesson is the sample.
            sources.append({ settings.lessonFile, settings.lessonIsSample });
        }
        sources.append({ target.file, true });
    }
    for (const Source &source : std::as_const(sources)) {
        if (source.file.isEmpty())
            continue;
        const PasswordFile file = readPasswordFile(source.file);
        if (!file.read.ok() || (file.demo && !source.demoCounts))
            continue;
        const std::optional<QString> &value = file.value(kind);
        // A missing or malformed hash does not end the search; the next file is tried.
        if (value && isWellFormedPasswordHash(*value))
            return *value;
    }
    return {};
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
    // The path itself is examined, so a link is refused even when its target does not exist.
    if (QFileInfo(path).isSymLink()) {
        before.problem = QStringLiteral("файл настроек %1 — ссылка, а не обычный файл; ничего не изменено")
                             .arg(QDir::toNativeSeparators(path));
        return before;
    }
    const FileResult read = readWholeFile(path, before.bytes, MaxLineFileBytes);
    // A missing file is no problem: the change then starts from empty bytes and creates it.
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
    // The outer test asks whether the setting is to change at all, the inner one reads its value,
    // so a requested false is written out and not skipped.
    if (change.marksNotOnlyByColour)
        after = withIniEntry(after, MarksSettingSection, MarksSettingName,
            *change.marksNotOnlyByColour ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
    const PasswordFile oldFile = parsePasswordFile(before);
    // This runs before any folder or file is touched, so a text that would not read back as
    // intended costs nothing on disk.
    if (!holdsChange(parsePasswordFile(after), oldFile, change))
        return QStringLiteral("файл настроек %1 не удаётся изменить так, чтобы он читался; ничего не изменено")
            .arg(shown);

    const auto unwritten = [&shown](const QString &reason) {
        return QStringLiteral("файл настроек %1 не записан (%2); прежний файл не изменён").arg(shown, reason);
    };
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
    const bool shared = target.system || target.lessonFile;
    // System and lesson files are shared and get the default mode; the teacher's own file is
    // private.
    const FileResult written = writeFileAtomically(path, after, shared ? FileMode::Default : FileMode::Private);
    if (!written.ok())
        return unwritten(written.reason);
#ifndef Q_OS_WIN
    // Every account that runs the program reads the system file; only its
    // owner, the administrator, writes it.
    if (target.system)
        ::chmod(QFile::encodeName(path).constData(), 0644);
#endif
    // The file is read back from disk, and settings outside the change are compared with those
    // parsed from the old bytes.
    const PasswordFile stored = readPasswordFile(path);
    if (!stored.read.ok() || !holdsChange(stored, oldFile, change)) {
        // A change that holds a hash is reported as a password problem, even if it also sets the
        // marks.
        const bool password = change.hashes[0] || change.hashes[1];
        return password ? QStringLiteral("файл настроек %1 после записи не содержит нового пароля").arg(shown)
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
        // The first readable file that has the setting decides, even with false: false in the
        // system file beats true in the primary file.
        if (file.read.ok() && file.marksNotOnlyByColour) {
            settings.marksNotOnlyByColour = *file.marksNotOnlyByColour;
            break;
        }
    }
    return settings;
}

} // namespace urok
