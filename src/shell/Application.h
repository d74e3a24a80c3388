#pragma once

#include "console/CommandLine.h"
#include "console/SetPasswordCommand.h"
#include "teacher/TeacherWarning.h"
#include "teacher/ui/TeacherSettingsDialog.h"

#include <QCoreApplication>
#include <QIcon>
#include <QTextStream>

#include <functional>

namespace urok {

// Parses the command line, sets up Qt and runs the lesson.
int runApplication(int argc, char *argv[]);

// The windowed run, with an application object already made: loads the
// lesson into the main window and runs until the run ends. A lesson text that
// cannot be read ends it before any window shows, with a message box and a
// line on `errors`, and status 1. `programDir` is where a run without a lesson
// named looks for one. Only a lesson named (--lesson DIR, DIR, or the one
// chosen in the folder dialog) is remembered as the last lesson.
int runLesson(const CommandLine &options, QTextStream &errors,
    const QString &programDir = QCoreApplication::applicationDirPath());

// --choose-lesson [DIR], with an application object already made: the
// lesson in DIR, else the one chosen in the folder dialog, then run as
// runLesson runs it. Cancel ends the run with status 0.
int runChooseLesson(const CommandLine &options, QTextStream &errors);

// --teacher-settings, with an application object already made: the window
// «Настройки учителя» for the --settings file or the user's, and the lesson
// named with --lesson or last opened (or one chosen there). Status 0 however
// it is closed.
int runTeacherSettings(const CommandLine &options);

// --edit-lesson [DIR], with an application object already made: «Редактор
// урока» on DIR, else on the last lesson, else on a folder chosen in the
// dialog. Cancel ends the run with status 0, a folder that is not there with 1.
int runEditLesson(const CommandLine &options, QTextStream &errors);

// Where that window may write: the lesson offered is --lesson (or the
// installed sample with --sample-lesson), else `lastLessonDir`, and its
// urok.ini is proposed unless --settings names a file; never the sample
// merely because a run without a lesson would show it.
TeacherSettingsPlaces teacherSettingsPlaces(
    const CommandLine &options, const QString &programDir, const QString &lastLessonDir);

// --author: the Task 4 password (frmPASS4's rules, in that dialog) before the
// authoring buttons appear. False when refused or closed. Without a usable
// password no dialog opens: the reason goes to `tell`, line and notice, and
// the answer is false.
bool askAuthorPassword(const PasswordSettings &passwords, const std::function<void(const TeacherWarning &)> &tell);

// The program's icon, drawn by the project.
QIcon applicationIcon();

// Loads Qt's own Russian texts (the message boxes' "Да" and "Нет").
void installTranslations();

} // namespace urok
