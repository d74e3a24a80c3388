/*
 * Checks a teacher's password from hashing to lookup to the editing of the file that holds it.
 * initTestCase hashes two passwords once, because hashing is slow by design, and most later tests
 * use those hashes as the stored values. The lookup tests lay out settings files in a temporary
 * folder, ask lookUpPasswordHash for one kind of password, and check the hash, the file it came
 * from and the warning. The system's file goes before the primary one and that before the
 * lesson's, separately for each kind. A faulty primary file ends the search with a warning and an
 * empty hash, so that the lesson's password does not quietly take over.
 */
#include "io/FileAccess.h"
#include "io/LessonLocation.h"
#include "teacher/TeacherPasswords.h"

#include "support/EnforcedPermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#else
#include "support/SpecialFiles.h"
#endif

using namespace urok;
using namespace Qt::Literals::StringLiterals;

// Lets the enum serve as a column type in the test tables. The macro specialises a Qt template, so
// it has to stand outside every namespace.
Q_DECLARE_METATYPE(urok::PasswordKind)

namespace {
// Replaces whatever the file held, since opening with WriteOnly truncates it. The bytes are on
// disk on return, when the QFile is destroyed.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Goes through QSettings, so the other keys of an existing file stay, and the hash, which has
// commas in it, is written in quotes.
void storeHash(const QString &path, PasswordKind kind, const QString &hash)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(passwordSettingsKey(kind), hash);
    // Writes the file now instead of at some later time, and only after it does status() tell
    // whether that worked.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}
} // namespace

// Qt Test runs initTestCase first and each _data slot just before its test, so the tables may
// build rows from the two hashes.
class TestPasswords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void acceptsEntries_data();
    void acceptsEntries();
    void upperCaseFormIsExact_data();
    void upperCaseFormIsExact();
    void hashesAreSaltedArgon2id();
    void refusesMalformedHashes_data();
    void refusesMalformedHashes();
    void hashCostsOutsideTheLimitsAreMalformed_data();
    void hashCostsOutsideTheLimitsAreMalformed();
    void looksUpPrimaryThenLesson();
    void eachPasswordIsLookedUpOnItsOwn_data();
    void eachPasswordIsLookedUpOnItsOwn();
    void faultyPrimaryNeverFallsBack_data();
    void faultyPrimaryNeverFallsBack();
    void nothingFoundWarns();
    void byteOrderMarkIsSkipped();
    void demoPasswordsOnlyInTheSample_data();
    void demoPasswordsOnlyInTheSample();
    void readsSettingsFilesLikeQSettings_data();
    void readsSettingsFilesLikeQSettings();
    void setsAHashKeepingTheRest_data();
    void setsAHashKeepingTheRest();
    void settingsPaths();

private:
    // The hash of "perevod", set once in initTestCase and only read after that.
    QString m_translationHash;
    // The hash of "otvet", a different password, so that a mix-up of the two kinds shows.
    QString m_task4Hash;
};

void TestPasswords::initTestCase()
{
    // Has to come before any path is asked for: it moves the user's settings folder to one for
    // tests, so the account's own urok.ini plays no part.
    QStandardPaths::setTestModeEnabled(true);
    m_translationHash = hashPassword(u"perevod"_s);
    m_task4Hash = hashPassword(u"otvet"_s);
    // An empty hash means that hashing failed. A failure here keeps Qt Test from running the other
    // tests, which would all stumble over it.
    QVERIFY(!m_translationHash.isEmpty());
    QVERIFY(!m_task4Hash.isEmpty());
}

void TestPasswords::acceptsEntries_data()
{
    QTest::addColumn<PasswordKind>("kind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");

    // The translation password is taken as it was set or wholly in capitals, with spaces around it
    // ignored.
    const auto t = PasswordKind::Translation;
    QTest::newRow("translation exact") << t << u"perevod"_s << true;
    QTest::newRow("translation with spaces around") << t << u"   perevod "_s << true;
    QTest::newRow("translation in upper case") << t << u"PEREVOD"_s << true;
    QTest::newRow("translation upper case with spaces") << t << u" PEREVOD  "_s << true;
    // One capital among small letters is neither of the two forms. Comparing without regard to
    // case would let this row and the next one in.
    QTest::newRow("translation capital first letter") << t << u"Perevod"_s << false;
    QTest::newRow("translation capital last letter") << t << u"perevoD"_s << false;
    // Only spaces are trimmed. A tab stays part of the entry and makes it wrong, so trimming every
    // kind of white space would break this row.
    QTest::newRow("translation after a tab") << t << u"\tperevod"_s << false;
    QTest::newRow("translation space inside") << t << u"pere vod"_s << false;
    QTest::newRow("translation too short") << t << u"perevo"_s << false;
    QTest::newRow("translation empty") << t << QString() << false;
    QTest::newRow("translation all spaces") << t << u"     "_s << false;
    QTest::newRow("translation the refusal text") << t << u"пароль не верен"_s << false;
    QTest::newRow("translation the other password") << t << u"otvet"_s << false;

    // Task 4 shares the trimming of spaces but has no form in capitals, so OTVET is refused where
    // PEREVOD was accepted.
    const auto f = PasswordKind::Task4;
    QTest::newRow("task 4 exact") << f << u"otvet"_s << true;
    QTest::newRow("task 4 with spaces around") << f << u"  otvet  "_s << true;
    QTest::newRow("task 4 in upper case") << f << u"OTVET"_s << false;
    QTest::newRow("task 4 capital first letter") << f << u"Otvet"_s << false;
    QTest::newRow("task 4 with a tab after") << f << u"otvet\t"_s << false;
    QTest::newRow("task 4 empty") << f << QString() << false;
    QTest::newRow("task 4 the other password") << f << u"perevod"_s << false;
}

