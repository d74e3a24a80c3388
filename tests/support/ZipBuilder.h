#pragma once

// Zip archives written byte by byte in a test: as word processors save
// documents, and with the faults no honest writer makes. Deflate comes from
// qCompress (a zlib stream: its 2-byte header and 4-byte checksum dropped);
// the CRC is computed here, apart from the reader under test.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <optional>

struct ZipItem
{
    QByteArray name;
    QByteArray data; // as it is once unpacked
    bool deflate = true; // else stored
    // Faults and variants:
    std::optional<quint16> method; // the method the headers name, in place of 8 or 0
    std::optional<quint32> declaredSize; // in place of data's size, in both headers
    std::optional<quint32> declaredCrc;
    quint16 flags = 0; // 1: encrypted
    bool dataDescriptor = false; // sizes and CRC after the data, zero in the local header
};

// An entry without faults.
inline ZipItem item(const QByteArray &name, const QByteArray &data, bool deflate = true)
{
    ZipItem it;
    it.name = name;
    it.data = data;
    it.deflate = deflate;
    return it;
}

inline quint32 zipCrc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// Raw deflate of `bytes`, as a zip entry holds it.
inline QByteArray rawDeflate(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QByteArray("\x03\x00", 2); // one empty final block
    const QByteArray zlib = qCompress(bytes, 9);
    return zlib.mid(4 + 2, zlib.size() - 4 - 2 - 4);
}

namespace zipbuilder {

inline void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace zipbuilder

inline QByteArray zipArchive(const QList<ZipItem> &items, const QByteArray &comment = {})
{
    using namespace zipbuilder;
    QByteArray out;
    QByteArray directory;
    for (const ZipItem &item : items) {
        const QByteArray packed = item.deflate ? rawDeflate(item.data) : item.data;
        const quint16 method = item.method.value_or(item.deflate ? 8 : 0);
        const quint32 size = item.declaredSize.value_or(quint32(item.data.size()));
        const quint32 crc = item.declaredCrc.value_or(zipCrc32(item.data));
        const quint16 flags = quint16(item.flags | (item.dataDescriptor ? 0x0008 : 0));
        const quint32 offset = quint32(out.size());

        out += "PK\x03\x04";
        put16(out, 20);
        put16(out, flags);
        put16(out, method);
        put16(out, 0); // time
        put16(out, 0x21); // 1980-01-01
        put32(out, item.dataDescriptor ? 0 : crc);
        put32(out, item.dataDescriptor ? 0 : quint32(packed.size()));
        put32(out, item.dataDescriptor ? 0 : size);
        put16(out, quint16(item.name.size()));
        put16(out, 0);
        out += item.name;
        out += packed;
        if (item.dataDescriptor) {
            out += "PK\x07\x08";
            put32(out, crc);
            put32(out, quint32(packed.size()));
            put32(out, size);
        }

        directory += "PK\x01\x02";
        put16(directory, 20); // made by
        put16(directory, 20); // needed
        put16(directory, flags);
        put16(directory, method);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(packed.size()));
        put32(directory, size);
        put16(directory, quint16(item.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += item.name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    out += "PK\x05\x06";
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(items.size()));
    put16(out, quint16(items.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, quint16(comment.size()));
    out += comment;
    return out;
}

// An .odt as LibreOffice lays it out: the mimetype first and stored, then
// the parts; `content` is the whole content.xml.
inline QByteArray odtArchive(const QByteArray &content, const QList<ZipItem> &more = {})
{
    QList<ZipItem> items {
        { "mimetype", "application/vnd.oasis.opendocument.text", false, {}, {}, {}, 0, false },
        { "content.xml", content, true, {}, {}, {}, 0, false },
        { "styles.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" office:version=\"1.3\"/>",
            true, {}, {}, {}, 0, false },
        { "META-INF/manifest.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
            "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
            "<manifest:file-entry manifest:full-path=\"/\" "
            "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
            "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
            "</manifest:manifest>",
            true, {}, {}, {}, 0, false },
    };
    return zipArchive(items + more);
}

// content.xml around `body`, the inside of office:text.
inline QByteArray odtContent(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.3\">"
           "<office:automatic-styles/><office:body><office:text>"
        + body + "</office:text></office:body></office:document-content>";
}

// A .docx as Word lays it out; `document` is the whole word/document.xml.
inline QByteArray docxArchive(const QByteArray &document)
{
    const QList<ZipItem> items {
        { "[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
            "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "</Types>",
            true, {}, {}, {}, 0, false },
        { "_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"word/document.xml\"/></Relationships>",
            true, {}, {}, {}, 0, false },
        { "word/document.xml", document, true, {}, {}, {}, 0, false },
    };
    return zipArchive(items);
}

// word/document.xml around `body`, the inside of w:body.
inline QByteArray docxDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
           "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
           "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" mc:Ignorable=\"w14\"><w:body>"
        + body + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
}
