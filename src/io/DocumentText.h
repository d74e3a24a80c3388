#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace urok {

// The most read of a teacher's document: the file, pictures and all, and
// the XML of its text once inflated (a long lesson's is well under 1 MB).
inline constexpr qint64 MaxDocumentBytes = 64 * 1024 * 1024;
inline constexpr qint64 MaxDocumentXmlBytes = 8 * 1024 * 1024;

// A word processor's document (.odt, .docx) as the text of its paragraphs,
// or what else the bytes are, told by their first bytes and never by the
// file's name.
struct DocumentText
{
    enum class Code {
        Ok,
        NotADocument, // none of the kinds below: plain text, as far as can be told
        Foreign, // a kind the program does not read: .doc, .rtf, .pdf, another zip, a locked document
        Unreadable, // an .odt or .docx, or a zip that may be one, that cannot be read
    };

    Code code = Code::NotADocument;
    // Russian. Foreign: what the file is and how to save it as what the
    // program reads, to follow the file's name and a dash; Unreadable: why,
    // to follow the name and a colon.
    QString reason;
    QString format; // ".odt" or ".docx" once known to be one
    // Every paragraph and heading in order, empty ones too; a tab or a line
    // break inside one is a space. Text boxes, footnotes, comments and
    // deleted text are left out.
    QStringList paragraphs;

    bool ok() const { return code == Code::Ok; }
};

DocumentText readDocumentText(QByteArrayView bytes);

} // namespace urok
