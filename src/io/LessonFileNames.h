#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace urok {

// Every file a lesson folder may hold, by its name there. The spaces in the
// two voice pages are part of their names.
inline constexpr const char *LessonTextFileName = "tt.dll";
inline constexpr const char *QuestionFileName = "vop.dll";
inline constexpr const char *SentenceFileName = "predloj.dll";
inline constexpr const char *DictionaryPage = "slovar1.htm";
inline constexpr const char *TranslationPage = "translate.htm";
inline constexpr const char *InfinitivePage = "infinitive.htm";
inline constexpr const char *GerundPage = "gerund.htm";
inline constexpr const char *ParticiplePage = "participle.htm";
inline constexpr const char *PassiveVoicePage = "passive voice.htm";
inline constexpr const char *ActiveVoicePage = "active voice.htm";
inline constexpr const char *LessonSettingsFileName = "urok.ini";

// "flag1.dll" to "flag5.dll".
inline QString answerKeyFileName(int category)
{
    return QStringLiteral("flag%1.dll").arg(category);
}

// All of them: the text, the five keys, the two lists, the seven pages and
// the lesson's settings.
QStringList lessonFileNames();

// Where a lesson file is found. Lessons are made on Windows, which ignores
// the case of names: the exact name first, else the one name in the folder
// that is the same ignoring case. With several such names (or none) the
// exact name stands, and `spellings` lists the names that differ only in case.
struct LessonFileLookup
{
    QString path;
    QStringList spellings;
    // True when the name was found only ignoring case.
    bool caseDiffers = false;
    // True when several names differ from the exact one only in case and
    // none is exact: the exact name stands, and that is worth a warning.
    bool ambiguous() const { return !caseDiffers && !spellings.isEmpty(); }
};

LessonFileLookup findLessonFile(const QString &directory, const QString &fileName);

// While one lives, each folder is listed at most once for every look-up on
// this thread (findLessonFile, holdsAnyLessonFile, lessonFileNameWarnings):
// a folder may hold thousands of other files, and a check or a start looks
// up a dozen names that may be missing. One is made for each start, each
// check and each --new-lesson, none for a window that opens later: a file
// the teacher adds meanwhile is found by the next one, or by a look-up
// made outside any. Nested ones share the outermost one's listings.
class FolderListings final
{
public:
    FolderListings();
    ~FolderListings();
    Q_DISABLE_COPY_MOVE(FolderListings)

    // The names in `directory` that equal `fileName` ignoring case.
    static QStringList spellingsOf(const QString &directory, const QString &fileName);

private:
    // By folder, its entries.
    QHash<QString, QStringList> m_listings;
    bool m_outermost = false;
};

// How many times this process has listed a folder for a look-up, for the
// tests and benchmarks that hold it to once per folder.
qint64 folderListingCount();

// Whether anything in `directory` bears the name of a lesson file, in any
// case, even a dangling link: findLessonFile would find it.
bool holdsAnyLessonFile(const QString &directory);

// One warning line for each lesson file of `directory` whose name is found
// in more than one spelling, naming the spellings.
QStringList lessonFileNameWarnings(const QString &directory);

} // namespace urok
