/*
 * Turns text typed by a teacher into the lesson form of one word a line and back, and finds what
 * that form cannot hold. On the way in, the text goes through teacherTextLines, textParagraphs and
 * lessonTextLines in that order; lessonTextParagraphs leads back. badCharacters and
 * paragraphMarkColumn only inspect a line, and the conversions do not call them, so a caller has
 * to run these checks itself.
 */
#include "console/TeacherText.h"

#include "io/TextCodec.h"

#include <QRegularExpression>
#include <QSet>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

// Whether Windows-1251 has the character; its 128 upper bytes are looked up
// once, so a long text costs a set look-up per letter.
bool inCp1251(char32_t c)
{
    if (c < 0x80)
        return true;
    // Filled on the first call and only read afterwards. Asking the codec byte by byte keeps the
    // set in step with what decodeCp1251 can produce.
    static const QSet<char32_t> upper = [] {
        QSet<char32_t> set;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char b = char(byte);
            if (!isValidCp1251(QByteArrayView(&b, 1)))
                continue;
            const QString decoded = decodeCp1251(QByteArrayView(&b, 1));
            if (decoded.size() == 1 && decoded.at(0) != QChar::ReplacementCharacter)
                set.insert(decoded.at(0).unicode());
        }
        return set;
    }();
    return upper.contains(c);
}

bool isControl(char32_t c)
{
    // The second range stops short of U+00A0, so a no-break space is no control character and is
    // left to inCp1251.
    return (c < 0x20 && c != u'\t') || (c >= 0x7F && c < 0xA0);
}

QString codePoint(char32_t c)
{
    // Pads to four digits but cuts nothing: 7 gives U+0007, and 0x1F600 gives U+1F600.
    return u"U+"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
}

} // namespace

QStringList teacherTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines << text.mid(start, i - start);
        // Takes CR LF as one end: in "a\r\nb" the CR closes "a", the LF is skipped and the next
        // line starts at offset 3. Without this an empty line would appear and split the
        // paragraph.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A line end at the very end of the text adds no empty line after it; empty lines further up
    // are kept, as textParagraphs needs them.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QStringList lineWords(const QString &line)
{
    static const QRegularExpression separators(u"[ \t]+"_s);
    // Dropping empty parts makes a line of nothing but spaces and tabs give an empty list, which
    // textParagraphs takes as a paragraph break.
    return line.split(separators, Qt::SkipEmptyParts);
}

QList<QStringList> textParagraphs(const QStringList &lines)
{
    QList<QStringList> paragraphs;
    bool inParagraph = false;
    for (const QString &line : lines) {
        const QStringList words = lineWords(line);
        if (words.isEmpty()) {
            inParagraph = false;
            continue;
        }
        // A paragraph is opened only when words arrive, so several blank lines in a row, or blank
        // lines at either end, make no empty paragraph.
        if (!inParagraph)
            paragraphs.append(QStringList());
        paragraphs.last() << words;
        inParagraph = true;
    }
    return paragraphs;
}

QStringList lessonTextLines(const QString &title, const QList<QStringList> &paragraphs)
{
    // Title "T" with the paragraphs "a b" and "c" gives the lines T, #, a, b, #, c.
    QStringList lines { title };
    for (const QStringList &paragraph : paragraphs)
        lines << u"#"_s << paragraph;
    return lines;
}

QStringList lessonTextParagraphs(const QStringList &lines)
{
    QStringList paragraphs;
    QStringList words;
    const auto endParagraph = [&] {
        // The "#" right after the title, or two in a row, closes nothing and adds no empty
        // paragraph.
        if (!words.isEmpty())
            paragraphs << words.join(u' ');
        words.clear();
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i) == u"#")
            endParagraph();
        else if (!lines.at(i).isEmpty())
            words << lines.at(i);
    }
    // No "#" follows the last paragraph, so it is closed here.
    endParagraph();
    return paragraphs;
}

QList<BadCharacter> badCharacters(QStringView line)
{
    QList<BadCharacter> found;
    int column = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        ++column;
        // Taken before i moves past a pair. For "a", an emoji and "b", the columns are 1, 2, 3 and
        // the offsets 0, 1, 3.
        const qsizetype offset = i;
        char32_t c = line[i].unicode();
        // Half a pair standing alone keeps its own value, which is not in Windows-1251, and so is
        // reported below.
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line[i], line[i + 1]);
            ++i;
        }
        if (isControl(c))
            found.append({ column, offset,
                u"управляющий символ %1; в тексте урока могут быть только буквы, цифры, знаки, пробелы и табуляции"_s
                    .arg(codePoint(c)) });
        else if (!inCp1251(c))
            found.append({ column, offset,
                u"символа «%1» (%2) нет в кодировке Windows-1251, в которой программа читает урок; уберите или "
                u"замените его"_s.arg(QString::fromUcs4(&c, 1), codePoint(c)) });
    }
    return found;
}

int paragraphMarkColumn(QStringView line)
{
    int column = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A surrogate pair counts once, to agree with the columns of badCharacters.
        if (!line[i].isLowSurrogate())
            ++column;
        const bool starts = i == 0 || line[i - 1] == u' ' || line[i - 1] == u'\t';
        const bool ends = i + 1 == line.size() || line[i + 1] == u' ' || line[i + 1] == u'\t';
        // Only a "#" standing alone counts: "5 # 6" gives 3, while "#5" and "##" give 0.
        if (line[i] == u'#' && starts && ends)
            return column;
    }
    return 0;
}

QString paragraphMarkWord()
{
    return u"слово «#»: в тексте урока строка «#» означает новый абзац, и на месте этого слова начался бы абзац; "
           u"абзацы в тексте разделяет пустая строка, а «#» припишите к соседнему слову (например «#5») или замените "
           u"знаком «№»"_s;
}

} // namespace urok
