/*
 * Runs the set-password command in-process against settings files in a temporary folder, then
 * checks its exit status, its output and what is left on disk. Each test names a primary file,
 * which the command writes, and a lesson file, which may supply the password in force. runCommand
 * feeds the command either plain input or scripted hidden lines and collects the outcome in a Run.
 * The statuses expected are 0 for a stored password, 2 for a refused entry and 1 for a settings
 * file that cannot be read. Some tests run the command several times on one folder, so the order
 * of those runs matters.
 */
#include "exercises/SetPasswordCommand.h"

#include "EnforcedPermissions.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// One run of the command on string streams.
struct Run
{
    // Not a status that a test expects, so a Run that was never filled in cannot pass for a
    // finished one.
    int status = -1;
    QString out;
    QString err;
    // Filled only in terminal mode; its size tells how often a hidden line was asked for.
    QStringList prompts;
};

// Without terminalLines the command reads input as if it were piped in. With them it is told that
// input is a terminal and gets its lines from the callback, while input is still supplied so that
// a test can show it is not read.
Run runCommand(const QString &kind, const PasswordSettings &settings, const QString &input,
    std::optional<QStringList> terminalLines = std::nullopt)
{
    Run run;
    // QTextStream takes a pointer to a modifiable string, so the const argument is copied, and the
    // copy has to outlive the stream.
    QString in = input;
    QTextStream inStream(&in, QIODevice::ReadOnly);
    QTextStream outStream(&run.out, QIODevice::WriteOnly);
    QTextStream errStream(&run.err, QIODevice::WriteOnly);
    PasswordConsole console { &inStream, &outStream, &errStream, false, {} };
    QStringList lines = terminalLines.value_or(QStringList());
    // Tests for a list being given, not for its having lines: an empty list is still a terminal,
    // one that ends at the first prompt.
    if (terminalLines) {
        console.inputIsTerminal = true;
        console.readHiddenLine = [&](const QString &prompt) -> std::optional<QString> {
            run.prompts << prompt;
            if (lines.isEmpty())
                return std::nullopt;
            return lines.takeFirst();
        };
    }
    run.status = runSetPassword(kind, settings, console);
    outStream.flush();
    errStream.flush();
    return run;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the key from passwordSettingsKey, so the tests do not repeat key names. A missing key
// gives an empty string.
QString storedHash(const QString &path, PasswordKind kind)
{
    return QSettings(path, QSettings::IniFormat).value(passwordSettingsKey(kind)).toString();
}
} // namespace

class TestSetPassword : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard paths away from the user's real settings folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void refusesBadForms_data();
    void refusesBadForms();
    void storesOnlyTheHash_data();
    void storesOnlyTheHash();
    void changingNeedsTheCurrentPassword();
    void currentPasswordMayComeFromTheLesson();
    void terminalAsksTwiceWithoutReadingStandardInput();
    void unreadableSettingsFileIsLeftAlone();
};

// Each row breaks one rule of the form: seven small Latin letters for the translation, five for
// task 4.
void TestSetPassword::refusesBadForms_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");

    QTest::newRow("unknown kind") << u"admin"_s << u"perevod\n"_s;
    QTest::newRow("no kind") << QString() << u"perevod\n"_s;
    QTest::newRow("translation too short") << u"translation"_s << u"perev\n"_s;
    QTest::newRow("translation too long") << u"translation"_s << u"perevods\n"_s;
    QTest::newRow("translation with a capital") << u"translation"_s << u"Perevod\n"_s;
    QTest::newRow("translation with a digit") << u"translation"_s << u"perev0d\n"_s;
    QTest::newRow("translation in Cyrillic") << u"translation"_s << u"перевод\n"_s;
    // Seven characters counting the space, so the length alone would let it through.
    QTest::newRow("translation with a space inside") << u"translation"_s << u"pere vo\n"_s;
    // A good translation password, refused here only because of the kind.
    QTest::newRow("task 4 with seven letters") << u"task4"_s << u"perevod\n"_s;
    QTest::newRow("task 4 in upper case") << u"task4"_s << u"OTVET\n"_s;
    QTest::newRow("empty line") << u"task4"_s << u"\n"_s;
    QTest::newRow("no input at all") << u"task4"_s << QString();
}

void TestSetPassword::refusesBadForms()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), dir.filePath(u"urok.ini"_s) };
    const Run run = runCommand(kind, settings, input);
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.trimmed().isEmpty());
    QVERIFY(run.out.isEmpty());
    // A refusal must not even create the settings file.
    QVERIFY(!QFile::exists(settings.primaryFile));
}

void TestSetPassword::storesOnlyTheHash_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("password");

    QTest::newRow("translation") << u"translation"_s << u"perevod\n"_s << u"perevod"_s;
    QTest::newRow("task 4, CR LF line end") << u"task4"_s << u"otvet\r\n"_s << u"otvet"_s;
    // Input may end without a line break, and spaces around the password are not part of it: "
    // kniga " is stored as "kniga".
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
    // The user is told which file was written.
    QVERIFY(run.out.contains(settings.primaryFile));

    const PasswordKind passwordKind = kind == u"task4" ? PasswordKind::Task4 : PasswordKind::Translation;
    const QString hash = storedHash(settings.primaryFile, passwordKind);
    QVERIFY(isWellFormedPasswordHash(hash));
    QVERIFY(passwordMatches(hash, password));
    const QByteArray bytes = fileBytes(settings.primaryFile);
    QVERIFY(!bytes.contains(password.toLatin1()));
    QVERIFY(!run.out.contains(password) && !run.out.contains(u"argon2"_s));
    // The lesson's file is only read; storing a password must not create it.
    QVERIFY(!QFile::exists(settings.lessonFile));
}

