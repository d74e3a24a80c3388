#include "io/LessonFileNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>

#ifdef Q_OS_UNIX
#include <cstring>
#include <dirent.h>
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

std::atomic<qint64> listingsMade { 0 };
thread_local FolderListings *current = nullptr;

QStringList entriesOf(const QString &directory)
{
    ++listingsMade;
#ifdef Q_OS_UNIX
    // The names alone: QDir would look at every entry's type, a system call
    // each in a folder of many files.
    QStringList entries;
    DIR *dir = ::opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            entries << QFile::decodeName(name);
    }
    ::closedir(dir);
    return entries;
#else
    return QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
#endif
}

QString folderKey(const QString &directory)
{
    return QDir::cleanPath(QDir(directory).absolutePath());
}

} // namespace

FolderListings::FolderListings()
{
    if (!current) {
        current = this;
        m_outermost = true;
    }
}

FolderListings::~FolderListings()
{
    if (m_outermost)
        current = nullptr;
}

QStringList FolderListings::spellingsOf(const QString &directory, const QString &fileName)
{
    QStringList listed;
    if (current) {
        const QString key = folderKey(directory);
        auto listing = current->m_listings.constFind(key);
        if (listing == current->m_listings.constEnd())
            listing = current->m_listings.insert(key, entriesOf(directory));
        listed = *listing;
    } else {
        listed = entriesOf(directory);
    }
    // Names of another length never compare equal, whatever their case: most
    // entries cost a comparison of sizes.
    QStringList spellings;
    for (const QString &entry : std::as_const(listed)) {
        if (entry.size() == fileName.size() && entry.compare(fileName, Qt::CaseInsensitive) == 0)
            spellings << entry;
    }
    return spellings;
}

qint64 folderListingCount()
{
    return listingsMade.load();
}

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
    result.spellings = FolderListings::spellingsOf(directory, fileName);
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
    const FolderListings listings;
    const QStringList names = lessonFileNames();
    return std::any_of(names.begin(), names.end(),
        [&](const QString &name) { return !FolderListings::spellingsOf(directory, name).isEmpty(); });
}

QStringList lessonFileNameWarnings(const QString &directory)
{
    const FolderListings listings;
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
