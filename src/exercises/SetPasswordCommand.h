#pragma once

#include "exercises/TeacherPasswords.h"

#include <QString>

#include <functional>
#include <optional>

class QTextStream;

namespace urok {

// The console of `urok --set-password`, injected so that tests can drive it.
struct PasswordConsole
{
    QTextStream *in = nullptr; // standard input, read line by line when it is no terminal
    QTextStream *out = nullptr; // standard output
    QTextStream *err = nullptr; // standard error
    bool inputIsTerminal = false;
    // On a terminal: shows the prompt and reads one line without echo;
    // nothing at the end of input.
    std::function<std::optional<QString>(const QString &prompt)> readHiddenLine;
};

// `urok --set-password translation|task4`: reads the new password (after
// the current one where a password of that kind is already set), checks its
// form and stores only its hash in `settings.primaryFile`. Returns the exit
// status: 0 when stored, 2 for a wrong kind, form, current password or
// missing input, 1 when the settings file cannot be read or written.
int runSetPassword(const QString &kindName, const PasswordSettings &settings, PasswordConsole &console);

// The same on the process's own standard streams.
int runSetPasswordOnConsole(const QString &kindName, const PasswordSettings &settings);

} // namespace urok
