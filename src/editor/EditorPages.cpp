/*
 * Turns dictionary and translation pages into Windows-1251 HTML and reads such HTML back into
 * editable fields. Writing first checks the fields, and bytes are made only when that check
 * passes. Reading decodes the page, reduces it to an outline of heading, tables and paragraphs,
 * and builds a page from that. The page is then written again and compared with the input: equal
 * bytes mean the editor can reproduce it exactly. Otherwise the content is tidied and marked
 * Unfilled or Foreign, so the writer and the reader have to change together.
 */
#include "editor/EditorPages.h"

#include "console/NewLesson.h"
#include "io/TextCodec.h"
#include "pages/HtmlEntities.h"
#include "pages/HtmlTokens.h"
#include "pages/PageHtml.h"

#include <algorithm>
#include <utility>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

// The head and the heading are the sample lesson's, so that the editor's
// pages look like the lesson's others and the sample's translation reads as
// the editor's own.
constexpr auto PageHead = u"<html>\n<head>\n"
                          u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n"
                          u"<title>%1</title>\n</head>\n<body bgcolor=\"#FFFFFF\">\n"
                          u"<h3 align=\"center\"><font color=\"#000080\">%2</font></h3>\n";
// The markup here, in PageHead and in the two page builders is part of the byte comparison done on
// reading. After a change to it, pages saved earlier no longer match and are read as Foreign.
constexpr auto PageEnd = u"</body>\n</html>\n";

// Goes into <title> only; the visible heading is built from the prefix, the page's title and the
// suffix.
QString dictionaryTitle()
{
    return u"Словарь новых слов"_s;
}

// Goes into <title> only; a translation page's visible heading is the page's own title.
QString translationTitle()
{
    return u"Перевод текста"_s;
}

// The heading names the lesson as the sample's and a new lesson's do.
QString dictionaryHeadingPrefix()
{
    return u"Новые слова текста «"_s;
}

// Closes the quotation mark the prefix opens. readDictionaryPage strips both to get the title
// back, so "Новые слова текста «Cats»" yields "Cats".
QString dictionaryHeadingSuffix()
{
    return u"»"_s;
}

// A character Windows-1251 has not (a transcription sign, an accented
// letter) is written as a numeric reference, which the view shows.
QString escaped(const QString &text)
{
    // Works one character at a time, so a typed "&#601;" becomes "&amp;#601;" and is shown as
    // typed, not as the letter it would refer to. Quotes are left alone because the result is
    // placed between tags, not in attribute values.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is tested and written as one character; half of it alone has no meaning
        // to the encoder.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        bool ok = false;
        // ASCII needs no test, and the no-break space is left to the switch, which writes it by
        // name.
        if (c.unicode() >= 0x80 && c.unicode() != 0xA0) {
            encodeCp1251(QStringView(text).sliced(i, length), &ok);
            if (!ok) {
                // The reference is decimal: U+0259 gives "&#601;".
                const char32_t code = length == 2 ? QChar::surrogateToUcs4(c, text.at(i + 1)) : c.unicode();
                out += u"&#"_s + QString::number(uint(code)) + u';';
                // Steps over the low half of a pair; the loop's own increment passes the first.
                i += length - 1;
                continue;
            }
        }
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case 0xA0:
            out += u"&nbsp;"_s;
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray pageBytes(const QString &html)
{
    // The templates are written with bare \n and get their CRLF here. Fields add no line breaks of
    // their own, as checkField refuses them, and escaped() has already replaced what the encoding
    // lacks. The encoding has to agree with the charset named in PageHead.
    QString crlf = html;
    crlf.replace(u"\n"_s, u"\r\n"_s);
    return encodeCp1251(crlf);
}

// Names the field in a refusal's message, in the words of the table's header where it is a column.
QString fieldName(PageField field)
{
    switch (field) {
    case PageField::Title:
        return u"заголовок"_s;
    case PageField::English:
        return u"столбец «Слово»"_s;
    case PageField::Russian:
        return u"столбец «Перевод»"_s;
    case PageField::Note:
        return u"столбец «Примечание»"_s;
    case PageField::Paragraph:
        return u"перевод абзаца"_s;
    }
    return {};
}

// At least four hexadecimal digits, as code points are usually written: 0x1F gives "U+001F", while
// 0x1FFFE keeps its five.
QString codePoint(char32_t c)
{
    return u"U+"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

// The first character of `text` that the page cannot hold, or none: a line
// break or a control character. What Windows-1251 lacks is written as a
// numeric reference.
void checkField(const QString &text, int row, PageField field, QList<PageRefusal> &refusals)
{
    // Counts characters from 1, not UTF-16 units, so a surrogate pair moves it by one. In "a", an
    // emoji, then a line break, the break is at position 3, though its index in the string is also
    // 3 only because the pair takes two units.
    int position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        ++position;
        char32_t c = text[i].unicode();
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        QString what;
        // Line breaks get a message of their own, ahead of the general control character test that
        // would also match them. A tab is let through.
        if (c == u'\n' || c == u'\r') {
            what = u"перенос строки: "_s
                + (field == PageField::Paragraph ? u"абзац перевода пишется одной строкой"_s
                                                 : u"ячейка таблицы пишется одной строкой"_s);
        } else if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c < 0xA0) || QChar::isNonCharacter(c)
            || (length == 1 && QChar::isSurrogate(c))) {
            what = u"управляющий символ %1; уберите его"_s.arg(codePoint(c));
        }
        if (!what.isEmpty()) {
            // Row 0 stands for the page's title, which has no row; table rows and paragraphs are
            // counted from 1.
            const QString place = row == 0 ? fieldName(field) : u"строка %1, %2"_s.arg(row).arg(fieldName(field));
            refusals.append({ row, field, position, u"%1, знак %2: %3"_s.arg(place).arg(position).arg(what) });
            // One refusal per field is enough: the rest of the text is looked at once this
            // character is gone.
            return;
        }
        i += length - 1;
    }
}

