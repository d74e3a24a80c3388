// What each reader makes of a lesson file spoilt in each of the usual ways:
// the sample lesson with one file damaged, read as the program reads it.

#include "robustness/BadFiles.h"

#include "exercises/AnswerKey.h"
#include "exercises/Cards.h"
#include "exercises/GrammarHunt.h"
#include "io/LineFile.h"
#include "io/TextCodec.h"
#include "reading/LessonText.h"
#include "teacher/TeacherPasswords.h"

#include "support/RunProcess.h"

#include <QTest>

#include <memory>

using namespace urok;
using namespace Qt::StringLiterals;
using robustness::BadLesson;
using robustness::Damage;

namespace {

QByteArray sampleBytes(const QString &name)
{
    // The folder comes from UROK_SAMPLE_LESSON, joined to the name when the test is compiled, so
    // expected values are taken from the undamaged sample and not from the spoilt copy under test.
    QByteArray bytes;
    readWholeFile(QStringLiteral(UROK_SAMPLE_LESSON "/") + name, bytes);
    return bytes;
}

// The sample file's lines as the readers store them.
QStringList sampleEntries(const QString &name)
{
    QStringList entries;
    // Splitting at LF leaves the CR at the end of each line, and chopped(1) takes that one byte
    // off whatever it is, so this holds for CRLF files. "a\r\nb\r\n" splits into "a\r", "b\r" and
    // "": two entries, with the empty tail skipped below.
    for (const QByteArray &line : sampleBytes(name).split('\n')) {
        // A blank line of the file is still "\r" here, so it is kept as an empty entry and the
        // entries after it keep their indexes.
        if (!line.isEmpty())
            entries << trimSpaces(decodeCp1251(line.chopped(1)));
    }
    return entries;
}

// The list is taken by value, so the caller's sample stays unchanged and can serve other rows.
QStringList withEnding(QStringList entries, const QString &ending)
{
    for (QString &entry : entries)
        entry += ending;
    return entries;
}

// Built from a count and a character, which gives a string of length one; text read up to a
// terminator would come out empty.
const QString nul(1, QChar(0));
// Byte 0x98 has no character assigned in CP1251. The rows expect it to be decoded to the code
// point of the same value, and neither dropped nor replaced.
const QString undefined(1, QChar(0x98));

} // namespace

// Qt Test runs the private slots: initTestCase first, then each test once for every row of the
// slot with the same name and the suffix _data. The two members are shared by the rows and are not
// written after initTestCase, so no row depends on another.
class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lessonText_data();
    void lessonText();
    void answerKey_data();
    void answerKey();
    void cardLists_data();
    void cardLists();
    void settings_data();
    void settings();
    void settingsLookUpsAgree_data();
    void settingsLookUpsAgree();
    void lessonCheckCommand_data();
    void lessonCheckCommand();

private:
    QTemporaryDir m_dir;
    QString m_otherIni; // a lesson's urok.ini with passwords of its own
};

void TestBadInput::initTestCase()
{
    // When a check in initTestCase fails, Qt Test does not go on to the test functions, so they
    // can rely on m_otherIni being there.
    QVERIFY(m_dir.isValid());
    m_otherIni = m_dir.filePath(u"urok.ini"_s);
    QFile file(m_otherIni);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These passwords differ from the sample's for both kinds. An accepted entry therefore tells
    // which of the two files the hash was taken from, which settings() depends on. The data
    // reaches the disk when the local QFile is destroyed at the end of the function.
    file.write("[passwords]\ntranslation=\"" + hashPassword(u"drugoii"_s).toLatin1() + "\"\ntask4=\""
        + hashPassword(u"vtoro"_s).toLatin1() + "\"\n");
}