void TestPasswords::acceptsEntries()
{
    QFETCH(PasswordKind, kind);
    QFETCH(QString, entry);
    QFETCH(bool, accepted);

    // The two kinds follow different rules and so have a function each; the hash passed in belongs
    // to the same kind.
    const bool result = kind == PasswordKind::Translation ? acceptsTranslationEntry(m_translationHash, entry)
                                                          : acceptsTask4Entry(m_task4Hash, entry);
    QCOMPARE(result, accepted);
}

void TestPasswords::upperCaseFormIsExact_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");

    // The password is "kinofil".
    QTest::newRow("lower case") << u"kinofil"_s << true;
    QTest::newRow("upper case") << u"KINOFIL"_s << true;
    // The lower case of U+212A is a plain k, so an entry turned to lower case before checking
    // would become "kinofil" and pass.
    QTest::newRow("Kelvin sign for K") << u"\u212AINOFIL"_s << false;
    QTest::newRow("Kelvin sign among lower case") << u"\u212Ainofil"_s << false;
    QTest::newRow("capital I with a dot for I") << u"K\u0130NOFIL"_s << false;
    // Compatibility normalisation turns these into plain KINOFIL, so the entry must not be
    // normalised that way before it is compared.
    QTest::newRow("fullwidth capitals") << u"\uFF2B\uFF29\uFF2E\uFF2F\uFF26\uFF29\uFF2C"_s << false;
    QTest::newRow("Cyrillic look-alikes in upper case") << u"KINОFIL"_s << false; // О is Cyrillic
    QTest::newRow("mixed case") << u"KINOfil"_s << false;
}

void TestPasswords::upperCaseFormIsExact()
{
    QFETCH(QString, entry);
    QFETCH(bool, accepted);

    // Static because the function runs once for each row and one slow hashing is enough for all of
    // them.
    static const QString hash = hashPassword(u"kinofil"_s);
    QVERIFY(!hash.isEmpty());
    QCOMPARE(acceptsTranslationEntry(hash, entry), accepted);
}

void TestPasswords::hashesAreSaltedArgon2id()
{
    QVERIFY(m_translationHash.startsWith(u"$argon2id$"_s));
    QVERIFY(isWellFormedPasswordHash(m_translationHash));
    // The password must not show in the stored text, in whatever case.
    QVERIFY(!m_translationHash.contains(u"perevod"_s, Qt::CaseInsensitive));
    // A new salt goes into each hash, so the same password gives another text that still matches.
    // Two hashes can therefore not be compared as strings to learn whether the passwords are
    // equal.
    const QString again = hashPassword(u"perevod"_s);
    QVERIFY(again != m_translationHash);
    QVERIFY(passwordMatches(again, u"perevod"_s));
}

void TestPasswords::refusesMalformedHashes_data()
{
    QTest::addColumn<QString>("hash");

    QTest::newRow("empty") << QString();
    // An entry equal to the stored text must not be let in: the setting has to be a hash, and
    // plain text is no substitute.
    QTest::newRow("the password in the clear") << u"otvet"_s;
    QTest::newRow("prefix only") << u"$argon2id$"_s;
    QTest::newRow("garbage after the prefix") << u"$argon2id$v=19$nonsense"_s;
    // The start with its costs is still whole, so checking the prefix alone would not notice the
    // cut.
    QTest::newRow("cut short") << m_task4Hash.left(m_task4Hash.size() - 30);
    QTest::newRow("other algorithm") << u"$2y$10$abcdefghijklmnopqrstuv"_s;
    // The letter A is valid in the encoded part, so the length is all that is wrong here.
    QTest::newRow("too long") << m_task4Hash + QString(200, u'A');
}

void TestPasswords::refusesMalformedHashes()
{
    QFETCH(QString, hash);
    QVERIFY(!isWellFormedPasswordHash(hash));
    QVERIFY(!acceptsTask4Entry(hash, u"otvet"_s));
    // The translation check must refuse these too, since a stored value reaches either function as
    // it was found.
    QVERIFY(!acceptsTranslationEntry(hash, u"otvet"_s));
}

