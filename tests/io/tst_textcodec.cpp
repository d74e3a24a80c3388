/*
 * The conversions between bytes and text are checked from three sides: Windows-1251 in both
 * directions, charset names against Windows code page numbers, and decodeCharset() on short
 * samples of many charsets. Apart from the loop over all byte values, each test takes its rows
 * from the function of the same name ending in _data, which Qt Test calls first. Before a call
 * that reports through a bool, the variable is set to the opposite of the expected answer, so a
 * function that leaves it untouched fails the test.
 */
#include "io/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace urok;

// The program's own Windows-1251 table against Qt's converter (ICU here), so
// that a Qt built without ICU reads and writes lesson files alike.
class tst_TextCodec : public QObject
{
    Q_OBJECT

private slots:
    void everyByteAsQtHasIt();
    void namesWindows1251_data();
    void namesWindows1251();
    void encodes_data();
    void encodes();
    void namesWindowsCodePages_data();
    void namesWindowsCodePages();
    void decodesCharsets_data();
    void decodesCharsets();
};

void tst_TextCodec::everyByteAsQtHasIt()
{
    QStringDecoder decoder("windows-1251");
    // Stateless makes each encode() call stand alone, so the result for one byte cannot depend on
    // the byte before it.
    QStringEncoder encoder("windows-1251", QStringConverter::Flag::Stateless);
    // A Qt without this converter leaves nothing to compare with, which is a reason to skip and
    // not a failure.
    if (!decoder.isValid() || !encoder.isValid())
        QSKIP("this Qt has no windows-1251 converter to compare with");
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        const QString ours = decodeCp1251(one);
        const QString qts = decoder.decode(one);
        QVERIFY2(ours == qts,
            qPrintable(QStringLiteral("byte 0x%1: U+%2, Qt U+%3")
                           .arg(byte, 2, 16, QLatin1Char('0'))
                           .arg(ours.at(0).unicode(), 4, 16, QLatin1Char('0'))
                           .arg(qts.at(0).unicode(), 4, 16, QLatin1Char('0'))));
        bool ok = false;
        // The way back must be free of loss for each of the 256 values, even 0x98, which
        // decodeCharset() reports as invalid in a row further down.
        QCOMPARE(encodeCp1251(ours, &ok), one);
        QVERIFY(ok);
        // Qt's encoder gets the program's text, so the two tables are compared in this direction
        // as well.
        QCOMPARE(encoder.encode(ours), one);
    }
}

// Case is ignored and the cp1251 aliases count, but the whole name has to match: "windows-125" is
// refused, and so is an empty name.
void tst_TextCodec::namesWindows1251_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("cp1251");
    QTest::newRow("windows-1251") << QByteArray("windows-1251") << true;
    QTest::newRow("upper case") << QByteArray("WINDOWS-1251") << true;
    QTest::newRow("cp1251") << QByteArray("Cp1251") << true;
    QTest::newRow("x-cp1251") << QByteArray("x-cp1251") << true;
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << false;
    QTest::newRow("koi8-r") << QByteArray("koi8-r") << false;
    QTest::newRow("utf-8") << QByteArray("utf-8") << false;
    QTest::newRow("a prefix") << QByteArray("windows-125") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_TextCodec::namesWindows1251()
{
    QFETCH(QByteArray, charset);
    QFETCH(bool, cp1251);
    QCOMPARE(isCp1251Charset(charset), cp1251);
}

void tst_TextCodec::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::newRow("ASCII") << QStringLiteral("Paris, 1889") << QByteArray("Paris, 1889") << true;
    QTest::newRow("Russian") << QStringLiteral("Ёж и ёлка") << QByteArray("\xA8\xE6 \xE8 \xB8\xEB\xEA\xE0") << true;
    // Both sides are built with an explicit length of one. A plain "\0" literal would end at its
    // NUL and give an empty array, and the row would test nothing.
    QTest::newRow("NUL kept") << QString(QChar(0)) << QByteArray(1, '\0') << true;
    QTest::newRow("euro, dashes, quotes") << QStringLiteral("€–—«»") << QByteArray("\x88\x96\x97\xAB\xBB") << true;
    QTest::newRow("a letter the page lacks") << QStringLiteral("é") << QByteArray("?") << false;
    // The emoji takes two UTF-16 units, and each becomes its own question mark: "a😀" is three
    // units and gives three bytes. One lost character is enough to make ok false.
    QTest::newRow("an emoji, two halves") << QStringLiteral("a😀") << QByteArray("a??") << false;
}

