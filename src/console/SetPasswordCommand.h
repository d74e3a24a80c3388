#pragma once

#include "console/CommandLine.h"
#include "teacher/SettingsFile.h"
#include "teacher/TeacherPasswords.h"

#include <QList>
#include <QString>

#include <cstdio>
#include <functional>
#include <optional>

#ifndef Q_OS_WIN
#include <termios.h>
#endif

class QTextStream;

namespace urok {

// The longest line the command reads: a password is a few letters, and a
// stream without line ends must not fill the memory.
inline constexpr qsizetype MaxConsoleLineBytes = 1024;

// One line typed or read: nothing at the end of input; `tooLong` when the
// line ran past MaxConsoleLineBytes (the rest is not read).
struct ConsoleInput
{
    ConsoleInput(std::optional<QString> text = std::nullopt, bool overlong = false)
        : line(std::move(text))
        , tooLong(overlong)
    {
    }
    std::optional<QString> line;
    bool tooLong = false;
};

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

// Reads one line of at most `maxBytes` bytes from `in` (its line end
// dropped); past that it stops reading and says so.
ConsoleInput readBoundedLine(std::FILE *in, qsizetype maxBytes = MaxConsoleLineBytes);

#ifndef Q_OS_WIN
// Turns the echo of terminal `fd` off while it lives and back on when it
// ends, and also when a signal ends the process first (SIGINT, SIGHUP,
// SIGTERM, SIGALRM, ... every one whose default is to end it; the signal then
// goes on to its former action). Ctrl-Z (SIGTSTP) gives the echo back while
// the process is stopped, and SIGCONT takes it again. One at a time.
class HiddenTerminalInput
{
public:
    explicit HiddenTerminalInput(int fd);
    ~HiddenTerminalInput();
    bool isHiding() const { return m_hiding; }

    HiddenTerminalInput(const HiddenTerminalInput &) = delete;
    HiddenTerminalInput &operator=(const HiddenTerminalInput &) = delete;

private:
    bool m_hiding = false;
};
#endif

// What `urok --set-password` writes: the system-wide file with --system,
// else the --settings file or the user's; and the look-ups whose passwords
// it must be told first: the lesson named with --lesson, and the lesson a
// run without it would use, whatever --lesson says.
SetPasswordTarget setPasswordTarget(const CommandLine &options, const QString &executableDir);

} // namespace urok