// The rows mark out the limits: memory from 65536 to 262144, time 2 or 3, and exactly one lane.
// The rows just outside, 65535 and 262145 or 1 and 4, catch a comparison that is off by one.
void TestPasswords::hashCostsOutsideTheLimitsAreMalformed_data()
{
    QTest::addColumn<QString>("costs"); // in place of m=65536,t=2,p=1
    QTest::addColumn<bool>("accepted");

    QTest::newRow("interactive") << u"m=65536,t=2,p=1"_s << true;
    QTest::newRow("moderate") << u"m=262144,t=3,p=1"_s << true;
    QTest::newRow("between") << u"m=131072,t=3,p=1"_s << true;
    // 4294967295 still fits into 32 unsigned bits, so reading the number succeeds and only the
    // limit can refuse it.
    QTest::newRow("time cost of four billion") << u"m=65536,t=4294967295,p=1"_s << false;
    // Twenty nines exceed the largest 64-bit number, 18446744073709551615. Such a number must be
    // refused and not wrap round to a small one within the limits.
    QTest::newRow("time cost past 64 bits") << u"m=65536,t=99999999999999999999,p=1"_s << false;
    QTest::newRow("time cost 1") << u"m=65536,t=1,p=1"_s << false;
    QTest::newRow("time cost 4") << u"m=65536,t=4,p=1"_s << false;
    QTest::newRow("memory below") << u"m=65535,t=2,p=1"_s << false;
    QTest::newRow("memory above") << u"m=262145,t=2,p=1"_s << false;
    QTest::newRow("memory of 4 TB") << u"m=4294967295,t=2,p=1"_s << false;
    QTest::newRow("two lanes") << u"m=65536,t=2,p=2"_s << false;
    // The value would be 65536 and within the limits; it is the spelling that is refused, as with
    // the sign in the next row.
    QTest::newRow("leading zero") << u"m=065536,t=2,p=1"_s << false;
    QTest::newRow("sign") << u"m=+65536,t=2,p=1"_s << false;
    QTest::newRow("order changed") << u"t=2,m=65536,p=1"_s << false;
    QTest::newRow("lanes missing") << u"m=65536,t=2"_s << false;
}

void TestPasswords::hashCostsOutsideTheLimitsAreMalformed()
{
    QFETCH(QString, costs);
    QFETCH(bool, accepted);
    // Salt and digest stay those of a real hash, so the costs alone decide the result. This needs
    // hashPassword to write exactly m=65536,t=2,p=1; with other costs the replacement would find
    // nothing and the rows would all test the same hash.
    QString hash = m_task4Hash;
    hash.replace(u"m=65536,t=2,p=1"_s, costs);
    // Rows with accepted costs are checked for form only: the digest was made with the old costs,
    // so the password would no longer match.
    QCOMPARE(isWellFormedPasswordHash(hash), accepted);
    if (!accepted) {
        // Refused before libsodium is asked: a check that would run for
        // hours ends at once.
        QVERIFY(!acceptsTask4Entry(hash, u"otvet"_s));
    }
}

void TestPasswords::looksUpPrimaryThenLesson()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The order is primary file, then lesson file. The third path, the system's, is left out, so
    // only these two are in play.
    const PasswordSettings settings { dir.filePath(u"user.ini"_s), dir.filePath(u"urok.ini"_s) };
    storeHash(settings.lessonFile, PasswordKind::Translation, m_translationHash);
    storeHash(settings.lessonFile, PasswordKind::Task4, m_task4Hash);

    // No primary file: both from the lesson.
    PasswordSetting setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    QVERIFY(setting.warning.line.isEmpty());
    QCOMPARE(setting.hash, m_task4Hash);
    QCOMPARE(setting.file, settings.lessonFile);

    // A primary file with other settings only: still the lesson's.
    writeText(settings.primaryFile, "[view]\nzoom=2\n");
    // A primary file that can be read but has no password is no fault, so the search goes on to
    // the lesson's file.
    QCOMPARE(lookUpPasswordHash(settings, PasswordKind::Translation).hash, m_translationHash);

    // Written by hand without quotes, the hash still reads whole.
    const QString handWritten = dir.filePath(u"hand.ini"_s);
    // Without quotes the commas between the costs separate list items, so the reader has to join
    // them again for the hash to be whole.
    writeText(handWritten, "[passwords]\r\ntask4=" + m_task4Hash.toLatin1() + "\r\n");
    // With no lesson path the hash can come from nowhere but this file.
    setting = lookUpPasswordHash({ handWritten, QString() }, PasswordKind::Task4);
    QVERIFY2(setting.warning.line.isEmpty(), qPrintable(setting.warning.line));
    QVERIFY(acceptsTask4Entry(setting.hash, u"otvet"_s));
}