void TestBadInput::lessonText_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("refusal"); // empty: the text is read
    QTest::addColumn<QStringList>("words");

    const QStringList sample = sampleEntries(u"tt.dll"_s);
    QStringList megabyte = sample;
    // The second word, index 1, is the one that becomes a megabyte long; its neighbours must still
    // come out as in the sample.
    megabyte[1] = QString(robustness::Megabyte, u'x');
    // With every CRLF turned into a lone CR there is no LF left to split at, so the whole file is
    // expected back as a single word with the CRs inside it.
    const QString oneLine = trimSpaces(decodeCp1251(sampleBytes(u"tt.dll"_s).replace("\r\n", "\r")));

    for (const robustness::SpoiltText &text : robustness::spoiltTexts) {
        QStringList words; // refused or empty: none
        // The expected words are worked out from the sample by damage. A kind of damage without a
        // case keeps the empty list, which is right for a text read as having no words and is not
        // looked at for a refused one.
        switch (text.damage) {
        case Damage::OutsideCp1251:
            words = withEnding(sample, undefined);
            break;
        case Damage::LfEnds:
            words = sample;
            break;
        case Damage::CrEnds:
            words = QStringList { oneLine };
            break;
        case Damage::NulBytes:
            // Here the damage shows up twice: a NUL at the end of each word, and one further word
            // made of 1024 NULs.
            words = withEnding(sample, nul) + QStringList { QString(1024, QChar(0)) };
            break;
        case Damage::MegabyteLine:
            words = megabyte;
            break;
        default:
            break;
        }
        // readAs may be null, and then the row bears the plain name. The joined string has to be a
        // local, since newRow takes a pointer to its characters.
        const QByteArray name = text.readAs ? text.name + QByteArray(": ") + text.readAs : QByteArray(text.name);
        QTest::newRow(name.constData()) << text.damage << QString::fromUtf8(text.refusal) << words;
    }
}

void TestBadInput::lessonText()
{
    QFETCH(Damage, damage);
    QFETCH(QString, refusal);
    QFETCH(QStringList, words);
    const BadLesson lesson(u"tt.dll"_s, damage);
    QVERIFY(lesson.isValid());
    SKIP_UNLESS_UNREADABLE(lesson, damage);

    auto state = std::make_unique<SharedState>();
    // A count no row would leave by chance. After a refusal it must still be 5, which shows that a
    // failed load does not touch it; after a successful load of an empty text it must have become
    // 0.
    state->WordCount = 5;
    const FileResult result = loadLessonTextFile(lesson.path(), *state);
    // A refused file ends the test here: the reason must contain the row's text, and there are no
    // words to compare.
    if (!refusal.isEmpty()) {
        QVERIFY(!result.ok());
        QVERIFY2(result.reason.contains(refusal), qPrintable(result.reason));
        QCOMPARE(state->WordCount, 5);
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.reason));
    // The sizes are compared first, so the loop below stays within the words that were read.
    QCOMPARE(int(state->WordCount), words.size());
    for (int k = 0; k < words.size(); ++k) {
        // Compared by hand, so that a mismatch is reported by its index and a word of a megabyte
        // is not written to the log.
        if (state->Words[size_t(k)] != words.at(k))
            QFAIL(qPrintable(u"word %1 differs"_s.arg(k)));
    }
}

// The two expectations are independent. A damaged key can load without a warning and still match
// nothing, as with byte 0x98: "1" followed by another character is no longer "1".
void TestBadInput::answerKey_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<bool>("evaluates"); // the key still tells right from wrong

    QTest::newRow("missing") << Damage::Missing << u"файл не найден"_s << false;
    QTest::newRow("empty") << Damage::Empty << u"файл пуст"_s << false;
    QTest::newRow("unreadable") << Damage::Unreadable << u"файл не открывается"_s << false;
    QTest::newRow("a folder in its place") << Damage::Folder << u"это папка"_s << false;
    // Entries past the word count have no label to belong to, so the key must judge the words as
    // before.
    QTest::newRow("4000 entries more") << Damage::TooLong << QString() << true;
    QTest::newRow("byte 0x98") << Damage::OutsideCp1251 << QString() << false;
    QTest::newRow("LF line ends") << Damage::LfEnds << QString() << true;
    QTest::newRow("CR line ends: a header only") << Damage::CrEnds << QString() << false;
    QTest::newRow("NUL bytes") << Damage::NulBytes << QString() << false;
    // Label 0 is not one of the words, which are numbered from 1, so spoiling its entry leaves the
    // result alone.
    QTest::newRow("a 1 MB entry for label 0") << Damage::MegabyteLine << QString() << true;
