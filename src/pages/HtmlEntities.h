#pragma once

#include <QString>
#include <QStringView>

namespace urok {

// The one table of character entities for every reading of a page: the
// names the rich text parser knows (HTML's, and a few of its own), and the
// numbers as parsers take them.
namespace html {

// The character `name` (without "&" and ";") stands for; 0 for none.
char16_t namedCharacter(QStringView name);

// The character of a numeric reference: 0x80 ... 0x9F are Windows-1252's,
// as browsers and the rich text parser read them.
char32_t numberedCharacter(char32_t code);

// What the rich text parser makes of an entity after "&" at `pos`: it reads
// up to a ";" within nine characters (or the end of the text) and, when
// that names a character, moves `pos` past it; otherwise the "&" stands for
// itself.
QString richTextEntityAt(QStringView text, qsizetype &pos);

// Text between tags with its entities resolved, as the rich text parser
// reads a style element's sheet.
QString resolvedRichText(QStringView text);

// Written back so that the rich text parser reads `value` again.
QString escapedForRichText(const QString &value, bool inAttribute);

} // namespace html

// `value` with its entities decoded as a browser decodes an attribute's:
// names of the table above and numbers (&#233; &#xE9;), each ending in
// ";". Unknown names stay as written; a number beyond Unicode or 0 is
// dropped.
QString decodeAttributeEntities(const QString &value);

} // namespace urok
