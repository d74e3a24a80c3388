#include "console/LessonCheck.h"

#include "console/NewLesson.h"
#include "exercises/AnswerKey.h"
#include "exercises/Cards.h"
#include "exercises/GrammarHunt.h"
#include "exercises/TeacherPasswords.h"
#include "io/LineFile.h"
#include "io/TextCodec.h"
#include "pages/PageBounds.h"
#include "pages/PageFiles.h"
#include "pages/PageHtml.h"
#include "pages/PageLinks.h"
#include "reading/LessonText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace urok {

namespace {

using Severity = LessonFinding::Severity;
using namespace Qt::Literals::StringLiterals;

// "1 ошибка", "2 ошибки", "5 ошибок".
QString countOf(qsizetype n, QStringView one, QStringView few, QStringView many)
{
    const qsizetype tens = n % 100;
    const qsizetype units = n % 10;
    const QStringView word = (tens >= 11 && tens <= 14) ? many
        : units == 1                                    ? one
        : (units >= 2 && units <= 4)                    ? few
                                                        : many;
    return QString::number(n) + u' ' + word.toString();
}

// " (всего таких строк: 3)" when there is more than the first.
QString andMore(qsizetype count, QStringView what)
{
    return count > 1 ? u" (всего %1: %2)"_s.arg(what).arg(count) : QString();
}

// What a finding quotes from a file, with every control character written
// out ("\r", "\x01"), so that a finding stays on its one line and shows the
// author what is there.
QString printable(const QString &text)
{
    const auto isControl = [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c))
            out += c;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c.unicode() < 0x100)
            out += u"\\x"_s + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            out += u"\\u"_s + QString::number(c.unicode(), 16);
    }
    return out;
}

// Line n (from 1) holds position `at`: LF alone ends a line for the reader.
int lineAt(QStringView text, qsizetype at)
{
    return int(text.first(at).count(u'\n')) + 1;
}

int lineAtByte(QByteArrayView bytes, qsizetype at)
{
    return int(bytes.first(at).count('\n')) + 1;
}

int lineCount(QByteArrayView bytes)
{
    int n = 0;
    for (LineReader reader(bytes); !reader.atEnd(); reader.nextRaw())
        ++n;
    return n;
}

bool isAscii(QByteArrayView bytes, qsizetype *firstOther = nullptr)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (uchar(bytes[i]) >= 0x80) {
            if (firstOther)
                *firstOther = i;
            return false;
        }
    }
    return true;
}

// A page's link or the file of an image or style sheet it shows.
struct Reference
{
    enum class Kind { Link, Image, StyleSheet };
    Kind kind = Kind::Link;
    QString value; // the attribute's value, entities decoded
    int line = 0;
};

QString decodeEntities(const QString &value)
{
    if (!value.contains(u'&'))
        return value;
    static const QRegularExpression entity(u"&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|quot|apos|lt|gt);"_s);
    QString out;
    qsizetype copied = 0;
    for (QRegularExpressionMatchIterator it = entity.globalMatch(value); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(value).sliced(copied, m.capturedStart() - copied);
        const QString name = m.captured(1);
        if (name == u"amp")
            out += u'&';
        else if (name == u"quot")
            out += u'"';
        else if (name == u"apos")
            out += u'\'';
        else if (name == u"lt")
            out += u'<';
        else if (name == u"gt")
            out += u'>';
        else {
            const bool hex = name.size() > 1 && (name.at(1) == u'x' || name.at(1) == u'X');
            bool ok = false;
            const uint code = (hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10));
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t character = code;
                out += QString::fromUcs4(&character, 1);
            }
        }
        copied = m.capturedEnd();
    }
    out += QStringView(value).sliced(copied);
    return out;
}

