/*
 * Checks the reader and the editor of settings files against QSettings as the reference. Rows of
 * raw INI bytes go into a fresh file for QSettings and straight from memory into
 * parsePasswordFile, and the two readings are compared. Inputs where the two are meant to disagree
 * have a table of their own. The editing tests compare the changed text byte for byte, then read
 * it with QSettings again to see that the other keys kept their values. The last test quotes a
 * text and reads it back both ways.
 */
#include "teacher/IniText.h"
#include "teacher/TeacherPasswords.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

namespace {
// The costs hold commas, so without quotes QSettings would give this back as a list of three
// items.
const QString Hash = u"$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNo"_s;

// The settings as another program reads them with QSettings, each value
// taken the way the program's own reader gives it: none for no value, a
// list joined with commas.
struct QSettingsReading
{
    // An entry that is present but empty holds an empty string, so it stays distinct from no entry
    // at all.
    std::optional<QString> translation;
    std::optional<QString> task4;
    bool demo = false;
    // Unset unless the text is true, 1, false or 0 in either case, so a value such as "maybe"
    // counts as none.
    std::optional<bool> marks;
    QMap<QString, QVariant> others; // every key but the task-4 password
};

std::optional<QString> asText(const QVariant &value)
{
    // An invalid variant would turn into an empty string below and pass for an entry without text.
    if (!value.isValid())
        return std::nullopt;
    // QSettings splits a bare value at its commas, and toString() gives nothing for a list of
    // several items. Joining turns m=65536, t=2 and p=1 back into "m=65536,t=2,p=1".
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}
} // namespace

class TestIniText : public QObject
{
    Q_OBJECT

private slots:
    void readsAsQSettings_data();
    void readsAsQSettings();
    void differsFromQSettingsOnPurpose_data();
    void differsFromQSettingsOnPurpose();
    void setsTheEntryTheReaderReads_data();
    void setsTheEntryTheReaderReads();
    void removesTheWholeEntry_data();
    void removesTheWholeEntry();
    void quotedValueReadsBack_data();
    void quotedValueReadsBack();

private:
    // QSettings keeps a file it has read by name and time: every file is new.
    QSettingsReading readWithQSettings(const QByteArray &bytes, bool everyKey = false);

    QTemporaryDir m_dir;
    // Counted up before each use, so the first file is f1.ini. Both places that write files share
    // it; a counter of their own would make names meet in m_dir.
    int m_files = 0;
};

// Writes the bytes to a new file and reads them with QSettings. The others map stays empty unless
// everyKey is set.
QSettingsReading TestIniText::readWithQSettings(const QByteArray &bytes, bool everyKey)
{
    QSettingsReading reading;
    const QString path = m_dir.filePath(u"f%1.ini"_s.arg(++m_files));
    QFile file(path);
    // QVERIFY returns without a value, which a function with a result cannot do, so a failed write
    // ends the program.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the buffered bytes; QSettings opens the file by its path and must find them
    // there.
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    // A key asked for first: asking for every key reads all sections, and
    // then each of the others as well.
    reading.task4 = asText(settings.value(passwordSettingsKey(PasswordKind::Task4)));
    reading.translation = asText(settings.value(passwordSettingsKey(PasswordKind::Translation)));
    const QString demo = asText(settings.value(u"lesson/demo"_s)).value_or(QString()).toLower();
    reading.demo = demo == u"true" || demo == u"1";
    const QString marks = asText(settings.value(u"display/marks_not_only_colour"_s)).value_or(QString()).toLower();
    if (marks == u"true" || marks == u"1")
        reading.marks = true;
    else if (marks == u"false" || marks == u"0")
        reading.marks = false;
    if (everyKey) {
        for (const QString &key : settings.allKeys()) {
            // The editing tests change this one key, so everything gathered here has to be equal
            // before and after an edit.
            if (key != passwordSettingsKey(PasswordKind::Task4))
                reading.others.insert(key, settings.value(key));
        }
    }
    return reading;
}

