/*
 * Sets one of the two teacher passwords through a console dialogue and stores its hash in a
 * settings file. The first runSetPassword does the work: it picks the kind, checks that the file
 * can be rewritten, asks for the password in force if there is one, then for the new one, and
 * writes only after every check has passed. Each failure leaves through refuse, which prints the
 * reason and hands back the exit status. The other overload and runSetPasswordOnConsole only
 * prepare its arguments, and setPasswordTarget turns the command line into the file to write and
 * the look-ups to consult.
 */
#include "console/SetPasswordCommand.h"

#include "console/StandardStreams.h"
#include "console/TerminalEcho.h"
#include "io/LessonLocation.h"
#include "io/LineFile.h"
#include "teacher/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTextStream>

namespace urok {

namespace {
constexpr int ExitStored = 0;
// Also returned when the hash cannot be computed, not only for trouble with the file.
constexpr int ExitFileError = 1;
constexpr int ExitRefused = 2;

// Gives a line, the mark of an overlong one, or neither at the end of input; missingInput tells
// the three apart. The prompt is passed on only for hidden typing, so piped input is read without
// one.
ConsoleInput readSecret(PasswordConsole &console, const QString &prompt)
{
    if (console.inputIsTerminal && console.readHiddenLine)
        return console.readHiddenLine(prompt);
    if (!console.in)
        return {};
    // One character more than the bound (and a CR) tells a longer line.
    QString line = console.in->readLine(MaxConsoleLineBytes + 2);
    // A null string means the end of input. An empty line is not null and goes on as typed, to be
    // judged by the caller.
    if (line.isNull())
        return {};
    if (line.endsWith(u'\r'))
        line.chop(1);
    // readLine counts UTF-16 units while the bound is in bytes, and a Cyrillic letter takes two
    // bytes in UTF-8, so the length is measured again. A line cut by readLine still has at least
    // one unit over the bound after a CR is dropped, so it is caught here too.
    if (line.toUtf8().size() > MaxConsoleLineBytes)
        return { std::nullopt, true };
    return { line };
}

int refuse(PasswordConsole &console, const QString &message, int status)
{
    if (console.err)
        *console.err << QStringLiteral("urok --set-password: ") << message << Qt::endl;
    return status;
}

// Why nothing was read, for the refusal; empty when a line was read.
QString missingInput(const ConsoleInput &input, const QString &what)
{
    // Tested first, because an overlong line has no text either and would otherwise be reported as
    // not typed.
    if (input.tooLong)
        return QStringLiteral("%1: строка длиннее %2; ничего не изменено").arg(what, byteSizeText(MaxConsoleLineBytes));
    if (!input.line)
        return QStringLiteral("%1 не введён; ничего не изменено").arg(what);
    return {};
}

} // namespace

int runSetPassword(const QString &kindName, const SetPasswordTarget &target, PasswordConsole &console)
{
    PasswordKind kind;
    if (kindName == passwordKindName(PasswordKind::Translation))
        kind = PasswordKind::Translation;
    else if (kindName == passwordKindName(PasswordKind::Task4))
        kind = PasswordKind::Task4;
    else
        return refuse(console, QStringLiteral("укажите, какой пароль задать: translation или task4"), ExitRefused);

    const QString path = target.file;
    // Refuse before asking anything when the file could not be rewritten
    // safely.
    const SettingsFileBefore before = readSettingsFileBefore(path);
    if (!before.problem.isEmpty())
        return refuse(console, before.problem, ExitFileError);

    // An empty result means no password is in force and the question is skipped. Otherwise the
    // typed one must match before a new one is asked for.
    const QString current = passwordInForce(target, kind);
    if (!current.isEmpty()) {
        const ConsoleInput typed = readSecret(console, QStringLiteral("Текущий пароль: "));
        const QString missing = missingInput(typed, QStringLiteral("текущий пароль"));
        if (!missing.isEmpty())
            return refuse(console, missing, ExitRefused);
        // The line is present, as missingInput found nothing to report. It is trimmed just as a
        // new password is before hashing, so spaces at either end make no difference.
        if (!passwordMatches(current, trimSpaces(*typed.line)))
            return refuse(console, QStringLiteral("текущий пароль не верен; ничего не изменено"), ExitRefused);
    }

    const ConsoleInput typed = readSecret(console, QStringLiteral("Новый пароль: "));
    if (const QString missing = missingInput(typed, QStringLiteral("новый пароль")); !missing.isEmpty())
        return refuse(console, missing, ExitRefused);
    const QString password = trimSpaces(*typed.line);
    if (!isValidNewPassword(kind, password))
        return refuse(console, newPasswordRule(kind) + QStringLiteral("; ничего не изменено"), ExitRefused);
    // Only hidden typing is repeated, since a slip cannot be seen there. Piped input needs one
    // line, or two when the current password is asked for first.
    if (console.inputIsTerminal && console.readHiddenLine) {
        const ConsoleInput again = readSecret(console, QStringLiteral("Повторите новый пароль: "));
        if (!again.line || trimSpaces(*again.line) != password)
            return refuse(console, QStringLiteral("пароли не совпадают; ничего не изменено"), ExitRefused);
    }

    const QString hash = hashPassword(password);
    if (hash.isEmpty())
        return refuse(console, QStringLiteral("хэш пароля не вычисляется; ничего не изменено"), ExitFileError);
    SettingsChange change;
    change.hash(kind) = hash;
    // Worked out from the bytes read before the dialogue, but printed only once the write has
    // succeeded.
    const QList<PasswordKind> dropped = droppedDemoPasswords(before.bytes, change);
    if (const QString failed = writeSettingsChange(target, before.bytes, change); !failed.isEmpty())
        return refuse(console, failed, ExitFileError);

    if (console.out) {
        *console.out << (kind == PasswordKind::Translation ? QStringLiteral("Пароль перевода")
                                                           : QStringLiteral("Пароль задания 4"))
                     << QStringLiteral(" сохранён в %1").arg(QDir::toNativeSeparators(path)) << Qt::endl;
        for (const PasswordKind other : dropped)
            *console.out << droppedDemoPasswordNote(other, path) << Qt::endl;
        for (const QString &note : passwordNotesAfterSaving(target, { kind }))
            *console.out << note << Qt::endl;
    }
    return ExitStored;
}

int runSetPassword(const QString &kindName, const PasswordSettings &settings, PasswordConsole &console)
{
    // Not the system-wide file, and with a single look-up to search for the password in force.
    return runSetPassword(kindName, SetPasswordTarget { settings.primaryFile, false, { settings } }, console);
}

int runSetPasswordOnConsole(const QString &kindName, const SetPasswordTarget &target)
{
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::System);
    StandardTextStream out(stdout, QStringConverter::System);
    StandardTextStream err(stderr, QStringConverter::System);
    // Holds only pointers to the streams above, so it must not be kept after this function
    // returns.
    PasswordConsole console;
    console.in = &in;
    console.out = &out;
    console.err = &err;
    console.inputIsTerminal = standardInputIsTerminal();
    // Reads stdin directly, past the buffer of `in`. The two do not mix within a run, because
    // readSecret chooses between them by fields that stay the same throughout.
    console.readHiddenLine = readLineWithoutEcho;
    return runSetPassword(kindName, target, console);
}

SetPasswordTarget setPasswordTarget(const CommandLine &options, const QString &executableDir)
{
    SetPasswordTarget target;
    target.system = options.system;
    target.file = options.system         ? systemSettingsFilePath()
        : options.settingsFile.isEmpty() ? userSettingsFilePath()
                                         : options.settingsFile;
    const QString named = locateLessonDirectory(options.lessonDir, executableDir).directory;
    const QString usual = locateLessonDirectory(QString(), executableDir).directory;
    // The look-ups are given options.settingsFile even when --system sends the write to another
    // file.
    target.lookUps << PasswordSettings::forLesson(named, options.settingsFile, executableDir);
    // Compared as absolute paths, so that a relative and a full spelling of one directory give one
    // look-up. Without --lesson the two are equal and the second is not added.
    if (QDir(usual).absolutePath() != QDir(named).absolutePath())
        target.lookUps << PasswordSettings::forLesson(usual, options.settingsFile, executableDir);
    return target;
}

} // namespace urok
