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

LessonLocation locateLessonDirectory(
    const QString &lessonOption, const QString &executableDir, const HoldsLessonText &holdsLessonText)
{
    QStringList candidates;
    if (!lessonOption.isEmpty()) {
        candidates << QDir(lessonOption).absolutePath();
    } else {
        const QDir programDir(executableDir);
        candidates << programDir.absolutePath()
                   << QDir::cleanPath(programDir.absoluteFilePath(QString::fromLatin1(InstalledSampleLessonPath)));
    }

    LessonLocation location;
    for (const QString &candidate : std::as_const(candidates)) {
        location.tried << candidate;
        if (holdsLessonText(candidate)) {
            location.directory = candidate;
            location.found = true;
            return location;
        }
    }
    location.directory = location.tried.constFirst();
    return location;
}

LessonLocation locateLessonDirectory(const QString &lessonOption, const QString &executableDir)
{
    return locateLessonDirectory(lessonOption, executableDir,
        [](const QString &directory) { return QFileInfo::exists(lessonTextPath(directory)); });
}

QString sampleLessonDirectory(const QString &executableDir)
{
    const QDir programDir(executableDir);
    for (const QString &candidate :
         {QDir::cleanPath(programDir.absoluteFilePath(QString::fromLatin1(InstalledSampleLessonPath))),
          programDir.absolutePath()}) {
        if (QFileInfo::exists(lessonTextPath(candidate)))
            return candidate;
    }
    return {};
}

QString lessonNotFoundMessage(const LessonLocation &location)
{
    if (location.tried.size() == 1)
        return QStringLiteral("Не удалось прочитать текст урока %1: файл не найден.")
            .arg(QDir::toNativeSeparators(lessonTextPath(location.tried.constFirst())));
    QStringList directories;
    for (const QString &directory : location.tried)
        directories << QDir::toNativeSeparators(directory);
    return QStringLiteral("Не удалось прочитать текст урока: файла %1 нет ни в одной из папок %2. "
                          "Папку урока задаёт ключ --lesson.")
        .arg(QString::fromLatin1(LessonTextFileName), directories.join(QStringLiteral(", ")));
}

} // namespace urok
