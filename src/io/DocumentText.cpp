#include "io/DocumentText.h"

#include "io/ZipArchive.h"

#include <QXmlStreamReader>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

// What an element of a document's XML is to its text.
enum class Role {
    Descend, // its content counts, it adds nothing itself
    Paragraph,
    Text, // character data inside it is text (Word keeps text in w:t only)
    Space, // a tab, a line break
    Spaces, // a run of spaces, text:c of them
    Hyphen, // a hyphen that does not break
    Skip, // neither it nor anything inside it is text of the paragraphs
};

using RoleOf = Role (*)(QStringView ns, QStringView name);

constexpr int MaxSpaceRun = 16;

constexpr auto OdfText = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr auto OdfOffice = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr const char16_t *OdfSkipped[] = { u"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    u"urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0", u"urn:oasis:names:tc:opendocument:xmlns:chart:1.0",
    u"urn:oasis:names:tc:opendocument:xmlns:form:1.0", u"http://www.w3.org/1998/Math/MathML" };
// Word's namespace in its transitional and strict forms.
constexpr const char16_t *WordMain[] = { u"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    u"http://purl.oclc.org/ooxml/wordprocessingml/main" };
constexpr auto MarkupCompatibility = u"http://schemas.openxmlformats.org/markup-compatibility/2006";

template <typename List> bool oneOf(QStringView value, const List &list)
{
    for (const auto &item : list) {
        if (value == QStringView(item))
            return true;
    }
    return false;
}

Role openDocumentRole(QStringView ns, QStringView name)
{
    if (ns == QStringView(OdfText)) {
        if (name == u"p" || name == u"h")
            return Role::Paragraph;
        if (name == u"s")
            return Role::Spaces;
        if (name == u"tab" || name == u"line-break")
            return Role::Space;
        // Footnotes and their numbers, the record of deleted text, ruby
        // annotations.
        if (name == u"note" || name == u"tracked-changes" || name == u"ruby-text")
            return Role::Skip;
        return Role::Descend;
    }
    if (ns == QStringView(OdfOffice) && name == u"annotation")
        return Role::Skip; // a comment
    // Frames (pictures, text boxes), shapes, charts, form controls, formulas.
    if (oneOf(ns, OdfSkipped))
        return Role::Skip;
    return Role::Descend;
}

Role wordRole(QStringView ns, QStringView name)
{
    if (oneOf(ns, WordMain)) {
        if (name == u"p")
            return Role::Paragraph;
        if (name == u"t")
            return Role::Text;
        if (name == u"tab" || name == u"ptab" || name == u"br" || name == u"cr")
            return Role::Space;
        if (name == u"noBreakHyphen")
            return Role::Hyphen;
        // Properties (tab stops are w:tab too), pictures and text boxes,
        // embedded objects, deleted and moved-away text, a content
        // control's settings.
        if (name == u"pPr" || name == u"rPr" || name == u"drawing" || name == u"pict" || name == u"object"
            || name == u"del" || name == u"moveFrom" || name == u"sdtPr")
            return Role::Skip;
        return Role::Descend;
    }
    // Of alternative markup, the fallback is what a reader that knows none
    // of the choices uses.
    if (ns == QStringView(MarkupCompatibility) && name == u"Choice")
        return Role::Skip;
    return Role::Descend;
}

// Every paragraph of the XML in order, or the reason it cannot be read.
QString collectParagraphs(
    const QByteArray &xml, const QString &part, RoleOf roleOf, bool textAnywhere, QStringList &paragraphs)
{
    QXmlStreamReader reader(xml);
    QList<Role> open;
    int inParagraph = 0;
    int inText = 0;
    QString current;
    const auto endParagraph = [&] {
        paragraphs << current;
        current.clear();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // A document's XML has none; one could declare entities.
            return u"в файле «%1» есть объявление DTD, какого в документах не бывает"_s.arg(part);
        case QXmlStreamReader::StartElement: {
            const Role role = roleOf(reader.namespaceUri(), reader.name());
            if (role == Role::Skip) {
                reader.skipCurrentElement();
                break;
            }
            if (role == Role::Paragraph) {
                // A paragraph inside one (a table in a frame) ends the text
                // before it as a paragraph of its own.
                if (inParagraph > 0)
                    endParagraph();
                ++inParagraph;
            } else if (role == Role::Text) {
                ++inText;
            } else if (inParagraph > 0 && role == Role::Space) {
                current += u' ';
            } else if (inParagraph > 0 && role == Role::Spaces) {
                // Any number may be written; a few spaces say as much.
                const int count = reader.attributes().value(QString::fromUtf16(OdfText), QStringLiteral("c")).toInt();
                current += QString(qBound(1, count, MaxSpaceRun), u' ');
            } else if (inParagraph > 0 && role == Role::Hyphen) {
                current += u'-';
            }
            open.append(role);
            break;
        }
        case QXmlStreamReader::EndElement: {
            const Role role = open.isEmpty() ? Role::Descend : open.takeLast();
            if (role == Role::Paragraph) {
                endParagraph();
                --inParagraph;
            } else if (role == Role::Text) {
                --inText;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (inParagraph > 0 && (textAnywhere || inText > 0)) {
                QString text = reader.text().toString();
                for (QChar &c : text) {
                    if (c == u'\t' || c == u'\n' || c == u'\r')
                        c = u' ';
                }
                current += text;
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return u"файл «%1» не разбирается как XML (строка %2, столбец %3)"_s.arg(part)
            .arg(reader.lineNumber())
            .arg(reader.columnNumber());
    return {};
}

DocumentText foreign(const QString &reason)
{
    DocumentText document;
    document.code = DocumentText::Code::Foreign;
    document.reason = reason;
    return document;
}

DocumentText unreadable(const QString &format, const QString &why)
{
    DocumentText document;
    document.code = DocumentText::Code::Unreadable;
    document.format = format;
    const QString what = format.isEmpty() ? u"документ"_s : u"документ "_s + format;
    document.reason
        = u"%1 не читается (%2); если он открывается в Word или LibreOffice, сохраните его там заново"_s.arg(what, why);
    return document;
}

const QString ReadKinds = u"программа читает обычный текст (.txt), .odt и .docx"_s;

QString saveAs(const QString &what)
{
    return what + u"; "_s + ReadKinds
        + u": сохраните его в Word или LibreOffice как .docx или .odt («Файл → Сохранить как»)"_s;
}

QString lockedDocument()
{
    return u"документ, защищённый паролем; "_s + ReadKinds
        + u" без пароля: откройте его в Word или LibreOffice и сохраните без пароля как .docx или .odt («Файл → "
          u"Сохранить как»)"_s;
}

DocumentText readParts(QByteArrayView archive, const ZipListing &listing, const QString &format, QByteArrayView part,
    RoleOf roleOf, bool textAnywhere)
{
    const ZipContent xml = readZipEntry(archive, listing, part, MaxDocumentXmlBytes);
    if (!xml.ok())
        return unreadable(format, xml.reason);
    DocumentText document;
    const QString why
        = collectParagraphs(xml.bytes, QString::fromLatin1(part), roleOf, textAnywhere, document.paragraphs);
    if (!why.isEmpty())
        return unreadable(format, why);
    document.code = DocumentText::Code::Ok;
    document.format = format;
    return document;
}

} // namespace

DocumentText readDocumentText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // Word keeps a document locked with a password in this container
        // too, as a stream of that name.
        static constexpr char lockedStream[] = "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0";
        if (bytes.contains(QByteArrayView(lockedStream, sizeof(lockedStream) - 1)))
            return foreign(lockedDocument());
        return foreign(saveAs(u"документ Word 97–2003 (.doc)"_s));
    }
    if (bytes.startsWith("{\\rtf"))
        return foreign(saveAs(u"документ RTF (.rtf)"_s));
    if (bytes.startsWith("%PDF-"))
        return foreign(u"документ PDF; "_s + ReadKinds
            + u": скопируйте из него текст в Word, LibreOffice или Блокнот и сохраните как .docx, .odt или .txt"_s);
    if (!looksLikeZip(bytes))
        return {};

    const ZipListing listing = listZip(bytes);
    if (!listing.ok())
        return unreadable({}, listing.reason);
    if (listing.find("mimetype")) {
        const ZipContent type = readZipEntry(bytes, listing, "mimetype", 256);
        if (!type.ok())
            return unreadable({}, type.reason);
        const QByteArray mime = type.bytes.trimmed();
        if (mime == "application/vnd.oasis.opendocument.text"
            || mime == "application/vnd.oasis.opendocument.text-template") {
            // A locked document's parts are ciphered; only its manifest says so.
            const ZipContent manifest = readZipEntry(bytes, listing, "META-INF/manifest.xml", MaxDocumentXmlBytes);
            if (manifest.ok() && manifest.bytes.contains("encryption-data"))
                return foreign(lockedDocument());
            return readParts(bytes, listing, u".odt"_s, "content.xml", openDocumentRole, true);
        }
    }
    if (listing.find("word/document.xml"))
        return readParts(bytes, listing, u".docx"_s, "word/document.xml", wordRole, false);
    return foreign(u"архив ZIP, но не документ .odt или .docx (а, например, таблица или презентация); "_s + ReadKinds
        + u": перенесите текст урока в Word или LibreOffice и сохраните как .docx или .odt («Файл → Сохранить как»)"_s);
}

} // namespace urok