void TestPasswords::eachPasswordIsLookedUpOnItsOwn_data()
{
    // Which files hold what: "T" translation, "F" task 4, "-" no file.
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("lesson");
    // Where each kind comes from: "system", "primary", "lesson" or "" (refused).
    QTest::addColumn<QString>("translationFrom");
    QTest::addColumn<QString>("task4From");

    QTest::newRow("lesson alone") << u"-"_s << u"-"_s << u"TF"_s << u"lesson"_s << u"lesson"_s;
    QTest::newRow("teacher's file over the lesson's") << u"-"_s << u"TF"_s << u"TF"_s << u"primary"_s << u"primary"_s;
    // The teacher who set one password keeps the lesson's other one.
    QTest::newRow("teacher sets only task 4") << u"-"_s << u"F"_s << u"TF"_s << u"lesson"_s << u"primary"_s;
    QTest::newRow("teacher sets only the translation") << u"-"_s << u"T"_s << u"TF"_s << u"primary"_s << u"lesson"_s;
    QTest::newRow("system over everything") << u"TF"_s << u"TF"_s << u"TF"_s << u"system"_s << u"system"_s;
    // Having one password in the system's file does not settle the other: task 4 is still looked
    // for in the primary file.
    QTest::newRow("system with one password decides it") << u"T"_s << u"TF"_s << u"TF"_s << u"system"_s << u"primary"_s;
    // An empty column stands for a file that is there without passwords, unlike "-", where no file
    // is made.
    QTest::newRow("system without passwords") << u""_s << u"F"_s << u"TF"_s << u"lesson"_s << u"primary"_s;
    // Two files exist, but both hold only task 4, so the translation is refused with a warning
    // while task 4 still comes from the system.
    QTest::newRow("the password in no file") << u"F"_s << u"-"_s << u"F"_s << QString() << u"system"_s;
}

void TestPasswords::eachPasswordIsLookedUpOnItsOwn()
{
    QFETCH(QString, system);
    QFETCH(QString, primary);
    QFETCH(QString, lesson);
    QFETCH(QString, translationFrom);
    QFETCH(QString, task4From);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The system's path stands last here although its file is consulted first.
    const PasswordSettings settings { dir.filePath(u"user.ini"_s), dir.filePath(u"urok.ini"_s),
        dir.filePath(u"system.ini"_s) };
    // Each file its own passwords, so that the hash tells where it came from.
    const QMap<QString, QString> files { { u"system"_s, settings.systemFile }, { u"primary"_s, settings.primaryFile },
        { u"lesson"_s, settings.lessonFile } };
    const QMap<QString, QString> holds { { u"system"_s, system }, { u"primary"_s, primary }, { u"lesson"_s, lesson } };
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString what = holds.value(it.key());
        if (what == u"-")
            continue;
        // Makes the file exist even when it gets no password. storeHash adds to it afterwards and
        // keeps this key.
        writeText(it.value(), "[other]\nkeep=1\n");
        if (what.contains(u'T'))
            storeHash(it.value(), PasswordKind::Translation, m_translationHash);
        if (what.contains(u'F'))
            storeHash(it.value(), PasswordKind::Task4, m_task4Hash);
    }
    for (const PasswordKind kind : { PasswordKind::Translation, PasswordKind::Task4 }) {
        const QString from = kind == PasswordKind::Translation ? translationFrom : task4From;
        const PasswordSetting setting = lookUpPasswordHash(settings, kind);
        // An empty name is no key of the map, so value() gives an empty path, which is what a
        // refused lookup has to name as its file.
        QCOMPARE(setting.file, files.value(from));
        // A hash and a warning exclude each other: exactly one of the two is empty in every row.
        QCOMPARE(setting.hash.isEmpty(), from.isEmpty());
        QCOMPARE(setting.warning.line.isEmpty(), !from.isEmpty());
        if (from.isEmpty())
            QVERIFY(!setting.warning.line.contains(u"argon2"_s));
    }
}

void TestPasswords::faultyPrimaryNeverFallsBack_data()
{
    // The name picks a branch in the test. One without a branch of its own, such as "unreadable",
    // gets a file with a good hash.
    QTest::addColumn<QString>("fault");
#ifdef Q_OS_UNIX
    QTest::newRow("unreadable file") << u"unreadable"_s;
#else
    QTest::newRow("held open by another program") << u"locked"_s;
    QTest::newRow("a device's name") << u"NUL"_s;
#endif
    QTest::newRow("malformed hash") << u"malformed"_s;
    QTest::newRow("password in the clear") << u"clear"_s;
    // The header has no closing bracket and the value consists of control characters.
    QTest::newRow("not an INI file") << u"garbage"_s;
    QTest::newRow("a folder") << u"folder"_s;
#ifdef Q_OS_UNIX
    // Opening a FIFO for reading waits for a writer, and none ever comes, so a lookup that simply
    // opened the path would hang.
    QTest::newRow("a FIFO") << u"fifo"_s;
    // /dev/zero has no end, so reading until the end of the file would never finish.
    QTest::newRow("a link to /dev/zero") << u"zero"_s;
#endif
    // A good hash stands at the top and 4 MB of semicolons follow, so the size is the only thing
    // wrong and it must still count.
    QTest::newRow("larger than 4 MB") << u"huge"_s;
    // The form is right and only t is far too large, so this has to be caught without computing
    // the hash, which would take hours.
    QTest::newRow("a time cost of four billion") << u"slow"_s;
}

