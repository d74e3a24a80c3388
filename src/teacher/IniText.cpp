#include "teacher/IniText.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace urok {

namespace {
bool isIniSpace(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int octalValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// Where the text of a line ends as QSettings walks it: a backslash takes the
// next byte with it (a line end as CR LF or LF CR whole), and quotes hide
// ";", "=" and line ends.
struct TextEnd
{
    qsizetype at = 0; // the line end, the ";" or the end of the file
    qsizetype equals = -1; // the first "=" outside quotes
    bool openQuote = false; // at the end of the file
    bool openEscape = false; // the file's last byte is a backslash
};

TextEnd scanText(QByteArrayView text, qsizetype from)
{
    TextEnd end;
    bool quoted = false;
    qsizetype i = from;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            if (++i == text.size()) {
                end.openEscape = true;
                break;
            }
            const char escaped = text[i++];
            if (i < text.size() && isLineEnd(escaped) && isLineEnd(text[i]) && text[i] != escaped)
                ++i;
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (isLineEnd(c) || c == ';')
                break;
            if (c == '=' && end.equals < 0)
                end.equals = i;
        }
        ++i;
    }
    end.at = i;
    end.openQuote = quoted && i == text.size();
    return end;
}

// `fileEnd`: how the text of the last line ends, if it runs to the end of the
// file without a line end of its own.
QList<IniLine> splitLines(QByteArrayView text, std::optional<TextEnd> *fileEnd)
{
    QList<IniLine> lines;
    qsizetype start = iniTextStart(text);
    while (start < text.size()) {
        qsizetype first = start;
        while (first < text.size() && isIniSpace(text[first]))
            ++first;
        qsizetype end = first;
        if (first < text.size() && text[first] != ';' && !isLineEnd(text[first])) {
            const TextEnd textEnd = scanText(text, first);
            end = textEnd.at;
            if (fileEnd && end == text.size())
                *fileEnd = textEnd;
        }
        // A comment runs to the end of its line, whatever it holds.
        qsizetype lineEnd = end;
        while (lineEnd < text.size() && !isLineEnd(text[lineEnd]))
            ++lineEnd;
        if (end == first)
            end = lineEnd; // blank or a comment: the whole line
        qsizetype next = lineEnd;
        if (next < text.size())
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        lines.append({ start, end, next });
        start = next;
    }
    return lines;
}

// Names are compared as QSettings keys: case-insensitively on Windows only.
QString comparableName(const QString &name)
{
#ifdef Q_OS_WIN
    return name.toLower();
#else
    return name;
#endif
}

// UTF-8, "\" as "/", %XX and %UXXXX as the character of that code (read as
// QString::toUShort reads hex), anything else as written.
QString unescapedName(QByteArrayView raw)
{
    const QString decoded = QString::fromUtf8(raw);
    QString name;
    name.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            name += u'/';
            ++i;
            continue;
        }
        if (c == u'%' && i + 1 < decoded.size()) {
            const bool wide = decoded[i + 1] == u'U';
            const qsizetype from = i + (wide ? 2 : 1);
            const qsizetype digits = wide ? 4 : 2;
            bool ok = false;
            const ushort code = from + digits <= decoded.size()
                ? QStringView(decoded).sliced(from, digits).toUShort(&ok, 16)
                : ushort(0);
            if (ok) {
                name += QChar(code);
                i = from + digits;
                continue;
            }
        }
        name += c;
        ++i;
    }
    return name;
}

