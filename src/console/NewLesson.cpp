#include "console/NewLesson.h"

#include "console/ConsoleText.h"
#include "console/TeacherText.h"
#include "io/DocumentText.h"
#include "io/FileAccess.h"
#include "io/LessonFileNames.h"
#include "io/TextCodec.h"
#include "io/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>

#include <functional>

#ifndef Q_OS_WIN
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Q_INIT_RESOURCE must be used outside any namespace; the templates live in
// a static library, whose resources are linked only when asked for.
static void loadNewLessonTemplates()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(newlesson);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

// The program reads no more lines of tt.dll.
constexpr int MaxLessonLines = 1000;
// Both list templates have this many numbered lines. Their wording tells slots 1 to 10 from slots
// 11 to 15, so the 10 in those loops has to be kept in step with this count.
constexpr int QuestionSlots = 15;
constexpr int DictionaryRows = 20;

// How a refusal names the text's parts: the place of a column of a line
// (both from 0 and 1), and a text with no words.
struct TextPlaces
{
    std::function<QString(qsizetype line, int column)> place;
    QString empty;
};

// A paragraph's first words, to show which one is meant.
constexpr int StartWords = 6;

QString startOf(const QStringList &words)
{
    QString start = words.mid(0, StartWords).join(u' ');
    if (words.size() > StartWords)
        start += u" …"_s;
    return start;
}

QByteArray cp1251Lines(const QStringList &lines)
{
    // CR LF follows the last line as well, and an empty string becomes a bare CR LF, which is how
    // the answer keys get their empty header.
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += encodeCp1251(line);
        bytes += "\r\n";
    }
    return bytes;
}

