/*
 * Tests the command that sets a teacher's password, mostly by running it in this process on string
 * streams and then reading the settings file it was to change. The exit status sorts the outcomes:
 * 0 when the password is stored, 2 when the input is refused, 1 when the settings file cannot be
 * used or written. Input comes line by line, the current password first if one has to be given and
 * the new one after it, so the same single line means different things depending on what the files
 * already hold. Other tests go below the command, to the choice of target files, the bounded line
 * reader and the hiding of terminal echo in a forked child.
 */
#include "console/SetPasswordCommand.h"

#include "console/CommandLine.h"
#include "io/LessonLocation.h"
#include "support/EnforcedPermissions.h"
#include "support/FileLimits.h"
#include "support/Files.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#else
#include "support/SpecialFiles.h"
#endif

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// One run of the command on string streams.
struct Run
{
    // Stays -1 unless the command was run, so a run that never took place cannot pass for a
    // result.
    int status = -1;
    QString out;
    QString err;
    // What the terminal was asked, in order. It stays empty when the input comes from a stream,
    // and its length shows how far the dialogue got.
    QStringList prompts;
};

// Declared ahead because the overload below calls it. The default argument is given here and so
// must not be repeated at the definition.
Run runCommand(const QString &kind, const SetPasswordTarget &target, const QString &input,
    std::optional<QStringList> terminalLines = std::nullopt);

Run runCommand(const QString &kind, const PasswordSettings &settings, const QString &input,
    std::optional<QStringList> terminalLines = std::nullopt)
{
    // Wraps one set of files as a target: the teacher's own file is written, not the system's, and
    // the set itself is the one place where current passwords are looked up.
    return runCommand(kind, SetPasswordTarget { settings.primaryFile, false, { settings } }, input, terminalLines);
}

// Runs the command on `input` as standard input. If `terminalLines` is given, the console counts
// as a terminal and hidden lines come from that list instead; `input` stays connected, so a test
// can show that it is not read.
Run runCommand(const QString &kind, const SetPasswordTarget &target, const QString &input,
    std::optional<QStringList> terminalLines)
{
    Run run;
    QString in = input;
    QTextStream inStream(&in, QIODevice::ReadOnly);
    QTextStream outStream(&run.out, QIODevice::WriteOnly);
    QTextStream errStream(&run.err, QIODevice::WriteOnly);
    PasswordConsole console { &inStream, &outStream, &errStream, false, {} };
    QStringList lines = terminalLines.value_or(QStringList());
    if (terminalLines) {
        console.inputIsTerminal = true;
        console.readHiddenLine = [&](const QString &prompt) -> std::optional<QString> {
            run.prompts << prompt;
            // An exhausted list acts as the end of input, so a command that asks once too often
            // gets no password and does not wait for one.
            if (lines.isEmpty())
                return std::nullopt;
            return lines.takeFirst();
        };
    }
    run.status = runSetPassword(kind, target, console);
    // Both streams write into `run`, so they are flushed before it is returned.
    outStream.flush();
    errStream.flush();
    return run;
}

// Reads the file through QSettings and not through the program's own reader, as an independent
// check on the format. A missing key gives an empty string, which matches no password.
QString storedHash(const QString &path, PasswordKind kind)
{
    return QSettings(path, QSettings::IniFormat).value(passwordSettingsKey(kind)).toString();
}

#ifdef Q_OS_UNIX
// Qt also reports the rights of the current user in separate bits. The mask drops them, so the
// result can be compared with a plain owner, group and others mode.
QFileDevice::Permissions modeOf(const QString &path)
{
    return QFileInfo(path).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther);
}
#endif

// Mode 0600 in POSIX terms.
constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Mode 0700: the owner also needs the execute bit to enter the folder.
constexpr QFileDevice::Permissions OwnerOnlyFolder = OwnerOnlyFile | QFileDevice::ExeOwner;

// A settings file with both passwords ("perevod", "otvet") and other settings.
QByteArray teachersFile()
{
    // The quotes keep each value one string for QSettings even if it holds commas, which would
    // otherwise make it a list. The setting outside [passwords] is there to show that a change
    // keeps what it does not own.
    return "[other]\nkeep=1\n[passwords]\ntranslation=\"" + hashPassword(u"perevod"_s).toLatin1() + "\"\ntask4=\""
        + hashPassword(u"otvet"_s).toLatin1() + "\"\n";
}
} // namespace

class TestSetPassword : public QObject
{
    Q_OBJECT

private slots:
    // Sends Qt's standard locations to test folders, so a test that names no settings file does
    // not reach the real settings of the account.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void refusesBadForms_data();
    void refusesBadForms();
    void storesOnlyTheHash_data();
    void storesOnlyTheHash();
    void changingNeedsTheCurrentPassword();
    void currentPasswordMayComeFromTheLesson();
    void terminalAsksTwiceWithoutReadingStandardInput();
    void unreadableSettingsFileIsLeftAlone();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void refusesTargetsThatAreNoPlainFiles_data();
    void refusesTargetsThatAreNoPlainFiles();
    void filesAreTheOwnersAloneWhateverTheUmask();
    void saysWhatTheNewPasswordHides();
    void passwordIntoADemoFileEndsItsMark_data();
    void passwordIntoADemoFileEndsItsMark();
    void asksForThePasswordOfEveryFileConsulted_data();
    void asksForThePasswordOfEveryFileConsulted();
    void targetsOfTheCommandLine();
    void systemFileNeedsOnlyItsOwnPassword();
    void longLinesAreRefused_data();
    void longLinesAreRefused();
    void readsAtMostOneKibibytePerLine_data();
    void readsAtMostOneKibibytePerLine();
    void echoComesBackWhenASignalEndsTheCommand_data();
    void echoComesBackWhenASignalEndsTheCommand();
};

