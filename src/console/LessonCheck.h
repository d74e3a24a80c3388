#pragma once

#include "io/FileAccess.h"
#include "teacher/TeacherPasswords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextStream>

#include <functional>

namespace urok {

// One problem of a lesson directory, for its author.
struct LessonFinding
{
    // Info says what the check found out (the encoding a file was read in,
    // the file a password comes from); it neither fails nor warns.
    enum class Severity { Error, Warning, Info };

    QString file; // the file's name in the lesson directory
    int line = 0; // the line it concerns (counted from 1); 0 for the whole file
    Severity severity = Severity::Error;
    QString message; // one line, Russian

    bool isError() const { return severity == Severity::Error; }
    bool isInfo() const { return severity == Severity::Info; }
};

// What the check may ask of the file system, by full path; it never writes.
// A test or a fuzzer can hand in files of its own.
struct LessonFiles
{
    // The bytes of a lesson file or page, at most `maxBytes` of them.
    std::function<FileResult(const QString &path, QByteArray &bytes, qint64 maxBytes)> read = readWholeFile;
    // What reading an image, style sheet or other linked file would meet:
    // such files are only looked at, never opened, so a FIFO, a device or a
    // huge file in their place costs nothing.
    std::function<FileResult(const QString &path, qint64 maxBytes)> status = regularFileStatus;
    // Where a symbolic link points (an absolute path), or an empty string for
    // a path that is no link.
    std::function<QString(const QString &path)> linkTarget = symbolicLinkTarget;

    // Whether the lesson folder is the program's own sample, the one place a
    // urok.ini of demo passwords counts.
    std::function<bool(const QString &lessonDir)> isSampleLesson = isRunningProgramsSample;

    // The settings files a run of the lesson would consult for its passwords
    // (the lesson's own urok.ini is read through `read` all the same).
    std::function<PasswordSettings(const QString &lessonDir)> passwordLookUp = defaultPasswordLookUp;

    static QString symbolicLinkTarget(const QString &path);
    static bool isRunningProgramsSample(const QString &lessonDir);
    static PasswordSettings defaultPasswordLookUp(const QString &lessonDir);
};

// Checks the lesson in `lessonDir` with the program's own readers and returns
// every problem found, file by file in the order of the lesson's list:
// tt.dll, flag1-5.dll, vop.dll, predloj.dll, the seven pages (and the pages of
// the lesson they link to), urok.ini. Errors are what makes a lesson work
// wrongly or not at all; warnings (a key that marks nothing, no usable
// password hash) do not fail a lesson.
QList<LessonFinding> checkLesson(const QString &lessonDir, const LessonFiles &files = {});

// Whether `lessonDir` is a directory whose files can be opened at all.
FileResult lessonDirectoryReadable(const QString &lessonDir);

// "file:line: ошибка: message" ("предупреждение", "сведения"), the line
// number left out when it is 0.
QString findingLine(const LessonFinding &finding);

// "Проверка урока DIR: 2 ошибки, 1 предупреждение." (information not counted)
QString checkSummaryLine(const QString &lessonDir, const QList<LessonFinding> &findings);

// The --check-lesson command: every finding and the summary on `out`.
// Returns 0 for a lesson without errors, 1 with errors, and 2, with one line
// on `errors`, when the directory cannot be read. `settingsOption` is the
// --settings file, which a run would consult for the passwords.
int runLessonCheck(const QString &lessonDir, QTextStream &out, QTextStream &errors, const QString &settingsOption = {});

} // namespace urok
