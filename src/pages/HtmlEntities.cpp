/*
 * Turns character references into the characters they stand for, in two manners over one table and
 * one rule for numbers. richTextEntityAt and resolvedRichText imitate the rich text parser, which
 * limits a reference's length and lets the end of the text close it; decodeAttributeEntities
 * matches with a pattern that demands the ";" and sets no limit. Both ask namedCharacter, where 0
 * means an unknown name, and numberedCharacter. escapedForRichText goes the other way and writes
 * markup characters as references.
 */
#include "pages/HtmlEntities.h"

#include <QHash>
#include <QRegularExpression>

#include <iterator>

namespace urok {

using namespace Qt::Literals::StringLiterals;

namespace html {

namespace {

// The character names the rich text parser knows, with the code it gives
// each (its own, where it strays from HTML: "and", "or", "percnt").
struct NamedCharacter
{
    const char *name;
    // One UTF-16 unit is enough for every code in the table, and none is 0, which leaves 0 free to
    // mean "no such name".
    char16_t code;
};

// Names differ by case: "dagger" and "Dagger" are two characters. The order is free, since lookups
// go through a hash built from this array.
constexpr NamedCharacter namedCharacters[] = {
    // Latin letters and signs
    { "AElig", 0xc6 },
    { "Aacute", 0xc1 },
    { "Acirc", 0xc2 },
    { "Agrave", 0xc0 },
    { "Aring", 0xc5 },
    { "Atilde", 0xc3 },
    { "Auml", 0xc4 },
    { "Ccedil", 0xc7 },
    { "ETH", 0xd0 },
    { "Eacute", 0xc9 },
    { "Ecirc", 0xca },
    { "Egrave", 0xc8 },
    { "Euml", 0xcb },
    { "Iacute", 0xcd },
    { "Icirc", 0xce },
    { "Igrave", 0xcc },
    { "Iuml", 0xcf },
    { "Ntilde", 0xd1 },
    { "OElig", 0x152 },
    { "Oacute", 0xd3 },
    { "Ocirc", 0xd4 },
    { "Ograve", 0xd2 },
    { "Oslash", 0xd8 },
    { "Otilde", 0xd5 },
    { "Ouml", 0xd6 },
    { "Scaron", 0x160 },
    { "THORN", 0xde },
    { "Uacute", 0xda },
    { "Ucirc", 0xdb },
    { "Ugrave", 0xd9 },
    { "Uuml", 0xdc },
    { "Yacute", 0xdd },
    { "Yuml", 0x178 },
    { "aacute", 0xe1 },
    { "acirc", 0xe2 },
    { "aelig", 0xe6 },
    { "agrave", 0xe0 },
    { "aring", 0xe5 },
    { "atilde", 0xe3 },
    { "auml", 0xe4 },
    { "ccedil", 0xe7 },
    { "eacute", 0xe9 },
    { "ecirc", 0xea },
    { "egrave", 0xe8 },
    { "eth", 0xf0 },
    { "euml", 0xeb },
    { "fnof", 0x192 },
    { "iacute", 0xed },
    { "icirc", 0xee },
    { "igrave", 0xec },
    { "iuml", 0xef },
    { "ntilde", 0xf1 },
    { "oacute", 0xf3 },
    { "ocirc", 0xf4 },
    { "oelig", 0x153 },
    { "ograve", 0xf2 },
    { "oslash", 0xf8 },
    { "otilde", 0xf5 },
    { "ouml", 0xf6 },
    { "scaron", 0x161 },
    { "szlig", 0xdf },
    { "thorn", 0xfe },
    { "uacute", 0xfa },
    { "ucirc", 0xfb },
    { "ugrave", 0xf9 },
    { "uuml", 0xfc },
    { "yacute", 0xfd },
    { "yuml", 0xff },
    // Greek
    { "Alpha", 0x391 },
    { "Beta", 0x392 },
    { "Chi", 0x3a7 },
    { "Delta", 0x394 },
    { "Epsilon", 0x395 },
    { "Eta", 0x397 },
    { "Gamma", 0x393 },
    { "Iota", 0x399 },
    { "Kappa", 0x39a },
    { "Lambda", 0x39b },
    { "Mu", 0x39c },
    { "Nu", 0x39d },
    { "Omega", 0x3a9 },
    { "Omicron", 0x39f },
    { "Phi", 0x3a6 },
    { "Pi", 0x3a0 },
    { "Psi", 0x3a8 },
    { "Rho", 0x3a1 },
    { "Sigma", 0x3a3 },
    { "Tau", 0x3a4 },
    { "Theta", 0x398 },
    { "Upsilon", 0x3a5 },
    { "Xi", 0x39e },
    { "Zeta", 0x396 },
    { "alpha", 0x3b1 },
    { "beta", 0x3b2 },
    { "chi", 0x3c7 },
    { "delta", 0x3b4 },
    { "epsilon", 0x3b5 },
    { "eta", 0x3b7 },
    { "gamma", 0x3b3 },
    { "iota", 0x3b9 },
    { "kappa", 0x3ba },
    { "lambda", 0x3bb },
    { "mu", 0x3bc },
    { "nu", 0x3bd },
    { "omega", 0x3c9 },
    { "omicron", 0x3bf },
    { "phi", 0x3c6 },
    { "pi", 0x3c0 },
    { "piv", 0x3d6 },
    { "psi", 0x3c8 },
    { "rho", 0x3c1 },
    { "sigma", 0x3c3 },
    { "sigmaf", 0x3c2 },
    { "tau", 0x3c4 },
    { "theta", 0x3b8 },
    { "thetasym", 0x3d1 },
    { "upsih", 0x3d2 },
    { "upsilon", 0x3c5 },
    { "xi", 0x3be },
    { "zeta", 0x3b6 },
    // Markup, punctuation and spaces
    { "AMP", 38 },
    { "GT", 62 },
    { "LT", 60 },
    { "QUOT", 34 },
    { "amp", 38 },
    { "apos", 0x27 },
    { "gt", 62 },
    { "lt", 60 },
    { "quot", 34 },
    { "percnt", 0x25 },
    { "nbsp", 0xa0 },
    { "ensp", 0x2002 },
    { "emsp", 0x2003 },
    { "thinsp", 0x2009 },
    { "zwnj", 0x200c },
    { "zwj", 0x200d },
    { "lrm", 0x200e },
    { "rlm", 0x200f },
    { "shy", 0xad },
    { "ndash", 0x2013 },
    { "mdash", 0x2014 },
    { "lsquo", 0x2018 },
    { "rsquo", 0x2019 },
    { "sbquo", 0x201a },
    { "ldquo", 0x201c },
    { "rdquo", 0x201d },
    { "bdquo", 0x201e },
    { "dagger", 0x2020 },
    { "Dagger", 0x2021 },
    { "bull", 0x2022 },
    { "hellip", 0x2026 },
    { "permil", 0x2030 },
    { "prime", 0x2032 },
    { "Prime", 0x2033 },
    { "lsaquo", 0x2039 },
    { "rsaquo", 0x203a },
    { "oline", 0x203e },
    { "frasl", 0x2044 },
    { "laquo", 0xab },
    { "raquo", 0xbb },
    { "iexcl", 0xa1 },
    { "iquest", 0xbf },
    { "circ", 0x2c6 },
    { "tilde", 0x2dc },
    // Signs
    { "acute", 0xb4 },
    { "brvbar", 0xa6 },
    { "cedil", 0xb8 },
    { "cent", 0xa2 },
    { "copy", 0xa9 },
    { "curren", 0xa4 },
    { "deg", 0xb0 },
    { "divide", 0xf7 },
    { "euro", 0x20ac },
    { "frac12", 0xbd },
    { "frac14", 0xbc },
    { "frac34", 0xbe },
    { "macr", 0xaf },
    { "micro", 0xb5 },
    { "middot", 0xb7 },
    { "not", 0xac },
    { "ordf", 0xaa },
    { "ordm", 0xba },
    { "para", 0xb6 },
    { "plusmn", 0xb1 },
    { "pound", 0xa3 },
    { "reg", 0xae },
    { "sect", 0xa7 },
    { "sup1", 0xb9 },
    { "sup2", 0xb2 },
    { "sup3", 0xb3 },
    { "times", 0xd7 },
    { "trade", 0x2122 },
    { "uml", 0xa8 },
    { "yen", 0xa5 },
    { "alefsym", 0x2135 },
    { "image", 0x2111 },
    { "real", 0x211c },
    { "weierp", 0x2118 },
    // Arrows
    { "crarr", 0x21b5 },
    { "dArr", 0x21d3 },
    { "darr", 0x2193 },
    { "hArr", 0x21d4 },
    { "harr", 0x2194 },
    { "lArr", 0x21d0 },
    { "larr", 0x2190 },
    { "rArr", 0x21d2 },
    { "rarr", 0x2192 },
    { "uArr", 0x21d1 },
    { "uarr", 0x2191 },
    // Mathematics and shapes
    { "and", 0x22a5 },
    { "ang", 0x2220 },
    { "asymp", 0x2248 },
    { "cap", 0x2229 },
    { "cong", 0x2245 },
    { "cup", 0x222a },
    { "empty", 0x2205 },
    { "equiv", 0x2261 },
    { "exist", 0x2203 },
    { "forall", 0x2200 },
    { "ge", 0x2265 },
    { "infin", 0x221e },
    { "int", 0x222b },
    { "isin", 0x2208 },
    { "lang", 0x2329 },
    { "lceil", 0x2308 },
    { "le", 0x2264 },
    { "lfloor", 0x230a },
    { "lowast", 0x2217 },
    { "minus", 0x2212 },
    { "nabla", 0x2207 },
    { "ne", 0x2260 },
    { "ni", 0x220b },
    { "notin", 0x2209 },
    { "nsub", 0x2284 },
    { "oplus", 0x2295 },
    { "or", 0x22a6 },
    { "otimes", 0x2297 },
    { "part", 0x2202 },
    { "perp", 0x22a5 },
    { "prod", 0x220f },
    { "prop", 0x221d },
    { "radic", 0x221a },
    { "rang", 0x232a },
    { "rceil", 0x2309 },
    { "rfloor", 0x230b },
    { "sdot", 0x22c5 },
    { "sim", 0x223c },
    { "sub", 0x2282 },
    { "sube", 0x2286 },
    { "sum", 0x2211 },
    { "sup", 0x2283 },
    { "supe", 0x2287 },
    { "there4", 0x2234 },
    { "clubs", 0x2663 },
    { "diams", 0x2666 },
    { "hearts", 0x2665 },
    { "spades", 0x2660 },
    { "loz", 0x25ca },
};
// Breaks the build when an entry is lost or added by accident; a deliberate change has to alter
// the number too.
static_assert(std::size(namedCharacters) == 258);

// Numeric references to 0x80 ... 0x9F mean Windows-1252 to the parser.
constexpr char16_t windows1252[32] = { 0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030,
    0x160, 0x2039, 0x152, 0x8d, 0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc,
    0x2122, 0x161, 0x203a, 0x153, 0x9d, 0x17e, 0x178 };

} // namespace

char16_t namedCharacter(QStringView name)
{
    // Built once, on the first call, and only read afterwards. A name listed twice would silently
    // take its later code, as insert() replaces.
    static const QHash<QString, char16_t> codes = [] {
        QHash<QString, char16_t> all;
        for (const NamedCharacter &character : namedCharacters)
            all.insert(QString::fromLatin1(character.name), character.code);
        return all;
    }();
    // For an absent name value() gives a default char16_t, which is 0. The lookup is
    // case-sensitive.
    return codes.value(name.toString());
}

char32_t numberedCharacter(char32_t code)
{
    // For example 150 is 0x96, index 22, and becomes 0x2013, the en dash. Codes that Windows-1252
    // leaves undefined, such as 0x81, map to themselves.
    return code >= 0x80 && code < 0xa0 ? windows1252[code - 0x80] : code;
}

QString richTextEntityAt(QStringView text, qsizetype &pos)
{
    const qsizetype start = pos;
    qsizetype length = 0;
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        // `pos` has moved past `c`, so the tenth character gives up even if it is the ";".
        // "thetasym;" is nine characters and still fits; a name of nine letters would not.
        if (c.isSpace() || pos - start > 9) {
            pos = start;
            return u"&"_s;
        }
        if (c == u';')
            break;
        ++length;
    }
    // Reached by a ";" or by the end of the text, so a final "&lt" without one also becomes "<".
    // For "&;" the length is 0 and the "&" stays.
    if (length > 0) {
        const QStringView name = text.sliced(start, length);
        if (const char16_t code = namedCharacter(name))
            return QString(QChar(code));
        // A lone "#" is left out so that digits.at(0) below exists. "#x" passes but leaves no
        // digits, and toUInt then reports failure.
        if (name.size() > 1 && name.at(0) == u'#') {
            QStringView digits = name.sliced(1);
            int base = 10;
            if (digits.at(0).toLower() == u'x') {
                digits = digits.sliced(1);
                base = 16;
            }
            bool ok = false;
            const uint code = digits.toUInt(&ok, base);
            // Codes above 0xFFFF come out as two units, and toString() copies them before the
            // temporary is gone.
            if (ok)
                return QStringView { QChar::fromUcs4(numberedCharacter(code)) }.toString();
        }
    }
    // Only the "&" is consumed, so the caller goes on with the characters after it as plain text.
    pos = start;
    return u"&"_s;
}

QString resolvedRichText(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    // Enough without growing: a resolved reference is no longer than its written form.
    out.reserve(text.size());
    for (qsizetype pos = 0; pos < text.size();) {
        const QChar c = text.at(pos++);
        // richTextEntityAt moves `pos` itself, and what it returns is not read again: "&amp;lt;"
        // gives the text "&lt;", not "<".
        if (c == u'&')
            out += richTextEntityAt(text, pos);
        else
            out += c;
    }
    return out;
}

QString escapedForRichText(const QString &value, bool inAttribute)
{
    QString out = value;
    // The "&" has to go first; done later, it would turn the "&lt;" made from "<" into "&amp;lt;".
    out.replace(u'&', u"&amp;"_s);
    out.replace(u'<', u"&lt;"_s);
    // Only the double quote is escaped, so the attribute must be written between double quotes;
    // between single ones richTextWordAt would also leave the references unresolved.
    if (inAttribute)
        out.replace(u'"', u"&quot;"_s);
    return out;
}

} // namespace html