void TestSetPassword::refusesBadForms_data()
{
    // The translation password is seven small Latin letters and the Task 4 password five. Most
    // rows keep the right length and break one other rule: "pere vo" has seven characters, one of
    // them a space.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");

    QTest::newRow("unknown kind") << u"admin"_s << u"perevod\n"_s;
    QTest::newRow("no kind") << QString() << u"perevod\n"_s;
    QTest::newRow("translation too short") << u"translation"_s << u"perev\n"_s;
    QTest::newRow("translation too long") << u"translation"_s << u"perevods\n"_s;
    QTest::newRow("translation with a capital") << u"translation"_s << u"Perevod\n"_s;
    QTest::newRow("translation with a digit") << u"translation"_s << u"perev0d\n"_s;
    QTest::newRow("translation in Cyrillic") << u"translation"_s << u"перевод\n"_s;
    QTest::newRow("translation with a space inside") << u"translation"_s << u"pere vo\n"_s;
    QTest::newRow("task 4 with seven letters") << u"task4"_s << u"perevod\n"_s;
    QTest::newRow("task 4 in upper case") << u"task4"_s << u"OTVET\n"_s;
    QTest::newRow("empty line") << u"task4"_s << u"\n"_s;
    // Differs from the empty line above: here the input ends before any line was read.
    QTest::newRow("no input at all") << u"task4"_s << QString();
}

void TestSetPassword::refusesBadForms()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither file exists, so no current password is asked for and the one input line is taken as
    // the new password.
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), dir.filePath(u"urok.ini"_s) };
    const Run run = runCommand(kind, settings, input);
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.trimmed().isEmpty());
    QVERIFY(run.out.isEmpty());
    // A refused password must not leave even an empty settings file behind.
    QVERIFY(!QFile::exists(settings.primaryFile));
}

void TestSetPassword::storesOnlyTheHash_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("password");

    // The rows differ in what surrounds the password: LF, CR LF, or spaces with no line end. All
    // of that has to be gone before the form is checked and the hash made.
    QTest::newRow("translation") << u"translation"_s << u"perevod\n"_s << u"perevod"_s;
    QTest::newRow("task 4, CR LF line end") << u"task4"_s << u"otvet\r\n"_s << u"otvet"_s;
    QTest::newRow("task 4, spaces around, no line end") << u"task4"_s << u"  kniga "_s << u"kniga"_s;
}

void TestSetPassword::storesOnlyTheHash()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, password);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file does not exist yet, nor does its folder.
    const PasswordSettings settings { dir.filePath(u"config/urok/urok.ini"_s), dir.filePath(u"urok.ini"_s) };
    const Run run = runCommand(kind, settings, input);
    QCOMPARE(run.status, 0);
    QVERIFY(run.err.isEmpty());
    QVERIFY2(run.out.contains(QDir::toNativeSeparators(settings.primaryFile)), qPrintable(run.out));

    // The command takes the kind as a word and the library as an enum; an unknown word cannot get
    // here, since the table has just the two.
    const PasswordKind passwordKind = kind == u"task4" ? PasswordKind::Task4 : PasswordKind::Translation;
    const QString hash = storedHash(settings.primaryFile, passwordKind);
    // Checks the form and the match apart: the hash must be well formed and must also fit the
    // password without the spaces or the CR.
    QVERIFY(isWellFormedPasswordHash(hash));
    QVERIFY(passwordMatches(hash, password));
    const QByteArray bytes = readFile(settings.primaryFile);
    // The password itself must not be in the file, nor in the output, and the output must not show
    // the hash either.
    QVERIFY(!bytes.contains(password.toLatin1()));
    QVERIFY(!run.out.contains(password) && !run.out.contains(u"argon2"_s));
    // The lesson's file is looked at for a current password but is not the one to be written, so
    // it must not come into being.
    QVERIFY(!QFile::exists(settings.lessonFile));
}

void TestSetPassword::changingNeedsTheCurrentPassword()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), dir.filePath(u"urok.ini"_s) };
    // With nothing stored yet, a single line is enough. Each kind is set on its own, so the second
    // command does not ask for the translation password just stored.
    QCOMPARE(runCommand(u"translation"_s, settings, u"perevod\n"_s).status, 0);
    QCOMPARE(runCommand(u"task4"_s, settings, u"otvet\n"_s).status, 0);
    const QByteArray before = readFile(settings.primaryFile);

    // Wrong current password: nothing changes.
    Run run = runCommand(u"task4"_s, settings, u"kniga\nslovo\n"_s);
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(readFile(settings.primaryFile), before);

    // The current password but no new one: nothing changes.
    run = runCommand(u"task4"_s, settings, u"otvet\n"_s);
    QCOMPARE(run.status, 2);
    QCOMPARE(readFile(settings.primaryFile), before);

    // The current password, then a new one of a bad form.
    run = runCommand(u"task4"_s, settings, u"otvet\nslov\n"_s);
    QCOMPARE(run.status, 2);
    QCOMPARE(readFile(settings.primaryFile), before);

    // Right: the task-4 password changes, the translation password stays.
    run = runCommand(u"task4"_s, settings, u"otvet\nslovo\n"_s);
    QCOMPARE(run.status, 0);
    // The old password has to stop working, and the hash of the other kind has to survive the
    // rewriting of the file.
    const QString task4 = storedHash(settings.primaryFile, PasswordKind::Task4);
    QVERIFY(passwordMatches(task4, u"slovo"_s));
    QVERIFY(!passwordMatches(task4, u"otvet"_s));
    QVERIFY(passwordMatches(storedHash(settings.primaryFile, PasswordKind::Translation), u"perevod"_s));
    for (const QString &text : { run.out, run.err })
        QVERIFY(!text.contains(u"slovo"_s) && !text.contains(u"otvet"_s) && !text.contains(u"argon2"_s));
}

void TestSetPassword::currentPasswordMayComeFromTheLesson()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Uses the lesson's urok.ini as the file to write, which is how it gets its password "perevod"
    // before the real test begins.
    const PasswordSettings lessonOnly { dir.filePath(u"urok.ini"_s), QString() };
    QCOMPARE(runCommand(u"translation"_s, lessonOnly, u"perevod\n"_s).status, 0);

    // The password in force comes from the lesson's file; the teacher's own
    // file may replace it only with that password.
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), dir.filePath(u"urok.ini"_s) };
    // Seven letters and of good form, but read as the current password because the lesson already
    // has one. That it is refused shows the lesson's file is consulted while the teacher's own is
    // still missing.
    QCOMPARE(runCommand(u"translation"_s, settings, u"slovari\n"_s).status, 2);
    QVERIFY(!QFile::exists(settings.primaryFile));
    QCOMPARE(runCommand(u"translation"_s, settings, u"perevod\nslovari\n"_s).status, 0);
    QVERIFY(passwordMatches(storedHash(settings.primaryFile, PasswordKind::Translation), u"slovari"_s));
    // The lesson's file is read and not rewritten: it keeps its old password, and the new one
    // stands in the teacher's file.
    QVERIFY(passwordMatches(storedHash(settings.lessonFile, PasswordKind::Translation), u"perevod"_s));
}