void TestPasswords::faultyPrimaryNeverFallsBack()
{
    QFETCH(QString, fault);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // On Windows NUL names the device in whatever folder it is asked for, so for that row the path
    // itself is the fault.
    const PasswordSettings settings { dir.filePath(fault == u"NUL" ? u"NUL"_s : u"user.ini"_s),
        dir.filePath(u"urok.ini"_s) };
    // The lesson has a good hash, so a lookup that fell back to it would show by giving a hash
    // where none is expected.
    storeHash(settings.lessonFile, PasswordKind::Task4, m_task4Hash);
#ifdef Q_OS_WIN
    // Declared out here because the lock has to last until the lookup below is done; inside its
    // branch it would be gone before that.
    std::unique_ptr<FileLock> lock;
#endif
    if (fault == u"malformed")
        writeText(settings.primaryFile, "[passwords]\ntask4=\"$argon2id$v=19$broken\"\n");
    else if (fault == u"clear")
        writeText(settings.primaryFile, "[passwords]\ntask4=otvet\n");
    else if (fault == u"garbage")
        writeText(settings.primaryFile, "[passwords\ntask4=\x01\x02\n");
    else if (fault == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(u"user.ini"_s));
#ifdef Q_OS_UNIX
    else if (fault == u"fifo")
        QCOMPARE(mkfifo(QFile::encodeName(settings.primaryFile).constData(), 0600), 0);
    else if (fault == u"zero")
        QVERIFY(QFile::link(u"/dev/zero"_s, settings.primaryFile));
#else
    else if (fault == u"locked")
        QVERIFY((lock = std::make_unique<FileLock>(settings.primaryFile))->isValid());
    else if (fault == u"NUL")
        ; // a device in every folder: nothing to make
#endif
    else if (fault == u"huge")
        writeText(settings.primaryFile,
            "[passwords]\ntask4=\"" + m_task4Hash.toLatin1() + "\"\n" + QByteArray(4 * 1024 * 1024, ';'));
    else if (fault == u"slow")
        writeText(settings.primaryFile,
            "[passwords]\ntask4=\"" + m_task4Hash.toLatin1().replace("t=2", "t=4294967295") + "\"\n");
    else // written directly: QSettings would serve its cached copy
        writeText(settings.primaryFile, "[passwords]\ntask4=\"" + m_task4Hash.toLatin1() + "\"\n");

    // Declared before the block so that the checks can follow after it, when EnforcedPermissions
    // is gone again.
    PasswordSetting setting;
    {
        EnforcedPermissions enforced;
        if (fault == u"unreadable") {
            // Leaves the owner the right to write but not to read. The file itself is good, so the
            // permission is the only fault.
            QVERIFY(QFile::setPermissions(settings.primaryFile, QFileDevice::WriteOwner));
            // Some accounts, such as root on Unix, read files whatever the permissions say. The
            // fault cannot be made there, so the row is skipped instead of failing.
            QFile probe(settings.primaryFile);
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("this machine lets the test read a file without read permission");
        }
        setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    }
    QVERIFY(setting.hash.isEmpty());
    QVERIFY2(setting.warning.line.contains(QDir::toNativeSeparators(settings.primaryFile)),
        qPrintable(setting.warning.line));
    // One box per kind and text, however often the password is looked up.
    QCOMPARE(setting.warning.cause, u"task4:"_s + setting.warning.notice);
    // The warning has to fit on one line, whatever the faulty file contains.
    QVERIFY(!setting.warning.line.contains(u'\n'));
    QVERIFY(!setting.warning.line.contains(u"argon2"_s));
    // In the row with the password in the clear, a warning that quoted the bad value would show
    // the password on the screen.
    QVERIFY(!setting.warning.line.contains(u"otvet"_s));
    // An empty hash must match nothing, so the caller may pass it on without a check of its own.
    QVERIFY(!acceptsTask4Entry(setting.hash, u"otvet"_s));
}

void TestPasswords::nothingFoundWarns()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // No file is made, so both paths lead nowhere; the warning then has to name each place where a
    // password could be put.
    const PasswordSettings settings { dir.filePath(u"user.ini"_s), dir.filePath(u"urok.ini"_s) };
    PasswordSetting setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    QVERIFY(setting.hash.isEmpty());
    QVERIFY2(setting.warning.line.contains(QDir::toNativeSeparators(settings.primaryFile))
            && setting.warning.line.contains(QDir::toNativeSeparators(settings.lessonFile)),
        qPrintable(setting.warning.line));

    // Files that hold only the other password: every file consulted is named.
    storeHash(settings.primaryFile, PasswordKind::Translation, m_translationHash);
    storeHash(settings.lessonFile, PasswordKind::Translation, m_translationHash);
    // Both files can be read now, yet neither has task 4. Finding the other password in them must
    // not count as success.
    setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    QVERIFY(setting.hash.isEmpty());
    QVERIFY2(setting.warning.line.contains(QDir::toNativeSeparators(settings.primaryFile))
            && setting.warning.line.contains(QDir::toNativeSeparators(settings.lessonFile)),
        qPrintable(setting.warning.line));
    QVERIFY(!setting.warning.line.contains(u"argon2"_s));
}

