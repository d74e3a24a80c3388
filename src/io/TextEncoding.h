#pragma once

#include <QByteArray>
#include <QString>

namespace urok {

// How a text file that a teacher may have saved in any editor is to be read:
// lesson line files, and the text a new lesson is made from. Windows-1251 is
// what the lessons have always been in; a desktop's editor saves UTF-8.
struct TextEncoding
{
    enum class Kind { Cp1251, Utf8 };

    Kind kind = Kind::Cp1251;
    // UTF-8 only: the bytes start with the byte order mark EF BB BF, which is
    // no part of the text.
    bool bom = false;
    // No byte above 127 after the BOM: both encodings read the bytes alike.
    bool ascii = true;

    bool isUtf8() const { return kind == Kind::Utf8; }
    // "UTF-8" or "Windows-1251".
    QString name() const;
};

// The one rule: bytes that are valid UTF-8 after an optional BOM, and have
// the BOM or hold a byte above 127, are UTF-8; everything else (plain ASCII
// among it) is Windows-1251. Russian text in Windows-1251 is practically
// never valid UTF-8, since its lower-case letters are UTF-8's lead bytes and
// are followed by letters, not by continuation bytes; so bytes that are
// valid UTF-8 are taken for UTF-8 even where they would also read as
// Windows-1251.
TextEncoding textEncodingOf(QByteArrayView bytes);

// UTF-16, which Windows' Notepad saves as "Unicode": told by its byte order
// mark, or else guessed from the zero bytes that the ASCII characters of a
// text (spaces and line ends at least) have in it.
struct Utf16Text
{
    enum class Form { None, LittleEndian, BigEndian };

    Form form = Form::None;
    bool bom = false; // FF FE or FE FF; without one the form is a guess

    bool isUtf16() const { return form != Form::None; }
    // "UTF-16 LE" or "UTF-16 BE".
    QString name() const;
};

Utf16Text utf16Of(QByteArrayView bytes);

// Bytes in `form` as text, without their BOM; a byte left over at the end
// (an odd count) makes ok false (when given) and is dropped.
QString decodeUtf16(QByteArrayView bytes, const Utf16Text &form, bool *ok = nullptr);

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above
// U+10FFFF, no sequence cut short at the end.
bool isValidUtf8(QByteArrayView bytes);

// The length of the UTF-8 character that starts at `at` (1 for ASCII), or 0
// when no valid one starts there. `at` must lie within the bytes.
qsizetype utf8SequenceLength(QByteArrayView bytes, qsizetype at);

// The byte order mark of UTF-8.
inline constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// The bytes after the BOM, when `encoding` has one.
QByteArrayView withoutBom(QByteArrayView bytes, const TextEncoding &encoding);

// Bytes that hold no BOM, as text in `encoding`.
QString decodeText(QByteArrayView bytes, const TextEncoding &encoding);

// A whole file as text by the rule, without its BOM.
QString decodeTextFile(QByteArrayView bytes);

// Text in `encoding`, without a BOM. Characters Windows-1251 lacks make ok
// false (when given) and come out as '?'.
QByteArray encodeText(QStringView text, const TextEncoding &encoding, bool *ok = nullptr);

} // namespace urok
