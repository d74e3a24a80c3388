#include "console/LessonCheck.h"

#include "console/ConsoleText.h"
#include "console/LessonCheckRun.h"
#include "console/NewLesson.h"
#include "console/PageCheck.h"
#include "exercises/AnswerKey.h"
#include "exercises/Cards.h"
#include "exercises/GrammarHunt.h"
#include "io/LessonFileNames.h"
#include "io/LineFile.h"
#include "io/TextEncoding.h"
#include "pages/PageFiles.h"
#include "pages/PageHtml.h"
#include "pages/PageLinks.h"
#include "reading/LessonText.h"
#include "teacher/TeacherPasswords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <optional>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

int lineCount(QByteArrayView bytes)
{
    int n = 0;
    for (LineReader reader(bytes); !reader.atEnd(); reader.nextRaw())
        ++n;
    return n;
}

// The lesson's line files, its passwords and what --new-lesson left to fill
// in; the pages are PageCheck's.
class Checker
{
public:
    Checker(const QString &lessonDir, const LessonFiles &files)
        : m_run(lessonDir, keepingTemplates(files))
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
        readLessonSettings();
        checkLessonPages(m_run);
        checkPasswords();
        checkUnfilledTemplates();
        return m_run.findings();
    }

private:
    QString nameOf(const QString &path) const { return m_run.nameOf(path); }
    QString pathOf(const QString &name) const { return m_run.pathOf(name); }
    void error(const QString &file, int line, const QString &message) { m_run.error(file, line, message); }
    void warning(const QString &file, int line, const QString &message) { m_run.warning(file, line, message); }
    void info(const QString &file, int line, const QString &message) { m_run.info(file, line, message); }
    std::optional<QByteArray> readRequired(const QString &name, const QString &role)
    {
        return m_run.readRequired(name, role);
    }

    // tt.dll, the keys and the lists.
    void checkLineFile(const QString &file, QByteArrayView bytes)
    {
        m_run.checkLineFileEncoding(file, bytes);
        m_run.checkLineEnds(file, decodeTextFile(bytes));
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

    // Read ahead of the pages, which may name it as a picture, so that it
    // is read once; told of after them.
    void readLessonSettings()
    {
        QByteArray bytes;
        const FileResult read = m_run.read(pathOf(u"urok.ini"_s), bytes, MaxLineFileBytes);
        m_ini = read.ok() ? parsePasswordFile(bytes) : PasswordFile();
        m_ini.read = read;
    }

    void checkPasswords()
    {
        const QString name = u"urok.ini"_s;
        const QString path = pathOf(name);
        const PasswordFile &ini = m_ini;
        const FileResult &read = ini.read;
        if (read.code == FileResult::Code::Missing) {
            warning(name, 0,
                u"нет файла: у урока нет своих паролей учителя, действуют только заданные через "
                u"urok --set-password"_s);
        } else if (!read.ok()) {
            warning(name, 0, u"файл не читается: %1"_s.arg(read.reason));
        } else if (ini.demo && !m_files.isSampleLesson(m_dir)) {
            warning(name, 0,
                u"пароли-образцы (demo=true) действуют только в уроке-образце программы: у этого урока нет "
                u"паролей, пока учитель не задаст свои через urok --set-password"_s);
        } else {
            checkHashes(name, ini);
        }
        checkPasswordOrigins(name, path, ini);
    }

    void checkHashes(const QString &name, const PasswordFile &ini)
    {
        for (const PasswordKind kind : { PasswordKind::Translation, PasswordKind::Task4 }) {
            const QString key = passwordSettingsKey(kind);
            const QString password = passwordNameInRussian(kind);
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

    // Where a run of this lesson takes each password from: the system file
    // and the teacher's file come before the lesson's own.
    void checkPasswordOrigins(const QString &name, const QString &path, const PasswordFile &ini)
    {
        PasswordSettings lookUp = m_files.passwordLookUp(m_dir);
        lookUp.lessonFile = path;
        lookUp.lessonIsSample = m_files.isSampleLesson(m_dir);
        const PasswordFileReader read
            = [&path, &ini](const QString &file) { return file == path ? ini : readPasswordFile(file); };
        for (const PasswordKind kind : { PasswordKind::Translation, PasswordKind::Task4 }) {
            const QString password = passwordNameInRussian(kind);
            const QList<PasswordSource> sources = passwordSources(lookUp, kind, read);
            const PasswordOrigin origin = passwordOrigin(sources);
            // Set nowhere: the lesson's own file has been warned of above.
            if (!origin.deciding) {
                QStringList consulted;
                for (const PasswordSource &source : sources)
                    consulted << (source.role == PasswordSource::Role::Lesson
                            ? u"urok.ini урока"_s
                            : printable(QDir::toNativeSeparators(source.path)));
                info(name, 0,
                    u"%1 для этого урока не задан ни в одном файле (%2): ни одна запись не будет принята"_s.arg(
                        password, consulted.join(u", "_s)));
                continue;
            }
            const PasswordSource &deciding = *origin.deciding;
            const QString from = deciding.role == PasswordSource::Role::Lesson
                ? u"urok.ini урока"_s
                : printable(QDir::toNativeSeparators(deciding.path));
            if (deciding.state == PasswordSource::State::Holds)
                info(name, 0, u"%1 для этого урока берётся из %2"_s.arg(password, from));
            else if (deciding.role != PasswordSource::Role::Lesson)
                warning(name, 0,
                    u"%1 для этого урока не принимается: его решает файл %2, а он %3"_s.arg(password, from,
                        deciding.state == PasswordSource::State::Unreadable
                            ? u"не читается (%1)"_s.arg(deciding.reason)
                            : u"хранит его не в виде хэша с допустимыми параметрами"_s));
            if (deciding.demo)
                warning(name, 0, demoPasswordNotice(kind));
            for (const PasswordSource &hidden : origin.hidden) {
                if (hidden.role == PasswordSource::Role::Lesson)
                    warning(name, 0, u"%1 урока не действует: его перекрывает %2"_s.arg(password, from));
            }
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

    QHash<QString, QByteArray> m_templates; // kept by keepingTemplates
    LessonCheckRun m_run;
    const QString &m_dir = m_run.dir();
    const LessonFiles &m_files = m_run.files(); // reading through keepingTemplates
    // tt.dll as the program reads it; empty when it could not be read.
    std::unique_ptr<SharedState> m_text;
    PasswordFile m_ini; // the lesson's own urok.ini, as read by readLessonSettings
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

PasswordSettings LessonFiles::defaultPasswordLookUp(const QString &lessonDir)
{
    return PasswordSettings::forLesson(lessonDir);
}

QList<LessonFinding> checkLesson(const QString &lessonDir, const LessonFiles &files)
{
    // Every missing file is looked up ignoring case; a folder of many files
    // is listed once for all of them.
    const FolderListings listings;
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
    line += finding.isError() ? u": ошибка: "_s : finding.isInfo() ? u": сведения: "_s : u": предупреждение: "_s;
    return line + finding.message;
}

QString checkSummaryLine(const QString &lessonDir, const QList<LessonFinding> &findings)
{
    qsizetype errors = 0, warnings = 0;
    for (const LessonFinding &finding : findings) {
        errors += finding.isError() ? 1 : 0;
        warnings += finding.severity == LessonFinding::Severity::Warning ? 1 : 0;
    }
    const QString errorPart = errors > 0 ? countOf(errors, u"ошибка", u"ошибки", u"ошибок") : u"ошибок нет"_s;
    const QString warningPart = warnings > 0
        ? countOf(warnings, u"предупреждение", u"предупреждения", u"предупреждений")
        : u"предупреждений нет"_s;
    return u"Проверка урока %1: %2, %3."_s.arg(printable(QDir::toNativeSeparators(lessonDir)), errorPart, warningPart);
}

int runLessonCheck(const QString &lessonDir, QTextStream &out, QTextStream &errors, const QString &settingsOption)
{
    const QString dir = QDir(lessonDir).absolutePath();
    const FileResult readable = lessonDirectoryReadable(dir);
    if (!readable.ok()) {
        errors << "urok: папка урока " << printable(QDir::toNativeSeparators(dir))
               << " не читается: " << readable.reason << Qt::endl;
        return 2;
    }
    LessonFiles files;
    files.passwordLookUp
        = [&settingsOption](const QString &lesson) { return PasswordSettings::forLesson(lesson, settingsOption); };
    const QList<LessonFinding> findings = checkLesson(dir, files);
    bool failed = false;
    for (const LessonFinding &finding : findings) {
        out << findingLine(finding) << '\n';
        failed |= finding.isError();
    }
    out << checkSummaryLine(dir, findings) << Qt::endl;
    return failed ? 1 : 0;
}

} // namespace urok