void TestPasswords::byteOrderMarkIsSkipped()
{
    // A system file saved by Notepad decides like any other, and an edit
    // keeps its mark.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // All three paths are given, as the system's file is the one under test.
    const PasswordSettings settings { dir.filePath(u"user.ini"_s), dir.filePath(u"urok.ini"_s),
        dir.filePath(u"system.ini"_s) };
    // The bytes EF BB BF stand right before the bracket. A reader that did not skip them would not
    // see a section header in the first line.
    const QByteArray system = "\xEF\xBB\xBF[passwords]\r\ntask4=\"" + m_task4Hash.toLatin1() + "\"\r\n";
    writeText(settings.systemFile, system);
    // The lesson gets another password, so accepting "otvet" below proves that the system's hash
    // was used.
    storeHash(settings.lessonFile, PasswordKind::Task4, hashPassword(u"vtoro"_s));
    const PasswordSetting setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    QCOMPARE(setting.file, settings.systemFile);
    QVERIFY(acceptsTask4Entry(setting.hash, u"otvet"_s));

    const QByteArray edited = withPasswordHash(system, PasswordKind::Translation, m_translationHash);
    QVERIFY2(edited.startsWith("\xEF\xBB\xBF[passwords]\r\ntask4="), edited.constData());
    // An edit that missed the header behind the mark would add a second [passwords] section at the
    // end.
    QCOMPARE(edited.count("[passwords]"), 1);
    const PasswordFile file = parsePasswordFile(edited);
    QCOMPARE(file.value(PasswordKind::Task4), std::optional<QString>(m_task4Hash));
    QCOMPARE(file.value(PasswordKind::Translation), std::optional<QString>(m_translationHash));
}

void TestPasswords::demoPasswordsOnlyInTheSample_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("demoMark");
    QTest::addColumn<bool>("accepted");
    // Whether the lesson's own urok.ini is also named with --settings, spelt
    // DIR/./urok.ini: a file is the sample's by what it is, not by its spelling.
    QTest::addColumn<bool>("namedAsSettings");

    QTest::newRow("installed sample") << u"installed"_s << true << true << false;
    QTest::newRow("installed sample's file as --settings") << u"installed"_s << true << true << true;
    // Naming the file with the option does not make a copy the sample: the place decides, so the
    // passwords are still refused.
    QTest::newRow("a copy's file as --settings") << u"elsewhere"_s << true << false << true;
#ifdef Q_OS_UNIX
    QTest::newRow("installed sample through a link") << u"link to installed"_s << true << true << false;
#endif
    QTest::newRow("build tree's sample") << u"build tree"_s << true << true << false;
    QTest::newRow("copy beside a copied program") << u"copy beside program"_s << true << false << false;
    QTest::newRow("copy elsewhere") << u"elsewhere"_s << true << false << false;
    QTest::newRow("sources' lesson folder") << u"sources"_s << true << false << false;
    // Without the mark this is a lesson like any other, and its passwords hold even though they
    // are the same ones.
    QTest::newRow("copy without the demo mark") << u"elsewhere"_s << false << true << false;
}