QString dictionaryHtml(const DictionaryPage &page)
{
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls a title containing "%2" could be taken for a place itself.
    QString html = QStringView(PageHead).toString().arg(
        dictionaryTitle(), escaped(dictionaryHeadingPrefix() + page.title + dictionaryHeadingSuffix()));
    html += u"<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" width=\"100%\">\n"
            u"<tr bgcolor=\"#D8E4F4\"><th>№</th><th>Слово</th><th>Перевод</th><th>Примечание</th></tr>\n"_s;
    for (qsizetype i = 0; i < page.rows.size(); ++i) {
        const DictionaryRow &row = page.rows.at(i);
        // Every other row shaded, as in the sample.
        html += i % 2 == 0 ? u"<tr>"_s : u"<tr bgcolor=\"#F2F6FC\">"_s;
        // The number in the first cell is not part of DictionaryRow. It is made from the row's
        // position, and dictionaryRowsOf drops it again on reading. As above, one arg() call keeps
        // a "%3" typed in a word from being replaced.
        html += u"<td align=\"right\">%1</td><td><b>%2</b></td><td>%3</td><td>%4</td></tr>\n"_s.arg(
            QString::number(i + 1), escaped(row.english), escaped(row.russian), escaped(row.note));
    }
    html += u"</table>\n"_s;
    html += QStringView(PageEnd);
    return html;
}

QString translationHtml(const TranslationPage &page)
{
    QString html = QStringView(PageHead).toString().arg(translationTitle(), escaped(page.title));
    // An empty paragraph is written too, as <p></p>, and is read back as an empty one, so the
    // count survives saving.
    for (const QString &paragraph : page.paragraphs)
        html += u"<p>"_s + escaped(paragraph) + u"</p>\n"_s;
    html += QStringView(PageEnd);
    return html;
}

// What a page holds, as text: its first heading, its tables' rows and its
// paragraphs outside tables. Texts are as written, entities resolved; tags
// inside them (<b>, a word processor's <span>) are passed over.
struct PageCell
{
    // Set for <th> cells; a row made only of these is taken as a header row.
    bool header = false;
    QString text;
};

