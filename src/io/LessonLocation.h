#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace urok {

// The installed sample lesson, relative to the executable's directory:
// <prefix>/bin -> <prefix>/share/urok/lessons/sample. Found this way, an
// install under any prefix, staged in a DESTDIR or moved, still finds it.
// On Windows the program is unpacked from a zip, urok.exe and its DLLs in one
// folder, the sample in its subfolder `sample`: a lesson copied beside
// urok.exe (the way lessons are laid out there) then neither overwrites the
// sample nor picks up its demo passwords.
#ifdef Q_OS_WIN
inline constexpr const char *InstalledSampleLessonPath = "sample";
#else
inline constexpr const char *InstalledSampleLessonPath = "../share/urok/lessons/sample";
#endif

// Where a run's lessons come from, and every directory looked at to get there.
struct LessonLocation
{
    // The lesson directory of the run; when none holds the lesson text, the
    // first directory tried, so that set-password and the error still name one.
    QString directory;
    QStringList tried; // absolute, in the order looked at
    bool found = false; // whether `directory` holds the lesson text
    // Directories tried whose path names a folder that is there but cannot be
    // reached as spelled (see isLostInEncoding): a "not found" would mislead.
    QStringList lostInEncoding;
};

// Whether a directory holds the lesson text; whether it holds any lesson
// file at all.
using HoldsLessonText = std::function<bool(const QString &directory)>;
using HoldsLessonFiles = std::function<bool(const QString &directory)>;

// The lesson directory: `lessonOption` (--lesson DIR) alone when given, since
// a teacher who names a lesson means that one; else the executable's
// directory when it holds the lesson text (a lesson copied beside the
// program, and every build tree); else, when it holds no lesson file at all
// (an installed copy), the installed sample lesson. A program folder with
// some lesson files but no text is a spoilt lesson: it is reported as such,
// never quietly swapped for the sample and its published demo passwords.
LessonLocation locateLessonDirectory(const QString &lessonOption, const QString &executableDir,
    const HoldsLessonText &holdsLessonText, const HoldsLessonFiles &holdsLessonFiles);

// The same on the disc: a directory holds the lesson text when its tt.dll
// exists, so that a tt.dll that is there but cannot be read is reported as
// such by the reader rather than skipped.
LessonLocation locateLessonDirectory(const QString &lessonOption, const QString &executableDir);

// The sample lesson that came with the program: the installed one, else the
// copy a build places beside the executable; empty when neither holds the
// lesson text.
QString sampleLessonDirectory(const QString &executableDir);

// The error line of a run whose lesson text is in none of the directories tried.
QString lessonNotFoundMessage(const LessonLocation &location);

} // namespace urok