void TestSetPassword::terminalAsksTwiceWithoutReadingStandardInput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), QString() };

    // Standard input offers "otvet" and the terminal "kniga" twice. The stored hash tells which
    // was used, and two prompts mean the new password and its repetition.
    Run run = runCommand(u"task4"_s, settings, u"otvet\n"_s, QStringList { u"kniga"_s, u"kniga"_s });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.prompts.size(), 2);
    QVERIFY(passwordMatches(storedHash(settings.primaryFile, PasswordKind::Task4), u"kniga"_s));

    const QByteArray before = readFile(settings.primaryFile);
    // Now a password exists, so there are three prompts: the current one, the new one and its
    // repetition. "slovo" and "slova" differ in the last letter, and nothing is written.
    run = runCommand(u"task4"_s, settings, QString(), QStringList { u"kniga"_s, u"slovo"_s, u"slova"_s });
    QCOMPARE(run.status, 2);
    QCOMPARE(run.prompts.size(), 3);
    QCOMPARE(readFile(settings.primaryFile), before);
}

void TestSetPassword::unreadableSettingsFileIsLeftAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), QString() };
#ifdef Q_OS_WIN
    // Unreadable on Windows: held open by another program that shares nothing.
    Run run;
    {
        // The lock is held in this block alone, so it is gone by the time the file is read back
        // below.
        FileLock lock(settings.primaryFile);
        QVERIFY(lock.isValid());
        run = runCommand(u"task4"_s, settings, u"otvet\n"_s);
    }
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(settings.primaryFile)), qPrintable(run.err));
    QCOMPARE(readFile(settings.primaryFile), QByteArray("abc\r\n"));
#else
    {
        QFile file(settings.primaryFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[other]\nkeep=1\n");
    }
    Run run;
    {
        EnforcedPermissions enforced;
        // The owner may still write to the file, so a command that took it for empty could
        // overwrite it and lose the other settings.
        QVERIFY(QFile::setPermissions(settings.primaryFile, QFileDevice::WriteOwner));
        // Tries the condition the test depends on. If the file can be read in spite of its mode,
        // the test has nothing to show and is skipped.
        QFile probe(settings.primaryFile);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this machine lets the test read a file without read permission");
        run = runCommand(u"task4"_s, settings, u"otvet\n"_s);
    }
    // Read permission comes back before the checks, since the last of them reads the file itself.
    QVERIFY(QFile::setPermissions(settings.primaryFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Status 1 and not 2: the password was fine, the file was the trouble.
    QCOMPARE(run.status, 1);
    QVERIFY(run.err.contains(settings.primaryFile));
    QCOMPARE(readFile(settings.primaryFile), QByteArray("[other]\nkeep=1\n"));
#endif
}

void TestSetPassword::failedWriteKeepsTheOldFile_data()
{
    // Names the obstacle to set up. The platforms differ in what they offer, but the checks at the
    // end of the test are the same for all.
    QTest::addColumn<QString>("limit");
#ifdef Q_OS_UNIX
    QTest::newRow("file size limit") << u"size"_s;
    QTest::newRow("full disk") << u"disk"_s;
#else
    // Windows has neither a file size limit nor a tmpfs; a read-only file
    // refuses the write too.
    QTest::newRow("read-only file") << u"read-only"_s;
#endif
}

void TestSetPassword::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, limit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
#ifdef Q_OS_UNIX
    std::unique_ptr<SmallDisk> disk;
    // The row for the full disk needs a file system of its own, which can be filled without
    // touching the disk the other tests use.
    if (limit == u"disk") {
        disk = std::make_unique<SmallDisk>();
        if (!disk->isMounted())
            QSKIP("needs root and a mountable tmpfs");
        folder = disk->path();
    }
#endif
    const PasswordSettings settings { QDir(folder).filePath(u"own.ini"_s), QString() };
    const QByteArray before = teachersFile();
    // Written before the disk is filled or the limit set, so that there is a whole old file to
    // lose.
    writeFile(settings.primaryFile, before);

    Run run;
#ifdef Q_OS_UNIX
    if (disk) {
        // Filled after the old file is in place: the old content is there and the new one finds no
        // room.
        disk->fill();
        run = runCommand(u"task4"_s, settings, u"otvet\nslovo\n"_s);
    } else {
        // Holds for files the process writes, and 100 bytes is less than the settings file needs.
        // The limit ends with this branch, before the checks.
        FileSizeLimit sizeLimit(100);
        QVERIFY(sizeLimit.ok());
        run = runCommand(u"task4"_s, settings, u"otvet\nslovo\n"_s);
    }
#else
    // The write permission is given back a few lines on, before the comparison, so a failed check
    // does not leave a read-only file for the temporary folder to remove.
    QVERIFY(QFile::setPermissions(settings.primaryFile, QFileDevice::ReadOwner));
    run = runCommand(u"task4"_s, settings, u"otvet\nslovo\n"_s);
    const QByteArray after = readFile(settings.primaryFile);
    QVERIFY(QFile::setPermissions(settings.primaryFile, OwnerOnlyFile));
    QCOMPARE(after, before);
#endif
    QCOMPARE(run.status, 1);
    QVERIFY(run.out.isEmpty());
    // The message has to name the file and say that it was not written, and the output must not
    // speak of success.
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(settings.primaryFile)) && run.err.contains(u"не записан"_s),
        qPrintable(run.err));
    // The old file has to be whole, not shortened or half new.
    QCOMPARE(readFile(settings.primaryFile), before);
    // The pattern also takes names that begin with own.ini, so a temporary file left beside it
    // would show up as a second entry.
    QCOMPARE(QDir(folder).entryList({ u"own.ini*"_s }, QDir::Files | QDir::Hidden), QStringList { u"own.ini"_s });
}

