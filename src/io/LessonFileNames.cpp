#include "io/LessonFileNames.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace urok {

namespace {

// Whether anything (a file, a folder, a link, even a dangling one) stands at
// the path: such a name is the exact name and is taken as it is, so that
// the reader can say what is wrong with it.
bool standsThere(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
#else
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
#endif
}

} // namespace

QStringList lessonFileNames()
{
    QStringList names { QString::fromLatin1(LessonTextFileName) };
    for (int category = 1; category <= 5; ++category)
        names << answerKeyFileName(category);
    for (const char *name : { QuestionFileName, SentenceFileName, DictionaryPage, TranslationPage, InfinitivePage,
             GerundPage, ParticiplePage, PassiveVoicePage, ActiveVoicePage, LessonSettingsFileName })
        names << QString::fromLatin1(name);
    return names;
}

LessonFileLookup findLessonFile(const QString &directory, const QString &fileName)
{
    const QDir dir(directory);
    LessonFileLookup result;
    result.path = dir.filePath(fileName);
    if (standsThere(result.path)) {
#ifdef Q_OS_WIN
        // Windows finds any spelling under the exact one: the name as it
        // stands in the folder, so that a check there warns as elsewhere.
        const QStringList spelt = dir.entryList({ fileName }, QDir::AllEntries | QDir::Hidden | QDir::System);
        if (spelt.size() == 1 && spelt.first() != fileName) {
            result.path = dir.filePath(spelt.first());
            result.spellings = spelt;
            result.caseDiffers = true;
        }
#endif
        return result;
    }
    const QStringList entries
        = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            result.spellings << entry;
    }
    if (result.spellings.size() == 1) {
        result.path = dir.filePath(result.spellings.first());
        result.caseDiffers = true;
    } else {
        result.spellings.sort();
    }
    return result;
}

bool holdsAnyLessonFile(const QString &directory)
{
    const QStringList names = lessonFileNames();
    const QStringList entries = QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &entry : entries) {
        if (names.contains(entry, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QStringList lessonFileNameWarnings(const QString &directory)
{
    QStringList warnings;
    for (const QString &name : lessonFileNames()) {
        const LessonFileLookup lookup = findLessonFile(directory, name);
        if (lookup.ambiguous())
            warnings << QStringLiteral("%1: в папке урока несколько имён, отличающихся только регистром (%2); "
                                       "ни одно не читается, переименуйте лишние")
                            .arg(QDir::toNativeSeparators(lookup.path), lookup.spellings.join(QStringLiteral(", ")));
    }
    return warnings;
}

} // namespace urok