// The two pages' templates, built into the program (console/templates/,
// UTF-8 with LF). A page's %1 is the lesson's title, %2 the mark of a part
// left to fill in, %3 its rows; a row's %1 is its number, %2 (translation)
// the paragraph's first words. Each is filled in one pass, so a title that
// holds "%2" stays as typed.
QString pageTemplate(const char *name)
{
    loadNewLessonTemplates();
    QFile file(u":/urok/new-lesson/"_s + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString escapeHtml(const QString &text)
{
    return text.toHtmlEscaped();
}

QByteArray pageBytes(const QString &html)
{
    // The lesson's pages are Windows-1251 with CR LF, like its other files.
    QString crlf = html;
    // The html must come with bare LF: a CR LF already in it would turn into CR CR LF.
    crlf.replace(u"\n"_s, u"\r\n"_s);
    return encodeCp1251(crlf);
}

QByteArray dictionaryTemplate(const QString &title)
{
    const QString row = pageTemplate("dictionary-row.htm");
    QString rows;
    for (int n = 1; n <= DictionaryRows; ++n)
        rows += row.arg(n);
    return pageBytes(pageTemplate("dictionary.htm").arg(escapeHtml(title), unfilledTemplateMarker(), rows));
}

// One row per paragraph, beginning with its first words, so that the author
// sees which translation goes where.
QByteArray translationTemplate(const QString &title, const QList<QStringList> &paragraphs)
{
    const QString row = pageTemplate("translation-row.htm");
    QString rows;
    for (qsizetype i = 0; i < paragraphs.size(); ++i)
        rows += row.arg(QString::number(i + 1), escapeHtml(startOf(paragraphs.at(i))));
    return pageBytes(pageTemplate("translation.htm").arg(escapeHtml(title), unfilledTemplateMarker(), rows));
}

QByteArray questionsTemplate(const QString &title)
{
    // The heading takes the first line, so question n stands on line n + 1 and the file has 16
    // lines.
    QStringList lines { u"Вопросы к тексту «%1»"_s.arg(title) };
    for (int n = 1; n <= QuestionSlots; ++n)
        lines << (n <= 10 ? u"%1 вопрос %2 к тексту, по-английски (в задании 2 выпадают вопросы 1–10)"_s
                          : u"%1 вопрос %2 к тексту, по-английски (запасной: в задании 2 не выпадает)"_s)
                     .arg(unfilledTemplateMarker())
                     .arg(n);
    return cp1251Lines(lines);
}

QByteArray sentencesTemplate()
{
    // Laid out like questionsTemplate, but without the text's title, so the bytes are the same for
    // every lesson.
    QStringList lines { u"Предложения для перевода на английский язык"_s };
    for (int n = 1; n <= QuestionSlots; ++n)
        lines << (n <= 10 ? u"%1 предложение %2 по-русски, для перевода на английский (выпадает первым или вторым)"_s
                          : u"%1 предложение %2 по-русски, для перевода на английский (выпадает только вторым)"_s)
                     .arg(unfilledTemplateMarker())
                     .arg(n);
    return cp1251Lines(lines);
}

// Why the system would refuse `path` for its length, or nothing: a name
// in it longer than the file system takes, or the whole path (with the
// longest name of a lesson file after it, for a folder) longer than the
// system takes. Said before anything else would take it for missing.
QString tooLong(const QString &path, bool isFolder)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const auto shortened = [](const QString &name) { return name.size() > 40 ? name.left(40) + u"…"_s : name; };
    qsizetype longestInside = 0;
    if (isFolder) {
        for (const QString &name : lessonFileNames())
            longestInside = qMax(longestInside, name.size() + 1);
    }
#ifdef Q_OS_WIN
    // With the long-path prefix Qt uses, a path may hold 32767 UTF-16
    // units, each name 255.
    constexpr qsizetype NameMax = 255;
    constexpr qsizetype PathMax = 32767;
    const auto length = [](const QString &text) { return text.size(); };
    const auto units = [](qsizetype n) { return countOf(n, u"знак", u"знака", u"знаков"); };
#else
    // Bytes of the file system's encoding; the limit of a name is the file
    // system's, asked of the deepest folder that is there.
    QString existing = absolute;
    while (!QFileInfo(existing).isDir() && existing != QDir::rootPath())
        existing = QFileInfo(existing).path();
    const long asked = ::pathconf(QFile::encodeName(existing).constData(), _PC_NAME_MAX);
    const qsizetype NameMax = asked > 0 ? qsizetype(asked) : NAME_MAX;
    constexpr qsizetype PathMax = PATH_MAX - 1;
    const auto length = [](const QString &text) { return QFile::encodeName(text).size(); };
    const auto units = [](qsizetype n) { return countOf(n, u"байт", u"байта", u"байт"); };
#endif
    const QString what = isFolder ? u"папки"_s : u"файла"_s;
    for (const QString &name : absolute.split(u'/', Qt::SkipEmptyParts)) {
        if (length(name) > NameMax)
            return u"имя «%1» в пути %2 слишком длинное: %3, а файловая система допускает не больше %4"_s.arg(
                printable(shortened(name)), what, units(length(name)), units(NameMax));
    }
    // A folder's files must fit too.
    if (length(absolute) > PathMax - longestInside)
        return u"путь %1 %2 слишком длинный: %3, а система допускает не больше %4%5"_s.arg(what,
            printable(shortened(QDir::toNativeSeparators(absolute))), units(length(absolute)),
            units(PathMax - longestInside), isFolder ? u", чтобы в ней поместились пути файлов урока"_s : QString());
#ifndef Q_OS_WIN
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(absolute).constData(), &st) != 0 && errno == ENAMETOOLONG)
        return u"путь %1 %2 длиннее, чем допускает система"_s.arg(
            isFolder ? u"папки"_s : u"файла"_s, printable(shortened(QDir::toNativeSeparators(absolute))));
#endif
    return {};
}

bool standsThere(const QString &path)
{
    const QFileInfo info(path);
    // exists follows a link and is false when its target is gone; isSymLink catches that case, so
    // the name still counts as taken.
    return info.exists() || info.isSymLink();
}

