// A teacher's document for --new-lesson (.odt, .docx, or whatever else the
// bytes are), and every entry of the zip archive under it.
#include "FuzzTarget.h"

#include "io/DocumentText.h"
#include "io/ZipArchive.h"

namespace {

using namespace Qt::Literals::StringLiterals;

// Limit handed to readZipEntry for one entry, 1 MiB; a successful read may not return more,
// whatever size the archive states.
constexpr qint64 EntryBound = 1024 * 1024;

QString checkDocument(QByteArrayView bytes)
{
    using Code = urok::DocumentText::Code;
    const urok::DocumentText document = urok::readDocumentText(bytes);
    if (!document.ok() && !document.paragraphs.isEmpty())
        return u"paragraphs of a refused document"_s;
    // Plain-text bytes answer NotADocument and carry no reason; other failures must give one. The
    // comparison is true when exactly one of the two holds, so it catches both mix-ups.
    if ((document.code == Code::NotADocument) != document.reason.isEmpty() && !document.ok())
        return u"a reason for a plain text, or a refusal without one"_s;
    if (document.ok() && document.format != u".odt"_s && document.format != u".docx"_s)
        return u"a document of format '%1'"_s.arg(document.format);
    for (const QString &paragraph : document.paragraphs) {
        if (paragraph.contains(u'\t') || paragraph.contains(u'\n') || paragraph.contains(u'\r'))
            return u"a tab or a line end inside a paragraph"_s;
    }

    const urok::ZipListing listing = urok::listZip(bytes);
    // A failed listing ends the check here: it must have no entries and a reason, and there is
    // nothing left to read.
    if (!listing.ok())
        return listing.entries.isEmpty() && !listing.reason.isEmpty() ? QString() : u"a listing half failed"_s;
    if (listing.entries.size() > urok::MaxZipEntries)
        return u"%1 entries listed"_s.arg(listing.entries.size());
    for (const urok::ZipEntry &entry : listing.entries) {
        const urok::ZipContent content = urok::readZipEntry(bytes, listing, entry.name, EntryBound);
        // Reading goes by name, so the size is compared with the entry find() gives for that name;
        // where two entries share a name, that need not be the loop's own.
        const urok::ZipEntry *read = listing.find(entry.name);
        if (content.ok() && (content.bytes.size() != read->size || content.bytes.size() > EntryBound))
            return u"an entry of %1 bytes that says %2"_s.arg(content.bytes.size()).arg(read->size);
        if (!content.ok() && (!content.bytes.isEmpty() || content.reason.isEmpty()))
            return u"a refused entry with bytes or without a reason"_s;
    }
    return {};
}

} // namespace

UROK_FUZZ_CHECK(checkDocument)
