/*
 * Checks the password functions of the exercises: which typed entries a stored hash accepts, what
 * a hash must look like, and which settings file a hash is taken from. Two hashes made in
 * initTestCase are shared by the later tests, which store them, cut them short or try entries
 * against them. The lookup tests write a primary and a lesson INI file into a temporary folder and
 * read them back through lookUpPasswordHash. The sample lesson is read from the path compiled in
 * as UROK_SAMPLE_LESSON.
 */
#include "exercises/TeacherPasswords.h"

#include "EnforcedPermissions.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

// Makes the enum a meta type, the form in which QTest keeps the values of a data column.
Q_DECLARE_METATYPE(urok::PasswordKind)

namespace {
// A failed QVERIFY in here leaves only this helper: the test is marked as failed but its caller
// runs on. The bytes reach the disk when `file` goes out of scope, before the caller reads the
// path.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Takes the key name from passwordSettingsKey, so the tests don't fix its spelling here.
void storeHash(const QString &path, PasswordKind kind, const QString &hash)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(passwordSettingsKey(kind), hash);
    // Writes the file now, so that a write error shows in status(); left to the destructor it
    // would go unnoticed.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}
} // namespace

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
    void looksUpPrimaryThenLesson();
    void faultyPrimaryNeverFallsBack_data();
    void faultyPrimaryNeverFallsBack();
    void nothingFoundWarns();
    void sampleLessonHoldsDemoPasswords();
    void settingsPaths();

private:
    // Hashes of "perevod" and "otvet", set once in initTestCase. The data function for malformed
    // hashes also builds rows from m_task4Hash, which works because QTest runs initTestCase before
    // any data function.
    QString m_translationHash;
    QString m_task4Hash;
};

void TestPasswords::initTestCase()
{
    // Moves the standard paths to test locations, so that userSettingsFilePath does not name the
    // user's real settings. settingsPaths checks that this took effect.
    QStandardPaths::setTestModeEnabled(true);
    m_translationHash = hashPassword(u"perevod"_s);
    m_task4Hash = hashPassword(u"otvet"_s);
    // With an empty hash the rows that expect a refusal would pass for the wrong reason. A failure
    // here makes QTest leave out the tests that follow.
    QVERIFY(!m_translationHash.isEmpty());
    QVERIFY(!m_task4Hash.isEmpty());
}

void TestPasswords::acceptsEntries_data()
{
    QTest::addColumn<PasswordKind>("kind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");

    // The translation password counts as hashed or wholly in upper case. Spaces around it are
    // dropped, but a tab is not, and one capital among small letters is enough for a refusal.
    const auto t = PasswordKind::Translation;
    QTest::newRow("translation exact") << t << u"perevod"_s << true;
    QTest::newRow("translation with spaces around") << t << u"   perevod "_s << true;
    QTest::newRow("translation in upper case") << t << u"PEREVOD"_s << true;
    QTest::newRow("translation upper case with spaces") << t << u" PEREVOD  "_s << true;
    QTest::newRow("translation capital first letter") << t << u"Perevod"_s << false;
    QTest::newRow("translation capital last letter") << t << u"perevoD"_s << false;
    QTest::newRow("translation after a tab") << t << u"\tperevod"_s << false;
    QTest::newRow("translation space inside") << t << u"pere vod"_s << false;
    QTest::newRow("translation too short") << t << u"perevo"_s << false;
    // QString() is null as well as empty. The next row has five spaces, which come down to the
    // same empty entry once the outer spaces are gone.
    QTest::newRow("translation empty") << t << QString() << false;
    QTest::newRow("translation all spaces") << t << u"     "_s << false;
    QTest::newRow("translation the refusal text") << t << u"пароль не верен"_s << false;
    QTest::newRow("translation the other password") << t << u"otvet"_s << false;

    // Task 4 drops outer spaces too, but has no upper-case form: "OTVET" is refused where
    // "PEREVOD" is accepted above.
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

    // Each kind has its own function and its own hash. The "other password" rows therefore show
    // that neither hash lets the other kind's password in.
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
    // The Kelvin sign lower-cases to a plain "k". If the entry were simply lower-cased before
    // hashing, this row would become "kinofil" and be accepted.
    QTest::newRow("Kelvin sign for K") << u"\u212AINOFIL"_s << false;
    QTest::newRow("Kelvin sign among lower case") << u"\u212Ainofil"_s << false;
    // The one-character lower-case mapping of this letter is a plain "i", so folding the entry
    // letter by letter would let it through.
    QTest::newRow("capital I with a dot for I") << u"K\u0130NOFIL"_s << false;
    // Compatibility normalization turns these into plain "KINOFIL", so the row also guards against
    // normalizing an entry before it is compared.
    QTest::newRow("fullwidth capitals") << u"\uFF2B\uFF29\uFF2E\uFF2F\uFF26\uFF29\uFF2C"_s << false;
    QTest::newRow("Cyrillic look-alikes in upper case") << u"KINОFIL"_s << false; // О is Cyrillic
    QTest::newRow("mixed case") << u"KINOfil"_s << false;
}