struct PageOutline
{
    QString heading;
    // Tells an empty first heading from none found yet; without it a later heading would take the
    // empty one's place.
    bool hasHeading = false;
    // Outermost tables, then their rows, then cells. A row can be empty, when <tr> had no cells
    // after it.
    QList<QList<QList<PageCell>>> tables;
    QStringList paragraphs;
    // Content of the generator meta tag, empty if the page has none. It serves both to tell a
    // template from a saved page and to name the program in the reason.
    QString generator;
};

// Expects a lower-case name. The digit is checked so that "hr" is not taken for a heading.
bool isHeadingName(QStringView lower)
{
    return lower.size() == 2 && lower[0] == u'h' && lower[1] >= u'1' && lower[1] <= u'6';
}

PageOutline outlineOf(const QString &html)
{
    PageOutline outline;
    // What the text between tags currently belongs to. One thing is captured at a time, and text
    // met under None is dropped.
    enum class Capture { None, Heading, Paragraph, Cell };
    Capture capture = Capture::None;
    QString text;
    // Points into outline.tables, so it is valid only until that list grows. The list grows only
    // when an outermost table opens, and the pointer is set anew right there.
    QList<QList<PageCell>> *table = nullptr;
    bool cellHeader = false;
    int tableDepth = 0;

    // Stores the captured text where it belongs and goes back to None. It is called before each
    // new capture, so an element whose end tag was left out is closed by the next one, and stray
    // spaces gathered outside a capture are cleared.
    const auto finish = [&] {
        switch (capture) {
        case Capture::None:
            break;
        case Capture::Heading:
            if (!outline.hasHeading) {
                outline.heading = text;
                outline.hasHeading = true;
            }
            break;
        case Capture::Paragraph:
            outline.paragraphs << text;
            break;
        case Capture::Cell:
            if (table) {
                // A cell may come without a <tr> before it; it then gets a row of its own.
                if (table->isEmpty())
                    table->append(QList<PageCell>());
                table->last().append(PageCell { cellHeader, text });
            }
            break;
        }
        capture = Capture::None;
        text.clear();
    };

    html::TagScanner scanner(html);
    html::Tag tag;
    qsizetype textFrom = 0;
    while (scanner.next(tag)) {
        if (capture != Capture::None && tag.begin > textFrom)
            text += decodeAttributeEntities(html.sliced(textFrom, tag.begin - textFrom));
        // The next text begins after the tag. Where the tag has a raw text end, the content up to
        // there is skipped too, and a tag that never closes takes the rest of the page with it.
        textFrom = tag.end < 0 ? html.size() : (tag.rawTextEnd >= 0 ? tag.rawTextEnd : tag.end);
        if (tag.kind != html::Tag::Kind::Start && tag.kind != html::Tag::Kind::End)
            continue;
        const QString name = tag.name.toString().toLower();
        const bool start = tag.kind == html::Tag::Kind::Start;
        if (start && name == u"meta"_s) {
            const html::Attribute *metaName = tag.attribute(u"name");
            const html::Attribute *content = tag.attribute(u"content");
            // The name is compared without regard to case, and the attribute values are cut from
            // the page by their offsets. With several such tags the last one counts.
            if (metaName && content && metaName->hasValue() && content->hasValue()
                && html.sliced(metaName->valueBegin, metaName->valueEnd - metaName->valueBegin)
                        .compare(u"generator", Qt::CaseInsensitive)
                    == 0)
                outline.generator
                    = decodeAttributeEntities(html.sliced(content->valueBegin, content->valueEnd - content->valueBegin))
                          .simplified();
        } else if (name == u"table"_s) {
            if (start) {
                // Only the outermost table opens an entry in the outline; a nested one merely puts
                // a space in the text of the cell around it.
                if (tableDepth++ == 0) {
                    finish();
                    outline.tables.append(QList<QList<PageCell>>());
                    table = &outline.tables.last();
                } else {
                    text += u' ';
                }
            } else if (tableDepth > 0 && --tableDepth == 0) {
                finish();
                table = nullptr;
            } else {
                text += u' ';
            }
        } else if (tableDepth > 1) {
            // A table inside a cell is read as that cell's text.
            if (name == u"br"_s || name == u"p"_s || name == u"td"_s || name == u"th"_s)
                text += u' ';
        } else if (name == u"tr"_s) {
            // Start and end tags both close the open cell, which covers pages that leave out </td>
            // or </tr>.
            finish();
            if (start && table)
                table->append(QList<PageCell>());
        } else if (name == u"td"_s || name == u"th"_s) {
            finish();
            if (start && table) {
                capture = Capture::Cell;
                cellHeader = name == u"th"_s;
            }
        } else if (capture == Capture::Cell) {
            // Has to come before the heading and paragraph branches: a <p> or <h3> inside a cell
            // must not end it. Breaks become spaces so that words on separate lines don't run
            // together.
            if (name == u"br"_s || name == u"p"_s)
                text += u' ';
        } else if (isHeadingName(name)) {
            finish();
            if (start)
                capture = Capture::Heading;
        } else if (name == u"p"_s) {
            finish();
            if (start)
                capture = Capture::Paragraph;
        } else if (name == u"br"_s) {
            text += u' ';
        } else if (name == u"div"_s || name == u"body"_s || name == u"html"_s || name == u"ul"_s || name == u"ol"_s
            || name == u"li"_s || name == u"blockquote"_s || name == u"pre"_s) {
            // These blocks end an open heading or paragraph but start no capture, so text standing
            // directly in a <div> is not part of the outline.
            finish();
        }
    }
    // Text after the last tag belongs to an element that was never closed; finish() below then
    // stores it.
    if (capture != Capture::None && textFrom < html.size())
        text += decodeAttributeEntities(html.sliced(textFrom));
    finish();
    return outline;
}