QString sectionName(QByteArrayView raw)
{
    if (raw.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    // How QSettings writes a section of its own that is called "general".
    if (raw.compare("%general", Qt::CaseInsensitive) == 0)
        return comparableName(QString::fromLatin1(raw.sliced(1)));
    return comparableName(unescapedName(raw));
}

// One value unescaped: its text, or the items of a list.
struct Unescaped
{
    QString text;
    QStringList items;
    bool isList = false;
};

Unescaped unescapedValue(QByteArrayView raw)
{
    static constexpr char escapes[][2] = { { 'a', '\a' }, { 'b', '\b' }, { 'f', '\f' }, { 'n', '\n' }, { 'r', '\r' },
        { 't', '\t' }, { 'v', '\v' }, { '"', '"' }, { '?', '?' }, { '\'', '\'' }, { '\\', '\\' } };
    Unescaped value;
    QString &text = value.text;
    // One decoder for the whole value, as a sequence cut short is only
    // replaced when the next bytes are decoded.
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    bool quoted = false;
    bool itemQuoted = false; // a quoted item keeps its trailing spaces
    qsizetype kept = 0; // trailing spaces before this (escaped, quoted) stay
    bool endsInEscape = false; // QSettings drops nothing after an escape at the very end
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < raw.size() && isIniSpace(raw[i]))
            ++i;
        kept = text.size();
    };
    const auto chopSpaces = [&] {
        qsizetype n = text.size();
        while (n > kept && (text[n - 1] == u' ' || text[n - 1] == u'\t'))
            --n;
        text.truncate(n);
    };
    // The value of an escape that takes digits: as many as follow, in 16 bits.
    const auto addNumber = [&](int base, char16_t code, int (*digit)(char)) {
        for (; i < raw.size() && digit(raw[i]) >= 0; ++i)
            code = char16_t(code * base + digit(raw[i]));
        text += QChar(code);
        endsInEscape = i == raw.size();
    };

    skipSpaces();
    while (i < raw.size() && !endsInEscape) {
        const char c = raw[i];
        if (c == '\\') {
            if (++i == raw.size()) {
                endsInEscape = true;
                break;
            }
            const char escaped = raw[i++];
            const auto simple = std::find_if(
                std::begin(escapes), std::end(escapes), [escaped](const char *e) { return e[0] == escaped; });
            if (simple != std::end(escapes)) {
                text += QLatin1Char((*simple)[1]);
            } else if (escaped == 'x') {
                if (i == raw.size())
                    endsInEscape = true;
                else if (hexValue(raw[i]) >= 0)
                    addNumber(16, 0, hexValue);
            } else if (octalValue(escaped) >= 0) {
                addNumber(8, char16_t(octalValue(escaped)), octalValue);
            } else if (isLineEnd(escaped)) {
                if (i < raw.size() && isLineEnd(raw[i]) && raw[i] != escaped)
                    ++i;
            } // any other escaped byte is dropped with its backslash
            kept = text.size();
            continue;
        }
        if (c == '"') {
            ++i;
            itemQuoted = true;
            quoted = !quoted;
            if (!quoted)
                skipSpaces();
            continue;
        }
        if (c == ',' && !quoted) {
            if (!itemQuoted)
                chopSpaces();
            value.isList = true;
            value.items << text;
            text.clear();
            itemQuoted = false;
            ++i;
            skipSpaces();
            continue;
        }
        qsizetype j = i + 1;
        while (j < raw.size() && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',')
            ++j;
        text += fromUtf8(raw.sliced(i, j - i));
        i = j;
    }
    if (!endsInEscape && !itemQuoted)
        chopSpaces();
    if (value.isList)
        value.items << text;
    return value;
}

// How many parts QSettings finds in "@Rect(...)" and its kin: one for each
// space and each ")" after the "(" at `open`.
qsizetype argumentCount(const QString &text, qsizetype open)
{
    return QStringView(text).sliced(open + 1).count(u' ') + QStringView(text).sliced(open + 1).count(u')');
}

// What QVariant::toString() gives for the variant QSettings makes of `text`.
std::optional<QString> variantText(const QString &text)
{
    if (text.startsWith(u'@')) {
        if (text.endsWith(u')')) {
            if (text.startsWith(u"@ByteArray("))
                return QString::fromUtf8(QStringView(text).sliced(11).chopped(1).toLatin1());
            if (text.startsWith(u"@String("))
                return QStringView(text).sliced(8).chopped(1).toString();
            if (text.startsWith(u"@Variant(") || text.startsWith(u"@DateTime("))
                return text;
            // A rectangle, a size or a point, which have no text; with other
            // parts a string as written.
            if (text.startsWith(u"@Rect(") || text.startsWith(u"@Size(") || text.startsWith(u"@Point(")) {
                const qsizetype open = text.indexOf(u'(');
                if (argumentCount(text, open) == (text.startsWith(u"@Rect(") ? 4 : 2))
                    return QString();
                return text;
            }
            if (text == u"@Invalid()")
                return std::nullopt;
        }
        if (text.startsWith(u"@@"))
            return text.sliced(1);
    }
    return text;
}

} // namespace

