/*
 * Checks how the bytes of a text file are told to be UTF-8, Windows-1251 or UTF-16, and how a line
 * file is written back in the format it had. The tables pair raw bytes with the expected answer,
 * and the test slots feed them to textEncodingOf, decodeTextFile, LineReader, lineFileBytes and
 * utf16Of. The UTF-8 rule works on the whole file: valid UTF-8 with a byte beyond ASCII, or with a
 * BOM, is UTF-8, and the rest is Windows-1251. UTF-16 is told by a separate function with its own
 * table.
 */
#include "io/LineFile.h"
#include "io/TextCodec.h"
#include "io/TextEncoding.h"

#include "support/Files.h"
#include "support/Utf16.h"

#include <QDir>
#include <QTest>

using namespace urok;
using namespace Qt::Literals::StringLiterals;

// The one rule by which every line file is read, as a teacher's editor or
// the lessons' old Windows tools saved it, and the format a rewritten line
// file keeps.
class TestTextEncoding : public QObject
{
    Q_OBJECT

private slots:
    void tellsTheEncoding_data();
    void tellsTheEncoding();
    void readerDropsTheBomAndKeepsTheEncoding();
    void rewritesAFileInItsOwnFormat_data();
    void rewritesAFileInItsOwnFormat();
    void tellsUtf16_data();
    void tellsUtf16();
};

void TestTextEncoding::tellsTheEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("bom");
    // True when no byte beyond ASCII follows the BOM, if there is one; the BOM itself does not
    // count.
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("text"); // the whole file as read, without its BOM

    const QString russian = u"Съешь же ещё этих мягких французских булок, да выпей чаю.\r\nПРИЧАСТИЕ\r\nЁж"_s;
    const QByteArray utf8 = russian.toUtf8();

    // No bytes means no sign of UTF-8, so an empty file counts as ASCII and goes by the name
    // Windows-1251.
    QTest::newRow("empty") << QByteArray() << false << false << true << QString();
    QTest::newRow("ASCII") << QByteArray("The Iron Lady\r\nof Paris\r\n") << false << false << true
                           << u"The Iron Lady\r\nof Paris\r\n"_s;
    QTest::newRow("Windows-1251: a pangram, capitals, Ё")
        << encodeCp1251(russian) << false << false << false << russian;
    // The byte FF never occurs in valid UTF-8, so this single byte is enough to decide.
    QTest::newRow("Windows-1251: one letter") << QByteArray("\xFF") << false << false << false << u"я"_s;
    QTest::newRow("Windows-1251: capital and ё") << encodeCp1251(u"Сёмга"_s) << false << false << false << u"Сёмга"_s;
    QTest::newRow("UTF-8") << utf8 << true << false << false << russian;
    QTest::newRow("UTF-8 with a BOM") << "\xEF\xBB\xBF" + utf8 << true << true << false << russian;
    QTest::newRow("a BOM before ASCII is UTF-8")
        << QByteArray("\xEF\xBB\xBFTitle\r\n") << true << true << true << u"Title\r\n"_s;
    // Without the BOM nothing is left: the text is empty and ascii is true, yet the file is still
    // UTF-8.
    QTest::newRow("a BOM alone") << QByteArray("\xEF\xBB\xBF") << true << true << true << QString();
    // Only the first three bytes are dropped. The second mark stays in the text as U+FEFF, which
    // also makes ascii false.
    QTest::newRow("a second BOM is text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << true << true << false << u"\uFEFFx"_s;
    QTest::newRow("UTF-8: 4 bytes, the last code point")
        << QByteArray("a\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF") << true << false << false << u"a😀\U0010FFFF"_s;
    // What would also read as Windows-1251 ("Рё") is taken for UTF-8.
    QTest::newRow("valid UTF-8 that is also Windows-1251")
        << QByteArray("\xD0\xB8") << true << false << false << u"и"_s;

    // Not UTF-8, so Windows-1251 byte for byte.
    const auto notUtf8 = [](const char *name, const QByteArray &bytes) {
        // The expected text comes from decodeCp1251 itself, so these rows check which encoding is
        // chosen and not the table of letters.
        QTest::newRow(name) << bytes << false << false << false << decodeCp1251(bytes);
    };
    // D0 opens a two-byte sequence that never ends. One such byte at the end turns the whole file,
    // valid until then, into Windows-1251.
    notUtf8("UTF-8 cut short at the end", utf8 + "\xD0");
    notUtf8("UTF-8 with one Windows-1251 word", utf8 + encodeCp1251(u" ещё"_s));
    // A BOM does not outweigh invalid bytes after it: bom is false, and the three bytes are read
    // as letters.
    notUtf8("a BOM before Windows-1251: the BOM is text", "\xEF\xBB\xBF" + encodeCp1251(u"Вопросы"_s));
    notUtf8("overlong NUL", QByteArray("a\xC0\x80"));
    // E0 9F BF would give U+07FF, which fits in two bytes; a longer form than needed is invalid.
    notUtf8("overlong three bytes", QByteArray("\xE0\x9F\xBF"));
    // ED A0 80 would give U+D800, half of a surrogate pair, which UTF-8 may not hold.
    notUtf8("a surrogate", QByteArray("\xED\xA0\x80"));
    // F4 90 80 80 would give U+110000, one past the last code point that a row above accepts.
    notUtf8("above U+10FFFF", QByteArray("\xF4\x90\x80\x80"));
    notUtf8("a continuation byte alone", QByteArray("x\x98y"));

    // The lessons as they have always been: Russian in Windows-1251.
    const QDir sample(QStringLiteral(UROK_SAMPLE_LESSON));
    for (const QString &name : sample.entryList({ u"*.dll"_s }, QDir::Files)) {
        const QByteArray bytes = readFile(sample.filePath(name));
        // The cast matters: where char is signed, FF is -1, and without uchar it would pass as
        // less than 80 hex and count as ASCII.
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
        QTest::addRow("the sample's %s", qPrintable(name)) << bytes << false << false << ascii << decodeCp1251(bytes);
    }
}