// The references of a page's text, as a browser meets them: tags outside
// comments, scripts and style blocks.
QList<Reference> pageReferences(const QString &html)
{
    QList<Reference> references;
    const qsizetype n = html.size();
    qsizetype pos = 0;
    // Line numbers counted as the scan goes, so a long page stays one pass.
    int line = 1;
    qsizetype counted = 0;
    while ((pos = html.indexOf(u'<', pos)) >= 0) {
        if (QStringView(html).sliced(pos).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(u"-->"_s, pos + 4);
            if (end < 0)
                break;
            pos = end + 3;
            continue;
        }
        qsizetype i = pos + 1;
        while (i < n && html.at(i).isLetterOrNumber())
            ++i;
        const QString tag = html.mid(pos + 1, i - pos - 1).toLower();
        if (tag.isEmpty()) { // "</p>", "<!DOCTYPE ...>", a bare "<"
            pos = i;
            continue;
        }
        std::vector<std::pair<QString, QString>> attributes;
        while (i < n) {
            while (i < n && (html.at(i).isSpace() || html.at(i) == u'/'))
                ++i;
            if (i >= n || html.at(i) == u'>')
                break;
            const qsizetype nameStart = i;
            while (i < n && !html.at(i).isSpace() && html.at(i) != u'=' && html.at(i) != u'>' && html.at(i) != u'/')
                ++i;
            const QString name = html.mid(nameStart, i - nameStart).toLower();
            while (i < n && html.at(i).isSpace())
                ++i;
            QString value;
            if (i < n && html.at(i) == u'=') {
                ++i;
                while (i < n && html.at(i).isSpace())
                    ++i;
                if (i < n && (html.at(i) == u'"' || html.at(i) == u'\'')) {
                    const qsizetype close = html.indexOf(html.at(i), i + 1);
                    const qsizetype end = close < 0 ? n : close;
                    value = html.mid(i + 1, end - i - 1);
                    i = close < 0 ? n : close + 1;
                } else {
                    const qsizetype start = i;
                    while (i < n && !html.at(i).isSpace() && html.at(i) != u'>')
                        ++i;
                    value = html.mid(start, i - start);
                }
            }
            if (!name.isEmpty())
                attributes.emplace_back(name, decodeEntities(value));
        }
        auto attribute = [&attributes](QStringView name) -> std::optional<QString> {
            for (const auto &[key, value] : attributes) {
                if (key == name)
                    return value;
            }
            return std::nullopt;
        };
        line += int(QStringView(html).sliced(counted, pos - counted).count(u'\n'));
        counted = pos;
        auto add = [&](Reference::Kind kind, QStringView name) {
            if (const std::optional<QString> value = attribute(name))
                references.append({ kind, value->trimmed(), line });
        };
        if (tag == u"a" || tag == u"area")
            add(Reference::Kind::Link, u"href");
        else if (tag == u"img")
            add(Reference::Kind::Image, u"src");
        else if (tag == u"body" || tag == u"table" || tag == u"tr" || tag == u"td" || tag == u"th")
            add(Reference::Kind::Image, u"background");
        else if (tag == u"link" && attribute(u"rel").value_or(QString()).contains(u"stylesheet"_s, Qt::CaseInsensitive))
            add(Reference::Kind::StyleSheet, u"href");

        pos = i;
        if (tag == u"script" || tag == u"style") {
            const qsizetype end = html.indexOf(u"</"_s + tag, pos, Qt::CaseInsensitive);
            pos = end < 0 ? n : end;
        }
    }
    return references;
}

// Why a linked file cannot be shown: "файла нет", or the reader's reason
// ("не обычный файл", "файл больше 16 МБ").
QString absence(const FileResult &status)
{
    return status.code == FileResult::Code::Missing ? u"файла нет"_s : status.reason;
}

class Checker
{
public:
    Checker(const QString &lessonDir, const LessonFiles &files)
        : m_dir(lessonDir)
        , m_files(keepingTemplates(files))
    {
    }

    QList<LessonFinding> run()
    {
        checkFileNameCase();
        checkLessonText();
        for (int category = 1; category <= 5; ++category)
            checkAnswerKey(category);
        checkList(CardList::Questions);
        checkList(CardList::Sentences);
        checkPages();
        checkPasswords();
        checkUnfilledTemplates();
        return m_findings;
    }

private:
    QString nameOf(const QString &path) const { return QDir(m_dir).relativeFilePath(path); }
    QString pathOf(const QString &name) const { return lessonFilePath(m_dir, name); }

    void add(Severity severity, const QString &file, int line, const QString &message)
    {
        m_findings.append({ printable(file), line, severity, printable(message) });
    }
    void error(const QString &file, int line, const QString &message) { add(Severity::Error, file, line, message); }
    void warning(const QString &file, int line, const QString &message) { add(Severity::Warning, file, line, message); }

    // A file of the lesson's list; its absence is an error.
    std::optional<QByteArray> readRequired(const QString &name, const QString &role, qint64 maxBytes = MaxLineFileBytes)
    {
        QByteArray bytes;
        const FileResult result = m_files.read(pathOf(name), bytes, maxBytes);
        if (result.code == FileResult::Code::Missing) {
            error(name, 0, u"нет файла (%1)"_s.arg(role));
            return std::nullopt;
        }
        if (!result.ok()) {
            error(name, 0, u"файл не читается: %1"_s.arg(result.reason));
            return std::nullopt;
        }
        return bytes;
    }

