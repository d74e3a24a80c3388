#pragma once

#include <QString>
#include <QStringList>

namespace urok {

struct CommandLine
{
    QString lessonDir; // --lesson DIR, or DIR alone; empty: the executable's directory
    bool sampleLesson = false; // --sample-lesson: the installed sample, wherever urok is installed
    QString settingsFile; // --settings FILE
    bool author = false; // --author
    bool setPassword = false; // --set-password KIND
    QString passwordKind;
    bool system = false; // --system: with --set-password, the system-wide file
    bool checkLesson = false; // --check-lesson [DIR]
    QString checkLessonDir; // DIR; empty: the lesson directory
    bool chooseLesson = false; // --choose-lesson [DIR]
    QString chooseLessonDir; // DIR; empty: ask in the folder dialog
    bool editLesson = false; // --edit-lesson [DIR]: the window «Редактор урока»
    QString editLessonDir; // DIR; empty: the last lesson, else ask in the folder dialog
    bool teacherSettings = false; // --teacher-settings: the window «Настройки учителя»
    bool newLesson = false; // --new-lesson DIR TEXTFILE
    QString newLessonDir;
    QString newLessonTextFile;
    bool exitWhenShown = false;
    bool help = false;
    bool version = false;
    QString error; // a bad command line, to print with the usage
    QString helpText;
};

// The program's arguments as text. On Windows from the UTF-16 command line,
// since argv is in the ANSI code page, which has no Cyrillic on most
// machines and turns a folder named "урок 7" into "???? 7"; elsewhere argv
// in the locale's encoding.
QStringList commandLineArguments(int argc, char *argv[]);

// Parses the arguments (argv[0] first). Needs no application object, so it
// can run before the decision between a window and a console command.
CommandLine parseCommandLine(const QStringList &arguments);

// The lesson directory: --lesson DIR; else the executable's directory when it
// holds tt.dll, or any other lesson file; else the installed sample lesson.
QString lessonDirectory(const CommandLine &options);

} // namespace urok