void TestPasswords::upperCaseFormIsExact()
{
    QFETCH(QString, entry);
    QFETCH(bool, accepted);

    // Static, because this function runs again for every row and Argon2id is slow by design; one
    // hash serves all eight rows.
    static const QString hash = hashPassword(u"kinofil"_s);
    QVERIFY(!hash.isEmpty());
    QCOMPARE(acceptsTranslationEntry(hash, entry), accepted);
}

void TestPasswords::hashesAreSaltedArgon2id()
{
    QVERIFY(m_translationHash.startsWith(u"$argon2id$"_s));
    QVERIFY(isWellFormedPasswordHash(m_translationHash));
    // Compared without regard to case, so the password would be found in its upper-case form too.
    QVERIFY(!m_translationHash.contains(u"perevod"_s, Qt::CaseInsensitive));
    const QString again = hashPassword(u"perevod"_s);
    // The salt makes two hashes of one password differ. Comparing hash strings therefore can't
    // tell whether a password is right; passwordMatches has to do it.
    QVERIFY(again != m_translationHash);
    QVERIFY(passwordMatches(again, u"perevod"_s));
}

void TestPasswords::refusesMalformedHashes_data()
{
    QTest::addColumn<QString>("hash");

    QTest::newRow("empty") << QString();
    QTest::newRow("the password in the clear") << u"otvet"_s;
    QTest::newRow("prefix only") << u"$argon2id$"_s;
    QTest::newRow("garbage after the prefix") << u"$argon2id$v=19$nonsense"_s;
    // Losing the last 30 characters leaves the prefix intact, so a check of the prefix alone would
    // pass this row.
    QTest::newRow("cut short") << m_task4Hash.left(m_task4Hash.size() - 30);
    QTest::newRow("other algorithm") << u"$2y$10$abcdefghijklmnopqrstuv"_s;
    // The added letters are ones a hash may contain, so it is the length that gives this row away.
    QTest::newRow("too long") << m_task4Hash + QString(200, u'A');
}

void TestPasswords::refusesMalformedHashes()
{
    QFETCH(QString, hash);
    QVERIFY(!isWellFormedPasswordHash(hash));
    // "otvet" is the right password for the two rows made from m_task4Hash, and equals the stored
    // text in the clear-text row. A refusal here thus comes from the form of the hash, not from a
    // wrong password, and a plain text comparison would be caught.
    QVERIFY(!acceptsTask4Entry(hash, u"otvet"_s));
    QVERIFY(!acceptsTranslationEntry(hash, u"otvet"_s));
}

void TestPasswords::looksUpPrimaryThenLesson()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The first path is the primary file, the second the lesson's. Neither exists yet.
    const PasswordSettings settings { dir.filePath(u"user.ini"_s), dir.filePath(u"urok.ini"_s) };
    storeHash(settings.lessonFile, PasswordKind::Translation, m_translationHash);
    storeHash(settings.lessonFile, PasswordKind::Task4, m_task4Hash);

    // No primary file: both from the lesson.
    PasswordSetting setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    QVERIFY(setting.warning.isEmpty());
    QCOMPARE(setting.hash, m_task4Hash);
    QCOMPARE(setting.file, settings.lessonFile);

    // A primary file with only the task-4 password: that one wins, the
    // translation password still comes from the lesson.
    const QString ownHash = hashPassword(u"kniga"_s);
    storeHash(settings.primaryFile, PasswordKind::Task4, ownHash);
    setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    QCOMPARE(setting.hash, ownHash);
    QCOMPARE(setting.file, settings.primaryFile);
    setting = lookUpPasswordHash(settings, PasswordKind::Translation);
    QCOMPARE(setting.hash, m_translationHash);

    // Written by hand without quotes, the hash still reads whole.
    const QString handWritten = dir.filePath(u"hand.ini"_s);
    // An encoded Argon2 hash has commas between its parameters, and QSettings reads an unquoted
    // value with commas as a list of strings. The lookup has to give the hash back in one piece
    // all the same.
    writeText(handWritten, "[passwords]\r\ntask4=" + m_task4Hash.toLatin1() + "\r\n");
    // The lesson path is empty, so the hash can have come from the hand-written file alone.
    setting = lookUpPasswordHash({ handWritten, QString() }, PasswordKind::Task4);
    QVERIFY2(setting.warning.isEmpty(), qPrintable(setting.warning));
    QVERIFY(acceptsTask4Entry(setting.hash, u"otvet"_s));
}

void TestPasswords::faultyPrimaryNeverFallsBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("unreadable file") << u"unreadable"_s;
    QTest::newRow("malformed hash") << u"malformed"_s;
    QTest::newRow("password in the clear") << u"clear"_s;
    QTest::newRow("not an INI file") << u"garbage"_s;
    QTest::newRow("a folder") << u"folder"_s;
}

