/*
 * Reads entries out of a zip archive held in memory, working from the end of the bytes.
 * findEndRecord locates the end record, listZip follows it to the central directory and turns the
 * headers there into ZipEntry values, and readZipEntry takes that listing with the same archive,
 * finds the entry's data through its local header and copies or inflates it. Offsets and sizes are
 * compared with the real length of the bytes before a slice is taken. Failures come back as a code
 * and a Russian reason inside the returned struct, so callers test ok() first.
 */
#include "io/ZipArchive.h"

#include "io/FileAccess.h"

#include <QtEndian>

// next_in and crc32() take const bytes.
#define ZLIB_CONST
#include <zlib.h>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr qsizetype EndRecordSize = 22;
constexpr qsizetype MaxCommentSize = 0xFFFF;
constexpr qsizetype CentralHeaderSize = 46;
constexpr qsizetype LocalHeaderSize = 30;
constexpr quint16 Encrypted = 0x0001;
constexpr quint16 StrongEncryption = 0x0040;
constexpr quint16 Stored = 0;
constexpr quint16 Deflated = 8;
// What a ZIP64 archive leaves in the fields it moves to its own records.
constexpr quint32 Zip64Mark = 0xFFFFFFFF;

// Does no bounds check: the caller must already have proved that both bytes lie inside `bytes`.
// The address may be unaligned, which qFromLittleEndian allows.
quint16 u16(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 u32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// The literal's array has five elements because of its closing zero; only the first four are
// compared. A position before the start or too near the end gives false, so callers may pass one
// they have not checked.
bool signatureAt(QByteArrayView bytes, qsizetype at, const char (&signature)[5])
{
    return at >= 0 && at + 4 <= bytes.size() && bytes.sliced(at, 4) == QByteArrayView(signature, 4);
}

ZipListing listingFailure(ZipCode code, const QString &reason)
{
    ZipListing listing;
    listing.code = code;
    listing.reason = reason;
    return listing;
}

ZipContent contentFailure(ZipCode code, const QString &reason)
{
    ZipContent content;
    content.code = code;
    content.reason = reason;
    return content;
}

QString quoted(QByteArrayView name)
{
    return u"«"_s + QString::fromUtf8(name) + u"»"_s;
}

// The end record: the last "PK\5\6" whose comment ends exactly at the end
// of the bytes; -1 when there is none.
qsizetype findEndRecord(QByteArrayView archive)
{
    const qsizetype last = archive.size() - EndRecordSize;
    // The comment length is a 16-bit field, so the record cannot start earlier than this. For an
    // archive under 22 bytes `last` is negative and the loop does not run.
    const qsizetype first = qMax<qsizetype>(0, last - MaxCommentSize);
    for (qsizetype at = last; at >= first; --at) {
        // The signature alone could also occur in other data, so the comment has to reach the
        // exact end. With 100 bytes and a 5-byte comment the record is at 73: 73 + 22 + 5 = 100.
        if (signatureAt(archive, at, "PK\x05\x06") && at + EndRecordSize + u16(archive, at + 20) == archive.size())
            return at;
    }
    return -1;
}

ZipContent inflated(QByteArrayView data, const ZipEntry &entry)
{
    const QString name = quoted(entry.name);
    // One byte more than the entry says it holds: filling it proves the
    // entry larger than it said, and inflating stops there.
    QByteArray out(qsizetype(entry.size) + 1, Qt::Uninitialized);
    z_stream stream {};
    // Negative window bits mean raw deflate, which is how zip stores it: no zlib header and no
    // checksum trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return contentFailure(ZipCode::Damaged, u"файл %1 в архиве не распаковывается"_s.arg(name));
    stream.next_in = reinterpret_cast<const Bytef *>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    // Both casts keep the value: listZip refuses sizes of 0xFFFFFFFF, so even size + 1 fits in 32
    // bits.
    stream.avail_out = uInt(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const qint64 produced = qint64(stream.total_out);
    inflateEnd(&stream);
    // Tested before the status, since a stream stopped by the full buffer has not reached its end
    // and would otherwise get the vaguer message below. An entry said to hold 10 bytes has room
    // for 11, and 11 produced lands here.
    if (produced > entry.size)
        return contentFailure(ZipCode::Damaged,
            u"файл %1 в архиве распаковывается в большее, чем сказано в оглавлении архива"_s.arg(name));
    if (status != Z_STREAM_END || produced != entry.size)
        return contentFailure(ZipCode::Damaged, u"файл %1 в архиве повреждён или обрезан"_s.arg(name));
    out.truncate(qsizetype(produced));
    ZipContent content;
    content.bytes = out;
    return content;
}

} // namespace

// With duplicate names the first in directory order wins. The pointer leads into `entries`, so it
// holds only while the listing lives and is not changed.
const ZipEntry *ZipListing::find(QByteArrayView name) const
{
    for (const ZipEntry &entry : entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

bool looksLikeZip(QByteArrayView bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

ZipListing listZip(QByteArrayView archive)
{
    const QString damaged = u"архив повреждён: его оглавление не сходится с содержимым"_s;
    const qsizetype end = findEndRecord(archive);
    if (end < 0)
        return listingFailure(ZipCode::Damaged, u"архив обрезан или повреждён: в нём нет оглавления"_s);
    if (u16(archive, end + 4) != 0 || u16(archive, end + 6) != 0)
        return listingFailure(ZipCode::Unsupported, u"архив многотомный"_s);
    const quint16 count = u16(archive, end + 10);
    const quint32 directorySize = u32(archive, end + 12);
    const quint32 directoryOffset = u32(archive, end + 16);
    // Has to come before the comparison of counts and the offset check, where these filler values
    // could be reported as damage instead of an unsupported format.
    if (count == 0xFFFF || directorySize == Zip64Mark || directoryOffset == Zip64Mark)
        return listingFailure(ZipCode::Unsupported, u"архив в формате ZIP64"_s);
    if (u16(archive, end + 8) != count)
        return listingFailure(ZipCode::Damaged, damaged);
    if (count > MaxZipEntries)
        return listingFailure(ZipCode::TooLarge, u"в архиве больше %1 файлов"_s.arg(MaxZipEntries));
    // Added in 64 bits, since two 32-bit fields could wrap around to a small sum. Passing this
    // makes the slice below valid.
    if (qint64(directoryOffset) + directorySize > end)
        return listingFailure(ZipCode::Damaged, damaged);

    ZipListing listing;
    const QByteArrayView directory = archive.sliced(directoryOffset, directorySize);
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + CentralHeaderSize > directory.size() || !signatureAt(directory, at, "PK\x01\x02"))
            return listingFailure(ZipCode::Damaged, damaged);
        ZipEntry entry;
        entry.flags = u16(directory, at + 8);
        entry.method = u16(directory, at + 10);
        entry.crc = u32(directory, at + 16);
        const quint32 compressedSize = u32(directory, at + 20);
        const quint32 size = u32(directory, at + 24);
        const qsizetype nameSize = u16(directory, at + 28);
        const qsizetype trailing = qsizetype(u16(directory, at + 30)) + u16(directory, at + 32);
        const quint32 headerOffset = u32(directory, at + 42);
        if (compressedSize == Zip64Mark || size == Zip64Mark || headerOffset == Zip64Mark)
            return listingFailure(ZipCode::Unsupported, u"архив в формате ZIP64"_s);
        if (u16(directory, at + 34) != 0)
            return listingFailure(ZipCode::Unsupported, u"архив многотомный"_s);
        if (at + CentralHeaderSize + nameSize + trailing > directory.size())
            return listingFailure(ZipCode::Damaged, damaged);
        entry.name = directory.sliced(at + CentralHeaderSize, nameSize).toByteArray();
        entry.compressedSize = compressedSize;
        entry.size = size;
        entry.headerOffset = headerOffset;
        // Its data lies before the directory.
        if (entry.headerOffset + LocalHeaderSize + entry.compressedSize > directoryOffset)
            return listingFailure(ZipCode::Damaged, damaged);
        listing.entries.append(entry);
        // Headers vary in length: one with an 11-byte name and nothing trailing takes 46 + 11 = 57
        // bytes.
        at += CentralHeaderSize + nameSize + trailing;
    }
    return listing;
}

ZipContent readZipEntry(QByteArrayView archive, const ZipListing &listing, QByteArrayView name, qint64 maxBytes)
{
    const ZipEntry *found = listing.find(name);
    if (!found)
        return contentFailure(ZipCode::Missing, u"в архиве нет файла %1"_s.arg(quoted(name)));
    const ZipEntry &entry = *found;
    const QString shown = quoted(name);
    if ((entry.flags & (Encrypted | StrongEncryption)) != 0)
        return contentFailure(ZipCode::Unsupported, u"файл %1 в архиве зашифрован"_s.arg(shown));
    if (entry.method != Stored && entry.method != Deflated)
        return contentFailure(ZipCode::Unsupported,
            u"файл %1 в архиве сжат способом %2, которого программа не знает"_s.arg(shown).arg(entry.method));
    // Bounds the buffer that inflated() allocates, as its size comes from this field.
    if (entry.size > maxBytes)
        return contentFailure(ZipCode::TooLarge, u"файл %1 в архиве больше %2"_s.arg(shown, byteSizeText(maxBytes)));
    // With 10 compressed bytes a size of 5000 is still accepted and 5001 is refused.
    if (entry.method == Deflated && entry.size > entry.compressedSize * MaxZipRatio)
        return contentFailure(ZipCode::TooLarge,
            u"файл %1 в архиве сжат подозрительно сильно (больше чем в %2 раз)"_s.arg(shown).arg(MaxZipRatio));

    // The local header repeats the name and may carry extra fields of its
    // own length; the sizes are the directory's (a data descriptor after the
    // data leaves them zero here).
    const qint64 header = entry.headerOffset;
    if (!signatureAt(archive, header, "PK\x03\x04") || header + LocalHeaderSize > archive.size())
        return contentFailure(
            ZipCode::Damaged, u"архив повреждён: файла %1 нет там, где его указывает оглавление"_s.arg(shown));
    if (u16(archive, header + 8) != entry.method)
        return contentFailure(ZipCode::Damaged, u"архив повреждён: оглавление и файл %1 не сходятся"_s.arg(shown));
    // With the header at 0, an 11-byte name and no extra field the data starts at 30 + 11 = 41.
    const qint64 dataStart = header + LocalHeaderSize + u16(archive, header + 26) + u16(archive, header + 28);
    if (dataStart + entry.compressedSize > archive.size())
        return contentFailure(ZipCode::Damaged, u"архив обрезан: файл %1 в нём не целиком"_s.arg(shown));
    const QByteArrayView data = archive.sliced(dataStart, entry.compressedSize);

    ZipContent content;
    if (entry.method == Stored) {
        if (entry.compressedSize != entry.size)
            return contentFailure(ZipCode::Damaged, u"архив повреждён: оглавление и файл %1 не сходятся"_s.arg(shown));
        content.bytes = data.toByteArray();
    } else {
        content = inflated(data, entry);
        if (!content.ok())
            return content;
    }
    // Taken over the unpacked bytes for both methods, so it also catches a stored entry whose
    // bytes were changed.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(content.bytes.constData()), uInt(content.bytes.size()));
    if (crc != entry.crc)
        return contentFailure(
            ZipCode::Damaged, u"файл %1 в архиве повреждён: контрольная сумма не сходится"_s.arg(shown));
    return content;
}

} // namespace urok