#ifdef Q_OS_UNIX
    // The tests use the FIFO and device link damages under Q_OS_UNIX alone, here and in the other
    // data slots.
    QTest::newRow("a FIFO") << Damage::Fifo << u"не обычный файл"_s << false;
    QTest::newRow("a link to /dev/zero") << Damage::DeviceLink << u"не обычный файл"_s << false;
#endif
    QTest::newRow("2 GB") << Damage::Huge << u"файл больше 4 МБ"_s << false;
}

void TestBadInput::answerKey()
{
    QFETCH(Damage, damage);
    QFETCH(QString, warning);
    QFETCH(bool, evaluates);
    const BadLesson lesson(u"flag1.dll"_s, damage);
    QVERIFY(lesson.isValid());
    SKIP_UNLESS_UNREADABLE(lesson, damage);

    // The student marks exactly the words of the sample's key.
    auto state = std::make_unique<SharedState>();
    // The lesson text is not loaded in this test, so the word count is set from the sample by
    // hand. It must be there before the loop below and the evaluation.
    state->WordCount = qint16(sampleEntries(u"tt.dll"_s).size());
    // Dropping the header puts the entry for label 0 at index 0, so the entry for label k is
    // key[k].
    const QStringList key = sampleEntries(u"flag1.dll"_s).mid(1);
    int ones = 0;
    for (int k = 1; k <= state->WordCount; ++k) {
        // value() gives an empty string past the end of the list, so a label without an entry is
        // left unmarked.
        state->Marked[size_t(k)] = key.value(k) == u"1";
        ones += state->Marked[size_t(k)];
    }
    // With no marked word, the rows that evaluate would expect 0 as well and could not be told
    // from the rows that do not.
    QVERIFY(ones > 0);

    const FileResult result = LoadAnswerKey(state->AnswerKey, lesson.path(), 1);
    // A warning has to give both the reason and the full path in the platform's own notation.
    if (warning.isEmpty())
        QVERIFY2(result.ok(), qPrintable(result.warningLine()));
    else
        QVERIFY2(result.warningLine().contains(warning)
                && result.warningLine().contains(QDir::toNativeSeparators(lesson.filePath())),
            qPrintable(result.warningLine()));

    // This flag is what the right task 4 password sets; here it is set directly, without a dialog.
    state->Task4Granted = true;
    const std::optional<HuntEvaluation> evaluation = evaluateGrammarHunt(*state);
    QVERIFY(evaluation);
    // The marks repeat the key exactly, so every marked word is right and gets a colour, and a
    // word that is neither marked nor in the key gets none. With 12 ones in the key, both numbers
    // are 12.
    if (evaluates) {
        QCOMPARE(int(state->CorrectCount), ones);
        QCOMPARE(int(evaluation->colours.size()), ones);
    } else {
        // Nothing in the key matches "1" or "0": every mark stays as it is.
        QCOMPARE(int(state->CorrectCount), 0);
        QCOMPARE(int(evaluation->colours.size()), 0);
    }
}