void TestPasswords::faultyPrimaryNeverFallsBack()
{
    QFETCH(QString, fault);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"user.ini"_s), dir.filePath(u"urok.ini"_s) };
    // The lesson holds a good hash of "otvet". A lookup that fell back to it would return a hash
    // and fail the checks at the end.
    storeHash(settings.lessonFile, PasswordKind::Task4, m_task4Hash);
    if (fault == u"malformed")
        writeText(settings.primaryFile, "[passwords]\ntask4=\"$argon2id$v=19$broken\"\n");
    else if (fault == u"clear")
        writeText(settings.primaryFile, "[passwords]\ntask4=otvet\n");
    else if (fault == u"garbage")
        writeText(settings.primaryFile, "[passwords\ntask4=\x01\x02\n");
    else if (fault == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(u"user.ini"_s));
    else // written directly: QSettings would serve its cached copy
        writeText(settings.primaryFile, "[passwords]\ntask4=\"" + m_task4Hash.toLatin1() + "\"\n");

    // Declared outside the block, because the checks come after `enforced` has gone out of scope.
    PasswordSetting setting;
    {
        EnforcedPermissions enforced;
        if (fault == u"unreadable") {
            QVERIFY(QFile::setPermissions(settings.primaryFile, QFileDevice::WriteOwner));
            QFile probe(settings.primaryFile);
            // Some accounts and systems read a file even without the read right. The fault then
            // can't be produced, and the row is skipped instead of failing.
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("this machine lets the test read a file without read permission");
        }
        setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    }
    QVERIFY(setting.hash.isEmpty());
    // The warning names the faulty file in a single line, and must not quote the hash or the
    // password found in it.
    QVERIFY(setting.warning.contains(settings.primaryFile));
    QVERIFY(!setting.warning.contains(u'\n'));
    QVERIFY(!setting.warning.contains(u"argon2"_s));
    QVERIFY(!setting.warning.contains(u"otvet"_s));
    // With the empty hash even the right password is refused, so a faulty primary file locks the
    // exercise instead of opening it.
    QVERIFY(!acceptsTask4Entry(setting.hash, u"otvet"_s));
}

void TestPasswords::nothingFoundWarns()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const PasswordSettings settings { dir.filePath(u"user.ini"_s), dir.filePath(u"urok.ini"_s) };
    // The primary file is sound but lacks the task 4 password, and the lesson file is never made.
    // The search thus ends at the lesson file, which is the one the warning has to name.
    storeHash(settings.primaryFile, PasswordKind::Translation, m_translationHash);
    const PasswordSetting setting = lookUpPasswordHash(settings, PasswordKind::Task4);
    QVERIFY(setting.hash.isEmpty());
    QVERIFY(setting.warning.contains(settings.lessonFile));
    QVERIFY(!setting.warning.contains(u"argon2"_s));
}

void TestPasswords::sampleLessonHoldsDemoPasswords()
{
    QTemporaryDir dir;
    // none.ini is not created, so both hashes must come from the sample lesson, whatever settings
    // the user has.
    const PasswordSettings settings
        = PasswordSettings::forLesson(QStringLiteral(UROK_SAMPLE_LESSON), dir.filePath(u"none.ini"_s));
    const PasswordSetting translation = lookUpPasswordHash(settings, PasswordKind::Translation);
    const PasswordSetting task4 = lookUpPasswordHash(settings, PasswordKind::Task4);
    QVERIFY2(translation.warning.isEmpty(), qPrintable(translation.warning));
    QVERIFY2(task4.warning.isEmpty(), qPrintable(task4.warning));
    QVERIFY(acceptsTranslationEntry(translation.hash, u"perevod"_s));
    QVERIFY(acceptsTask4Entry(task4.hash, u"otvet"_s));

    QFile file(settings.lessonFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes, so a password left in a comment of the INI file would be found too;
    // QSettings would pass over it.
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.contains("perevod") && !bytes.contains("otvet"));
}

void TestPasswords::settingsPaths()
{
    const QString user = userSettingsFilePath();
    QVERIFY(user.endsWith(u"/urok/urok.ini"_s));
    QVERIFY2(user.contains(u".qttest"_s), qPrintable(user));
    // Without a second argument the primary file is the user's own; with one, that path takes its
    // place. The paths are only put together, so the folders need not exist.
    PasswordSettings settings = PasswordSettings::forLesson(u"/lesson"_s);
    QCOMPARE(settings.primaryFile, user);
    QCOMPARE(settings.lessonFile, u"/lesson/urok.ini"_s);
    settings = PasswordSettings::forLesson(u"/lesson"_s, u"/etc/own.ini"_s);
    QCOMPARE(settings.primaryFile, u"/etc/own.ini"_s);
}

// Runs without a window system, as nothing here shows a widget.
QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