// The names of lesson files that `directory` holds already, in any case.
QStringList lessonFilesIn(const QString &directory)
{
    QStringList found;
    // When the lookup lists spellings, those are reported, so that the refusal names them as
    // found. Otherwise the path itself is tested, and a link without a target counts too.
    for (const QString &name : lessonFileNames()) {
        const LessonFileLookup lookup = findLessonFile(directory, name);
        if (lookup.caseDiffers || !lookup.spellings.isEmpty())
            found << lookup.spellings;
        else if (standsThere(lookup.path))
            found << name;
    }
    return found;
}

QString shellQuoted(const QString &path)
{
#ifdef Q_OS_WIN
    // cmd.exe and PowerShell both take double quotes, which no Windows path
    // holds; single ones are letters to cmd.exe.
    static const QRegularExpression plain(u"^[A-Za-z0-9_.:\\\\~+-]+$"_s);
    if (plain.match(path).hasMatch())
        return path;
    // cmd.exe has no way to write a control character: written out, to be
    // seen at least.
    return u'"' + printable(path) + u'"';
#else
    static const QRegularExpression plain(u"^[A-Za-z0-9_./~+-]+$"_s);
    if (plain.match(path).hasMatch())
        return path;
    if (printable(path) != path) {
        // Control characters stay on the line only written out: $'...'
        // (bash, zsh, ksh and POSIX sh) reads them back.
        QString quoted = u"$'"_s;
        for (const QChar c : path) {
            if (printable(QString(c)) == QString(c)) {
                if (c == u'\\' || c == u'\'')
                    quoted += u'\\';
                quoted += c;
                continue;
            }
            for (const char byte : QFile::encodeName(QString(c)))
                quoted += u"\\x"_s + QString::number(uchar(byte), 16).rightJustified(2, u'0');
        }
        return quoted + u'\'';
    }
    QString quoted = path;
    quoted.replace(u"'"_s, u"'\\''"_s);
    return u"'"_s + quoted + u"'"_s;
#endif
}

// createNewLesson looks these up in the sample lesson and writes them under these names, whatever
// path the lookup gives. Their order here is the order they are written in.
const char *const GrammarPages[] = { InfinitivePage, GerundPage, ParticiplePage, ActiveVoicePage, PassiveVoicePage };

NewLessonPlan planFromLines(
    const QStringList &lines, const TextPlaces &places, const QList<NewLessonFile> &grammarPages);

} // namespace

QString decodeTeacherText(QByteArrayView bytes)
{
    // Notepad's "Unicode" is UTF-16 with a BOM; no lesson file is.
    if (const Utf16Text utf16 = utf16Of(bytes); utf16.bom)
        return decodeUtf16(bytes, utf16);
    // Read as the lesson's own files are, whichever editor saved it.
    return decodeTextFile(bytes);
}

NewLessonPlan planNewLesson(QByteArrayView text, const QList<NewLessonFile> &grammarPages)
{
    if (const Utf16Text utf16 = utf16Of(text); utf16.isUtf16()) {
        NewLessonPlan refused;
        bool whole = true;
        if (!utf16.bom)
            refused.refusal = u"текст, похоже, в кодировке %1 без метки порядка байтов (BOM); программа читает текст "
                              u"в UTF-8 или Windows-1251, а UTF-16 — только с этой меткой: сохраните его заново в "
                              u"UTF-8 (в Блокноте: «Сохранить как», кодировка UTF-8)"_s.arg(utf16.name());
        else if (decodeUtf16(text, utf16, &whole); !whole)
            refused.refusal
                = u"текст в кодировке %1 обрывается на половине знака (в файле нечётное число байтов): он обрезан "
                  u"или это не текст; сохраните его заново"_s.arg(utf16.name());
        if (!refused.ok())
            return refused;
    }
    const QStringList lines = teacherTextLines(decodeTeacherText(text));
    const TextPlaces places { [](qsizetype line, int column) {
                                 return u"строка %1, столбец %2"_s.arg(line + 1).arg(column);
                             },
        u"в файле нет текста: он пуст или в нём одни пробелы и пустые строки"_s };
    return planFromLines(lines, places, grammarPages);
}