void TestBadInput::cardLists_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("items");

    for (const QString &file : { u"vop.dll"_s, u"predloj.dll"_s }) {
        // Skips the header line and takes at most ListSize entries, the fixed length of the lists
        // in SharedState.
        const QStringList sample = sampleEntries(file).mid(1, SharedState::ListSize);
        // A list that could not be read is expected as ListSize empty strings, not as a shorter
        // list.
        const QStringList none(SharedState::ListSize, QString());
        QStringList megabyte = sample;
        megabyte[0] = QString(robustness::Megabyte, u'x');
        // The lambda holds the file name by reference, which is enough because it is called within
        // the same turn of the loop.
        const auto row = [&file](const char *what, Damage damage, const QString &warning, const QStringList &items) {
            QTest::addRow("%s, %s", qPrintable(file), what) << file << damage << warning << items;
        };
        row("missing", Damage::Missing, u"файл не найден"_s, none);
        row("empty", Damage::Empty, u"файл пуст"_s, none);
        row("unreadable", Damage::Unreadable, u"файл не открывается"_s, none);
        row("a folder in its place", Damage::Folder, u"это папка"_s, none);
        // The list has a fixed length, so the surplus lines are left out and cause no warning.
        row("40 lines more", Damage::TooLong, QString(), sample);
        row("byte 0x98", Damage::OutsideCp1251, QString(), withEnding(sample, undefined));
        row("LF line ends", Damage::LfEnds, QString(), sample);
        row("CR line ends: a header only", Damage::CrEnds, QString(), none);
        row("NUL bytes", Damage::NulBytes, QString(), withEnding(sample, nul));
        row("a 1 MB item", Damage::MegabyteLine, QString(), megabyte);
#ifdef Q_OS_UNIX
        row("a FIFO", Damage::Fifo, u"не обычный файл"_s, none);
        row("a link to /dev/zero", Damage::DeviceLink, u"не обычный файл"_s, none);
#endif
        row("2 GB", Damage::Huge, u"файл больше 4 МБ"_s, none);
    }
}

void TestBadInput::cardLists()
{
    QFETCH(QString, file);
    QFETCH(Damage, damage);
    QFETCH(QString, warning);
    QFETCH(QStringList, items);
    const BadLesson lesson(file, damage);
    QVERIFY(lesson.isValid());
    SKIP_UNLESS_UNREADABLE(lesson, damage);

    auto state = std::make_unique<SharedState>();
    // One test covers both readers: the file name decides which loader is called and, below, which
    // list of the state is compared.
    const bool questions = file == u"vop.dll";
    const QString line
        = (questions ? loadQuestionsFile(lesson.path(), *state) : loadSentencesFile(lesson.path(), *state)).line;
    // The warning must stay on one line, whatever the damage was.
    if (warning.isEmpty())
        QVERIFY2(line.isEmpty(), qPrintable(line));
    else
        QVERIFY2(line.contains(warning) && !line.contains(u'\n'), qPrintable(line));
    const CardItems &read = questions ? state->Questions : state->Sentences;
    for (int n = 0; n < SharedState::ListSize; ++n) {
        if (read[size_t(n)] != items.at(n))
            QFAIL(qPrintable(u"item %1 differs"_s.arg(n + 1)));
    }
}

// Falling back to the lesson's passwords is for a teacher's file that is missing or empty. One
// that is there but cannot be read, or whose hashes are malformed, yields no password at all and a
// warning, so damage to the teacher's file does not bring the lesson's own passwords into force.
void TestBadInput::settings_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("source"); // whose passwords are accepted: teacher, lesson or none
    QTest::addColumn<QString>("warning");

    QTest::newRow("missing: the lesson's") << Damage::Missing << u"lesson"_s << QString();
    QTest::newRow("empty: the lesson's") << Damage::Empty << u"lesson"_s << QString();
    QTest::newRow("unreadable: none") << Damage::Unreadable << u"none"_s << u"не читается"_s;
    QTest::newRow("a folder in its place: none") << Damage::Folder << u"none"_s << u"не читается"_s;
    QTest::newRow("a megabyte of other settings") << Damage::TooLong << u"teacher"_s << QString();
    QTest::newRow("byte 0x98 after each hash: none") << Damage::OutsideCp1251 << u"none"_s << u"не в виде хэша"_s;
    QTest::newRow("LF line ends") << Damage::LfEnds << u"teacher"_s << QString();
    // Lone CRs are accepted as line ends here, while the lesson text and the lists run together
    // into one line.
    QTest::newRow("CR line ends") << Damage::CrEnds << u"teacher"_s << QString();
    QTest::newRow("NUL bytes after each hash: none") << Damage::NulBytes << u"none"_s << u"не в виде хэша"_s;
    QTest::newRow("a 1 MB comment line") << Damage::MegabyteLine << u"teacher"_s << QString();
}