    void checkLineEnds(const QString &file, QStringView text)
    {
        int firstLf = 0, firstCr = 0;
        qsizetype lfs = 0, crs = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
                if (lfs++ == 0)
                    firstLf = lineAt(text, i);
            } else if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) {
                if (crs++ == 0)
                    firstCr = lineAt(text, i);
            }
        }
        if (lfs > 0)
            error(file, firstLf, u"строка кончается одиночным LF, а нужно CR LF"_s + andMore(lfs, u"таких строк"));
        if (crs > 0)
            error(file, firstCr,
                u"одиночный CR вместо CR LF: программа не считает его концом строки и оставляет в тексте"_s
                    + andMore(crs, u"одиночных CR"));
    }

    // Every lesson file but urok.ini is Windows-1251. UTF-8 passes that byte
    // by byte, yet its Russian letters show as "Р°Р±" in the program.
    void checkCp1251(const QString &file, QByteArrayView bytes)
    {
        if (!isValidCp1251(bytes)) {
            int first = 0;
            uchar firstByte = 0;
            qsizetype count = 0;
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                if (!isValidCp1251(bytes.sliced(i, 1)) && count++ == 0) {
                    first = lineAtByte(bytes, i);
                    firstByte = uchar(bytes[i]);
                }
            }
            error(file, first,
                u"байт 0x%1 не входит в кодировку Windows-1251"_s.arg(
                    QString::number(firstByte, 16).toUpper().rightJustified(2, u'0'))
                    + andMore(count, u"таких байтов"));
            return;
        }
        qsizetype firstOther = 0;
        if (isAscii(bytes, &firstOther))
            return;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(bytes);
        if (!utf8.hasError())
            error(file, lineAtByte(bytes, firstOther),
                u"файл, похоже, сохранён в UTF-8, а не в Windows-1251: русские буквы будут искажены"_s);
    }

    // tt.dll, the keys and the lists.
    void checkLineFile(const QString &file, QByteArrayView bytes)
    {
        checkCp1251(file, bytes);
        checkLineEnds(file, decodeCp1251(bytes));
    }

    // Lessons made on Windows may spell a name in another case; the program
    // finds such a file, but only one spelling can be meant.
    void checkFileNameCase()
    {
        for (const QString &name : lessonFileNames()) {
            const LessonFileLookup lookup = findLessonFile(m_dir, name);
            if (lookup.caseDiffers)
                warning(nameOf(lookup.path), 0,
                    u"имя отличается от «%1» только регистром; программа читает этот файл, но лучше назвать его точно"_s
                        .arg(name));
            else if (lookup.ambiguous())
                warning(name, 0,
                    u"несколько имён отличаются от «%1» только регистром (%2); ни одно не читается, оставьте одно"_s
                        .arg(name, lookup.spellings.join(u", "_s)));
        }
    }

    void checkLessonText()
    {
        const QString name = QString::fromLatin1(LessonTextFileName);
        const std::optional<QByteArray> bytes = readRequired(name, u"текст урока; без него программа не запускается"_s);
        if (!bytes)
            return;
        checkLineFile(name, *bytes);
        const int lines = lineCount(*bytes);
        if (lines == 0) {
            error(name, 0, u"файл пуст: в тексте урока нет даже заголовка"_s);
            return;
        }
        auto text = std::make_unique<SharedState>();
        if (!readLessonText(*bytes, *text).ok()) {
            error(name, SharedState::MaxWords + 1,
                u"в файле %1, а программа читает не больше %2: с таким текстом она не запустится"_s
                    .arg(countOf(lines, u"строка", u"строки", u"строк"))
                    .arg(SharedState::MaxWords));
            return;
        }
        m_text = std::move(text);
    }

    void checkAnswerKey(int category)
    {
        const QString path = answerKeyPath(m_dir, category);
        const QString name = QFileInfo(path).fileName();
        // "настройка" writes no key through a link; a link out of the lesson
        // also takes the key from a file the lesson does not hold.
        if (const QString target = m_files.linkTarget(path); !target.isEmpty()) {
            if (!isInsideDirectory(target, m_dir))
                error(name, 0,
                    u"ссылка на «%1» вне папки урока: ключ берётся оттуда, а записать его кнопкой «настройка» нельзя"_s
                        .arg(QDir::toNativeSeparators(target)));
            else
                warning(name, 0,
                    u"ссылка на «%1»: записать ключ кнопкой «настройка» нельзя, программа не пишет через ссылки"_s.arg(
                        nameOf(target)));
        }
        const std::optional<QByteArray> bytes
            = readRequired(name, u"ключ задания 4, категория «%1»"_s.arg(huntCategoryName(category)));
        if (!bytes)
            return;
        checkLineFile(name, *bytes);
        auto key = std::make_unique<AnswerKeyEntries>();
        if (!readAnswerKey(*bytes, *key)) {
            error(name, 0, u"файл пуст: нет даже строки заголовка"_s);
            return;
        }
        const int entries = lineCount(*bytes) - 1;
        const int wordCount = m_text ? m_text->WordCount : -1;
        if (m_text && entries != wordCount + 1) {
            error(name, entries > wordCount + 1 ? wordCount + 3 : 0,
                u"%1, а нужно %2: по одной на каждую метку от 0 до %3 (в tt.dll %4)"_s
                    .arg(countOf(entries, u"запись", u"записи", u"записей"))
                    .arg(wordCount + 1)
                    .arg(wordCount)
                    .arg(countOf(wordCount, u"строка", u"строки", u"строк")));
        }

        const int stored = qMin(entries, int(key->size()));
        int firstBad = -1;
        qsizetype bad = 0;
        for (int k = 0; k < stored; ++k) {
            const QString &entry = (*key)[size_t(k)];
            if (entry != u"1" && entry != u"0" && bad++ == 0)
                firstBad = k;
        }
        if (bad > 0) {
            const QString &entry = (*key)[size_t(firstBad)];
            const QString what = entry.isEmpty() ? u"пуста"_s : u"— «%1»"_s.arg(entry);
            error(name, firstBad + 2,
                u"запись метки %1 %2, а нужна 1 или 0"_s.arg(firstBad).arg(what) + andMore(bad, u"таких записей"));
        }

        if (stored > 0 && (*key)[0] == u"1")
            error(name, 2, u"отмечена метка 0: это пустая метка перед заголовком, её не видно и не отметить"_s);

        // Labels past the text do not exist; without a text, every entry counts.
        const int lastLabel = m_text ? qMin(wordCount, stored - 1) : stored - 1;
        bool marksSomething = false;
        for (int k = 1; k <= lastLabel; ++k) {
            if ((*key)[size_t(k)] != u"1")
                continue;
            marksSomething = true;
            if (!m_text)
                continue;
            const QString &word = m_text->Words[size_t(k - 1)];
            if (word == u"#")
                error(name, k + 2, u"отмечена метка %1 — пустая метка абзаца («#» в строке %1 tt.dll)"_s.arg(k));
            else if (word.isEmpty())
                error(name, k + 2, u"отмечена метка %1 — пустая метка (строка %1 tt.dll пуста)"_s.arg(k));
        }
        if (!marksSomething)
            warning(name, 0, u"ключ ничего не отмечает: в задании 4 по этой категории верных слов не будет"_s);
    }

    void checkList(CardList list)
    {
        const bool questions = list == CardList::Questions;
        const QString name = cardFileName(list);
        const std::optional<QByteArray> bytes
            = readRequired(name, questions ? u"вопросы задания 2"_s : u"предложения задания 3"_s);
        if (!bytes)
            return;
        checkLineFile(name, *bytes);
        CardItems items;
        if (!readCardItems(*bytes, items).ok()) {
            error(name, 0, u"файл пуст: нет даже строки заголовка"_s);
            return;
        }

        // Every item a draw can pick must be there.
        const int drawable = qMin(qMax(firstPickRange(list), secondPickRange(list)), SharedState::ListSize);
        QStringList empty;
        int firstEmpty = 0;
        for (int n = 1; n <= drawable; ++n) {
            if (items[size_t(n - 1)].isEmpty()) {
                if (empty.isEmpty())
                    firstEmpty = n;
                empty << QString::number(n);
            }
        }
        if (!empty.isEmpty()) {
            const QString needed = questions ? countOf(drawable, u"вопрос", u"вопроса", u"вопросов")
                                             : countOf(drawable, u"предложение", u"предложения", u"предложений");
            error(name, firstEmpty + 1,
                u"нужно %1 (выпасть может любой из номеров 1–%2), а заполнено %3; пустые номера: %4"_s.arg(needed)
                    .arg(drawable)
                    .arg(drawable - empty.size())
                    .arg(empty.join(u", "_s)));
        }

        const int lastRead = SharedState::ListSize + 1;
        int line = 0, firstExtra = 0;
        qsizetype extra = 0;
        for (LineReader reader(*bytes); !reader.atEnd();) {
            ++line;
            if (!trimSpaces(reader.next()).isEmpty() && line > lastRead && extra++ == 0)
                firstExtra = line;
        }
        if (extra > 0)
            error(name, firstExtra,
                u"строка не пуста, а программа читает только строки 1–%1 (заголовок и %2 пунктов)"_s.arg(lastRead).arg(
                    SharedState::ListSize)
                    + andMore(extra, u"непустых строк после %1-й"_s.arg(lastRead)));
    }

    void checkPageEncoding(const QString &file, QByteArrayView bytes)
    {
        const QByteArray charset = declaredCharset(bytes);
        const QByteArray lower = charset.toLower();
        if (charset.isEmpty()) {
            warning(
                file, 0, u"страница не объявляет кодировку (<meta charset>); программа читает её как Windows-1251"_s);
        } else if (lower != "windows-1251" && lower != "cp1251" && lower != "x-cp1251") {
            QStringDecoder probe(charset.constData());
            if (!probe.isValid()) {
                warning(file, 0,
                    u"объявлена неизвестная кодировка «%1»; программа читает страницу как Windows-1251"_s.arg(
                        QString::fromLatin1(charset)));
            } else {
                // Another charset, as declared: the view decodes it so.
                const QString whole = probe.decode(bytes);
                if (probe.hasError()) {
                    int line = 0;
                    if (!lower.startsWith("utf-16") && !lower.startsWith("utf-32")) {
                        const QList<QByteArray> lines = bytes.toByteArray().split('\n');
                        for (qsizetype i = 0; i < lines.size() && line == 0; ++i) {
                            QStringDecoder one(charset.constData());
                            const QString text = one.decode(lines.at(i));
                            if (one.hasError())
                                line = int(i) + 1;
                        }
                    }
                    error(file, line, u"байты не в объявленной кодировке %1"_s.arg(QString::fromLatin1(charset)));
                }
                return;
            }
        }
        checkCp1251(file, bytes);
    }

    void checkPages()
    {
        const struct
        {
            const char *name;
            QString role;
        } pages[] = {
            { DictionaryPage, u"словарь новых слов, окно «Словарь»"_s },
            { TranslationPage, u"верный перевод текста, окно «Верный перевод текста»"_s },
            { InfinitivePage, u"таблица грамматики, кнопка «Infinitive»"_s },
            { GerundPage, u"таблица грамматики, кнопка «Gerund»"_s },
            { ParticiplePage, u"таблица грамматики, кнопка «Participle»"_s },
            { PassiveVoicePage, u"таблица грамматики, кнопка «Passive Voice»"_s },
            { ActiveVoicePage, u"таблица грамматики, кнопка «Active Voice»"_s },
        };
        QStringList queue;
        for (const auto &page : pages)
            queue << pathOf(QString::fromLatin1(page.name));
        QSet<QString> seen(queue.cbegin(), queue.cend());
        // Pages of the lesson that these link to are lesson pages too.
        for (qsizetype i = 0; i < queue.size(); ++i) {
            const QString path = queue.at(i);
            const QString name = nameOf(path);
            const std::optional<QByteArray> bytes = readRequired(name,
                i < qsizetype(std::size(pages)) ? pages[i].role : u"страница, на которую ведёт ссылка"_s, MaxPageBytes);
            if (!bytes)
                continue;
            checkPageEncoding(name, *bytes);
            const QString html = decodePage(*bytes);
            checkLineEnds(name, html);
            checkPageBounds(name, path, *bytes);
            for (const Reference &reference : pageReferences(html)) {
                if (reference.kind == Reference::Kind::Link) {
                    const QString target = checkLink(name, path, reference);
                    if (!target.isEmpty() && !seen.contains(target)) {
                        seen.insert(target);
                        queue << target;
                    }
                } else {
                    checkResource(name, path, reference);
                }
            }
        }
    }

    // What the page window changes to lay a page out in reasonable time:
    // tables nested too deep and sizes beyond bounds are warnings, since the
    // page still shows all its text; a picture beyond the page's pixel
    // budget is an error, like a missing one, since it is not shown at all.
    void checkPageBounds(const QString &file, const QString &page, const QByteArray &bytes)
    {
        PageBoundsReport bounds;
        pageHtml(bytes, &bounds);
        if (bounds.flattenedTables > 0)
            warning(file, bounds.firstFlattenedLine,
                u"таблицы вложены друг в друга на %1 уровней, а окно страниц показывает не больше %2: "
                u"более глубокие показаны без рамок, текстом подряд"_s.arg(bounds.deepestTable)
                        .arg(MaxTableNesting)
                    + andMore(bounds.flattenedTables, u"таких таблиц"));
        if (bounds.leftOutElements > 0)
            warning(file, bounds.firstLeftOutLine,
                u"элементы вложены друг в друга на %1 уровней, а окно страниц показывает не больше %2: "
                u"более глубокие показаны без своего оформления, текстом подряд"_s.arg(bounds.deepestElement)
                        .arg(MaxElementDepth)
                    + andMore(bounds.leftOutElements, u"таких элементов"));
        if (bounds.clampedValues > 0)
            warning(file, bounds.firstClampedLine,
                u"«%1»: окно страниц ограничивает поля и промежутки ячеек до %2 пикселей, рамки до %3, ширину и "
                u"высоту до %4 пикселей или %5 %"_s.arg(bounds.firstClamped.simplified())
                        .arg(MaxCellSpacingPx)
                        .arg(MaxBorderPx)
                        .arg(MaxLengthPx)
                        .arg(MaxPercent)
                    + andMore(bounds.clampedValues, u"таких значений"));

        PageImageBudget budget;
        QSet<QString> seen;
        for (const Reference &reference : pageReferences(decodePage(bytes))) {
            if (reference.kind != Reference::Kind::Image || reference.value.isEmpty())
                continue;
            const QString picture = pageResourceFile(QUrl(reference.value), page);
            if (picture.isEmpty() || seen.contains(picture) || !m_files.status(picture, MaxResourceBytes).ok())
                continue;
            seen.insert(picture);
            QByteArray head;
            if (!m_files.read(picture, head, MaxResourceBytes).ok())
                continue;
            const QSize size = pictureHeaderSize(head);
            if (!size.isValid() || budget.admit(picture, size))
                continue;
            const qint64 megapixels = MaxPagePixels / (1024 * 1024);
            error(file, reference.line,
                qint64(size.width()) * size.height() > MaxPagePixels
                    ? u"картинка «%1» (%2×%3) не будет показана: окно страниц показывает картинки не больше %4 "
                      u"мегапикселей"_s.arg(reference.value)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(megapixels)
                    : u"картинка «%1» (%2×%3) не будет показана: вместе с предыдущими картинки страницы больше %4 "
                      u"мегапикселей"_s.arg(reference.value)
                          .arg(size.width())
                          .arg(size.height())
                          .arg(megapixels));
        }
    }

    // Returns the lesson page a link shows, when it is there.
    QString checkLink(const QString &file, const QString &page, const Reference &reference)
    {
        const QUrl link(reference.value);
        const PageLink target = resolvePageLink(link, page, m_dir);
        switch (target.action) {
        case PageLink::Action::ShowAnchor:
        case PageLink::Action::OpenInBrowser:
            return {};
        case PageLink::Action::ShowPage: {
            const FileResult status = m_files.status(target.page, MaxPageBytes);
            if (status.ok())
                return target.page;
            error(file, reference.line, u"ссылка на «%1»: %2"_s.arg(reference.value, absence(status)));
            return {};
        }
        case PageLink::Action::Ignore:
            break;
        }
        if (reference.value.isEmpty())
            return {};
        const QString scheme = link.scheme().toLower();
        const QUrl resolved = QUrl::fromLocalFile(page).resolved(link);
        if ((scheme.isEmpty() || scheme == u"file") && !link.path().isEmpty() && isLocalFileUrl(resolved)) {
            // Never opened, so its size does not matter.
            const FileResult status
                = m_files.status(QDir::cleanPath(resolved.toLocalFile()), std::numeric_limits<qint64>::max());
            if (!status.ok())
                error(file, reference.line, u"ссылка на «%1»: %2"_s.arg(reference.value, absence(status)));
            else
                warning(file, reference.line,
                    u"ссылка на «%1» не откроется: окно показывает только страницы .htm и .html из папки урока"_s.arg(
                        reference.value));
            return {};
        }
        warning(file, reference.line,
            u"ссылка «%1» не откроется: окно открывает только страницы урока и адреса http и https"_s.arg(
                reference.value));
        return {};
    }

    void checkResource(const QString &file, const QString &page, const Reference &reference)
    {
        if (reference.value.isEmpty())
            return;
        const QString what = reference.kind == Reference::Kind::Image ? u"картинка"_s : u"таблица стилей"_s;
        const QUrl url(reference.value);
        if (url.scheme().compare(u"data"_s, Qt::CaseInsensitive) == 0)
            return;
        // As the view loads it: relative to the page, from this computer only.
        const QUrl target = url.isRelative() ? QUrl::fromLocalFile(page).resolved(url) : url;
        if (!isLocalFileUrl(target)) {
            warning(file, reference.line,
                u"%1 «%2» не будет показана: окно страниц берёт файлы только с этого компьютера"_s.arg(
                    what, reference.value));
            return;
        }
        const QString path = QDir::cleanPath(target.toLocalFile());
        if (const FileResult status = m_files.status(path, MaxResourceBytes); !status.ok())
            error(file, reference.line, u"%1 «%2»: %3"_s.arg(what, reference.value, absence(status)));
        else if (!isInsideDirectory(path, m_dir))
            warning(file, reference.line,
                u"%1 «%2» лежит вне папки урока: на другом компьютере её не будет"_s.arg(what, reference.value));
    }

    void checkPasswords()
    {
        const QString name = u"urok.ini"_s;
        const QString path = pathOf(name);
        QByteArray bytes;
        const FileResult read = m_files.read(path, bytes, MaxLineFileBytes);
        if (read.code == FileResult::Code::Missing) {
            warning(name, 0,
                u"нет файла: у урока нет своих паролей учителя, действуют только заданные через "
                u"urok --set-password"_s);
            return;
        }
        if (!read.ok()) {
            warning(name, 0, u"файл не читается: %1"_s.arg(read.reason));
            return;
        }
        // Read as the program reads it, from the bytes.
        const PasswordFile ini = parsePasswordFile(bytes);
        if (ini.demo && !m_files.isSampleLesson(m_dir)) {
            warning(name, 0,
                u"пароли-образцы (demo=true) действуют только в уроке-образце программы: у этого урока нет "
                u"паролей, пока учитель не задаст свои через urok --set-password"_s);
            return;
        }
        for (const PasswordKind kind : { PasswordKind::Translation, PasswordKind::Task4 }) {
            const QString key = passwordSettingsKey(kind);
            const QString password = kind == PasswordKind::Translation ? u"пароль перевода"_s : u"пароль задания 4"_s;
            const std::optional<QString> &value = ini.value(kind);
            const std::optional<HashCost> cost = value ? argon2idCost(*value) : std::nullopt;
            if (!value)
                warning(name, 0, u"не задан %1 (ключ %2)"_s.arg(password, key));
            else if (cost && !isAcceptedHashCost(*cost))
                warning(name, 0,
                    u"%1 (ключ %2): хэш с недопустимыми параметрами (память %3 КБ, проходов %4, потоков %5; "
                    u"допустимо %6–%7 КБ, %8–%9 прохода, 1 поток) не принимается"_s.arg(password, key)
                        .arg(cost->memoryKiB)
                        .arg(cost->passes)
                        .arg(cost->lanes)
                        .arg(HashCostLimits::MinMemoryKiB)
                        .arg(HashCostLimits::MaxMemoryKiB)
                        .arg(HashCostLimits::MinPasses)
                        .arg(HashCostLimits::MaxPasses));
            else if (!isWellFormedPasswordHash(*value))
                warning(name, 0, u"%1 (ключ %2) записан не в виде хэша Argon2id и не принимается"_s.arg(password, key));
        }
    }

    // What --new-lesson wrote for the author to replace, still there: the
    // lesson runs, but shows the instructions to the student.
    void checkUnfilledTemplates()
    {
        const QString marker = unfilledTemplateMarker();
        for (const char *list : { QuestionFileName, SentenceFileName }) {
            const QString name = QString::fromLatin1(list);
            const auto kept = m_templates.constFind(pathOf(name));
            if (kept == m_templates.cend())
                continue; // reported with the list itself
            const QByteArray &bytes = *kept;
            // "1–10, 12": runs of item numbers.
            QStringList items;
            int firstLine = 0, line = 0, runStart = 0, runEnd = 0;
            const auto closeRun = [&] {
                if (runStart > 0)
                    items << (runStart == runEnd ? QString::number(runStart) : u"%1–%2"_s.arg(runStart).arg(runEnd));
            };
            for (LineReader reader(bytes); !reader.atEnd();) {
                ++line;
                const QString text = trimSpaces(reader.next());
                if (line < 2 || line > SharedState::ListSize + 1 || !text.startsWith(marker))
                    continue;
                if (firstLine == 0)
                    firstLine = line;
                if (runStart > 0 && runEnd == line - 2) {
                    runEnd = line - 1;
                    continue;
                }
                closeRun();
                runStart = runEnd = line - 1;
            }
            closeRun();
            if (!items.isEmpty())
                warning(name, firstLine,
                    u"не заполнено: в пунктах %1 ещё подсказка шаблона «%2 …»; впишите вместо неё свой текст"_s.arg(
                        items.join(u", "_s), marker));
        }
        for (const char *page : { DictionaryPage, TranslationPage }) {
            const QString name = QString::fromLatin1(page);
            const auto kept = m_templates.constFind(pathOf(name));
            if (kept == m_templates.cend())
                continue;
            const QString html = decodePage(*kept);
            const qsizetype at = html.indexOf(u'>' + marker);
            if (at >= 0)
                warning(name, lineAt(html, at),
                    u"не заполнено: страница ещё шаблон (абзац «%1 …»); заполните её таблицу и удалите этот абзац"_s
                        .arg(marker));
        }
    }

    // The files as given, keeping the bytes of the four files that may still
    // be templates: every file is read once.
    LessonFiles keepingTemplates(const LessonFiles &files)
    {
        LessonFiles keeping = files;
        keeping.read = [this, read = files.read](const QString &path, QByteArray &bytes, qint64 maxBytes) {
            const FileResult result = read(path, bytes, maxBytes);
            if (result.ok()) {
                for (const char *name : { QuestionFileName, SentenceFileName, DictionaryPage, TranslationPage }) {
                    if (path == pathOf(QString::fromLatin1(name)))
                        m_templates.insert(path, bytes);
                }
            }
            return result;
        };
        return keeping;
    }

    const QString m_dir;
    QHash<QString, QByteArray> m_templates; // kept by keepingTemplates
    const LessonFiles m_files;
    QList<LessonFinding> m_findings;
    // tt.dll as the program reads it; empty when it could not be read.
    std::unique_ptr<SharedState> m_text;
};

} // namespace

