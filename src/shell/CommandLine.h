#pragma once

#include <QString>
#include <QStringList>

namespace urok {

struct CommandLine
{
    QString lessonDir;    // --lesson DIR; empty: the executable's directory
    QString settingsFile; // --settings FILE
    bool author = false;  // --author
    bool setPassword = false; // --set-password KIND
    QString passwordKind;
    bool system = false;      // --system: with --set-password, the system-wide file
    bool checkLesson = false; // --check-lesson [DIR]
    QString checkLessonDir;   // DIR; empty: the lesson directory
    bool exitWhenShown = false;
    bool help = false;
    bool version = false;
    QString error;        // a bad command line, to print with the usage
    QString helpText;
};

// Parses the arguments (argv[0] first). Needs no application object, so it
// can run before the decision between a window and a console command.
CommandLine parseCommandLine(const QStringList &arguments);

} // namespace urok