void TestTextEncoding::tellsTheEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(bool, bom);
    QFETCH(bool, ascii);
    QFETCH(QString, text);

    const TextEncoding encoding = textEncodingOf(bytes);
    QCOMPARE(encoding.isUtf8(), utf8);
    QCOMPARE(encoding.bom, bom);
    QCOMPARE(encoding.ascii, ascii);
    // Plain ASCII without a BOM reads the same either way and is named Windows-1251.
    QCOMPARE(encoding.name(), utf8 ? u"UTF-8"_s : u"Windows-1251"_s);
    QCOMPARE(decodeTextFile(bytes), text);
}

void TestTextEncoding::readerDropsTheBomAndKeepsTheEncoding()
{
    // Each line is decoded alone: a line of ASCII in a UTF-8 file, or a BOM
    // at the start of a later line, must not change how the others read.
    const QByteArray bytes = "\xEF\xBB\xBF" + u"Заголовок\r\nplain\n\uFEFFслово\r\nёж"_s.toUtf8();
    LineReader reader(bytes);
    QVERIFY(reader.encoding().isUtf8() && reader.encoding().bom);
    QStringList lines;
    while (!reader.atEnd())
        lines << reader.next();
    // The line ends, CR LF and LF mixed, are dropped, and the last line comes through without one.
    // The mark in the third line stays, because only the one at the start of the file is a BOM.
    QCOMPARE(lines, QStringList({ u"Заголовок"_s, u"plain"_s, u"\uFEFFслово"_s, u"ёж"_s }));
}

// The old content supplies the encoding, the BOM and the line end; none of its lines survive.
void TestTextEncoding::rewritesAFileInItsOwnFormat_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no file yet
    QTest::addColumn<QByteArray>("written"); // the lines "герундий", "0", "1"

    const QByteArray header = u"герундий"_s.toUtf8();
    const QByteArray cp1251 = encodeCp1251(u"герундий"_s);
    // With no file to copy the format from, the lessons' usual one is used.
    QTest::newRow("new file: Windows-1251, CR LF") << QByteArray() << cp1251 + "\r\n0\r\n1\r\n";
    QTest::newRow("Windows-1251, CR LF") << encodeCp1251(u"инфинитив\r\n1\r\n"_s) << cp1251 + "\r\n0\r\n1\r\n";
    QTest::newRow("Windows-1251, LF") << encodeCp1251(u"инфинитив\n1\n"_s) << cp1251 + "\n0\n1\n";
    // ASCII gives no hint of UTF-8, so the Russian header goes out in Windows-1251. The old file
    // lacked a line end after its last line; the new one has it.
    QTest::newRow("ASCII, LF: Windows-1251") << QByteArray("\n1\n1") << cp1251 + "\n0\n1\n";
    // A single line without an end says nothing about line ends, so the default CR LF applies.
    QTest::newRow("one line, no line end: CR LF") << QByteArray("x") << cp1251 + "\r\n0\r\n1\r\n";
    QTest::newRow("UTF-8, CR LF") << u"инфинитив\r\n1\r\n"_s.toUtf8() << header + "\r\n0\r\n1\r\n";
    QTest::newRow("UTF-8, LF") << u"инфинитив\n1\n"_s.toUtf8() << header + "\n0\n1\n";
    QTest::newRow("UTF-8 with a BOM, CR LF")
        << "\xEF\xBB\xBF" + u"инфинитив\r\n1\r\n"_s.toUtf8() << "\xEF\xBB\xBF" + header + "\r\n0\r\n1\r\n";
    QTest::newRow("a BOM before ASCII, LF") << QByteArray("\xEF\xBB\xBF\n1\n") << "\xEF\xBB\xBF" + header + "\n0\n1\n";
    // The LF after "h" settles it for the whole file, and the later CR LF is not kept: a rewritten
    // file has one kind of line end.
    QTest::newRow("the first line end decides") << QByteArray("h\n1\r\n") << cp1251 + "\n0\n1\n";
}

