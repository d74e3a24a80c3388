/*
 * Checks a lesson directory as a whole and turns the findings into console lines and an exit code.
 * runLessonCheck makes sure the folder can be read, then checkLesson builds a Checker, whose run()
 * calls the separate checks in turn on one shared LessonCheckRun that gathers their findings.
 * Reading goes through the function in LessonFiles, which Checker wraps so that the bytes needed
 * by its last check are kept on the way.
 */
#include "console/LessonCheck.h"

#include "console/ConsoleText.h"
#include "console/KeyCheck.h"
#include "console/LessonCheckRun.h"
#include "console/ListCheck.h"
#include "console/PageCheck.h"
#include "console/PasswordCheck.h"
#include "console/TemplateCheck.h"
#include "console/TextCheck.h"
#include "io/LessonFileNames.h"
#include "teacher/TeacherPasswords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace urok {

namespace {

using namespace Qt::Literals::StringLiterals;

// The lesson's files in the order of its list, each kind by a check of its
// own; last, what --new-lesson left to fill in, from the bytes kept as the
// checks read them.
class Checker
{
public:
    // keepingTemplates runs while m_run is still being built. Its lambda only captures this and
    // touches m_run when called, so the LessonCheckRun constructor must not read a file. The
    // captured pointer also ties the lambda to this one Checker, which must not be copied or
    // moved.
    Checker(const QString &lessonDir, const LessonFiles &files)
        : m_run(lessonDir, keepingTemplates(files))
    {
    }

    QList<LessonFinding> run()
    {
        checkFileNameCase();
        // Null when the text could not be read; the key checks then leave out whatever needs the
        // words.
        const std::unique_ptr<SharedState> text = checkLessonText(m_run);
        for (int category = 1; category <= 5; ++category)
            checkAnswerKey(m_run, category, text.get());
        checkCardList(m_run, CardList::Questions);
        checkCardList(m_run, CardList::Sentences);
        const PasswordFile ini = readLessonSettings(m_run);
        checkLessonPages(m_run);
        checkLessonPasswords(m_run, ini);
        // Has to stay last: the reads above fill m_templates, and a file not yet read would be
        // absent from it.
        checkUnfilledTemplates(m_run, m_templates);
        return m_run.findings();
    }

private:
    // Lessons made on Windows may spell a name in another case; the program
    // finds such a file, but only one spelling can be meant.
    void checkFileNameCase()
    {
        for (const QString &name : lessonFileNames()) {
            const LessonFileLookup lookup = findLessonFile(m_run.dir(), name);
            if (lookup.caseDiffers)
                m_run.warning(m_run.nameOf(lookup.path), 0,
                    u"имя отличается от «%1» только регистром; программа читает этот файл, но лучше назвать его точно"_s
                        .arg(name));
            else if (lookup.ambiguous())
                m_run.warning(name, 0,
                    u"несколько имён отличаются от «%1» только регистром (%2); ни одно не читается, оставьте одно"_s
                        .arg(name, lookup.spellings.join(u", "_s)));
        }
    }

    // The files as given, keeping the bytes of the four files that may still
    // be templates: every file is read once.
    LessonFiles keepingTemplates(const LessonFiles &files)
    {
        LessonFiles keeping = files;
        // The caller's function is copied into the lambda, because keeping.read is the very member
        // being replaced.
        keeping.read = [this, read = files.read](const QString &path, QByteArray &bytes, qint64 maxBytes) {
            const FileResult result = read(path, bytes, maxBytes);
            if (result.ok()) {
                for (const char *name : { QuestionFileName, SentenceFileName, DictionaryPage, TranslationPage }) {
                    // Full paths are compared as m_run forms them, so only a read under exactly
                    // that path is kept.
                    if (path == m_run.pathOf(QString::fromLatin1(name)))
                        m_templates.insert(path, bytes);
                }
            }
            return result;
        };
        return keeping;
    }

    // Declared before m_run, so it is built first and destroyed last; the reading function handed
    // to m_run writes into it.
    QHash<QString, QByteArray> m_templates; // kept by keepingTemplates
    LessonCheckRun m_run;
};

} // namespace

QString LessonFiles::symbolicLinkTarget(const QString &path)
{
    // isSymbolicLink() leaves out Windows .lnk shortcuts, which isSymLink() would count. An empty
    // result means no link.
    const QFileInfo info(path);
    return info.isSymbolicLink() ? info.symLinkTarget() : QString();
}

bool LessonFiles::isRunningProgramsSample(const QString &lessonDir)
{
    // applicationDirPath() needs an application object; without one the answer is no.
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
    // Asked before the plain case, since such a folder fails exists() too and would be reported as
    // merely missing.
    if (!info.exists() && isLostInEncoding(lessonDir))
        return FileResult::failure(
            FileResult::Code::Unreadable, u"имя папки не записывается в кодировке файловой системы"_s);
    if (!info.exists())
        return FileResult::failure(FileResult::Code::Missing, u"папки нет"_s);
    if (!info.isDir())
        return FileResult::failure(FileResult::Code::Unreadable, u"это файл, а не папка"_s);
    // A folder needs both rights: reading to list its names, executing to reach the files in it.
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
        // Findings of the information kind enter neither count, so the summary can report no
        // errors and no warnings below lines that were printed.
        errors += finding.isError() ? 1 : 0;
        warnings += finding.severity == LessonFinding::Severity::Warning ? 1 : 0;
    }
    const QString errorPart = errors > 0 ? countOf(errors, u"ошибка", u"ошибки", u"ошибок") : u"ошибок нет"_s;
    const QString warningPart = warnings > 0
        ? countOf(warnings, u"предупреждение", u"предупреждения", u"предупреждений")
        : u"предупреждений нет"_s;
    return u"Проверка урока %1: %2, %3."_s.arg(printable(QDir::toNativeSeparators(lessonDir)), errorPart, warningPart);
}

// Returns 2 when the folder cannot be read, 1 when at least one finding is an error, else 0;
// warnings alone do not fail the check. Findings and summary go to out, and only the unreadable
// folder is reported on errors.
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
    // settingsOption is captured by reference, so this look-up must not be kept beyond the call;
    // files lives and is used only within it.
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
