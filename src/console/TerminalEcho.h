#pragma once

#include <QString>

#include <cstdio>
#include <optional>

namespace urok {

// Reading a secret from the console: a bounded line, typed without echo,
// and the echo given back whatever ends the process meanwhile.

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

// Reads one line of at most `maxBytes` bytes from `in` (its line end
// dropped); past that it stops reading and says so.
ConsoleInput readBoundedLine(std::FILE *in, qsizetype maxBytes = MaxConsoleLineBytes);

// Whether standard input is a console one types at (on Windows a console,
// not any character device: NUL is one too).
bool standardInputIsTerminal();

// Shows `prompt` on standard error and reads one line of standard input
// without echo; where the input is no console, reads it as it comes.
ConsoleInput readLineWithoutEcho(const QString &prompt);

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

} // namespace urok