NewLessonPlan planNewLessonFromDocument(const QStringList &paragraphs, const QList<NewLessonFile> &grammarPages)
{
    // As a plain text has it: each paragraph a line, an empty line after
    // each, so that every paragraph that has words is one of the lesson.
    // The teacher knows the paragraphs they can see: those with words,
    // counted from the title.
    QStringList lines;
    QList<int> shownNumber;
    int shown = 0;
    for (const QString &paragraph : paragraphs) {
        if (!lineWords(paragraph).isEmpty())
            ++shown;
        lines << paragraph << QString();
        shownNumber << shown << shown;
    }
    const TextPlaces places { [&](qsizetype line, int column) {
                                 return u"абзац %1 («%2»), знак %3"_s.arg(shownNumber.at(line))
                                     .arg(startOf(lineWords(lines.at(line))))
                                     .arg(column);
                             },
        u"в документе нет текста: он пуст или в нём одни пробелы и пустые абзацы"_s };
    return planFromLines(lines, places, grammarPages);
}

namespace {

NewLessonPlan planFromLines(
    const QStringList &lines, const TextPlaces &places, const QList<NewLessonFile> &grammarPages)
{
    NewLessonPlan plan;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<BadCharacter> bad = badCharacters(lines.at(i));
        if (!bad.isEmpty()) {
            plan.refusal = places.place(i, bad.first().column) + u": "_s + bad.first().what;
            return plan;
        }
    }

    // The title is the first line with words; the paragraphs follow it.
    qsizetype titleLine = 0;
    while (titleLine < lines.size() && lineWords(lines.at(titleLine)).isEmpty())
        ++titleLine;
    if (titleLine == lines.size()) {
        plan.refusal = places.empty;
        return plan;
    }
    plan.title = lineWords(lines.at(titleLine)).join(u' ');
    for (qsizetype i = titleLine + 1; i < lines.size(); ++i) {
        if (const int column = paragraphMarkColumn(lines.at(i)); column > 0) {
            plan.refusal = places.place(i, column) + u": "_s + paragraphMarkWord();
            return plan;
        }
    }
    const QList<QStringList> paragraphs = textParagraphs(lines.mid(titleLine + 1));
    const QStringList lessonText = lessonTextLines(plan.title, paragraphs);
    for (const QStringList &paragraph : paragraphs)
        plan.words += int(paragraph.size());
    plan.paragraphs = int(paragraphs.size());
    plan.lines = int(lessonText.size());
    if (plan.lines > MaxLessonLines) {
        plan.refusal = u"из текста получилось бы %1 в tt.dll (заголовок, %2 и по строке «#» на каждый из %3), а "
                       u"программа читает не больше %4; сократите текст на %5"_s
                           .arg(countOf(plan.lines, u"строка", u"строки", u"строк"),
                               countOf(plan.words, u"слово", u"слова", u"слов"),
                               countOf(plan.paragraphs, u"абзаца", u"абзацев", u"абзацев"))
                           .arg(MaxLessonLines)
                           .arg(countOf(plan.lines - MaxLessonLines, u"слово", u"слова", u"слов"));
        return plan;
    }

    plan.files.append({ QString::fromLatin1(LessonTextFileName), cp1251Lines(lessonText) });
    // An empty header and a 0 for every label 0 to WordCount: Task 4 runs,
    // and the author marks each key with --author.
    QStringList key { QString() };
    for (int label = 0; label <= plan.lines; ++label)
        key << u"0"_s;
    const QByteArray keyBytes = cp1251Lines(key);
    for (int category = 1; category <= 5; ++category)
        plan.files.append({ answerKeyFileName(category), keyBytes });
    plan.files.append({ QString::fromLatin1(QuestionFileName), questionsTemplate(plan.title) });
    plan.files.append({ QString::fromLatin1(SentenceFileName), sentencesTemplate() });
    plan.files.append({ QString::fromLatin1(DictionaryPage), dictionaryTemplate(plan.title) });
    plan.files.append({ QString::fromLatin1(TranslationPage), translationTemplate(plan.title, paragraphs) });
    plan.files << grammarPages;
    return plan;
}

} // namespace

