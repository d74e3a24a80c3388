/*
 * Reads and edits INI text as bytes, so that changing one key leaves the other lines as they were.
 * iniLines() cuts the text into offset ranges and iniItem() classifies one line; withIniEntry()
 * and withoutIniEntry() walk these and copy what they do not change. iniValue() turns the raw text
 * after the equals sign into the value. Section and key names are compared byte for byte, so case
 * matters.
 */
#include "exercises/IniText.h"

namespace urok {

namespace {
bool isIniSpace(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedIni(QByteArrayView text)
{
    while (!text.isEmpty() && isIniSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isIniSpace(text.back()))
        text.chop(1);
    return text;
}

} // namespace

qsizetype iniTextStart(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// The ranges leave no gaps: one line's next is the following line's start, so copying start to
// next gives back the text after the BOM. For "a=1\r\nb=2" they are 0, 3, 5 and 5, 8, 8.
QList<IniLine> iniLines(const QByteArray &bytes)
{
    QList<IniLine> lines;
    qsizetype start = iniTextStart(bytes);
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < bytes.size())
            next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
        lines.append({ start, end, next });
        start = next;
    }
    return lines;
}

IniItem iniItem(QByteArrayView line)
{
    const QByteArrayView text = trimmedIni(line);
    IniItem item;
    if (text.isEmpty() || text.front() == ';' || text.front() == '#')
        return item;
    if (text.front() == '[') {
        // An unclosed header names a section all the same, as in QSettings.
        const qsizetype close = text.indexOf(']');
        item.kind = IniItem::Kind::Section;
        item.name = trimmedIni(close < 0 ? text.sliced(1) : text.sliced(1, close - 1)).toByteArray();
        return item;
    }
    // The first equals sign divides, so "k=a=b" is k with the raw value "a=b". A line with no name
    // before the sign, or without a sign, is no entry.
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0)
        return item;
    item.kind = IniItem::Kind::Entry;
    item.name = trimmedIni(text.first(equals)).toByteArray();
    item.rawValue = text.sliced(equals + 1);
    return item;
}

// In quotes a semicolon is plain text and a backslash makes the next byte literal; what follows
// the closing quote is appended up to a semicolon, so "a;b" c ; d gives a;bc. Without quotes the
// value ends at the first semicolon and the parts between commas are trimmed: a , b gives a,b.
QString iniValue(QByteArrayView raw)
{
    raw = trimmedIni(raw);
    QByteArray value;
    if (raw.startsWith('"')) {
        qsizetype i = 1;
        for (; i < raw.size() && raw[i] != '"'; ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size())
                ++i;
            value += raw[i];
        }
        const QByteArrayView rest = i < raw.size() ? raw.sliced(i + 1) : QByteArrayView();
        const qsizetype comment = rest.indexOf(';');
        value += trimmedIni(comment < 0 ? rest : rest.first(comment)).toByteArray();
        return QString::fromUtf8(value);
    }
    const qsizetype comment = raw.indexOf(';');
    const QByteArrayView bare = trimmedIni(comment < 0 ? raw : raw.first(comment));
    QList<QByteArray> parts;
    for (const QByteArrayView part : QByteArray(bare.data(), bare.size()).split(','))
        parts << trimmedIni(part).toByteArray();
    return QString::fromUtf8(parts.join(','));
}

QByteArray withIniEntry(
    const QByteArray &ini, const QByteArray &section, const QByteArray &key, const QByteArray &rawValue)
{
    // The line end the file already uses; LF for a new file.
    QByteArray lineEnd = "\n";
    const qsizetype firstEnd = ini.indexOf('\n');
    if (firstEnd > 0 && ini[firstEnd - 1] == '\r')
        lineEnd = "\r\n";
    // A last line without its line end gets one, so that nothing joins it.
    QByteArray text = ini;
    if (!text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r'))
        text += lineEnd;
    // rawValue is written as it stands, so a value with a semicolon must come quoted, or
    // iniValue() cuts it off there.
    const QByteArray entry = key + '=' + rawValue;

    QByteArray out = text.first(iniTextStart(text));
    out.reserve(text.size() + entry.size() + 16);
    bool inSection = false;
    bool written = false;
    qsizetype insertAt = -1; // after the first header of the section and its entries
    bool firstSection = false;
    for (const IniLine &line : iniLines(text)) {
        const QByteArrayView whole = QByteArrayView(text).sliced(line.start, line.next - line.start);
        const IniItem item = iniItem(QByteArrayView(text).sliced(line.start, line.end - line.start));
        if (item.kind == IniItem::Kind::Section) {
            inSection = item.name == section;
            firstSection = inSection && insertAt < 0;
        } else if (inSection && item.kind == IniItem::Kind::Entry && item.name == key) {
            // The first match is replaced and keeps the old line's line end; later matches are
            // dropped, also in a repeated section of the same name.
            if (!written)
                out += entry + whole.sliced(line.end - line.start).toByteArray();
            written = true;
            continue;
        }
        out += whole.toByteArray();
        // Blank lines and comments do not move the mark, so a new y for section a in
        // "[a]\nx=1\n\n[b]" lands right after x=1, before the blank line.
        if (firstSection && item.kind != IniItem::Kind::None)
            insertAt = out.size();
    }
    if (written)
        return out;
    if (insertAt >= 0)
        return out.insert(insertAt, entry + lineEnd);
    return out + '[' + section + ']' + lineEnd + entry + lineEnd;
}

// Drops each matching entry, in repeated sections too. The section header stays even if nothing is
// left under it, and without a match the result equals the input.
QByteArray withoutIniEntry(const QByteArray &ini, const QByteArray &section, const QByteArray &key)
{
    QByteArray out = ini.first(iniTextStart(ini));
    out.reserve(ini.size());
    bool inSection = false;
    for (const IniLine &line : iniLines(ini)) {
        const IniItem item = iniItem(QByteArrayView(ini).sliced(line.start, line.end - line.start));
        if (item.kind == IniItem::Kind::Section)
            inSection = item.name == section;
        else if (inSection && item.kind == IniItem::Kind::Entry && item.name == key)
            continue;
        out += QByteArrayView(ini).sliced(line.start, line.next - line.start);
    }
    return out;
}

} // namespace urok