void TestSetPassword::refusesTargetsThatAreNoPlainFiles_data()
{
    // Each row puts something else than a plain file where the settings file should be.
    QTest::addColumn<QString>("kind");
#ifdef Q_OS_UNIX
    QTest::newRow("a link to a file elsewhere") << u"link"_s;
    QTest::newRow("a dangling link") << u"dangling"_s;
    QTest::newRow("a link to /dev/null") << u"null"_s;
    QTest::newRow("a FIFO") << u"fifo"_s;
#else
    // A device's name, in any folder and with any extension.
    QTest::newRow("NUL") << u"NUL"_s;
    QTest::newRow("con.ini") << u"con.ini"_s;
    QTest::newRow("COM1") << u"COM1"_s;
#endif
    QTest::newRow("a folder") << u"folder"_s;
}

void TestSetPassword::refusesTargetsThatAreNoPlainFiles()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
#ifdef Q_OS_UNIX
    const QString target = dir.filePath(u"own.ini"_s);
    const QString elsewhere = dir.filePath(u"elsewhere.ini"_s);
    // The file behind the link exists and has content, which the end of the test compares.
    if (kind == u"link") {
        writeFile(elsewhere, "[other]\nkeep=1\n");
        QVERIFY(QFile::link(elsewhere, target));
    } else if (kind == u"dangling") {
        // Here `elsewhere` is not created. Writing through the link would make it, and the end of
        // the test looks for that.
        QVERIFY(QFile::link(elsewhere, target));
    } else if (kind == u"null") {
        QVERIFY(QFile::link(u"/dev/null"_s, target));
    } else if (kind == u"fifo") {
        // Opening a FIFO for reading normally waits for a writer. None comes here, so a command
        // that opened it that way before looking at its type would hang.
        QCOMPARE(mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    } else {
        QVERIFY(QDir(dir.path()).mkdir(u"own.ini"_s));
    }
#else
    // On Windows the device names are used as they are, inside the temporary folder; just the row
    // for a folder uses own.ini.
    const QString target = dir.filePath(kind == u"folder" ? u"own.ini"_s : kind);
    if (kind == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(u"own.ini"_s));
#endif
    // The password is of good form, so the refusal comes from the target alone.
    const Run run = runCommand(u"task4"_s, PasswordSettings { target, QString() }, u"slovo\n"_s);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(target)) && run.err.contains(u"ничего не изменено"_s),
        qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
#ifdef Q_OS_WIN
    // Nothing made in the folder, under the device's name or beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
        kind == u"folder" ? QStringList { u"own.ini"_s } : QStringList());
#else
    // Nothing created or changed where the link points.
    if (kind == u"link")
        QCOMPARE(readFile(elsewhere), QByteArray("[other]\nkeep=1\n"));
    // The link must still lead nowhere.
    if (kind == u"dangling")
        QVERIFY(!QFileInfo::exists(elsewhere));
    // /dev/null has to be a device still. A command run with root's rights that replaced its
    // target by a new file would have turned it into a plain one.
    QFileInfo null(u"/dev/null"_s);
    QVERIFY(!null.isFile() && null.exists());
    // The thing planted as own.ini is still there and has nothing beside it. QDir::System makes
    // the list include the FIFO and the dangling link; the folder is left out because QDir::Files
    // does not list folders.
    if (kind != u"folder")
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).filter(u"own.ini"_s),
            QStringList { u"own.ini"_s });
#endif
}