QString LessonFiles::symbolicLinkTarget(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymbolicLink() ? info.symLinkTarget() : QString();
}

bool LessonFiles::isRunningProgramsSample(const QString &lessonDir)
{
    return QCoreApplication::instance() && isSampleLessonDirectory(lessonDir, QCoreApplication::applicationDirPath());
}

QList<LessonFinding> checkLesson(const QString &lessonDir, const LessonFiles &files)
{
    return Checker(QDir(lessonDir).absolutePath(), files).run();
}

FileResult lessonDirectoryReadable(const QString &lessonDir)
{
    const QFileInfo info(lessonDir);
    if (!info.exists() && isLostInEncoding(lessonDir))
        return FileResult::failure(
            FileResult::Code::Unreadable, u"имя папки не записывается в кодировке файловой системы"_s);
    if (!info.exists())
        return FileResult::failure(FileResult::Code::Missing, u"папки нет"_s);
    if (!info.isDir())
        return FileResult::failure(FileResult::Code::Unreadable, u"это файл, а не папка"_s);
    if (!info.isReadable() || !info.isExecutable())
        return FileResult::failure(FileResult::Code::Unreadable, u"нет прав на чтение папки"_s);
    return FileResult::success();
}

QString findingLine(const LessonFinding &finding)
{
    QString line = finding.file;
    if (finding.line > 0)
        line += u':' + QString::number(finding.line);
    line += finding.isError() ? u": ошибка: "_s : u": предупреждение: "_s;
    return line + finding.message;
}