bool isNumber(const QString &text)
{
    // Accepts a row number as "12" or "12."; an empty cell is not a number, so it keeps its place
    // among the columns.
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty())
        return false;
    for (const QChar c : trimmed)
        if (!c.isDigit() && c != u'.')
            return false;
    return true;
}

enum class ColumnKind { Other, Word, Russian, Note };

// What a header cell names, in the words dictionaries head their columns
// with.
ColumnKind columnKind(const QString &header)
{
    const QString name = header.simplified().toLower();
    // Matches the beginning of the header, so "Перевод на русский" counts as well as "Перевод".
    const auto any = [&name](std::initializer_list<QStringView> starts) {
        return std::any_of(starts.begin(), starts.end(), [&name](QStringView start) { return name.startsWith(start); });
    };
    if (any({ u"перевод", u"значение", u"русск", u"russian", u"translation" }))
        return ColumnKind::Russian;
    if (any({ u"примечание", u"комментарий", u"note", u"comment" }))
        return ColumnKind::Note;
    // No column is chosen by this kind. It only tells dictionaryRowsOf that a first row written in
    // <td> cells is a header.
    if (name == u"№"_s || any({ u"слово", u"english", u"word", u"англ" }))
        return ColumnKind::Word;
    return ColumnKind::Other;
}

// A table's rows as dictionary rows: the columns headed "Перевод" (or
// "Значение ...", "Русский") and "Примечание" go to theirs, a first column
// of row numbers is dropped, the first other column is the English and the
// rest are joined into the note. Without such a header, the Russian is the
// last column. A header row is one of <th> cells, or a first row that names
// a column so (a word processor writes <td> and bold).
QList<DictionaryRow> dictionaryRowsOf(const QList<QList<PageCell>> &table)
{
    QList<DictionaryRow> rows;
    QStringList header;
    bool first = true;
    for (const QList<PageCell> &row : table) {
        if (row.isEmpty())
            continue;
        // Only the first row that has cells may be a header by its wording; further down, a word
        // such as "note" can be an entry.
        const bool wasFirst = std::exchange(first, false);
        const bool allHeader = std::all_of(row.cbegin(), row.cend(), [](const PageCell &cell) { return cell.header; });
        const bool namesColumns = wasFirst && std::any_of(row.cbegin(), row.cend(), [](const PageCell &cell) {
            return columnKind(cell.text) != ColumnKind::Other;
        });
        if (allHeader || namesColumns) {
            // A later row of <th> cells replaces the header, so the rows under it follow the new
            // columns.
            header.clear();
            for (const PageCell &cell : row)
                header << cell.text;
            continue;
        }
        // Found from the header alone, the first match winning. If the row is shorter than the
        // header and lacks that column, the field stays empty.
        int russianColumn = -1;
        int noteColumn = -1;
        for (int i = 0; i < header.size(); ++i) {
            const ColumnKind kind = columnKind(header.at(i));
            if (russianColumn < 0 && kind == ColumnKind::Russian)
                russianColumn = i;
            else if (noteColumn < 0 && kind == ColumnKind::Note)
                noteColumn = i;
        }
        // Without a header, the row "1", "cat", "[kæt]", "кот" takes the last cell as Russian,
        // drops "1", makes "cat" the English and puts "[kæt]" in the note. A single cell is not
        // taken as a translation.
        if (russianColumn < 0 && row.size() >= 2)
            russianColumn = int(row.size()) - 1;
        DictionaryRow out;
        QStringList others;
        for (int i = 0; i < row.size(); ++i) {
            const QString &text = row.at(i).text;
            if (i == russianColumn)
                out.russian = text;
            else if (i == noteColumn)
                out.note = text;
            else if (i == 0 && isNumber(text))
                continue;
            else
                others << text;
        }
        if (!others.isEmpty())
            out.english = others.takeFirst();
        // A transcription, a part of speech: kept with the note, in their
        // order.
        for (const QString &other : std::as_const(others)) {
            if (other.simplified().isEmpty())
                continue;
            // A note "домашняя" and a further column "[kæt]" become "домашняя; [kæt]".
            if (!out.note.isEmpty())
                out.note += u"; "_s;
            out.note += other;
        }
        rows << out;
    }
    return rows;
}