void TestBadInput::settings()
{
    QFETCH(Damage, damage);
    QFETCH(QString, source);
    QFETCH(QString, warning);
    // The damaged file is the teacher's; the lesson's own urok.ini holds
    // other passwords.
    const BadLesson lesson(u"urok.ini"_s, damage);
    QVERIFY(lesson.isValid());
    SKIP_UNLESS_UNREADABLE(lesson, damage);
    // The teacher's file holds the sample's passwords without their demo
    // mark, which counts only in the sample's own file.
    QByteArray bytes;
    // A file that cannot be read is left as the damage made it. The new text has the same length
    // as the old, so nothing else in the file moves.
    if (readWholeFile(lesson.filePath(), bytes).ok() && bytes.contains("demo=true"))
        QVERIFY(writeFileAtomically(lesson.filePath(), bytes.replace("demo=true", "demo=none")).ok());
    // The order matters: the teacher's file comes first and the lesson's second.
    const PasswordSettings settings { lesson.filePath(), m_otherIni };

    const PasswordSetting translation = lookUpPasswordHash(settings, PasswordKind::Translation);
    const PasswordSetting task4 = lookUpPasswordHash(settings, PasswordKind::Task4);
    for (const PasswordSetting *setting : { &translation, &task4 }) {
        if (warning.isEmpty())
            QVERIFY2(setting->warning.line.isEmpty(), qPrintable(setting->warning.line));
        else
            QVERIFY2(setting->warning.line.contains(warning)
                    && setting->warning.line.contains(QDir::toNativeSeparators(settings.primaryFile)),
                qPrintable(setting->warning.line));
    }
    // Four checks for three outcomes. "teacher" expects true, true, false, false; "lesson" the
    // reverse; "none" expects false four times, so the hash returned then must accept neither
    // file's passwords.
    QCOMPARE(acceptsTranslationEntry(translation.hash, u"perevod"_s), source == u"teacher");
    QCOMPARE(acceptsTask4Entry(task4.hash, u"otvet"_s), source == u"teacher");
    QCOMPARE(acceptsTranslationEntry(translation.hash, u"drugoii"_s), source == u"lesson");
    QCOMPARE(acceptsTask4Entry(task4.hash, u"vtoro"_s), source == u"lesson");
}

void TestBadInput::settingsLookUpsAgree_data()
{
    QTest::addColumn<QByteArray>("tail"); // after the sample's passwords
    QTest::addColumn<bool>("unreadableLater");

    // The space after \x02 also ends the hex escape, which would otherwise take in any hex digits
    // that follow.
    QTest::newRow("a line without =") << QByteArray("\x01\x02 zz\n") << false;
    QTest::newRow("an unclosed section") << QByteArray("[other\nq=1\n") << false;
    // The count is given because a plain string literal would end at its first NUL.
    QTest::newRow("a run of NUL bytes") << QByteArray(64, '\0') << false;
    QTest::newRow("unreadable after the first look-up") << QByteArray() << true;
}

