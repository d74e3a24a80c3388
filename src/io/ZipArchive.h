#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace urok {

// A reader of the zip archives that word processors save documents in
// (.odt, .docx), over bytes already read: the archive's own directory is
// trusted for nothing it cannot prove, since the file may be anyone's.
// Stored and deflated entries only; no ZIP64, no encryption, no volumes.
// An entry's name is only ever compared, never used as a path.

// The most entries a listing takes: a document has a few dozen.
inline constexpr int MaxZipEntries = 4096;
// The most an entry may inflate to per compressed byte. XML of a document
// shrinks some ten times; only a crafted entry (a "zip bomb") comes near
// deflate's limit of about a thousand.
inline constexpr qint64 MaxZipRatio = 500;

enum class ZipCode {
    Ok,
    Damaged, // truncated, inconsistent or corrupt
    Unsupported, // ZIP64, volumes, encryption, a compression method other than deflate
    TooLarge, // past the caller's bound, or compressed past MaxZipRatio
    Missing, // no entry of that name
};

// One file in the archive, as the central directory lists it.
struct ZipEntry
{
    QByteArray name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 size = 0;
    qint64 headerOffset = 0; // of its local header
};

struct ZipListing
{
    ZipCode code = ZipCode::Ok;
    QString reason; // Russian, for a failure
    QList<ZipEntry> entries;

    bool ok() const { return code == ZipCode::Ok; }
    // The entry of exactly that name, or null.
    const ZipEntry *find(QByteArrayView name) const;
};

struct ZipContent
{
    ZipCode code = ZipCode::Ok;
    QString reason; // Russian, for a failure
    QByteArray bytes;

    bool ok() const { return code == ZipCode::Ok; }
};

// Whether the bytes start as a zip archive does (an empty one too).
bool looksLikeZip(QByteArrayView bytes);

// The central directory of `archive`.
ZipListing listZip(QByteArrayView archive);

// The entry named `name` of `archive`, inflated and checked against its
// CRC, refused before inflating when it says it is larger than `maxBytes`,
// and while inflating as soon as it grows past what it said.
ZipContent readZipEntry(QByteArrayView archive, const ZipListing &listing, QByteArrayView name, qint64 maxBytes);

} // namespace urok