void tst_TextCodec::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    bool clean = !ok;
    QCOMPARE(encodeCp1251(text, &clean), bytes);
    QCOMPARE(clean, ok);
    // Only text that was encoded without loss can be read back; "?" would not turn into "é" again.
    if (ok)
        QCOMPARE(decodeCp1251(bytes), text);
}

void tst_TextCodec::namesWindowsCodePages_data()
{
    QTest::addColumn<QByteArray>("charset");
    // Zero stands for a name that windowsCodePage() does not map. It does not mean that the
    // charset cannot be decoded, as the Windows-1251 rows of decodesCharsets() show.
    QTest::addColumn<uint>("codePage");
    QTest::newRow("koi8-r") << QByteArray("koi8-r") << 20866u;
    QTest::newRow("KOI8-R, any case") << QByteArray("KOI8-R") << 20866u;
    QTest::newRow("koi8-u") << QByteArray("Koi8-U") << 21866u;
    QTest::newRow("cp866") << QByteArray("cp866") << 866u;
    QTest::newRow("IBM866") << QByteArray("IBM866") << 866u;
    QTest::newRow("x-mac-cyrillic") << QByteArray("x-mac-cyrillic") << 10007u;
    QTest::newRow("iso-8859-1") << QByteArray("ISO-8859-1") << 28591u;
    QTest::newRow("iso_8859-5") << QByteArray("iso_8859-5") << 28595u;
    // The two differ in bytes 0x80 to 0x9F, which are control codes in ISO 8859-9 but partly
    // printable characters in Windows-1254, so the near relative will not do.
    QTest::newRow("iso-8859-9, Latin-5 not Windows-1254") << QByteArray("iso-8859-9") << 28599u;
    QTest::newRow("iso-8859-15") << QByteArray("iso-8859-15") << 28605u;
    QTest::newRow("latin2") << QByteArray("latin2") << 28592u;
    QTest::newRow("windows-1250") << QByteArray("windows-1250") << 1250u;
    QTest::newRow("Windows-1252") << QByteArray("Windows-1252") << 1252u;
    QTest::newRow("cp1258") << QByteArray("cp1258") << 1258u;
    QTest::newRow("Shift_JIS") << QByteArray("Shift_JIS") << 932u;
    // GBK contains the characters of GB2312 under the same bytes, so the wider page reads such
    // text too.
    QTest::newRow("gb2312 as GBK") << QByteArray("gb2312") << 936u;
    QTest::newRow("big5") << QByteArray("BIG5") << 950u;
    QTest::newRow("euc-kr as Windows' Korean") << QByteArray("euc-kr") << 949u;
    QTest::newRow("windows-1251 is the program's own") << QByteArray("windows-1251") << 0u;
    QTest::newRow("Windows has no ISO 8859-10") << QByteArray("iso-8859-10") << 0u;
    QTest::newRow("a prefix") << QByteArray("koi8-") << 0u;
    QTest::newRow("a longer name") << QByteArray("cp8666") << 0u;
    // Whoever passes a name here has to strip the blanks beforehand.
    QTest::newRow("spaces are not trimmed here") << QByteArray(" koi8-r") << 0u;
    // In Windows-1251 these two bytes are the Cyrillic letters that look like K and O. Only ASCII
    // letters may be matched without regard to case.
    QTest::newRow("a non-ASCII letter is no case of an ASCII one") << QByteArray("\xCA\xCEI8-r") << 0u;
    QTest::newRow("unknown") << QByteArray("x-no-such-charset") << 0u;
    QTest::newRow("empty") << QByteArray() << 0u;
}

void tst_TextCodec::namesWindowsCodePages()
{
    QFETCH(QByteArray, charset);
    QFETCH(uint, codePage);
    QCOMPARE(windowsCodePage(charset), codePage);
}