void TestSetPassword::filesAreTheOwnersAloneWhateverTheUmask()
{
#ifdef Q_OS_WIN
    QSKIP("file modes and the umask are POSIX's; a Windows file's access is its folder's ACL");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither the file nor its two folders exist, so all three are made by the command.
    const PasswordSettings fresh { dir.filePath(u"config/urok/urok.ini"_s), QString() };
    const PasswordSettings existing { dir.filePath(u"open.ini"_s), QString() };
    writeFile(existing.primaryFile, "[other]\nkeep=1\n");
    // Mode 0644: a file that others could read before the password came into it.
    QVERIFY(
        QFile::setPermissions(existing.primaryFile, OwnerOnlyFile | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    // With a umask of 0 the system takes no rights away from new files, so the narrow modes
    // expected below have to come from the command itself.
    const mode_t saved = umask(0);
    const Run first = runCommand(u"task4"_s, fresh, u"slovo\n"_s);
    const Run second = runCommand(u"task4"_s, existing, u"slovo\n"_s);
    // The umask belongs to the whole process, so it is put back before the checks, which leave the
    // function when they fail.
    umask(saved);
    QCOMPARE(first.status, 0);
    QCOMPARE(second.status, 0);
    QCOMPARE(modeOf(fresh.primaryFile), OwnerOnlyFile);
    QCOMPARE(modeOf(dir.filePath(u"config/urok"_s)), OwnerOnlyFolder);
    // The outer of the two new folders is narrowed too, not just the one that holds the file.
    QCOMPARE(modeOf(dir.filePath(u"config"_s)), OwnerOnlyFolder);
    // The existing file loses the rights of group and others on being rewritten, and its earlier
    // settings still stand at the beginning.
    QCOMPARE(modeOf(existing.primaryFile), OwnerOnlyFile);
    QVERIFY(readFile(existing.primaryFile).startsWith("[other]\nkeep=1\n"));
#endif
}

void TestSetPassword::saysWhatTheNewPasswordHides()
{
    // The teacher's lesson holds both passwords; she sets the translation in
    // her own file. Task 4 keeps the lesson's password, and she is told what
    // the new one hides; the sample's Task 4 password stays the demo one.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkpath(u"lesson"_s) && root.mkpath(u"sample"_s));
    PasswordSettings lesson { root.filePath(u"own.ini"_s), root.filePath(u"lesson/urok.ini"_s),
        root.filePath(u"system.ini"_s) };
    // Shares the teacher's and the system file with the first set and differs in the lesson alone,
    // so one new password in own.ini takes effect for both lessons.
    PasswordSettings sample { lesson.primaryFile, root.filePath(u"sample/urok.ini"_s), lesson.systemFile };
    sample.lessonIsSample = true;
    writeFile(lesson.lessonFile, teachersFile());
    QByteArray demo;
    QVERIFY(readWholeFile(QStringLiteral(UROK_SAMPLE_LESSON "/urok.ini"), demo).ok());
    writeFile(sample.lessonFile, demo);

    // Both sets are looked up. The lesson holds "perevod" as its translation password, so that has
    // to come first.
    const Run run = runCommand(
        u"translation"_s, SetPasswordTarget { lesson.primaryFile, false, { lesson, sample } }, u"perevod\nslovari\n"_s);
    QCOMPARE(run.status, 0);
    const QString lessonDir = QDir::toNativeSeparators(root.filePath(u"lesson"_s));
    QVERIFY2(run.out.contains(u"Новый пароль перевода перекрывает для урока %1 пароль перевода из %2"_s.arg(
                 lessonDir, QDir::toNativeSeparators(lesson.lessonFile))),
        qPrintable(run.out));
    // The sample's Task 4 password is still the published one, since the command set the
    // translation password alone. The output has to name the file it comes from.
    QVERIFY2(run.out.contains(u"пароль задания 4 — образец из README: его знает каждый"_s)
            && run.out.contains(QDir::toNativeSeparators(sample.lessonFile)),
        qPrintable(run.out));
    // The new translation password stands in front of the sample's as well, so no demo warning is
    // due for that kind.
    QVERIFY2(!run.out.contains(u"пароль перевода — образец"_s), qPrintable(run.out));

    // In class: each password from where it now stands.
    const PasswordSetting translation = lookUpPasswordHash(lesson, PasswordKind::Translation);
    const PasswordSetting task4 = lookUpPasswordHash(lesson, PasswordKind::Task4);
    QVERIFY(acceptsTranslationEntry(translation.hash, u"slovari"_s));
    QCOMPARE(task4.file, lesson.lessonFile);
    QVERIFY(acceptsTask4Entry(task4.hash, u"otvet"_s));

    // Set where the system file already holds it (its password is the one a
    // run checks, so the current one asked): the teacher is told.
    writeFile(lesson.systemFile, "[passwords]\ntask4=\"" + hashPassword(u"sisti"_s).toLatin1() + "\"\n");
    // The current password asked for is the system file's "sisti", not the lesson's "otvet".
    // "kniga" is stored in the teacher's file with status 0, but the system file goes on winning,
    // and the output says so.
    const Run hidden = runCommand(u"task4"_s, lesson, u"sisti\nkniga\n"_s);
    QCOMPARE(hidden.status, 0);
    QVERIFY2(hidden.out.contains(u"новый пароль задания 4 не действует, его перекрывает файл %1"_s.arg(
                 QDir::toNativeSeparators(lesson.systemFile))),
        qPrintable(hidden.out));
}

void TestSetPassword::passwordIntoADemoFileEndsItsMark_data()
{
    QTest::addColumn<QString>("settings"); // how --settings names the copy's urok.ini
    // Both rows name the same file. The second spells its path differently, so comparing the paths
    // as plain strings would take it for another file.
    QTest::newRow("the copy's file") << u"copy/urok.ini"_s;
    QTest::newRow("spelt with ./") << u"copy/./urok.ini"_s;
}

void TestSetPassword::passwordIntoADemoFileEndsItsMark()
{
    // A lesson made from a copy of the sample: the teacher sets her
    // password into its urok.ini, which still says demo=true.
    QFETCH(QString, settings);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkpath(u"copy"_s));
    QByteArray demo;
    QVERIFY(readWholeFile(QStringLiteral(UROK_SAMPLE_LESSON "/urok.ini"), demo).ok());
    writeFile(root.filePath(u"copy/urok.ini"_s), demo);
    const QString programDir = QFileInfo(QStringLiteral(UROK_EXECUTABLE)).absolutePath();
    // The settings file named here is the lesson's own urok.ini, so the teacher's file and the
    // lesson's file are one.
    const PasswordSettings copy
        = PasswordSettings::forLesson(root.filePath(u"copy"_s), root.filePath(settings), programDir);
    // The folder is a copy and not the sample, although its file carries the demo mark.
    QVERIFY(!copy.lessonIsSample);

    // The demo password is not asked as the current one.
    const Run run = runCommand(u"task4"_s, copy, u"kniga\n"_s);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(u"Пароль перевода-образец удалён"_s), qPrintable(run.out));
    // One file named twice hides nothing of its own.
    QVERIFY2(!run.out.contains(u"перекрывает"_s), qPrintable(run.out));
    const PasswordFile stored = readPasswordFile(root.filePath(u"copy/urok.ini"_s));
    // The mark speaks for the whole file and not for one password. It goes when a real password
    // comes in, and the demo translation password goes with it, leaving no value for that kind.
    QVERIFY(!stored.demo);
    QVERIFY(!stored.value(PasswordKind::Translation));
    QVERIFY(stored.value(PasswordKind::Task4));
    // The file now begins with a heading of its own in place of the sample's.
    QVERIFY(readFile(root.filePath(u"copy/urok.ini"_s)).startsWith("; The teacher's passwords of this lesson"));

    // In class, the new password works and the published one is gone.
    const PasswordSetting task4 = lookUpPasswordHash(copy, PasswordKind::Task4);
    QVERIFY2(acceptsTask4Entry(task4.hash, u"kniga"_s), qPrintable(task4.warning.line));
    QVERIFY(!task4.demo);
    QVERIFY(!acceptsTranslationEntry(lookUpPasswordHash(copy, PasswordKind::Translation).hash, u"perevod"_s));
}

void TestSetPassword::asksForThePasswordOfEveryFileConsulted_data()
{
    // Files that hold the task-4 password "otvet": the system file, the
    // teacher's, the lesson named, the lesson a run without --lesson uses
    // ("usual"), or "demo" (the usual lesson's urok.ini marked as demo).
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("usualIsSample");
    QTest::addColumn<bool>("asked");

    QTest::newRow("nobody") << QString() << false << false;
    QTest::newRow("the teacher's file") << u"primary"_s << false << true;
    QTest::newRow("the system file") << u"system"_s << false << true;
    QTest::newRow("the lesson named") << u"named"_s << false << true;
    QTest::newRow("the usual lesson, whatever --lesson says") << u"usual"_s << false << true;
    // The mark alone is enough to do without the current password; the lesson need not be the
    // sample itself. The last row shows the same for the sample.
    QTest::newRow("demo passwords away from the sample") << u"demo"_s << false << false;
    // Everyone knows them: asking for one protects nothing.
    QTest::newRow("demo passwords of the sample") << u"demo"_s << true << false;
}

