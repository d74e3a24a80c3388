/*
 * Changes one teacher password from the command line, over streams handed in by the caller or over
 * the process's own. The run settles the kind, probes the settings file, asks for the current
 * password if one is in force, then reads and checks the new one. Only after that is the hash
 * stored, so every refusal up to that point leaves the file as it was. Failures leave through
 * refuse, which pairs the message with the exit status.
 */
#include "exercises/SetPasswordCommand.h"

#include "io/LineFile.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>
#include <string>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace urok {

namespace {
constexpr int ExitStored = 0;
// Also returned when the hash cannot be computed.
constexpr int ExitFileError = 1;
constexpr int ExitRefused = 2;

// No value means that the input has ended, while an empty line comes back as an empty string. The
// prompt is shown only on the hidden path; piped input is read silently.
std::optional<QString> readSecret(PasswordConsole &console, const QString &prompt)
{
    // The condition stays the same through a run, so the stream and the hidden reader never take
    // turns on standard input, where the buffer of one could swallow lines meant for the other.
    if (console.inputIsTerminal && console.readHiddenLine)
        return console.readHiddenLine(prompt);
    if (!console.in)
        return std::nullopt;
    const QString line = console.in->readLine();
    if (line.isNull())
        return std::nullopt;
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

QString formRule(PasswordKind kind)
{
    return kind == PasswordKind::Translation
        ? QStringLiteral("пароль перевода должен состоять ровно из семи строчных латинских букв (a-z)")
        : QStringLiteral("пароль задания 4 должен состоять ровно из пяти строчных латинских букв (a-z)");
}

// The status is returned even when there is no error stream to write to.
int refuse(PasswordConsole &console, const QString &message, int status)
{
    if (console.err)
        *console.err << QStringLiteral("urok --set-password: ") << message << Qt::endl;
    return status;
}

#if defined(Q_OS_WIN)
bool standardInputIsTerminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

std::optional<QString> readLineWithoutEcho(const QString &prompt)
{
    // The prompt goes to standard error, which keeps it out of redirected standard output.
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // True only if the mode was both read and changed; otherwise the restore below would write
    // back a mode that was never obtained.
    const bool restore = GetConsoleMode(input, &mode) && SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT));
    std::string line;
    // An int, because a char could not tell EOF from a byte of the input.
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(char(c));
    if (restore)
        SetConsoleMode(input, mode);
    // With echo off the user's Enter does not show either, so the line break is written by hand.
    std::fputs("\n", stderr);
    // Input that ends without a line end still counts as a line; only an end with nothing before
    // it means no input.
    if (c == EOF && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}
#else
bool standardInputIsTerminal()
{
    return isatty(STDIN_FILENO) != 0;
}

std::optional<QString> readLineWithoutEcho(const QString &prompt)
{
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved {};
    const bool restore = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (restore) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still shows the line break of Enter, so nothing has to be printed after reading.
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line.push_back(char(c));
    if (restore)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (c == EOF && line.empty())
        return std::nullopt;
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}
#endif
} // namespace

int runSetPassword(const QString &kindName, const PasswordSettings &settings, PasswordConsole &console)
{
    PasswordKind kind;
    if (kindName == passwordKindName(PasswordKind::Translation))
        kind = PasswordKind::Translation;
    else if (kindName == passwordKindName(PasswordKind::Task4))
        kind = PasswordKind::Task4;
    else
        return refuse(console, QStringLiteral("укажите, какой пароль задать: translation или task4"), ExitRefused);

    const QString target = settings.primaryFile;
    // Refuse before asking anything when the file could not be rewritten
    // safely: QSettings would replace an unreadable file by our key alone.
    if (QFileInfo::exists(target)) {
        QSettings probe(target, QSettings::IniFormat);
        // The keys are read before the status is asked, so that the status covers the parsing. A
        // file that does not exist skips this check and is created by the store below.
        probe.allKeys();
        if (probe.status() != QSettings::NoError || QFileInfo(target).isDir())
            return refuse(
                console, QStringLiteral("файл настроек %1 не читается; ничего не изменено").arg(target), ExitFileError);
    }

    // The password in force is the one the dialog would check; changing it
    // needs it first. A malformed stored hash accepts nothing and may be
    // replaced without it.
    const PasswordSetting current = lookUpPasswordHash(settings, kind);
    // This decides how piped input is used: with a hash in force the first line is the current
    // password and the second the new one; without a hash the first line is already the new one.
    if (!current.hash.isEmpty()) {
        const std::optional<QString> typed = readSecret(console, QStringLiteral("Текущий пароль: "));
        if (!typed)
            return refuse(console, QStringLiteral("текущий пароль не введён; ничего не изменено"), ExitRefused);
        if (!passwordMatches(current.hash, trimSpaces(*typed)))
            return refuse(console, QStringLiteral("текущий пароль не верен; ничего не изменено"), ExitRefused);
    }

    const std::optional<QString> typed = readSecret(console, QStringLiteral("Новый пароль: "));
    if (!typed)
        return refuse(console, QStringLiteral("новый пароль не введён; ничего не изменено"), ExitRefused);
    const QString password = trimSpaces(*typed);
    if (!isValidNewPassword(kind, password))
        return refuse(console, formRule(kind) + QStringLiteral("; ничего не изменено"), ExitRefused);
    // Typing without echo hides a slip, so the password is asked for twice. Piped input supplies
    // it once.
    if (console.inputIsTerminal && console.readHiddenLine) {
        const std::optional<QString> again = readSecret(console, QStringLiteral("Повторите новый пароль: "));
        if (!again || trimSpaces(*again) != password)
            return refuse(console, QStringLiteral("пароли не совпадают; ничего не изменено"), ExitRefused);
    }

    // An empty hash signals failure and must not be stored, since an empty hash counts above as no
    // password in force.
    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return refuse(console, QStringLiteral("хэш пароля не вычисляется; ничего не изменено"), ExitFileError);
    QSettings store(target, QSettings::IniFormat);
    store.setValue(passwordSettingsKey(kind), hash);
    // Writing now lets status() report a failure; left to the destructor, it would come too late
    // for the exit status.
    store.sync();
    if (store.status() != QSettings::NoError)
        return refuse(console, QStringLiteral("файл настроек %1 не записывается").arg(target), ExitFileError);
    if (console.out)
        *console.out << (kind == PasswordKind::Translation ? QStringLiteral("Пароль перевода")
                                                           : QStringLiteral("Пароль задания 4"))
                     << QStringLiteral(" сохранён в %1").arg(target) << Qt::endl;
    return ExitStored;
}

int runSetPasswordOnConsole(const QString &kindName, const PasswordSettings &settings)
{
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The streams use the system encoding, matching the local 8-bit conversions of the hidden
    // reader.
    for (QTextStream *stream : { &in, &out, &err })
        stream->setEncoding(QStringConverter::System);
    PasswordConsole console;
    console.in = &in;
    console.out = &out;
    console.err = &err;
    console.inputIsTerminal = standardInputIsTerminal();
    console.readHiddenLine = readLineWithoutEcho;
    return runSetPassword(kindName, settings, console);
}

} // namespace urok