// A new lesson's page as it was made: no program but urok has saved it, and
// its only paragraph is the one asking to fill it in. What its table holds is
// looked at by each reader.
bool isUnfilledTemplate(const PageOutline &outline)
{
    // The test for no paragraphs is needed because all_of is true for an empty list; a page with
    // nothing asking to be filled in would otherwise pass as a template.
    return outline.generator.isEmpty() && !outline.paragraphs.isEmpty()
        && std::all_of(outline.paragraphs.cbegin(), outline.paragraphs.cend(),
            [](const QString &paragraph) { return paragraph.simplified().startsWith(unfilledTemplateMarker()); });
}

// Explains to the user why saving would lose the page's own layout, naming the program that made
// it when the page says so.
QString foreignReason(const PageOutline &outline)
{
    if (!outline.generator.isEmpty())
        return u"страницу сделал не редактор урока, а «%1»; таблица редактора заменила бы её целиком"_s.arg(
            outline.generator);
    return u"страницу написали или правили не в редакторе урока; таблица редактора заменила бы её целиком"_s;
}

} // namespace

QList<PageRefusal> dictionaryRefusals(const DictionaryPage &page)
{
    QList<PageRefusal> refusals;
    checkField(page.title, 0, PageField::Title, refusals);
    for (qsizetype i = 0; i < page.rows.size(); ++i) {
        const DictionaryRow &row = page.rows.at(i);
        // The row number is the one shown in the first column of the written table.
        checkField(row.english, int(i + 1), PageField::English, refusals);
        checkField(row.russian, int(i + 1), PageField::Russian, refusals);
        checkField(row.note, int(i + 1), PageField::Note, refusals);
    }
    return refusals;
}

QList<PageRefusal> translationRefusals(const TranslationPage &page)
{
    QList<PageRefusal> refusals;
    checkField(page.title, 0, PageField::Title, refusals);
    for (qsizetype i = 0; i < page.paragraphs.size(); ++i)
        checkField(page.paragraphs.at(i), int(i + 1), PageField::Paragraph, refusals);
    return refusals;
}

PageBytes dictionaryPageBytes(const DictionaryPage &page)
{
    PageBytes out;
    out.refusals = dictionaryRefusals(page);
    // Refused fields never reach the HTML; the caller gets the refusals and no page is built.
    if (out.ok())
        out.bytes = pageBytes(dictionaryHtml(page));
    return out;
}

PageBytes translationPageBytes(const TranslationPage &page)
{
    PageBytes out;
    out.refusals = translationRefusals(page);
    if (out.ok())
        out.bytes = pageBytes(translationHtml(page));
    return out;
}