NewLessonOutcome createNewLesson(const QString &directory, const QString &textFile, const QString &sampleDir)
{
    // The sample's pages and every lesson file of the folder are looked up
    // ignoring case: each folder listed once.
    const FolderListings listings;
    NewLessonOutcome outcome;
    const QString dir = QDir::cleanPath(QDir(directory).absolutePath());
    outcome.directory = dir;
    const auto refuse = [&outcome](const QString &why) {
        outcome.code = NewLessonOutcome::Code::Refused;
        outcome.message = u"Урок не создан: "_s + why + u'.';
        return outcome;
    };
    const QString textName = printable(QDir::toNativeSeparators(textFile));
    if (const QString why = tooLong(textFile, false); !why.isEmpty())
        return refuse(u"файл с текстом не читается: "_s + why);
    if (const QString why = tooLong(dir, true); !why.isEmpty())
        return refuse(why);

    // Read to the bound of a document, pictures and all; a plain text is
    // then held to that of every line file.
    QByteArray text;
    const FileResult read = readWholeFile(textFile, text, MaxDocumentBytes);
    if (!read.ok())
        return refuse(u"файл с текстом %1 не читается: %2"_s.arg(textName, read.reason));
    const DocumentText document = readDocumentText(text);
    switch (document.code) {
    case DocumentText::Code::Foreign:
        return refuse(textName + u" — "_s + document.reason);
    case DocumentText::Code::Unreadable:
        return refuse(textName + u": "_s + document.reason);
    case DocumentText::Code::NotADocument:
        if (text.size() > MaxLineFileBytes) {
            if (const FileResult plain = regularFileStatus(textFile, MaxLineFileBytes); !plain.ok())
                return refuse(u"файл с текстом %1 не читается: %2"_s.arg(textName, plain.reason));
        }
        break;
    case DocumentText::Code::Ok:
        break;
    }

    if (sampleDir.isEmpty())
        return refuse(u"не найден урок-образец, из которого берутся таблицы грамматики"_s);
    QList<NewLessonFile> grammar;
    for (const char *page : GrammarPages) {
        const QString path = findLessonFile(sampleDir, QString::fromLatin1(page)).path;
        QByteArray bytes;
        const FileResult pageRead = readWholeFile(path, bytes, MaxPageBytes);
        if (!pageRead.ok())
            return refuse(u"таблица грамматики урока-образца %1 не читается: %2"_s.arg(
                printable(QDir::toNativeSeparators(path)), pageRead.reason));
        grammar.append({ QString::fromLatin1(page), bytes });
    }

    outcome.plan
        = document.ok() ? planNewLessonFromDocument(document.paragraphs, grammar) : planNewLesson(text, grammar);
    if (!outcome.plan.ok())
        return refuse(textName + u": "_s + outcome.plan.refusal);

    // A name may hold any character but '/': written out, it stays on its line.
    const QString dirName = printable(QDir::toNativeSeparators(dir));
    const QFileInfo info(dir);
    bool made = false;
    if (standsThere(dir)) {
        if (!info.isDir())
            return refuse(u"%1 — не папка"_s.arg(dirName));
        const QStringList present = lessonFilesIn(dir);
        if (!present.isEmpty())
            return refuse(u"в папке %1 уже есть файлы урока (%2); новый урок ничего не перезаписывает, выберите "
                          u"пустую папку"_s.arg(dirName, present.join(u", "_s)));
    } else {
        const QFileInfo parent(info.absolutePath());
        if (!parent.isDir())
            return refuse(u"нет папки %1, в которой создаётся папка урока"_s.arg(
                printable(QDir::toNativeSeparators(parent.absoluteFilePath()))));
        if (!QDir().mkdir(dir)) {
            outcome.code = NewLessonOutcome::Code::WriteFailed;
            outcome.message = u"Урок не создан: папка %1 не создаётся."_s.arg(dirName);
            return outcome;
        }
        made = true;
    }

    QStringList written;
    for (const NewLessonFile &file : std::as_const(outcome.plan.files)) {
        const QString path = QDir(dir).filePath(file.name);
        // Something may have appeared there meanwhile; it stays as it is.
        FileResult result = standsThere(path)
            ? FileResult::failure(FileResult::Code::Unwritable, u"файл с таким именем уже есть"_s)
            : writeFileAtomically(path, file.bytes);
        if (!result.ok()) {
            for (const QString &done : std::as_const(written))
                QFile::remove(done);
            if (made)
                QDir().rmdir(dir);
            outcome.code = NewLessonOutcome::Code::WriteFailed;
            outcome.message = u"Урок не создан: файл %1 не записан: %2. Записанное удалено."_s.arg(
                printable(QDir::toNativeSeparators(path)), result.reason);
            return outcome;
        }
        written << path;
    }
    outcome.code = NewLessonOutcome::Code::Created;
    outcome.message = u"Урок «%1» создан в папке %2: в tt.dll %3 (заголовок, %4, %5)."_s.arg(outcome.plan.title,
        dirName, countOf(outcome.plan.lines, u"строка", u"строки", u"строк"),
        countOf(outcome.plan.words, u"слово", u"слова", u"слов"),
        countOf(outcome.plan.paragraphs, u"абзац", u"абзаца", u"абзацев"));
    return outcome;
}