QString decodeAttributeEntities(const QString &value)
{
    if (!value.contains(u'&'))
        return value;
    static const QRegularExpression entity(u"&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"_s);
    QString out;
    // Everything in `value` before this index is already accounted for in `out`.
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringView name = m.capturedView(1);
        QString character;
        if (name.startsWith(u'#')) {
            const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
            bool ok = false;
            const uint code = (hex ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10));
            // toUInt fails only when the number overflows, as the pattern guarantees digits. On
            // failure `character` stays empty while the reference is still skipped below, so
            // "a&#0;b" becomes "ab".
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t each = html::numberedCharacter(code);
                // Makes a surrogate pair above 0xFFFF: 0x1F600 becomes the two units D83D DE00.
                character = QString::fromUcs4(&each, 1);
            }
        } else if (const char16_t code = html::namedCharacter(name)) {
            character = QChar(code);
        } else {
            continue; // an unknown name stays as written
        }
        // An unknown name did not move `copied`, so its text arrives with this piece: in
        // "a&foo;b&lt;" the match at 7 first copies "a&foo;b", then adds "<" and sets `copied` to
        // 11.
        out += QStringView(value).sliced(copied, m.capturedStart() - copied);
        out += character;
        copied = m.capturedEnd();
    }
    out += QStringView(value).sliced(copied);
    return out;
}

} // namespace urok