QString checkSummaryLine(const QString &lessonDir, const QList<LessonFinding> &findings)
{
    qsizetype errors = 0;
    for (const LessonFinding &finding : findings)
        errors += finding.isError() ? 1 : 0;
    const qsizetype warnings = findings.size() - errors;
    const QString errorPart = errors > 0 ? countOf(errors, u"ошибка", u"ошибки", u"ошибок") : u"ошибок нет"_s;
    const QString warningPart = warnings > 0
        ? countOf(warnings, u"предупреждение", u"предупреждения", u"предупреждений")
        : u"предупреждений нет"_s;
    return u"Проверка урока %1: %2, %3."_s.arg(printable(QDir::toNativeSeparators(lessonDir)), errorPart, warningPart);
}

int runLessonCheck(const QString &lessonDir, QTextStream &out, QTextStream &errors)
{
    const QString dir = QDir(lessonDir).absolutePath();
    const FileResult readable = lessonDirectoryReadable(dir);
    if (!readable.ok()) {
        errors << "urok: папка урока " << printable(QDir::toNativeSeparators(dir))
               << " не читается: " << readable.reason << Qt::endl;
        return 2;
    }
    const QList<LessonFinding> findings = checkLesson(dir);
    bool failed = false;
    for (const LessonFinding &finding : findings) {
        out << findingLine(finding) << '\n';
        failed |= finding.isError();
    }
    out << checkSummaryLine(dir, findings) << Qt::endl;
    return failed ? 1 : 0;
}

} // namespace urok