void TestSetPassword::asksForThePasswordOfEveryFileConsulted()
{
    QFETCH(QString, holder);
    QFETCH(bool, usualIsSample);
    QFETCH(bool, asked);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    QVERIFY(root.mkpath(u"usual"_s));
    // The two sets differ in the lesson file alone: one for the lesson given with --lesson and one
    // for the lesson a run would use without it.
    PasswordSettings named { root.filePath(u"own.ini"_s), root.filePath(u"nonexistent/urok.ini"_s),
        root.filePath(u"system/urok/urok.ini"_s) };
    PasswordSettings usual { named.primaryFile, root.filePath(u"usual/urok.ini"_s), named.systemFile };
    usual.lessonIsSample = usualIsSample;
    const QByteArray entry = "[passwords]\ntask4=\"" + hashPassword(u"otvet"_s).toLatin1() + "\"\n";
    // The folders are made for all rows, so that any of the files can be written; the files
    // themselves stay missing except for the holder's.
    QVERIFY(root.mkpath(u"system/urok"_s) && root.mkpath(u"nonexistent"_s));
    if (holder == u"primary")
        writeFile(named.primaryFile, entry);
    else if (holder == u"system")
        writeFile(named.systemFile, entry);
    else if (holder == u"named")
        writeFile(named.lessonFile, entry);
    else if (holder == u"usual")
        writeFile(usual.lessonFile, entry);
    else if (holder == u"demo")
        writeFile(usual.lessonFile, "[lesson]\ndemo=true\n" + entry);
    // Both sets are in the target, so a password in any of the four files can be the one that has
    // to be given.
    const SetPasswordTarget target { named.primaryFile, false, { named, usual } };

    // Without the current password.
    Run run = runCommand(u"task4"_s, target, u"kniga\n"_s);
    QCOMPARE(run.status, asked ? 2 : 0);
    if (asked) {
        QVERIFY2(run.err.contains(u"текущий пароль"_s), qPrintable(run.err));
        QCOMPARE(run.out, QString());
        // With it.
        run = runCommand(u"task4"_s, target, u"otvet\nkniga\n"_s);
        QCOMPARE(run.status, 0);
    }
    // Whichever way a row went, the new password ends up in the teacher's file, even when the old
    // one stood in another.
    QVERIFY(passwordMatches(storedHash(named.primaryFile, PasswordKind::Task4), u"kniga"_s));
}

void TestSetPassword::targetsOfTheCommandLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    // Makes the folder that is passed as the program's own a lesson, so a run without --lesson
    // would use it.
    writeFile(root.filePath(u"tt.dll"_s), "Title\r\nword\r\n");
    CommandLine options = parseCommandLine({ u"urok"_s, u"--lesson"_s, u"/nonexistent"_s, u"--set-password"_s,
        u"task4"_s, u"--settings"_s, root.filePath(u"own.ini"_s) });
    QVERIFY(options.error.isEmpty());
    SetPasswordTarget target = setPasswordTarget(options, dir.path());
    QCOMPARE(target.file, root.filePath(u"own.ini"_s));
    QVERIFY(!target.system);
    QStringList lessons;
    for (const PasswordSettings &settings : target.lookUps)
        lessons << settings.lessonFile;
    // The lesson named comes first, though its folder does not exist, and the one beside the
    // program second. Naming another lesson therefore does not get round the password of the usual
    // one.
    QCOMPARE(lessons, QStringList({ u"/nonexistent/urok.ini"_s, root.filePath(u"urok.ini"_s) }));

    // A program folder whose lesson lacks its text is still the lesson a run
    // uses, never the installed sample's passwords.
    const QString bin = root.filePath(u"bin"_s);
    // The path is relative to the program's folder and is cleaned of any "..", so that the folders
    // made here are named as plainly as in the list compared below.
    const QString sample = QDir::cleanPath(bin + u'/' + QString::fromLatin1(InstalledSampleLessonPath));
    QVERIFY(root.mkpath(bin) && root.mkpath(sample));
    writeFile(sample + u"/tt.dll"_s, "Sample\r\n");
    // The program's folder gets a list of questions but no tt.dll, while the sample has one. The
    // folder must still win over the sample.
    writeFile(bin + u"/vop.dll"_s, "Questions\r\n");
    options = parseCommandLine({ u"urok"_s, u"--set-password"_s, u"task4"_s });
    QVERIFY(options.error.isEmpty());
    lessons.clear();
    for (const PasswordSettings &settings : setPasswordTarget(options, bin).lookUps)
        lessons << settings.lessonFile;
    // One entry is expected: no --lesson was given, and the sample's urok.ini must not be among
    // the files looked up.
    QCOMPARE(lessons, QStringList { bin + u"/urok.ini"_s });

    options = parseCommandLine({ u"urok"_s, u"--system"_s, u"--set-password"_s, u"task4"_s });
    QVERIFY(options.error.isEmpty());
    // With --system the target is the system-wide file and is marked as such.
    target = setPasswordTarget(options, dir.path());
    QVERIFY(target.system);
    QCOMPARE(target.file, systemSettingsFilePath());
    // --system is refused as a command line of its own; it has a meaning only together with
    // --set-password.
    QVERIFY(!parseCommandLine({ u"urok"_s, u"--system"_s }).error.isEmpty());
}

void TestSetPassword::systemFileNeedsOnlyItsOwnPassword()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    const PasswordSettings teacher { root.filePath(u"own.ini"_s), QString() };
    writeFile(teacher.primaryFile, teachersFile());
    // The file to write is the system's, and the teacher's file with its Task 4 password "otvet"
    // is among those looked up. The steps below show that it is not asked for.
    const SetPasswordTarget target { root.filePath(u"etc/urok/urok.ini"_s), true, { teacher } };

#ifdef Q_OS_UNIX
    // The opposite of the test above: this umask would take all rights from group and others, and
    // the system file must be readable by them even so. It has to get its mode explicitly.
    const mode_t saved = umask(077);
#endif
    // Taken as the new password straight away. Had the teacher's "otvet" been required, this would
    // be a wrong current password.
    Run run = runCommand(u"task4"_s, target, u"kniga\n"_s);
#ifdef Q_OS_UNIX
    umask(saved);
#endif
    QCOMPARE(run.status, 0);
    QVERIFY(passwordMatches(storedHash(target.file, PasswordKind::Task4), u"kniga"_s));
