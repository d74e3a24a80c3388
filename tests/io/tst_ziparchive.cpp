/*
 * Checks the reader of ZIP archives: first that it returns the exact bytes of an entry, then that
 * it refuses broken, unsupported and oversized archives with the right code and reason. Both
 * tables build their archives in memory with zipArchive and item, and the damaged ones are made by
 * patching bytes or by declaring false values. Both tests go the same way: listZip reads the
 * directory, and readZipEntry then takes the archive, that listing, a name and a limit on the
 * unpacked size. A refusal may come from either step.
 */
#include "io/ZipArchive.h"

#include "support/ZipBuilder.h"

#include <QTest>

using namespace urok;

// Lets ZipCode be a column of a test table. It has to stand outside any namespace and before the
// first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(urok::ZipCode)

namespace {

// The limit handed to readZipEntry, 8388608 bytes. It is inclusive: an entry of exactly this size
// is read, and one byte more is refused. The refusal's text says 8 МБ, so a change here needs a
// change in the expected reasons.
constexpr qint64 Cap = 8 * 1024 * 1024;

// Lines that are much alike but numbered, so they deflate well without coming near the ratio that
// is refused as suspicious.
QByteArray text(int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "<w:p><w:r><w:t>Line " + QByteArray::number(i) + " of the lesson, and some words.</w:t></w:r></w:p>\n";
    return bytes;
}

// 100 MB of zeros deflate to some 100 KB: far past the cap, and a thousand
// times smaller than what they unpack to.
const QByteArray &zeros()
{
    // Static, so the 100 MB are filled once, at the first call, and both bomb rows use the same
    // bytes.
    static const QByteArray bytes(100 * 1024 * 1024, '\0');
    return bytes;
}

} // namespace

class TestZipArchive : public QObject
{
    Q_OBJECT

private slots:
    void readsEntries_data();
    void readsEntries();
    void refuses_data();
    void refuses();
};

void TestZipArchive::readsEntries_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray xml = text(200);
    QTest::newRow("deflated") << zipArchive({ item("a.txt", "first"), item("word/document.xml", xml) })
                              << QByteArray("word/document.xml") << xml;
    // The false passed to item stores the data as it is; without it the data is deflated.
    QTest::newRow("stored") << zipArchive({ item("mimetype", "application/x", false), item("b", "second") })
                            << QByteArray("mimetype") << QByteArray("application/x");
    QTest::newRow("empty, deflated") << zipArchive({ item("empty", "") }) << QByteArray("empty") << QByteArray();
    QTest::newRow("empty, stored") << zipArchive({ item("empty", "", false) }) << QByteArray("empty") << QByteArray();
    // With a data descriptor the sizes follow the data and are not known from the local header.
    // The entry after it checks that the descriptor does not upset the rest of the archive.
    ZipItem streamed = item("content.xml", xml);
    streamed.dataDescriptor = true;
    QTest::newRow("sizes in a data descriptor after the data")
        << zipArchive({ streamed, item("after", "x") }) << QByteArray("content.xml") << xml;
    // The comment holds PK 05 06, the signature of the end record. A search from the end of the
    // archive meets this one first and must go on to the real record.
    QTest::newRow("an archive comment") << zipArchive({ item("n", "body") }, "made by PK\x05\x06 hand")
                                        << QByteArray("n") << QByteArray("body");
    // The wrong spelling comes first and holds other bytes, so a look-up that ignored case would
    // return "no".
    QTest::newRow("names compared exactly, case too")
        << zipArchive({ item("Word/Document.xml", "no"), item("word/document.xml", "yes") })
        << QByteArray("word/document.xml") << QByteArray("yes");
    // Stored and not deflated, as eight million equal letters would shrink enough to meet the rule
    // on suspicious packing instead.
    QTest::newRow("exactly the cap") << zipArchive({ item("big", QByteArray(Cap, 'a'), false) }) << QByteArray("big")
                                     << QByteArray(Cap, 'a');
}

void TestZipArchive::readsEntries()
{
    QFETCH(QByteArray, archive);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    QVERIFY(looksLikeZip(archive));
    const ZipListing listing = listZip(archive);
    QVERIFY2(listing.ok(), qPrintable(listing.reason));
    // The listing must come from the same archive bytes that are passed with it, as it describes
    // where their entries lie.
    const ZipContent content = readZipEntry(archive, listing, name, Cap);
    QVERIFY2(content.ok(), qPrintable(content.reason));
    QCOMPARE(content.bytes, expected);
}