void TestPasswords::demoPasswordsOnlyInTheSample()
{
    QFETCH(QString, layout);
    QFETCH(bool, demoMark);
    QFETCH(bool, accepted);
    QFETCH(bool, namedAsSettings);

    // Starts from the sample's real urok.ini, so the test notices if that file loses its mark or
    // its passwords. The mark is taken out as the literal text demo=true, so that spelling has to
    // stay.
    QByteArray sampleIni;
    QVERIFY(readWholeFile(QStringLiteral(UROK_SAMPLE_LESSON "/urok.ini"), sampleIni).ok());
    QVERIFY(parsePasswordFile(sampleIni).demo);
    if (!demoMark)
        sampleIni.replace("demo=true", "");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir root(dir.path());
    // The place of the installed sample is worked out relative to this folder, so the program's
    // folder must be known before any lesson is laid out.
    QString programDir = root.filePath(u"prefix/bin"_s);
    QString lessonDir;
    // Makes the folder, puts the sample's urok.ini in it and sets lessonDir as well, which the
    // code after the branches relies on.
    const auto placeLesson = [&](const QString &path) {
        QVERIFY(QDir().mkpath(path));
        writeText(QDir(path).filePath(u"urok.ini"_s), sampleIni);
        lessonDir = path;
    };
    QVERIFY(QDir().mkpath(programDir));
    // share/urok/lessons/sample on Linux, sample\ beside urok.exe on Windows.
    const QString installed
        = QDir::cleanPath(QDir(programDir).filePath(QString::fromLatin1(InstalledSampleLessonPath)));
    if (layout == u"installed") {
        placeLesson(installed);
    } else if (layout == u"link to installed") {
        placeLesson(installed);
        QVERIFY(QFile::link(lessonDir, root.filePath(u"lesson"_s)));
        // From here on the lesson is known by the link alone, so recognising the sample means
        // following it to the real folder.
        lessonDir = root.filePath(u"lesson"_s);
    } else if (layout == u"copy beside program") {
        // The lesson's file lies right beside the program, as in the build tree, but this is not
        // the build's own folder, and so it is refused.
        placeLesson(programDir);
    } else if (layout == u"elsewhere") {
        placeLesson(root.filePath(u"lesson"_s));
    } else if (layout == u"sources") {
        // Uses the sources' folder itself and copies nothing, since it is the place that is being
        // tested.
        lessonDir = QStringLiteral(UROK_SAMPLE_LESSON);
    } else { // the build's own program beside the build's own sample
        programDir = QFileInfo(QStringLiteral(UROK_EXECUTABLE)).absolutePath();
        lessonDir = programDir;
    }

    // In the other rows the option names a file that does not exist, which keeps the user's own
    // settings out and leaves the lesson's file to decide.
    const QString settingsOption = namedAsSettings ? lessonDir + u"/./urok.ini"_s : root.filePath(u"none.ini"_s);
    const PasswordSettings settings = PasswordSettings::forLesson(lessonDir, settingsOption, programDir);
    const PasswordSetting translation = lookUpPasswordHash(settings, PasswordKind::Translation);
    // Its demo flag needs both the mark and the right place: an accepted copy without the mark
    // gives false, and so does a refused one with it.
    const PasswordSetting task4 = lookUpPasswordHash(settings, PasswordKind::Task4);
    // The lesson in use tells the teacher that everyone knows them.
    QCOMPARE(task4.demo, accepted && demoMark);
    QCOMPARE(acceptsTranslationEntry(translation.hash, u"perevod"_s), accepted);
    QCOMPARE(acceptsTask4Entry(task4.hash, u"otvet"_s), accepted);
    // The warning is there exactly when the password is refused.
    QCOMPARE(translation.warning.line.isEmpty(), accepted);
    if (!accepted)
        QVERIFY2(task4.warning.line.contains(u"Пароли-образцы"_s), qPrintable(task4.warning.line));
}

void TestPasswords::readsSettingsFilesLikeQSettings_data()
{
    QTest::addColumn<QByteArray>("ini");

    // Each row spells the same hash in another way, so one expected value serves the whole table.
    const QByteArray hash = m_task4Hash.toLatin1();
    QTest::newRow("quoted, CR LF") << QByteArray("[passwords]\r\ntask4=\"" + hash + "\"\r\n");
    QTest::newRow("bare, LF, no last line end") << QByteArray("[passwords]\ntask4=" + hash);
    // A CR alone ends a line too. A reader that split at LF only would see the whole file as one
    // line.
    QTest::newRow("CR line ends") << QByteArray("[x]\ra=1\r[passwords]\rtask4=\"" + hash + "\"\r");
    QTest::newRow("spaces and tabs around") << QByteArray(" [ passwords ] \n\t task4 \t=  \"" + hash + "\"  \n");
    // The last entry counts, even when the section's header comes a second time.
    QTest::newRow("a later entry wins") << QByteArray("[passwords]\ntask4=old\n[passwords]\ntask4=\"" + hash + "\"\n");
    // The header without its bracket still opens a section, so task4=x belongs to [other] and does
    // not count.
    QTest::newRow("comments, a line without =, an unclosed section")
        << QByteArray("; c\n# d\nnonsense\n[other\ntask4=x\n[passwords]\ntask4=\"" + hash + "\" ; note\n");
    // The spaces after the commas go when the value is split into a list, so joining it with bare
    // commas gives the hash as it was. The copy is needed because replace() changes the array it
    // is called on.
    QTest::newRow("bare with spaces after commas")
        << QByteArray("[passwords]\ntask4=" + QByteArray(hash).replace(",", ", ") + "\n");
}

void TestPasswords::readsSettingsFilesLikeQSettings()
{
    QFETCH(QByteArray, ini);
    // The program's own reader and QSettings agree on the value.
    const PasswordFile file = parsePasswordFile(ini);
    QVERIFY(file.value(PasswordKind::Task4).has_value());
    QCOMPARE(*file.value(PasswordKind::Task4), m_task4Hash);
    // No row sets the translation, so a value here would mean that the reader mixed up the keys.
    QVERIFY(!file.value(PasswordKind::Translation));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"q.ini"_s);
    writeText(path, ini);
    const QVariant value = QSettings(path, QSettings::IniFormat).value(passwordSettingsKey(PasswordKind::Task4));
    // The bare rows come back from QSettings as a list and have to be joined before they can be
    // compared.
    const QString qsettings
        = value.userType() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
    QCOMPARE(qsettings, m_task4Hash);
}