#ifdef Q_OS_UNIX
    // Every account reads it; the administrator alone writes it.
    QCOMPARE(modeOf(target.file), OwnerOnlyFile | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QCOMPARE(modeOf(root.filePath(u"etc/urok"_s)),
        OwnerOnlyFolder | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther);
#endif

    // Changing it needs its own password.
    run = runCommand(u"task4"_s, target, u"otvet\nslovo\n"_s);
    QCOMPARE(run.status, 2);
    run = runCommand(u"task4"_s, target, u"kniga\nslovo\n"_s);
    QCOMPARE(run.status, 0);

    // Without the rights to its folder: a message, status 1.
    const QString locked = root.filePath(u"locked"_s);
#ifdef Q_OS_WIN
    // A read-only folder takes new files on Windows; a file where the folder
    // should be does not.
    writeFile(locked, "[other]\nkeep=1\n");
    run = runCommand(u"task4"_s, SetPasswordTarget { locked + u"/urok.ini"_s, true, {} }, u"kniga\n"_s);
    QCOMPARE(readFile(locked), QByteArray("[other]\nkeep=1\n"));
#else
    QVERIFY(root.mkdir(u"locked"_s));
    // Reading and entering are allowed, creating files is not.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        EnforcedPermissions enforced;
        // Tries whether the mode really stops a new file here. If it does not, the failure cannot
        // be brought about and the test is skipped.
        if (EnforcedPermissions::canCreateIn(locked))
            QSKIP("this machine lets the test write into a read-only folder");
        run = runCommand(u"task4"_s, SetPasswordTarget { locked + u"/urok.ini"_s, true, {} }, u"kniga\n"_s);
    }
    // Write permission comes back before the checks, so that the temporary folder can be removed
    // even when one of them fails.
    QVERIFY(QFile::setPermissions(locked, OwnerOnlyFolder));
#endif
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(locked)), qPrintable(run.err));
}

void TestSetPassword::longLinesAreRefused_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("terminal");
    // 1025 letters, one more than is allowed, in the place of the current password. The test
    // recognizes this row by the line end at index 1025.
    QTest::newRow("a long current password") << u"%1\nslovo\n"_s.arg(QString(1025, u'a')) << false;
    // No file exists for this row, so the long line stands where the new password is expected.
    QTest::newRow("a long new password") << QString(5000, u'a') + u"\n"_s << false;
    QTest::newRow("a long line on the terminal") << QString() << true;
}

void TestSetPassword::longLinesAreRefused()
{
    QFETCH(QString, input);
    QFETCH(bool, terminal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), QString() };
    // A stored password is needed just for the row whose long line is the current one. In the
    // others nothing is stored and the first line is the new password.
    if (input.startsWith(u'a') && input.indexOf(u'\n') == 1025)
        writeFile(settings.primaryFile, teachersFile());
    const QByteArray before = readFile(settings.primaryFile);

    Run run;
    if (terminal) {
        QString in;
        QTextStream inStream(&in, QIODevice::ReadOnly);
        QTextStream errStream(&run.err, QIODevice::WriteOnly);
        // A stand-alone console in place of runCommand's, because this one has to report a line as
        // too long: no text, and the flag set.
        PasswordConsole console { &inStream, nullptr, &errStream, true, [](const QString &) {
                                     return ConsoleInput { std::nullopt, true };
                                 } };
        run.status = runSetPassword(u"task4"_s, settings, console);
        errStream.flush();
    } else {
        run = runCommand(u"task4"_s, settings, input);
    }
    QCOMPARE(run.status, 2);
    // The message has to give the real reason. A cut line judged as a wrong password or a bad form
    // would end with status 2 as well.
    QVERIFY2(run.err.contains(u"длиннее 1 КБ"_s), qPrintable(run.err));
    QCOMPARE(readFile(settings.primaryFile), before);
}

void TestSetPassword::readsAtMostOneKibibytePerLine_data()
{
    QTest::addColumn<QByteArray>("input");
    // The length expected without the line end. "kniga\nrest" gives 5: the reader stops at the
    // line end and leaves the rest.
    QTest::addColumn<int>("lineBytes"); // -1: too long
    QTest::newRow("a word") << QByteArray("kniga\nrest") << 5;
    QTest::newRow("CR LF") << QByteArray("kniga\r\n") << 5;
    QTest::newRow("1024 bytes") << QByteArray(1024, 'a') + '\n' << 1024;
    // The line end does not count towards the limit, so 1024 letters pass with one byte after them
    // or with two; 1025 letters do not.
    QTest::newRow("1024 bytes and CR LF") << QByteArray(1024, 'a') + "\r\n" << 1024;
    QTest::newRow("1025 bytes") << QByteArray(1025, 'a') + '\n' << -1;
    QTest::newRow("a megabyte without a line end") << QByteArray(1024 * 1024, 'a') << -1;
}

void TestSetPassword::readsAtMostOneKibibytePerLine()
{
    QFETCH(QByteArray, input);
    QFETCH(int, lineBytes);
#ifdef Q_OS_UNIX
    // A read-only stream over the bytes of the row, so the reader gets a real FILE and needs no
    // terminal.
    std::FILE *in = fmemopen(input.data(), size_t(input.size()), "r");
#else
    // No memory streams on Windows: the bytes from a file, opened as binary
    // so that the CR stays for the reader to drop.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"input"_s);
    writeFile(path, input);
    std::FILE *in = _wfopen(QDir::toNativeSeparators(path).toStdWString().c_str(), L"rb");
#endif
    QVERIFY(in);
    const ConsoleInput line = readBoundedLine(in);
    // The position in the stream is the number of bytes taken. It has to be asked for before the
    // stream is closed.
    const long consumed = std::ftell(in);
    std::fclose(in);
    QCOMPARE(line.tooLong, lineBytes < 0);
    if (lineBytes >= 0)
        QCOMPARE(line.line.value_or(QString()).size(), lineBytes);
    // Room for a full line and its CR LF, 1024 + 2 = 1026 bytes. In the row with a megabyte this
    // shows that the reader gives up early and does not read on in search of a line end.
    QVERIFY2(consumed <= MaxConsoleLineBytes + 2, qPrintable(QString::number(consumed)));
}

