#include "console/TerminalEcho.h"

#include "console/StandardStreams.h"

#include <iterator>
#include <string>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace urok {

namespace {
#if defined(Q_OS_WIN)
// The console's input mode while a password is typed, for the handler of
// Ctrl+C, which otherwise would leave cmd.exe's console without echo.
HANDLE hiddenInput = nullptr;
DWORD hiddenSavedMode = 0;

BOOL WINAPI restoreEchoAndPassOn(DWORD)
{
    if (hiddenInput)
        SetConsoleMode(hiddenInput, hiddenSavedMode);
    return FALSE; // the default handler ends the process
}

// One line read from the console as UTF-16 (ReadConsoleW), whatever its
// input code page: a password typed in Russian arrives as typed.
ConsoleInput readConsoleLine(HANDLE input)
{
    QString line;
    bool overlong = false;
    wchar_t chunk[256];
    for (;;) {
        DWORD read = 0;
        if (!ReadConsoleW(input, chunk, DWORD(std::size(chunk)), &read, nullptr) || read == 0)
            return {}; // Ctrl+C, or the console is gone
        const QString piece = QString::fromWCharArray(chunk, qsizetype(read));
        const qsizetype end = piece.indexOf(u'\n');
        // Read past the bound to the line end, so that the rest does not
        // reach the shell afterwards.
        if (!overlong)
            line += end < 0 ? piece : piece.left(end);
        if (line.toUtf8().size() > MaxConsoleLineBytes + 1)
            overlong = true;
        if (end >= 0)
            break;
    }
    if (line.endsWith(u'\r'))
        line.chop(1);
    // Ctrl+Z at the start of a line ends the input, as the C runtime reads it.
    if (line.startsWith(QChar(0x1a)))
        return {};
    if (overlong || line.toUtf8().size() > MaxConsoleLineBytes)
        return { std::nullopt, true };
    return { line };
}

#else
// The terminal a HiddenTerminalInput has quietened, for the signal handlers.
// A handler may only use plain data and async-signal-safe calls.
int hiddenFd = -1;
termios hiddenSaved {};
termios hiddenQuiet {};
// Every signal whose default action ends the process: the echo comes back
// first. Those that ask to stop it give the echo back while stopped and
// take it again on continuing, and the reading goes on.
constexpr int EndingSignals[] = {
    SIGHUP,
    SIGINT,
    SIGQUIT,
    SIGILL,
    SIGTRAP,
    SIGABRT,
    SIGBUS,
    SIGFPE,
    SIGUSR1,
    SIGSEGV,
    SIGUSR2,
    SIGPIPE,
    SIGALRM,
    SIGTERM,
    SIGXCPU,
    SIGXFSZ,
    SIGVTALRM,
    SIGPROF,
    SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int StopSignal = SIGTSTP;
constexpr size_t SignalCount = std::size(EndingSignals) + 2;
// The ending signals, then SIGTSTP and SIGCONT.
constexpr int signalAt(size_t i)
{
    return i < std::size(EndingSignals) ? EndingSignals[i] : i == std::size(EndingSignals) ? StopSignal : SIGCONT;
}
struct sigaction formerActions[SignalCount];
bool installed[SignalCount] = {};

void restoreEchoAndPassOn(int signal)
{
    if (hiddenFd >= 0)
        tcsetattr(hiddenFd, TCSANOW, &hiddenSaved);
    for (size_t i = 0; i < SignalCount; ++i) {
        // Set before ours was installed, so whatever the flag says yet.
        if (signalAt(i) == signal) {
            sigaction(signal, &formerActions[i], nullptr);
            installed[i] = false;
        }
    }
    // Blocked while this handler runs: delivered to the former action as
    // soon as it returns.
    raise(signal);
}

// Ctrl-Z: the shell gets its terminal back as it gave it, and the process
// stops as it would without us.
void restoreEchoAndStop(int)
{
    const int savedErrno = errno;
    if (hiddenFd >= 0)
        tcsetattr(hiddenFd, TCSANOW, &hiddenSaved);
    struct sigaction stop
    {
    };
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours
    {
    };
    sigaction(StopSignal, &stop, &ours);
    raise(StopSignal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, StopSignal);
    sigset_t before;
    // The stop takes effect here; the process goes on from here after SIGCONT.
    sigprocmask(SIG_UNBLOCK, &only, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(StopSignal, &ours, nullptr);
    // Also where the stop was discarded (an orphaned process group), which
    // brings no SIGCONT.
    if (hiddenFd >= 0)
        tcsetattr(hiddenFd, TCSANOW, &hiddenQuiet);
    errno = savedErrno;
}

// After `fg` (or any continue, also after SIGSTOP): quiet again, for the
// rest of the password.
void hideAgain(int)
{
    const int savedErrno = errno;
    if (hiddenFd >= 0)
        tcsetattr(hiddenFd, TCSANOW, &hiddenQuiet);
    errno = savedErrno;
}
#endif

} // namespace

#ifndef Q_OS_WIN
HiddenTerminalInput::HiddenTerminalInput(int fd)
{
    termios saved {};
    if (hiddenFd >= 0 || tcgetattr(fd, &saved) != 0)
        return;
    hiddenSaved = saved;
    hiddenQuiet = saved;
    hiddenQuiet.c_lflag &= ~tcflag_t(ECHO);
    hiddenQuiet.c_lflag |= ECHONL;
    hiddenFd = fd;
    for (size_t i = 0; i < SignalCount; ++i) {
        const int signal = signalAt(i);
        struct sigaction action
        {
        };
        action.sa_handler = signal == StopSignal ? restoreEchoAndStop
            : signal == SIGCONT                  ? hideAgain
                                                 : restoreEchoAndPassOn;
        // A stop and a continue must not end the read of the password.
        action.sa_flags = signal == StopSignal || signal == SIGCONT ? SA_RESTART : 0;
        sigemptyset(&action.sa_mask);
        struct sigaction former
        {
        };
        if (sigaction(signal, nullptr, &former) != 0)
            continue;
        // An ignored signal ends nothing, and one with a handler of its own
        // keeps it: a stop is left to a shell that ignores it.
        if (former.sa_handler == SIG_IGN && signal != SIGCONT)
            continue;
        if (signal == StopSignal && former.sa_handler != SIG_DFL)
            continue;
        formerActions[i] = former;
        installed[i] = sigaction(signal, &action, nullptr) == 0;
    }
    m_hiding = tcsetattr(fd, TCSANOW, &hiddenQuiet) == 0;
}

HiddenTerminalInput::~HiddenTerminalInput()
{
    if (hiddenFd < 0)
        return;
    // Held back meanwhile: a SIGCONT must not quieten the terminal after it
    // is given back, nor a signal end the process between the two steps.
    sigset_t ours;
    sigemptyset(&ours);
    for (size_t i = 0; i < SignalCount; ++i)
        sigaddset(&ours, signalAt(i));
    sigset_t before;
    const bool held = sigprocmask(SIG_BLOCK, &ours, &before) == 0;
    tcsetattr(hiddenFd, TCSANOW, &hiddenSaved);
    for (size_t i = 0; i < SignalCount; ++i) {
        if (installed[i])
            sigaction(signalAt(i), &formerActions[i], nullptr);
        installed[i] = false;
    }
    hiddenFd = -1;
    // What came meanwhile goes to the former actions now.
    if (held)
        sigprocmask(SIG_SETMASK, &before, nullptr);
}
#endif

ConsoleInput readBoundedLine(std::FILE *in, qsizetype maxBytes)
{
    std::string line;
    int c = EOF;
    // Room for one byte more than the bound, so that a CR LF line end of a
    // line of exactly the bound still fits.
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
        if (qsizetype(line.size()) > maxBytes)
            return { std::nullopt, true };
        line.push_back(char(c));
    }
    if (c == EOF && line.empty())
        return {};
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (qsizetype(line.size()) > maxBytes)
        return { std::nullopt, true };
    return { QString::fromLocal8Bit(line.data(), qsizetype(line.size())) };
}

#if defined(Q_OS_WIN)
bool standardInputIsTerminal()
{
    return isWindowsConsole(stdin);
}

ConsoleInput readLineWithoutEcho(const QString &prompt)
{
    writeStandardText(stderr, prompt);
    const HANDLE input = windowsHandleOf(stdin);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode))
        return readBoundedLine(stdin);
    hiddenInput = input;
    hiddenSavedMode = mode;
    SetConsoleCtrlHandler(restoreEchoAndPassOn, TRUE);
    SetConsoleMode(input, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~DWORD(ENABLE_ECHO_INPUT));
    const ConsoleInput line = readConsoleLine(input);
    SetConsoleMode(input, mode);
    SetConsoleCtrlHandler(restoreEchoAndPassOn, FALSE);
    hiddenInput = nullptr;
    // The Enter typed was not echoed either.
    writeStandardText(stderr, QStringLiteral("\n"));
    return line;
}
#else
bool standardInputIsTerminal()
{
    return isatty(STDIN_FILENO) != 0;
}

ConsoleInput readLineWithoutEcho(const QString &prompt)
{
    writeStandardText(stderr, prompt);
    ConsoleInput line;
    {
        const HiddenTerminalInput hidden(STDIN_FILENO);
        line = readBoundedLine(stdin);
        // What was typed past the bound must not reach the shell afterwards.
        if (line.tooLong)
            tcflush(STDIN_FILENO, TCIFLUSH);
    }
    return line;
}
#endif

} // namespace urok