void TestIniText::readsAsQSettings_data()
{
    // There is no column for the expected result: QSettings supplies it when the row runs.
    QTest::addColumn<QByteArray>("ini");

    QTest::newRow("@String and @ByteArray, bare and quoted")
        << QByteArray("[passwords]\ntask4=@String(abc)\ntranslation=\"@ByteArray(xyz)\"\n[lesson]\ndemo=@String(1)\n");
    QTest::newRow("@Invalid() is no value, also after a value")
        << QByteArray("[passwords]\ntranslation=x\ntranslation=@Invalid()\ntask4=\"@Invalid()\"\n");
    QTest::newRow("@@ stands for @") << QByteArray("[passwords]\ntask4=@@abc\n");
    // \x41 is A and octal 102 is B, so task4 reads AB, a tab, C and a question mark.
    QTest::newRow("hex, octal and named escapes")
        << QByteArray("[passwords]\ntask4=\\x41\\102\\tC\\?\ntranslation=\"a\\\"b\\\\c\\nd\"\n");
    // The backslash after x takes in the next line, so translation reads xy=1 and there is no key
    // y.
    QTest::newRow("a backslash at the end of a line carries the value on")
        << QByteArray("[passwords]\r\ntask4=ab\\\r\n  cd\r\ntranslation=x\\\ny=1\r\n");
    QTest::newRow("percent-encoded section and keys")
        << QByteArray("[%70asswords]\n%74ask4=p\ntransl%61tion=q\n[lesson]\n%64emo=true\n");
    QTest::newRow("quotes anywhere in a value")
        << QByteArray("[passwords]\ntask4=\"a\"\"b\"\ntranslation=\"a\"b \"c\" \n");
    // The quote never closes, so the translation and demo lines are part of task4 and neither is
    // found as a key.
    QTest::newRow("an open quote runs on over the lines after it")
        << QByteArray("[passwords]\ntask4=\"abc\ntranslation=x\n[lesson]\ndemo=true\n");
    QTest::newRow("a comment ends a header before its ]") << QByteArray("[passwords;x]\ntask4=a\n");
    QTest::newRow("# starts no comment: its backslash takes the next line")
        << QByteArray("[passwords]\n#note\\\ntask4=a\ntranslation=b\n");
    QTest::newRow("names trimmed of every white space")
        << QByteArray("[\vpasswords\f]\n\vtask4\f=a\ntranslation\v=b\n");
    // QSettings compares names case-insensitively on Windows alone.
    QTest::newRow("names in another case") << QByteArray("[Passwords]\nTASK4=a\n[passwords]\nTranslation=b\n");
    // A reader that skipped the unknown word would keep the earlier true, while QSettings keeps
    // the last entry, which leaves marks unset.
    QTest::newRow("a later value that means nothing wins")
        << QByteArray("[display]\nmarks_not_only_colour=true\nmarks_not_only_colour=maybe\n");
}

void TestIniText::readsAsQSettings()
{
    QFETCH(QByteArray, ini);
    const QSettingsReading expected = readWithQSettings(ini);
    const PasswordFile file = parsePasswordFile(ini);
    QCOMPARE(file.value(PasswordKind::Task4), expected.task4);
    QCOMPARE(file.value(PasswordKind::Translation), expected.translation);
    QCOMPARE(file.demo, expected.demo);
    QCOMPARE(file.marksNotOnlyByColour, expected.marks);
}

void TestIniText::differsFromQSettingsOnPurpose_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("task4");

    // QSettings, asked for passwords/task4, reads only the section whose name
    // comes last before the key; a teacher's [passwords\old] would turn the
    // system's password off.
    QTest::newRow("a section below [passwords] hides nothing")
        << QByteArray("[passwords]\ntask4=abc\n[passwords\\old]\nx=1\n") << u"abc"_s;
    // Decoding a data stream from a stranger's file is no business of ours;
    // such a value is refused as a malformed hash.
    QTest::newRow("@Variant is kept as written") << QByteArray("[passwords]\ntask4=@Variant()\n") << u"@Variant()"_s;
    // QSettings decodes the @ item and gives a QVariantList, not a QStringList, so asText does not
    // join it.
    QTest::newRow("a list with an @ item is joined like any list")
        << QByteArray("[passwords]\ntask4=a, @String(b)\n") << u"a,b"_s;
}

void TestIniText::differsFromQSettingsOnPurpose()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, task4);
    // Keeps the table honest: a row on which QSettings gives the same text belongs in the other
    // table. No value at all counts as different.
    QVERIFY(readWithQSettings(ini).task4 != task4);
    QCOMPARE(parsePasswordFile(ini).value(PasswordKind::Task4), std::optional<QString>(task4));
}