void TestPasswords::setsAHashKeepingTheRest_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // "H" stands for the new entry

    QTest::newRow("new file") << QByteArray() << QByteArray("[passwords]\nH\n");
    // The new lines end in CR LF because the file's own lines do.
    QTest::newRow("other settings kept") << QByteArray("; mine\r\n[view]\r\nzoom=2\r\n")
                                         << QByteArray("; mine\r\n[view]\r\nzoom=2\r\n[passwords]\r\nH\r\n");
    QTest::newRow("replaced in place") << QByteArray(
        "[passwords]\r\ntranslation=\"t\"\r\ntask4=\"old\"\r\n[view]\r\nzoom=2\r\n")
                                       << QByteArray("[passwords]\r\ntranslation=\"t\"\r\nH\r\n[view]\r\nzoom=2\r\n");
    // The entry goes right after the section's last one, before the blank line that sets off the
    // next section.
    QTest::newRow("added after the section's entries")
        << QByteArray("[passwords]\ntranslation=\"t\"\n\n[view]\nzoom=2\n")
        << QByteArray("[passwords]\ntranslation=\"t\"\nH\n\n[view]\nzoom=2\n");
    // The first entry becomes the new one and the later one goes, since a later entry would win
    // over it when read. The emptied header stays, and so does the key of the same name in
    // [other].
    QTest::newRow("duplicates dropped") << QByteArray(
        "[passwords]\ntask4=a\n[other]\ntask4=keep\n[passwords]\ntask4=b\n")
                                        << QByteArray("[passwords]\nH\n[other]\ntask4=keep\n[passwords]\n");
    // The last line gets its end first; otherwise the header would run on from zoom=2.
    QTest::newRow("last line without its end")
        << QByteArray("[view]\nzoom=2") << QByteArray("[view]\nzoom=2\n[passwords]\nH\n");
}

void TestPasswords::setsAHashKeepingTheRest()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray entry = "task4=\"" + m_task4Hash.toLatin1() + '"';
    const QByteArray written = withPasswordHash(before, PasswordKind::Task4, m_task4Hash);
    // Takes every H in the row for the entry, so a row may not use that letter for anything else.
    QCOMPARE(written, QByteArray(after).replace("H", entry));
    QCOMPARE(parsePasswordFile(written).value(PasswordKind::Task4), std::optional<QString>(m_task4Hash));
    // Compared with a reading of the old text, so a row without a translation must still have none
    // after the edit.
    QCOMPARE(parsePasswordFile(written).value(PasswordKind::Translation),
        parsePasswordFile(before).value(PasswordKind::Translation));
}

void TestPasswords::settingsPaths()
{
    const QString user = userSettingsFilePath();
    QVERIFY(user.endsWith(u"/urok/urok.ini"_s));
    // Test mode's own folder: .qttest on Linux, qttest on Windows.
    QVERIFY2(user.contains(u"qttest"_s), qPrintable(user));
    PasswordSettings settings = PasswordSettings::forLesson(u"/lesson"_s);
    QCOMPARE(settings.primaryFile, user);
    QCOMPARE(settings.lessonFile, u"/lesson/urok.ini"_s);
    // A lesson at /lesson is not in the sample's place, so it is treated as an ordinary one.
    QVERIFY(!settings.lessonIsSample);
    settings = PasswordSettings::forLesson(u"/lesson"_s, u"/etc/own.ini"_s);
    // A path given as an option takes the place of the user's file; the two are not both searched.
    QCOMPARE(settings.primaryFile, u"/etc/own.ini"_s);

    // The system file is the system's: an account that points the
    // environment at a folder of its own does not make its file the
    // system-wide one.
    const QString system = systemSettingsFilePath();
    QVERIFY2(QDir::isAbsolutePath(system) && system.endsWith(u"/urok/urok.ini"_s), qPrintable(system));
#ifdef Q_OS_WIN
    const char *variable = "ProgramData";
#else
    const char *variable = "XDG_CONFIG_DIRS";
#endif
    // Kept so that the environment can be put back for whatever runs later in this process.
    const QByteArray saved = qgetenv(variable);
    QTemporaryDir own;
    QVERIFY(own.isValid());
    qputenv(variable, QDir::toNativeSeparators(own.path()).toLocal8Bit());
    // Both paths are asked for while the variable is changed, but compared only once it is
    // restored: a failing QCOMPARE leaves the function at once and would otherwise leave the
    // change behind.
    const QString underOwn = systemSettingsFilePath();
    const QString lookedUp = PasswordSettings::forLesson(u"/lesson"_s).systemFile;
    qputenv(variable, saved);
    QCOMPARE(underOwn, system);
    QCOMPARE(lookedUp, system);
}

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
