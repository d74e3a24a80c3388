/*
 * Picks the folder a run takes its lesson from and words the error when no candidate has the
 * lesson text. The four-argument search leaves the file checks to the functions it is given; the
 * two-argument one supplies real ones and, after a failure, notes the folders lost in encoding.
 * The message is then built from the LessonLocation alone, without looking at the disc again.
 */
#include "io/LessonLocation.h"

#include "io/FileAccess.h"
#include "io/LessonFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace urok {

namespace {

QString lessonTextPath(const QString &directory)
{
    return lessonFilePath(directory, QString::fromLatin1(LessonTextFileName));
}

} // namespace

LessonLocation locateLessonDirectory(const QString &lessonOption, const QString &executableDir,
    const HoldsLessonText &holdsLessonText, const HoldsLessonFiles &holdsLessonFiles)
{
    LessonLocation location;
    // Records the candidate before checking it, so a failed search still lists each folder in the
    // order looked at.
    const auto holds = [&location, &holdsLessonText](const QString &candidate) {
        location.tried << candidate;
        if (!holdsLessonText(candidate))
            return false;
        location.directory = candidate;
        location.found = true;
        return true;
    };
    if (!lessonOption.isEmpty()) {
        holds(QDir(lessonOption).absolutePath());
    } else {
        const QDir programDir(executableDir);
        // A program folder with, say, vop.dll but no tt.dll ends the search with one entry in
        // `tried`. Outside Windows, /opt/urok/bin leads to /opt/urok/share/urok/lessons/sample
        // once cleanPath has resolved the "..".
        if (!holds(programDir.absolutePath()) && !holdsLessonFiles(programDir.absolutePath()))
            holds(QDir::cleanPath(programDir.absoluteFilePath(QString::fromLatin1(InstalledSampleLessonPath))));
    }
    // Both branches call holds at least once, so `tried` has a first entry here.
    if (!location.found)
        location.directory = location.tried.constFirst();
    return location;
}

LessonLocation locateLessonDirectory(const QString &lessonOption, const QString &executableDir)
{
    LessonLocation location = locateLessonDirectory(
        lessonOption, executableDir,
        [](const QString &directory) { return QFileInfo::exists(lessonTextPath(directory)); }, holdsAnyLessonFile);
    if (!location.found) {
        for (const QString &directory : std::as_const(location.tried)) {
            if (isLostInEncoding(lessonTextPath(directory)))
                location.lostInEncoding << directory;
        }
    }
    return location;
}

QString sampleLessonDirectory(const QString &executableDir)
{
    const QDir programDir(executableDir);
    // The reverse of the search order above: the installed sample wins over a lesson beside the
    // program.
    for (const QString &candidate :
        { QDir::cleanPath(programDir.absoluteFilePath(QString::fromLatin1(InstalledSampleLessonPath))),
            programDir.absolutePath() }) {
        if (QFileInfo::exists(lessonTextPath(candidate)))
            return candidate;
    }
    return {};
}

QString lessonNotFoundMessage(const LessonLocation &location)
{
    const QString lost = QStringLiteral("имя папки не записывается в кодировке файловой системы; переименуйте папку");
    if (location.tried.size() == 1)
        return QStringLiteral("Не удалось прочитать текст урока %1: %2.")
            .arg(QDir::toNativeSeparators(lessonTextPath(location.tried.constFirst())),
                location.lostInEncoding.isEmpty() ? QStringLiteral("файл не найден") : lost);
    QStringList directories;
    for (const QString &directory : location.tried)
        directories << QDir::toNativeSeparators(directory);
    QString message = QStringLiteral("Не удалось прочитать текст урока: файла %1 нет ни в одной из папок %2. "
                                     "Папку урока задаёт ключ --lesson.")
                          .arg(QString::fromLatin1(LessonTextFileName), directories.join(QStringLiteral(", ")));
    // The two-argument arg() fills both places in one pass, so a "%2" inside a folder name is not
    // taken for a placeholder.
    for (const QString &directory : location.lostInEncoding)
        message += QStringLiteral(" Папка %1: %2.").arg(QDir::toNativeSeparators(directory), lost);
    return message;
}

} // namespace urok