void TestZipArchive::refuses_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<ZipCode>("code");
    // A piece of the reason, not the whole of it. Several rows share one code, and the text shows
    // that the archive was refused for the cause meant.
    QTest::addColumn<QString>("said");

    const QByteArray xml = text(200);
    // The sound archive that many rows copy and then damage: a stored entry first and a deflated
    // one second. It has no comment, so its end record is exactly the last 22 bytes.
    const QByteArray good = zipArchive({ item("mimetype", "x", false), item("word/document.xml", xml) });

    // Listing.
    QTest::newRow("cut in half") << good.left(good.size() / 2) << QByteArray("word/document.xml") << ZipCode::Damaged
                                 << "нет оглавления";
    // The end record is now 21 bytes, one too few, though the directory itself is whole.
    QTest::newRow("last byte cut") << good.chopped(1) << QByteArray("word/document.xml") << ZipCode::Damaged
                                   << "нет оглавления";
    QTest::newRow("only the local header")
        << good.left(40) << QByteArray("mimetype") << ZipCode::Damaged << "нет оглавления";
    QTest::newRow("not a zip at all") << QByteArray("plain text, long enough to hold an end record of 22 bytes")
                                      << QByteArray("x") << ZipCode::Damaged << "нет оглавления";
    QTest::newRow("garbage after the end record")
        << good + "trailing" << QByteArray("word/document.xml") << ZipCode::Damaged << "нет оглавления";
    QByteArray shifted = good;
    // The offset is a four-byte field at byte 16 of the 22-byte end record, hence 6 from the end.
    // The value lies just below 2^31, so adding the directory's size in signed 32-bit arithmetic
    // would overflow.
    qToLittleEndian<quint32>(0x7FFFFFF0, shifted.data() + shifted.size() - 6); // the directory's offset
    QTest::newRow("directory offset past its end")
        << shifted << QByteArray("word/document.xml") << ZipCode::Damaged << "не сходится";
    QByteArray volumes = good;
    // Byte 4 of the end record, the low byte of the disk number: 22 - 18 = 4.
    volumes[volumes.size() - 18] = 1; // number of this disk
    QTest::newRow("one volume of several")
        << volumes << QByteArray("mimetype") << ZipCode::Unsupported << "многотомный";
    ZipItem zip64 = item("word/document.xml", xml);
    // In the ZIP format this value means that the real size is in a ZIP64 field.
    zip64.declaredSize = 0xFFFFFFFF;
    QTest::newRow("ZIP64 sizes") << zipArchive({ zip64 }) << QByteArray("word/document.xml") << ZipCode::Unsupported
                                 << "ZIP64";
    QList<ZipItem> many;
    // The <= makes one entry more than MaxZipEntries allows. They are empty and stored, so only
    // their number can be the cause.
    for (int i = 0; i <= MaxZipEntries; ++i)
        many << item("f" + QByteArray::number(i), "", false);
    QTest::newRow("4097 entries") << zipArchive(many) << QByteArray("f0") << ZipCode::TooLarge << "больше 4096";

    // The entry.
    QTest::newRow("no such entry") << good << QByteArray("content.xml") << ZipCode::Missing << "«content.xml»";
    ZipItem locked = item("word/document.xml", xml);
    // Bit 0 of the flags marks an encrypted entry.
    locked.flags = 1;
    QTest::newRow("encrypted") << zipArchive({ locked }) << QByteArray("word/document.xml") << ZipCode::Unsupported
                               << "зашифрован";
    ZipItem bzip2 = item("word/document.xml", xml);
    bzip2.method = 12;
    QTest::newRow("bzip2") << zipArchive({ bzip2 }) << QByteArray("word/document.xml") << ZipCode::Unsupported
                           << "способом 12";
    ZipItem wrongCrc = item("word/document.xml", xml);
    // Flipping one bit gives a sum that is surely wrong, while the data still unpacks to the
    // declared size.
    wrongCrc.declaredCrc = zipCrc32(xml) ^ 1;
    QTest::newRow("CRC does not match") << zipArchive({ wrongCrc }) << QByteArray("word/document.xml")
                                        << ZipCode::Damaged << "контрольная сумма";
    ZipItem longer = item("word/document.xml", xml);
    // The data and its checksum are right; only the size is ten bytes too large, which must count
    // as damage.
    longer.declaredSize = quint32(xml.size() + 10);
    QTest::newRow("says it is longer than it unpacks to")
        << zipArchive({ longer }) << QByteArray("word/document.xml") << ZipCode::Damaged << "повреждён или обрезан";
    ZipItem storedLonger = item("mimetype", "abc", false);
    // A stored entry is as long as its data: 3 bytes here against the 4 declared.
    storedLonger.declaredSize = 4;
    QTest::newRow("stored, sizes differ")
        << zipArchive({ storedLonger }) << QByteArray("mimetype") << ZipCode::Damaged << "не сходятся";
    QByteArray corrupt = good;
    // The first match is the name in the local header, as the directory comes later. The name is
    // 17 bytes long, so this is where the data begins. A first byte of FF asks for deflate block
    // type 3, which does not exist, so unpacking fails at once.
    const qsizetype data = corrupt.indexOf("word/document.xml") + 17;
    for (qsizetype i = data; i < data + 40; ++i)
        corrupt[i] = char(0xFF);
    QTest::newRow("deflate data corrupt")
        << corrupt << QByteArray("word/document.xml") << ZipCode::Damaged << "повреждён";
    QByteArray cutEntry = zipArchive({ item("word/document.xml", xml) });
    // The entry's data runs into the directory (its compressed size grown).
    const qsizetype directory = cutEntry.indexOf("PK\x01\x02");
    // The compressed size is at byte 20 of a directory record. The new value is the directory's
    // own offset; as the data starts after a local header, adding it to that start must land past
    // the directory.
    qToLittleEndian<quint32>(quint32(directory), cutEntry.data() + directory + 20);
    QTest::newRow("entry runs into the directory")
        << cutEntry << QByteArray("word/document.xml") << ZipCode::Damaged << "не сходится";
    QByteArray moved = good;
    const qsizetype second = moved.lastIndexOf("PK\x01\x02");
    // Byte 42 of the record holds the offset of the local header. Offset 5 lies inside the first
    // entry's header, where no signature begins.
    qToLittleEndian<quint32>(5, moved.data() + second + 42); // local header offset
    QTest::newRow("local header not where the directory says")
        << moved << QByteArray("word/document.xml") << ZipCode::Damaged << "нет там";

    // Bombs.
    QTest::newRow("bigger than the cap") << zipArchive({ item("big", QByteArray(Cap + 1, 'a'), false) })
                                         << QByteArray("big") << ZipCode::TooLarge << "больше 8 МБ";
    QTest::newRow("zip bomb, saying what it unpacks to")
        << zipArchive({ item("word/document.xml", zeros()) }) << QByteArray("word/document.xml") << ZipCode::TooLarge
        << "больше 8 МБ";
    ZipItem liar = item("word/document.xml", zeros());
    // The declared 4096 bytes are far below the cap, so a check of declared sizes alone would let
    // the entry through. The data has to be caught while it unpacks, and it counts as damaged
    // because it contradicts its own size.
    liar.declaredSize = 4096;
    QTest::newRow("zip bomb, saying it unpacks to 4 KB")
        << zipArchive({ liar }) << QByteArray("word/document.xml") << ZipCode::Damaged << "в большее";
    // 4 MB is half the cap and the size is declared truly, so only the ratio of packed to unpacked
    // size can refuse it.
    QTest::newRow("4 MB packed a thousand times")
        << zipArchive({ item("word/document.xml", zeros().left(4 * 1024 * 1024)) }) << QByteArray("word/document.xml")
        << ZipCode::TooLarge << "подозрительно сильно";
}

void TestZipArchive::refuses()
{
    QFETCH(QByteArray, archive);
    QFETCH(QByteArray, name);
    QFETCH(ZipCode, code);
    QFETCH(QString, said);
    const ZipListing listing = listZip(archive);
    QString reason = listing.reason;
    ZipCode got = listing.code;
    // An archive refused at listing is judged by that answer; otherwise the entry is read and its
    // answer replaces the first.
    if (listing.ok()) {
        const ZipContent content = readZipEntry(archive, listing, name, Cap);
        // A refused entry must hand over no bytes, not even those unpacked before the fault was
        // met.
        QVERIFY(content.bytes.isEmpty());
        reason = content.reason;
        got = content.code;
    }
    // Compared by hand and not with QCOMPARE, so that a failure prints the reader's reason.
    QVERIFY2(got == code, qPrintable(reason));
    QVERIFY2(reason.contains(said), qPrintable(reason));
}

QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