void TestBadInput::settingsLookUpsAgree()
{
    // The settings class reads a file once and answers from its copy; each
    // look-up must still judge the file as it is.
    QFETCH(QByteArray, tail);
    QFETCH(bool, unreadableLater);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"teacher.ini"_s);
    {
        // The inner block closes the file, so its whole content is on disk before the first
        // look-up.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The sample's passwords, without the demo mark that keeps them to the sample.
        file.write(sampleBytes(u"urok.ini"_s).replace("demo=true", "demo=none") + tail);
    }
    const PasswordSettings settings { path, m_otherIni };
    // This look-up must succeed in every row; it gives the later ones a hash to be compared with
    // and a copy they might wrongly answer from.
    const PasswordSetting first = lookUpPasswordHash(settings, PasswordKind::Task4);
    QVERIFY2(acceptsTask4Entry(first.hash, u"otvet"_s), qPrintable(first.warning.line));

    // Declared outside the branch so that it lasts through the look-ups below and can be released
    // before the permissions are put back.
    std::unique_ptr<EnforcedPermissions> enforced;
    if (unreadableLater) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        enforced = std::make_unique<EnforcedPermissions>();
        // Where the file opens even without read permission, the row could prove nothing and is
        // skipped.
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this machine lets the test read a file without read permission");
    }
    // Two rounds over both kinds, so each kind is also asked for after the other.
    for (int again = 0; again < 2; ++again) {
        for (const PasswordKind kind : { PasswordKind::Task4, PasswordKind::Translation }) {
            const PasswordSetting later = lookUpPasswordHash(settings, kind);
            if (unreadableLater) {
                // The hash found earlier must not be handed out again once the file cannot be
                // read.
                QVERIFY(later.hash.isEmpty());
                QVERIFY2(later.warning.line.contains(u"не читается"_s), qPrintable(later.warning.line));
            } else {
                QVERIFY2(later.warning.line.isEmpty(), qPrintable(later.warning.line));
                // The answer has to come from the teacher's file still; a fallback to the lesson's
                // would show in this path.
                QCOMPARE(later.file, path);
                if (kind == PasswordKind::Task4)
                    QCOMPARE(later.hash, first.hash);
            }
        }
    }
    // Released first, then the owner's read and write permissions are restored before the
    // temporary folder is removed.
    enforced.reset();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestBadInput::lessonCheckCommand_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("finding");
    QTest::addColumn<int>("status");
    for (const QString &file :
        { u"tt.dll"_s, u"flag1.dll"_s, u"vop.dll"_s, u"predloj.dll"_s, u"slovar1.htm"_s, u"urok.ini"_s }) {
        // An unread urok.ini only leaves the lesson without passwords of its own: a warning.
        const bool settings = file == u"urok.ini";
        // The whole line is built, not a part, because the test looks for it as a complete line.
        // For vop.dll at 2 GB it is "vop.dll: ошибка: файл не читается: файл больше 4 МБ", with
        // exit status 1.
        const QString prefix
            = file + (settings ? u": предупреждение: файл не читается: "_s : u": ошибка: файл не читается: "_s);
        // Pages have a higher size limit than the other files.
        const QString bound = robustness::isPage(file) ? u"файл больше 16 МБ"_s : u"файл больше 4 МБ"_s;
        for (const Damage damage : robustness::specialDamages) {
            QTest::addRow("%s, %s", qPrintable(file), robustness::damageName(damage))
                << file << damage << prefix + (damage == Damage::Huge ? bound : u"не обычный файл"_s)
                << (settings ? 0 : 1);
        }
    }
}

void TestBadInput::lessonCheckCommand()
{
    // The real command, with a time limit: a check that opened the FIFO
    // without its feeder, or read /dev/zero, would hang or abort.
    QFETCH(QString, file);
    QFETCH(Damage, damage);
    QFETCH(QString, finding);
    QFETCH(int, status);
    const BadLesson lesson(file, damage);
    QVERIFY(lesson.isValid());
    const ProcessRun run = runProcess(
        QStringLiteral(UROK_EXECUTABLE), { u"--check-lesson"_s, lesson.path() }, environmentWithoutDisplay(), 30000);
    // A negative status is not an exit code: -1 stands for the time limit, the others for a crash
    // or a failed start.
    QVERIFY2(run.status >= 0, run.status == -1 ? "did not finish in 30 s" : "crashed or did not start");
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // Without the empty parts, the last element is the summary line and not the empty string after
    // the final line end.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // This matches a complete line of the output. It also proves the list is not empty, which
    // constLast() below requires.
    QVERIFY2(lines.contains(finding), qPrintable(run.out));
    QVERIFY2(lines.constLast().startsWith(u"Проверка урока "_s), qPrintable(run.out));
    QCOMPARE(run.status, status);
}

// Runs with a QCoreApplication alone, so no display is needed. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
