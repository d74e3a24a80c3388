#pragma once

#include "console/CommandLine.h"
#include "console/TerminalEcho.h"
#include "teacher/SettingsFile.h"
#include "teacher/TeacherPasswords.h"

#include <QList>
#include <QString>

#include <functional>

class QTextStream;

namespace urok {

// The console of `urok --set-password`, injected so that tests can drive it.
struct PasswordConsole
{
    QTextStream *in = nullptr; // standard input, read line by line when it is no terminal
    QTextStream *out = nullptr; // standard output
    QTextStream *err = nullptr; // standard error
    bool inputIsTerminal = false;
    // On a terminal: shows the prompt and reads one line without echo.
    std::function<ConsoleInput(const QString &prompt)> readHiddenLine;
};

// What `urok --set-password` writes: the settings window's target too.
using SetPasswordTarget = SettingsTarget;

// `urok --set-password translation|task4`: reads the new password (after
// the current one where a password of that kind is set in a file that would
// be consulted), checks its form and stores only its hash in `target.file`,
// written whole through a temporary file and read back. Returns the exit
// status: 0 when stored, 2 for a wrong kind, form, current password or
// missing input, 1 when the settings file cannot be read or written (then
// it is left as it was).
int runSetPassword(const QString &kindName, const SetPasswordTarget &target, PasswordConsole &console);

// The same for the teacher's file of one look-up: `settings.primaryFile`.
int runSetPassword(const QString &kindName, const PasswordSettings &settings, PasswordConsole &console);

// The same on the process's own standard streams.
int runSetPasswordOnConsole(const QString &kindName, const SetPasswordTarget &target);

// What `urok --set-password` writes: the system-wide file with --system,
// else the --settings file or the user's; and the look-ups whose passwords
// it must be told first: the lesson named with --lesson, and the lesson a
// run without it would use, whatever --lesson says.
SetPasswordTarget setPasswordTarget(const CommandLine &options, const QString &executableDir);

} // namespace urok