void TestIniText::setsTheEntryTheReaderReads_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after"); // "H" stands for the new entry

    QTest::newRow("an entry over two lines replaced whole")
        << QByteArray("[passwords]\ntask4=old\\\n  more\n[view]\nzoom=2\n")
        << QByteArray("[passwords]\nH\n[view]\nzoom=2\n");
    // The old entry ends where the comment begins, so the space before the semicolon goes with it.
    QTest::newRow("a comment after the entry kept")
        << QByteArray("[passwords]\ntask4=old ;note\n") << QByteArray("[passwords]\nH;note\n");
    QTest::newRow("a percent-encoded section is the section")
        << QByteArray("[%70asswords]\n%74ask4=old\n") << QByteArray("[%70asswords]\nH\n");
    QTest::newRow("a line that takes the entry in is no entry")
        << QByteArray("[passwords]\n#c\\\ntask4=old\n") << QByteArray("[passwords]\n#c\\\ntask4=old\nH\n");
    // Without the closing quote the new header and entry would become part of zoom's value.
    QTest::newRow("a quote open at the end closed")
        << QByteArray("[view]\nzoom=\"2") << QByteArray("[view]\nzoom=\"2\"\n[passwords]\nH\n");
    // The backslash swallows the first line end added, so a second one is needed to end the entry.
    QTest::newRow("a backslash at the end escapes a line end of its own")
        << QByteArray("[view]\r\nzoom=2\\") << QByteArray("[view]\r\nzoom=2\\\r\n\r\n[passwords]\r\nH\r\n");
    QTest::newRow("a line end escaped at the end")
        << QByteArray("[view]\nzoom=2\\\n") << QByteArray("[view]\nzoom=2\\\n\n[passwords]\nH\n");
    // A quote put straight after the backslash would itself be escaped and close nothing, so a
    // line end goes between them.
    QTest::newRow("an escape in a quote open at the end")
        << QByteArray("[view]\nzoom=\"2\\") << QByteArray("[view]\nzoom=\"2\\\n\"\n[passwords]\nH\n");
}

void TestIniText::setsTheEntryTheReaderReads()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray written = withPasswordHash(before, PasswordKind::Task4, Hash);
    // Every capital H in the row is replaced, so the rows may hold no other. The text put in is
    // not searched again, so an H in the hash does no harm.
    QCOMPARE(written, QByteArray(after).replace("H", "task4=\"" + Hash.toLatin1() + '"'));
    const QSettingsReading old = readWithQSettings(before, true);
    const QSettingsReading now = readWithQSettings(written, true);
    QCOMPARE(now.task4, std::optional<QString>(Hash));
    QCOMPARE(parsePasswordFile(written).value(PasswordKind::Task4), now.task4);
    QCOMPARE(now.others, old.others);
}

void TestIniText::removesTheWholeEntry_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The second line belongs to the value; left behind, it would stand in the section as a stray
    // line.
    QTest::newRow("a quoted value over two lines")
        << QByteArray("[passwords]\ntask4=\"a\nb\"\n[view]\nzoom=2\n") << QByteArray("[passwords]\n[view]\nzoom=2\n");
    QTest::newRow("a percent-encoded key")
        << QByteArray("[passwords]\n%74ask4=a\ntranslation=t\n") << QByteArray("[passwords]\ntranslation=t\n");
}

void TestIniText::removesTheWholeEntry()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray removed = withoutIniEntry(before, "passwords", "task4");
    QCOMPARE(removed, after);
    const QSettingsReading now = readWithQSettings(removed, true);
    QVERIFY(!now.task4);
    QVERIFY(!parsePasswordFile(removed).value(PasswordKind::Task4));
    QCOMPARE(now.others, readWithQSettings(before, true).others);
}

void TestIniText::quotedValueReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("a path") << u"/home/ученик/Уроки/Lesson 3"_s;
    QTest::newRow("spaces at both ends") << u"  a b  "_s;
    QTest::newRow("what ends or splits a value") << u"a;b,c=d#e[f]"_s;
    // The text ends in a backslash, which has to be escaped or it would take the closing quote
    // with it.
    QTest::newRow("quotes and backslashes") << uR"(C:\Уроки\"3"\)"_s;
    QTest::newRow("control characters before hex digits") << u"\x01ab\tF0\n9\r\x7f"_s;
    // Written plainly, QSettings would take this for an encoded value and not for text.
    QTest::newRow("a leading @") << u"@Variant(abc)"_s;
    QTest::newRow("a leading @@") << u"@@x"_s;
    QTest::newRow("outside the BMP") << u"урок 😀 3"_s;
    // Empty text must come back as a value, not as no value.
    QTest::newRow("empty") << QString();
}

void TestIniText::quotedValueReadsBack()
{
    QFETCH(QString, text);
    const QByteArray raw = iniQuotedValue(text);
    QCOMPARE(iniValue(raw), std::optional<QString>(text));
    const QString path = m_dir.filePath(u"f%1.ini"_s.arg(++m_files));
    QFile file(path);
    // The key after it shows where the value ended: an open quote would swallow that line.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[s]\nk=" + raw + "\nafter=1\n") > 0);
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    // The variant must hold a string; a comma left outside quotes would make it a list.
    QCOMPARE(settings.value(u"s/k"_s), QVariant(text));
    QCOMPARE(settings.value(u"s/after"_s), QVariant(u"1"_s));
}

QTEST_GUILESS_MAIN(TestIniText)
#include "tst_initext.moc"