void TestTextEncoding::rewritesAFileInItsOwnFormat()
{
    QFETCH(QByteArray, existing);
    QFETCH(QByteArray, written);
    bool ok = false;
    // ok starts as false, so the call has to set it to true for the check below to pass.
    const QByteArray bytes = lineFileBytes({ u"герундий"_s, u"0"_s, u"1"_s }, lineFileFormatOf(existing), &ok);
    QCOMPARE(bytes, written);
    QVERIFY(ok);
    // Read back by the rule, the lines are the same.
    LineReader reader(bytes);
    QStringList lines;
    while (!reader.atEnd())
        lines << reader.next();
    // A BOM that was written must not come back as part of the first line.
    QCOMPARE(lines, QStringList({ u"герундий"_s, u"0"_s, u"1"_s }));
}

// Notepad's "Unicode": read with its BOM, told apart from other bytes with
// zeros without one.
void TestTextEncoding::tellsUtf16_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Kept as an int, which Qt Test can store and print without the enum being registered as a
    // metatype.
    QTest::addColumn<int>("form"); // Utf16Text::Form
    QTest::addColumn<bool>("bom");
    QTest::addColumn<QString>("text"); // as decodeUtf16 reads it, when a form is told

    const QString russian = u"Урок «Ёлка»\r\nЁлка стоит в лесу.\r\n"_s;
    const int le = int(Utf16Text::Form::LittleEndian), be = int(Utf16Text::Form::BigEndian),
              none = int(Utf16Text::Form::None);
    QTest::newRow("LE with a BOM") << "\xFF\xFE" + utf16(russian, false) << le << true << russian;
    QTest::newRow("BE with a BOM") << "\xFE\xFF" + utf16(russian, true) << be << true << russian;
    QTest::newRow("a BOM alone") << QByteArray("\xFF\xFE") << le << true << QString();
    QTest::newRow("English LE, no BOM") << utf16(u"Title\r\nA tree.\r\n"_s, false) << le << false << QString();
    // Russian letters have 04 as their high byte, so Ё is 01 04 here and holds no zero. The few
    // zeros there are stand at odd offsets, the high bytes in little-endian order; in the
    // big-endian row they stand at even ones.
    QTest::newRow("Russian LE, no BOM: only spaces and line ends have zeros")
        << utf16(russian, false) << le << false << QString();
    QTest::newRow("Russian BE, no BOM") << utf16(russian, true) << be << false << QString();
    // The _s literal takes its length from the compiler, so the NUL in the middle does not cut it.
    // One zero among so many letters must not make the file UTF-16.
    QTest::newRow("Windows-1251 with a stray NUL")
        << encodeCp1251(u"Урок «Ёлка» и ещё много слов этого текста\0\r\n"_s) << none << false << QString();
    // The zeros are at offsets 1, 2, 5 and 6, as many odd as even, so neither byte order fits. The
    // length 8 is needed, since QByteArray would otherwise stop at the first zero.
    QTest::newRow("zeros at both places: no text")
        << QByteArray("\x01\0\0\x02\x03\0\0\x04", 8) << none << false << QString();
    QTest::newRow("UTF-8") << russian.toUtf8() << none << false << QString();
    QTest::newRow("empty") << QByteArray() << none << false << QString();
}

void TestTextEncoding::tellsUtf16()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, form);
    QFETCH(bool, bom);
    QFETCH(QString, text);

    const Utf16Text told = utf16Of(bytes);
    QCOMPARE(int(told.form), form);
    QCOMPARE(told.bom, bom);
    // Rows without a BOM check only the form; their text column is left empty and is not compared.
    if (!bom)
        return;
    bool whole = false;
    QCOMPARE(decodeUtf16(bytes, told, &whole), text);
    QVERIFY(whole);
    // Cut in the middle of a character: what is whole is read, and it says so.
    if (!text.isEmpty()) {
        // The text ends in CR LF and the last character takes two bytes, so one byte less costs
        // just the LF. whole is still true from the call before, so the decoder must set it to
        // false itself.
        QCOMPARE(decodeUtf16(bytes.chopped(1), told, &whole), text.chopped(1));
        QVERIFY(!whole);
    }
}

QTEST_GUILESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