void TestSetPassword::changingNeedsTheCurrentPassword()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), dir.filePath(u"urok.ini"_s) };
    QCOMPARE(runCommand(u"translation"_s, settings, u"perevod\n"_s).status, 0);
    // One line is enough although a translation password is already stored: the current password
    // is asked for per kind, and task 4 has none yet.
    QCOMPARE(runCommand(u"task4"_s, settings, u"otvet\n"_s).status, 0);
    const QByteArray before = fileBytes(settings.primaryFile);

    // Wrong current password: nothing changes.
    Run run = runCommand(u"task4"_s, settings, u"kniga\nslovo\n"_s);
    // "kniga" has a good form, so it is refused for not matching the stored "otvet", and the valid
    // "slovo" after it does not help.
    QCOMPARE(run.status, 2);
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(fileBytes(settings.primaryFile), before);

    // The current password but no new one: nothing changes.
    run = runCommand(u"task4"_s, settings, u"otvet\n"_s);
    // The single line is taken as the current password, never as the new one, so the input ends
    // too early.
    QCOMPARE(run.status, 2);
    QCOMPARE(fileBytes(settings.primaryFile), before);

    // The current password, then a new one of a bad form.
    run = runCommand(u"task4"_s, settings, u"otvet\nslov\n"_s);
    // "slov" has four letters where task 4 needs five; knowing the current password does not relax
    // the form.
    QCOMPARE(run.status, 2);
    QCOMPARE(fileBytes(settings.primaryFile), before);

    // Right: the task-4 password changes, the translation password stays.
    run = runCommand(u"task4"_s, settings, u"otvet\nslovo\n"_s);
    QCOMPARE(run.status, 0);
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
    // Naming urok.ini as the primary file lets the command itself write the lesson's password.
    const PasswordSettings lessonOnly { dir.filePath(u"urok.ini"_s), QString() };
    QCOMPARE(runCommand(u"translation"_s, lessonOnly, u"perevod\n"_s).status, 0);

    // The password in force comes from the lesson's file; the teacher's own
    // file may replace it only with that password.
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), dir.filePath(u"urok.ini"_s) };
    // "slovari" is a valid new password, but it is read as the current one and does not match,
    // even though own.ini does not exist yet.
    QCOMPARE(runCommand(u"translation"_s, settings, u"slovari\n"_s).status, 2);
    QVERIFY(!QFile::exists(settings.primaryFile));
    QCOMPARE(runCommand(u"translation"_s, settings, u"perevod\nslovari\n"_s).status, 0);
    QVERIFY(passwordMatches(storedHash(settings.primaryFile, PasswordKind::Translation), u"slovari"_s));
    // The lesson's file keeps its old hash; the change goes to the teacher's own file alone.
    QVERIFY(passwordMatches(storedHash(settings.lessonFile, PasswordKind::Translation), u"perevod"_s));
}

void TestSetPassword::terminalAsksTwiceWithoutReadingStandardInput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), QString() };

    // Standard input offers "otvet" while the terminal gives "kniga" twice, so the hash matching
    // "kniga" below shows which source was used. Two prompts: the new password and its repetition.
    Run run = runCommand(u"task4"_s, settings, u"otvet\n"_s, QStringList { u"kniga"_s, u"kniga"_s });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.prompts.size(), 2);
    QVERIFY(passwordMatches(storedHash(settings.primaryFile, PasswordKind::Task4), u"kniga"_s));

    const QByteArray before = fileBytes(settings.primaryFile);
    // Now a password is stored, so there are three prompts: the current one, the new one and its
    // repetition. "slovo" and "slova" differ in the last letter, and nothing may be written.
    run = runCommand(u"task4"_s, settings, QString(), QStringList { u"kniga"_s, u"slovo"_s, u"slova"_s });
    QCOMPARE(run.status, 2);
    QCOMPARE(run.prompts.size(), 3);
    QCOMPARE(fileBytes(settings.primaryFile), before);
}

void TestSetPassword::unreadableSettingsFileIsLeftAlone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"own.ini"_s), QString() };
    {
        QFile file(settings.primaryFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[other]\nkeep=1\n");
    }
    // Declared outside the block because it is checked after the permissions are back.
    Run run;
    {
        EnforcedPermissions enforced;
        // Write permission stays, so the command could still overwrite a file whose content it
        // cannot read; that is the loss this test guards against.
        QVERIFY(QFile::setPermissions(settings.primaryFile, QFileDevice::WriteOwner));
        // Some accounts, such as root, can read despite the permissions; the case cannot be set up
        // there, so the test is skipped.
        QFile probe(settings.primaryFile);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this machine lets the test read a file without read permission");
        run = runCommand(u"task4"_s, settings, u"otvet\n"_s);
    }
    // Read permission has to return first, or fileBytes would give an empty array and the
    // comparison would fail for the wrong reason.
    QVERIFY(QFile::setPermissions(settings.primaryFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(run.status, 1);
    QVERIFY(run.err.contains(settings.primaryFile));
    // The unrelated group must survive byte for byte.
    QCOMPARE(fileBytes(settings.primaryFile), QByteArray("[other]\nkeep=1\n"));
}

QTEST_GUILESS_MAIN(TestSetPassword)
#include "tst_setpassword.moc"