// Alike with ICU (Linux) and with Windows' code pages (a Qt without ICU).
void tst_TextCodec::decodesCharsets_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // empty when the charset is unknown
    // With an empty text this column tells two cases apart. False means an unknown charset, for
    // which no value may come back; true means that the bytes are decoded with an error and the
    // exact text is left open.
    QTest::addColumn<bool>("invalid");
    QTest::newRow("koi8-r") << QByteArray("KOI8-R") << QByteArray("\xF0\xD2\xC9\xDE\xC1\xD3\xD4\xC9\xC5")
                            << QStringLiteral("Причастие") << false;
    QTest::newRow("koi8-u") << QByteArray("koi8-u") << QByteArray("\xB7\xD6\xC1\xCB") << QStringLiteral("Їжак")
                            << false;
    QTest::newRow("cp866") << QByteArray("cp866") << QByteArray("\xF0\xA6\xA8\xAA") << QStringLiteral("Ёжик") << false;
    // The word Жук appears in three charsets: 86 F3 EA here, B6 E3 DA in ISO 8859-5 and C6 F3 EA
    // in Windows-1251. Here only the first byte tells the Mac table from the Windows one.
    QTest::newRow("x-mac-cyrillic") << QByteArray("x-mac-cyrillic") << QByteArray("\x86\xF3\xEA")
                                    << QStringLiteral("Жук") << false;
    QTest::newRow("iso-8859-5") << QByteArray("iso-8859-5") << QByteArray("\xB6\xE3\xDA") << QStringLiteral("Жук")
                                << false;
    // Byte 0x80 is the euro sign in Windows-1252 but a control code in ISO 8859-1, so this row
    // would catch the one being read as the other.
    QTest::newRow("windows-1252") << QByteArray("windows-1252") << QByteArray("caf\xE9 \x80")
                                  << QStringLiteral("café €") << false;
    QTest::newRow("windows-1253") << QByteArray("windows-1253") << QByteArray("\xC5\xEB\xEB\xDC\xE4\xE1")
                                  << QStringLiteral("Ελλάδα") << false;
    // The last trail byte, 0x7B, is "{" in ASCII. Reading byte by byte would let it through as a
    // character of its own instead of the second half of 本.
    QTest::newRow("shift_jis") << QByteArray("shift_jis") << QByteArray("\x93\xFA\x96\x7B") << QStringLiteral("日本")
                               << false;
    QTest::newRow("gbk") << QByteArray("gbk") << QByteArray("\xD6\xD0\xCE\xC4") << QStringLiteral("中文") << false;
    QTest::newRow("big5") << QByteArray("big5") << QByteArray("\xA4\xA4\xA4\xE5") << QStringLiteral("中文") << false;
    QTest::newRow("euc-kr") << QByteArray("euc-kr") << QByteArray("\xC7\xD1\xB1\xB9") << QStringLiteral("한국")
                            << false;
    // 0x81 opens a two-byte character, but a space cannot be its second byte. What replaces the
    // broken pair is not fixed here; the letters around it have to survive.
    QTest::newRow("shift_jis, a lead byte without its trail")
        << QByteArray("shift_jis") << QByteArray("a\x81 b") << QString() << true;
    QTest::newRow("windows-1251, the program's table")
        << QByteArray("Windows-1251") << QByteArray("\xC6\xF3\xEA") << QStringLiteral("Жук") << false;
    // Windows-1251 assigns no character to 0x98. It still comes out as U+0098, so the byte is not
    // lost, but the input is flagged.
    QTest::newRow("windows-1251, its undefined byte")
        << QByteArray("cp1251") << QByteArray("\x98") << QStringLiteral("\u0098") << true;
    QTest::newRow("utf-8, Qt's own") << QByteArray("utf-8") << QByteArray("\xD0\x96") << QStringLiteral("Ж") << false;
    QTest::newRow("unknown") << QByteArray("x-no-such-charset") << QByteArray("abc") << QString() << false;
    QTest::newRow("no name") << QByteArray() << QByteArray("abc") << QString() << false;
}

void tst_TextCodec::decodesCharsets()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, invalid);
    bool bad = !invalid;
    const std::optional<QString> decoded = decodeCharset(charset, bytes, &bad);
    // An unknown charset must give no value at all, not an empty string. The flag is not looked at
    // in that case.
    if (text.isEmpty() && !invalid) {
        QVERIFY(!decoded);
        return;
    }
    // This guards the uses of *decoded below, since reading an empty optional is undefined.
    QVERIFY2(decoded, "not decoded");
    QCOMPARE(bad, invalid);
    if (!text.isEmpty())
        QCOMPARE(*decoded, text);
    else // what is in the charset still reads
        QVERIFY2(decoded->startsWith(u'a') && decoded->endsWith(u'b'), qPrintable(*decoded));
    // Nothing at all is no error in any charset.
    bool emptyBad = true;
    // Rows with an unknown charset have returned by now, so the name is a known one here. Empty
    // input must give a value holding an empty result, which keeps it distinct from "charset
    // unknown".
    QVERIFY(decodeCharset(charset, {}, &emptyBad));
    QVERIFY(!emptyBad);
}

QTEST_GUILESS_MAIN(tst_TextCodec)
#include "tst_textcodec.moc"