QString newLessonNextSteps(const NewLessonOutcome &outcome)
{
    const QString dir = shellQuoted(QDir::toNativeSeparators(outcome.directory));
    const QString ini = shellQuoted(QDir::toNativeSeparators(QDir(outcome.directory).filePath(u"urok.ini"_s)));
    return u"Дальше:\n"
           u"  1. Задайте пароли учителя (для перевода и для задания 4): urok --settings %3 --set-password "
           u"translation и urok --settings %3 --set-password task4 (они останутся в папке урока), или в окне "
           u"«Настройки учителя»: urok %2 --teacher-settings. Пароли из ваших настроек или общего файла действуют "
           u"прежде них; без паролей перевод и проверка задания 4 не открываются, а ключи не отметить.\n"
           u"  2. Впишите вопросы к тексту в vop.dll и предложения для перевода в predloj.dll: по одному в строке, "
           u"вместо строк «%1 …»; текстовый редактор может сохранить их в UTF-8 или в Windows-1251.\n"
           u"  3. Заполните словарь slovar1.htm и перевод translate.htm (их можно открыть в текстовом процессоре и "
           u"сохранить как веб-страницу); таблицы грамматики взяты из урока-образца, их можно поправить.\n"
           u"  4. Отметьте ключи задания 4: urok %2 --author, отметьте слова одной категории, «настройка» и кнопка "
           u"категории; так для всех пяти.\n"
           u"  5. Проверьте урок: urok --check-lesson %2\n"_s.arg(unfilledTemplateMarker(), dir, ini);
}

int runNewLesson(
    const QString &directory, const QString &textFile, const QString &sampleDir, QTextStream &out, QTextStream &errors)
{
    const NewLessonOutcome outcome = createNewLesson(directory, textFile, sampleDir);
    // There is no default, so a compiler can warn when a new code is not handled here.
    switch (outcome.code) {
    case NewLessonOutcome::Code::Created:
        out << outcome.message << '\n' << newLessonNextSteps(outcome) << Qt::flush;
        return 0;
    case NewLessonOutcome::Code::Refused:
        errors << "urok: " << outcome.message << Qt::endl;
        return 2;
    case NewLessonOutcome::Code::WriteFailed:
        break;
    }
    errors << "urok: " << outcome.message << Qt::endl;
    return 1;
}

} // namespace urok