qsizetype iniTextStart(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

QList<IniLine> iniLines(const QByteArray &bytes)
{
    return splitLines(bytes, nullptr);
}

IniItem iniItem(QByteArrayView line)
{
    qsizetype first = 0;
    while (first < line.size() && isIniSpace(line[first]))
        ++first;
    IniItem item;
    if (first == line.size() || line[first] == ';' || isLineEnd(line[first]))
        return item;
    const TextEnd end = scanText(line, first);
    const QByteArrayView text = line.sliced(first, end.at - first);
    if (text.front() == '[') {
        // An unclosed header names a section all the same, as in QSettings.
        const qsizetype close = text.indexOf(']');
        item.kind = IniItem::Kind::Section;
        item.name = sectionName(text.sliced(1, (close < 0 ? text.size() : close) - 1).trimmed());
        return item;
    }
    if (end.equals < 0)
        return item;
    item.kind = IniItem::Kind::Entry;
    item.name = comparableName(unescapedName(line.sliced(first, end.equals - first).trimmed()));
    item.rawValue = line.sliced(end.equals + 1, end.at - end.equals - 1);
    return item;
}

bool isIniName(const QString &name, QByteArrayView plain)
{
    return name == comparableName(QString::fromLatin1(plain));
}

std::optional<QString> iniValue(QByteArrayView raw)
{
    const Unescaped value = unescapedValue(raw);
    if (!value.isList)
        return variantText(value.text);
    QStringList items;
    for (const QString &item : value.items)
        items << variantText(item).value_or(QString());
    return items.join(u',');
}

QByteArray iniQuotedValue(const QString &text)
{
    QByteArray raw = "\"";
    raw.reserve(text.size() + 8);
    if (text.startsWith(u'@'))
        raw += '@';
    // "\x" reads every hex digit after it: a digit next to such an escape
    // is escaped as well, as QSettings does.
    bool afterHex = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hexDigit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (c < 0x20 || c == 0x7f || (afterHex && hexDigit)) {
            raw += "\\x" + QByteArray::number(int(c), 16);
            afterHex = true;
            continue;
        }
        afterHex = false;
        if (c == u'"' || c == u'\\') {
            raw += '\\';
            raw += char(c);
        } else if (c < 0x80) {
            raw += char(c);
        } else {
            // A pair of surrogates as one character.
            const qsizetype n = QChar::isHighSurrogate(c) && i + 1 < text.size() ? 2 : 1;
            raw += QStringView(text).sliced(i, n).toUtf8();
            i += n - 1;
        }
    }
    return raw + '"';
}

QByteArray withIniEntry(
    const QByteArray &ini, const QByteArray &section, const QByteArray &key, const QByteArray &rawValue)
{
    // The line end the file already uses; LF for a new file.
    QByteArray lineEnd = "\n";
    const qsizetype firstEnd = ini.indexOf('\n');
    if (firstEnd > 0 && ini[firstEnd - 1] == '\r')
        lineEnd = "\r\n";
    // The last line is closed, so that nothing added joins it: a backslash at
    // the very end escapes a line end (which reads as nothing), a quote left
    // open gets its closing quote (which adds nothing to the value).
    QByteArray text = ini;
    std::optional<TextEnd> fileEnd;
    splitLines(text, &fileEnd);
    if (fileEnd && fileEnd->openEscape)
        text += lineEnd;
    if (fileEnd && fileEnd->openQuote)
        text += '"';
    if (fileEnd || (!text.isEmpty() && !isLineEnd(text.back())))
        text += lineEnd;
    const QByteArray entry = key + '=' + rawValue;

    QByteArray out = text.first(iniTextStart(text));
    out.reserve(text.size() + entry.size() + 16);
    bool inSection = false;
    bool written = false;
    qsizetype insertAt = -1; // after the first header of the section and its entries
    bool firstSection = false;
    for (const IniLine &line : splitLines(text, nullptr)) {
        const QByteArrayView whole = QByteArrayView(text).sliced(line.start, line.next - line.start);
        const IniItem item = iniItem(QByteArrayView(text).sliced(line.start, line.end - line.start));
        if (item.kind == IniItem::Kind::Section) {
            inSection = isIniName(item.name, section);
            firstSection = inSection && insertAt < 0;
        } else if (inSection && item.kind == IniItem::Kind::Entry && isIniName(item.name, key)) {
            // The whole entry goes, over every line it spans; its line end and
            // a comment after it stay.
            if (!written)
                out += entry + whole.sliced(line.end - line.start).toByteArray();
            written = true;
            continue;
        }
        out += whole.toByteArray();
        if (firstSection && item.kind != IniItem::Kind::None)
            insertAt = out.size();
    }
    if (written)
        return out;
    if (insertAt >= 0)
        return out.insert(insertAt, entry + lineEnd);
    return out + '[' + section + ']' + lineEnd + entry + lineEnd;
}

QByteArray withoutIniEntry(const QByteArray &ini, const QByteArray &section, const QByteArray &key)
{
    QByteArray out = ini.first(iniTextStart(ini));
    out.reserve(ini.size());
    bool inSection = false;
    for (const IniLine &line : iniLines(ini)) {
        const IniItem item = iniItem(QByteArrayView(ini).sliced(line.start, line.end - line.start));
        if (item.kind == IniItem::Kind::Section)
            inSection = isIniName(item.name, section);
        else if (inSection && item.kind == IniItem::Kind::Entry && isIniName(item.name, key))
            continue;
        out += QByteArrayView(ini).sliced(line.start, line.next - line.start);
    }
    return out;
}

} // namespace urok