void TestSetPassword::echoComesBackWhenASignalEndsTheCommand_data()
{
    QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
    // The rows are signals whose default action ends a process, apart from the two at the end.
    // Each must bring the echo back and still end the child.
    QTest::newRow("Ctrl-C, SIGINT") << int(SIGINT);
    QTest::newRow("Ctrl-\\, SIGQUIT") << int(SIGQUIT);
    QTest::newRow("kill, SIGTERM") << int(SIGTERM);
    QTest::newRow("terminal closed, SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGUSR1") << int(SIGUSR1);
    QTest::newRow("SIGUSR2") << int(SIGUSR2);
    QTest::newRow("alarm, SIGALRM") << int(SIGALRM);
    QTest::newRow("broken pipe, SIGPIPE") << int(SIGPIPE);
    QTest::newRow("SIGVTALRM") << int(SIGVTALRM);
    QTest::newRow("SIGPROF") << int(SIGPROF);
    QTest::newRow("CPU limit, SIGXCPU") << int(SIGXCPU);
    QTest::newRow("file size limit, SIGXFSZ") << int(SIGXFSZ);
    QTest::newRow("abort, SIGABRT") << int(SIGABRT);
    // Not ended: stopped with the echo back, then quiet again and reading on.
    QTest::newRow("Ctrl-Z then fg, SIGTSTP and SIGCONT") << int(SIGTSTP);
#endif
    // The normal way out: the echo is brought back by the destructor and not by a signal.
    QTest::newRow("no signal") << 0;
}

void TestSetPassword::echoComesBackWhenASignalEndsTheCommand()
{
    QFETCH(int, signal);
#ifdef Q_OS_WIN
    Q_UNUSED(signal)
    QSKIP("a POSIX terminal's echo and signals; the Windows console's is tested in tst_windowsconsole");
#else
    // A terminal of our own, so that the test's terminal (if any) is not touched.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    // The end a program would use. The child hides the echo on it, and the parent reads its state
    // through the same descriptor.
    const int terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    termios start {};
    QVERIFY(tcgetattr(terminal, &start) == 0);
    // The echo must be on at the start, or finding it on at the end would prove nothing.
    QVERIFY(start.c_lflag & ECHO);
    // Carries one byte from child to parent for each look at the echo. The second pipe runs the
    // other way and holds the child back until it has been stopped and continued.
    int report[2];
    QVERIFY(pipe(report) == 0);

    int goOn[2];
    QVERIFY(pipe(goOn) == 0);
    const bool stops = signal == SIGTSTP;

    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on. The test framework's
        // own handlers go: the command runs with the default ones.
        for (const int each : { SIGINT, SIGQUIT, SIGTERM, signal })
            std::signal(each, SIG_DFL);
        // A group of its own, which the kernel lets a stop signal stop
        // whatever group the test runs in.
        setpgid(0, 0);
        const HiddenTerminalInput hidden(terminal);
        // Sends 'q' if the echo is hidden by both accounts, the object's and the terminal's own
        // flags, and 'e' otherwise. Exit codes 3 and 4 mark a broken pipe between the processes.
        const auto reportEcho = [&] {
            termios now {};
            const char quiet = hidden.isHiding() && tcgetattr(terminal, &now) == 0 && !(now.c_lflag & ECHO) ? 'q' : 'e';
            if (write(report[1], &quiet, 1) != 1)
                _exit(3);
        };
        // Comes after the object is built, so once the parent has this byte it may send its signal
        // and find the child prepared for it.
        reportEcho();
        if (stops) {
            // Stopped and continued while waiting, as while a password is
            // typed: the read goes on and the echo is off again.
            char byte = 0;
            if (read(goOn[0], &byte, 1) != 1)
                _exit(4);
            reportEcho();
        } else if (signal != 0) {
            // Does not return if the signal ends the child as it should. If it did return, the
            // child would exit with 0 and the parent's check for a death by signal would fail.
            raise(signal);
        }
        // Called by hand because _exit runs no destructors. As _exit does not return, the object
        // is not destroyed twice. _exit also keeps the child from running the exit handlers and
        // flushing the buffers it has from the test.
        hidden.~HiddenTerminalInput();
        _exit(0);
    }
    // A negative value means that fork failed and there is no child.
    QVERIFY(child > 0);
    bool reaped = false;
    // A failed check must not leave the child stopped or waiting.
    const auto killChild = qScopeGuard([&] {
        if (!reaped) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    });
    ::close(report[1]);
    ::close(goOn[0]);
    // The parent has closed its copy of the writing end. If the child dies early, the read
    // therefore returns 0 and the check fails instead of waiting for good.
    char quiet = 0;
    QCOMPARE(read(report[0], &quiet, 1), ssize_t(1));
    QCOMPARE(quiet, 'q'); // the echo was off while reading
    int status = 0;
    if (stops) {
        QCOMPARE(kill(child, SIGTSTP), 0);
        // WUNTRACED makes waitpid return for a stopped child as well; without it the call would
        // wait for the child to end.
        QCOMPARE(waitpid(child, &status, WUNTRACED), child);
        QVERIFY(WIFSTOPPED(status));
        termios stopped {};
        QVERIFY(tcgetattr(terminal, &stopped) == 0);
        QVERIFY2(stopped.c_lflag & ECHO, "the echo is back while the command is stopped");
        QCOMPARE(kill(child, SIGCONT), 0);
        // Sent after SIGCONT: the byte ends the child's read, and the second report then tells of
        // the time after the stop.
        QCOMPARE(write(goOn[1], "x", 1), ssize_t(1));
        // Cleared so that the 'q' of the first report cannot be mistaken for the second.
        quiet = 0;
        QCOMPARE(read(report[0], &quiet, 1), ssize_t(1));
        QCOMPARE(quiet, 'q'); // quiet again after fg
    }
    ::close(goOn[1]);
    ::close(report[0]);
    QCOMPARE(waitpid(child, &status, 0), child);
    // From here on the process number may belong to another process, so the guard must no longer
    // send a signal to it.
    reaped = true;
    termios after {};
    // The flags belong to the terminal and outlast the child, so the parent sees the state in
    // which the child left them.
    QVERIFY(tcgetattr(terminal, &after) == 0);
    ::close(terminal);
    ::close(master);

    // The stop signal does not end the child: after going on it exits with 0, as in the row
    // without a signal.
    if (signal != 0 && !stops) {
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), signal); // the signal still ends the process
    } else {
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    // Holds for each row, whether the child was ended by a signal, stopped in between or left
    // normally.
    QVERIFY(after.c_lflag & ECHO);
#endif
}

QTEST_GUILESS_MAIN(TestSetPassword)
#include "tst_setpassword.moc"