DictionaryReading readDictionaryPage(QByteArrayView bytes)
{
    DictionaryReading reading;
    if (bytes.isEmpty())
        return reading;
    const QString html = decodePage(bytes);
    const PageOutline outline = outlineOf(html);

    DictionaryPage page;
    const QString &heading = outline.heading;
    // The size test keeps the length passed to sliced() from being negative. A heading of another
    // form leaves the title empty.
    if (heading.startsWith(dictionaryHeadingPrefix()) && heading.endsWith(dictionaryHeadingSuffix())
        && heading.size() >= dictionaryHeadingPrefix().size() + dictionaryHeadingSuffix().size())
        page.title = heading.sliced(dictionaryHeadingPrefix().size(),
            heading.size() - dictionaryHeadingPrefix().size() - dictionaryHeadingSuffix().size());
    for (const auto &table : outline.tables)
        page.rows += dictionaryRowsOf(table);

    // Compared before anything is simplified: double spaces or an empty row saved by the editor
    // must come back as they were, or its own page would seem foreign.
    const PageBytes again = dictionaryPageBytes(page);
    if (again.ok() && QByteArrayView(again.bytes) == bytes) {
        reading.page = page;
        return reading;
    }

    // What could be taken over, spaces as a browser shows them; rows
    // without a word or a translation are a table's empty lines.
    page.title = page.title.simplified();
    QList<DictionaryRow> rows;
    for (const DictionaryRow &row : std::as_const(page.rows)) {
        DictionaryRow simple { row.english.simplified(), row.russian.simplified(), row.note.simplified() };
        if (!simple.english.isEmpty() || !simple.russian.isEmpty())
            rows << simple;
    }
    page.rows = rows;
    reading.page = page;
    // Both tests are needed: once a row has been filled in by hand, the page is Foreign even if
    // the paragraph asking to fill it in is still there.
    if (rows.isEmpty() && isUnfilledTemplate(outline)) {
        reading.origin = PageOrigin::Unfilled;
        return reading;
    }
    reading.origin = PageOrigin::Foreign;
    reading.reason = foreignReason(outline);
    return reading;
}

TranslationReading readTranslationPage(QByteArrayView bytes)
{
    TranslationReading reading;
    if (bytes.isEmpty())
        return reading;
    const QString html = decodePage(bytes);
    const PageOutline outline = outlineOf(html);

    // Tables have no place in this page, so input containing one fails the comparison below and
    // goes on to the takeover.
    TranslationPage page { outline.heading, outline.paragraphs };
    const PageBytes again = translationPageBytes(page);
    if (again.ok() && QByteArrayView(again.bytes) == bytes) {
        reading.page = page;
        return reading;
    }

    // A table (a new lesson's, a hand-made one) has the translation in the
    // last cell of each row; elsewhere each paragraph is one, and a
    // paragraph asking to fill the page in is none.
    page.title = page.title.simplified();
    QStringList paragraphs;
    bool fromTables = false;
    for (const auto &table : outline.tables)
        for (const QList<PageCell> &row : table) {
            // A row of one cell has no original beside it, and a last cell in <th> is a heading,
            // so neither gives a translation.
            if (row.size() < 2 || row.last().header)
                continue;
            // One usable row is enough to leave the paragraphs outside the tables unread. Empty
            // last cells are kept as empty paragraphs, so those after them keep their order
            // number.
            fromTables = true;
            paragraphs << row.last().text.simplified();
        }
    if (!fromTables)
        for (const QString &paragraph : outline.paragraphs) {
            const QString simple = paragraph.simplified();
            if (!simple.isEmpty() && !simple.startsWith(unfilledTemplateMarker()))
                paragraphs << simple;
        }
    // True also for an empty list, so a template counts as unfilled both when its table has only
    // blank cells and when nothing was collected.
    const bool empty = std::all_of(
        paragraphs.cbegin(), paragraphs.cend(), [](const QString &paragraph) { return paragraph.isEmpty(); });
    reading.page = { page.title, paragraphs };
    if (empty && isUnfilledTemplate(outline)) {
        reading.origin = PageOrigin::Unfilled;
        return reading;
    }
    reading.origin = PageOrigin::Foreign;
    reading.reason = foreignReason(outline);
    return reading;
}

} // namespace urok
