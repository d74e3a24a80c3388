/*
 * Finds which password hash applies to a lesson and checks what is typed against it. The settings
 * files are parsed one at a time, each becomes a source with a state, and passwordOrigin() picks
 * the deciding source from their order: system, teacher's, lesson's. lookUpPasswordHash() turns
 * that into either a hash or a warning for the log and the screen. The published demo passwords
 * count only in the sample lesson, so the paths are compared by their resolved form. Typed entries
 * go through the accepts functions, which hand the hash on for the actual check.
 */
#include "teacher/TeacherPasswords.h"

#include "io/FileAccess.h"
#include "io/LessonFileNames.h"
#include "io/LessonLocation.h"
#include "io/LineFile.h"
#include "teacher/IniText.h"
#include "teacher/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#if defined(Q_OS_WIN)
#include <shlobj.h>
#include <windows.h>
#endif

namespace urok {

namespace {
QString kindInRussian(PasswordKind kind)
{
    return kind == PasswordKind::Translation ? QStringLiteral("пароль перевода") : QStringLiteral("пароль задания 4");
}

const QByteArray PasswordsSection = QByteArrayLiteral("passwords");

QByteArray passwordKey(PasswordKind kind)
{
    return passwordKindName(kind).toLatin1();
}

QString unreadableWarning(const QString &path, const QString &reason, PasswordKind kind)
{
    return QStringLiteral("%1: файл настроек не читается (%2); %3 не принимается")
        .arg(QDir::toNativeSeparators(path), reason, kindInRussian(kind));
}

// How the teacher sets the password again, for the on-screen notices: the
// settings window first, as a teacher started from the menu has no terminal.
QString howToSet(PasswordKind kind)
{
    return QStringLiteral("Учитель задаёт пароль в окне «Настройки учителя» (пункт «Настройки учителя» в меню "
                          "программы или команда urok --teacher-settings) либо в терминале командой\n"
                          "    urok --set-password %1")
        .arg(passwordKindName(kind));
}

// "Пароль задания 4" at the start of a sentence.
QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1);
}

// Each character mapped on its own (no character becomes two).
template <typename Map> QString mapEachCharacter(const QString &text, Map map)
{
    // Works on whole code points, so a character outside the basic plane, stored as two UTF-16
    // units, is mapped as one. The result has as many code points as the text, which the
    // comparison in acceptsTranslationEntry() relies on.
    QList<uint> codePoints = text.toUcs4();
    for (uint &c : codePoints)
        c = map(char32_t(c));
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
}
} // namespace

// These names are the keys in the settings files as well as the words of the command line shown to
// the teacher. Changing one would leave passwords already stored under the old key unread.
QString passwordKindName(PasswordKind kind)
{
    return kind == PasswordKind::Translation ? QStringLiteral("translation") : QStringLiteral("task4");
}

QString passwordSettingsKey(PasswordKind kind)
{
    return QStringLiteral("passwords/") + passwordKindName(kind);
}

PasswordSettings PasswordSettings::forLesson(
    const QString &lessonDir, const QString &settingsOption, const QString &executableDir)
{
    PasswordSettings settings;
    settings.systemFile = systemSettingsFilePath();
    // A file given by option takes the place of the teacher's own file only; the system file still
    // comes before it and the lesson's after it.
    settings.primaryFile = settingsOption.isEmpty() ? userSettingsFilePath() : settingsOption;
    settings.lessonFile = lessonFilePath(lessonDir, QString::fromLatin1(LessonSettingsFileName));
    // applicationDirPath() needs an application object. Without one, and without a given folder,
    // the path stays empty and the lesson is not treated as the sample.
    const QString programDir = executableDir.isEmpty() && QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : executableDir;
    settings.lessonIsSample = !programDir.isEmpty() && isSampleLessonDirectory(lessonDir, programDir);
    return settings;
}

QString userSettingsFilePath()
{
    // The generic location has no program name added to it, so the path does not depend on how the
    // application calls itself; the "urok" folder is added here.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("urok/urok.ini"));
}

QString systemSettingsFilePath()
{
#if defined(Q_OS_WIN)
    // The folder itself, as the system knows it: %ProgramData% is only a copy
    // in each process's environment.
    QString base = QStringLiteral("C:/ProgramData");
    PWSTR known = nullptr;
    // The default above stays when the system gives no folder. The returned string belongs to the
    // caller and is released below in either case, CoTaskMemFree() accepting null.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &known)) && known)
        base = QDir::fromNativeSeparators(QString::fromWCharArray(known));
    CoTaskMemFree(known);
    return QDir(base).filePath(QStringLiteral("urok/urok.ini"));
#else
    return QStringLiteral(UROK_SYSTEM_SETTINGS_FILE);
#endif
}

bool isSampleLessonDirectory(const QString &lessonDir, const QString &executableDir)
{
    // canonicalFilePath() resolves links and ".." and is empty for a path that does not exist.
    // Without the test for empty, two missing paths would compare as equal.
    const QString lesson = QFileInfo(lessonDir).canonicalFilePath();
    const QString program = QFileInfo(executableDir).canonicalFilePath();
    if (lesson.isEmpty() || program.isEmpty())
        return false;
    const QString installed
        = QFileInfo(QDir(program).filePath(QString::fromLatin1(InstalledSampleLessonPath))).canonicalFilePath();
    if (lesson == installed)
        return true;
#ifdef UROK_BUILD_SAMPLE_DIR
    // The build tree's program and the sample the build placed beside it; a
    // copy of that folder elsewhere is no longer the build's.
    const QString built = QFileInfo(QStringLiteral(UROK_BUILD_SAMPLE_DIR)).canonicalFilePath();
    // Both folders must be the build's: its sample opened by a program from elsewhere is an
    // ordinary lesson, and so is another lesson opened by the build's program.
    return !built.isEmpty() && lesson == built && program == built;
#else
    return false;
#endif
}

PasswordFile parsePasswordFile(const QByteArray &bytes)
{
    PasswordFile file;
    QString section;
    // One pass over the lines, with the current section carried from header to header. Entries
    // ahead of the first header have an empty section name and match none of the names below.
    for (const IniLine &line : iniLines(bytes)) {
        const IniItem item = iniItem(QByteArrayView(bytes).sliced(line.start, line.end - line.start));
        if (item.kind == IniItem::Kind::Section) {
            section = item.name;
            continue;
        }
        if (item.kind != IniItem::Kind::Entry)
            continue;
        // A later entry of the same key wins, as in QSettings, also when it
        // holds no value or one that means nothing.
        if (isIniName(section, PasswordsSection)) {
            for (const PasswordKind kind : { PasswordKind::Translation, PasswordKind::Task4 }) {
                // The index is false or true used as 0 or 1: translation first, task 4 second. A
                // value that iniValue() reads as none empties the slot, even if an earlier line
                // had filled it.
                if (isIniName(item.name, passwordKey(kind)))
                    file.values[kind == PasswordKind::Task4] = iniValue(item.rawValue);
            }
        } else if (isIniName(section, "lesson") && isIniName(item.name, "demo")) {
            const QString value = iniValue(item.rawValue).value_or(QString()).toLower();
            // The last "demo" entry decides, and anything but "true" or "1" (in any case) clears
            // the mark. With "demo=true" followed by "demo=no", the file is not a demo file.
            file.demo = value == u"true" || value == u"1";
        } else if (isIniName(section, MarksSettingSection) && isIniName(item.name, MarksSettingName)) {
            const QString value = iniValue(item.rawValue).value_or(QString()).toLower();
            // Cleared first, so that a later entry with a meaningless value withdraws an earlier
            // one. "true" followed by "maybe" ends as not set, which lets the look-up go on to the
            // next file.
            file.marksNotOnlyByColour.reset();
            if (value == u"true" || value == u"1")
                file.marksNotOnlyByColour = true;
            else if (value == u"false" || value == u"0")
                file.marksNotOnlyByColour = false;
        }
    }
    return file;
}

PasswordFile readPasswordFile(const QString &path)
{
    QByteArray bytes;
    const FileResult read = readWholeFile(path, bytes, MaxLineFileBytes);
    // A failed read gives a file that holds nothing, never half-parsed values; the reason travels
    // in `read`, so callers must look there to tell an empty file from an unreadable one.
    PasswordFile file = read.ok() ? parsePasswordFile(bytes) : PasswordFile();
    file.read = read;
    return file;
}

QByteArray withPasswordHash(const QByteArray &ini, PasswordKind kind, const QString &hash)
{
    // The quotes are needed: the hash has commas in "m=65536,t=2,p=1", and QSettings would split
    // an unquoted value there into a list.
    return withIniEntry(ini, PasswordsSection, passwordKey(kind), '"' + hash.toLatin1() + '"');
}

bool PasswordSettings::isSampleSettingsFile(const QString &path) const
{
    if (!lessonIsSample || path.isEmpty() || lessonFile.isEmpty())
        return false;
    // Compared by resolved path, so the sample's file is recognised through a link or another
    // spelling too. A file that does not exist has no such path and is not the sample's.
    const QString file = QFileInfo(path).canonicalFilePath();
    return !file.isEmpty() && file == QFileInfo(lessonFile).canonicalFilePath();
}

QList<PasswordSource> passwordSources(
    const PasswordSettings &settings, PasswordKind kind, const PasswordFileReader &read)
{
    QList<PasswordSource> sources;
    // This order is the order of precedence: passwordOrigin() takes the first source that decides,
    // so moving a row changes whose password applies.
    const std::pair<const QString *, PasswordSource::Role> files[] = {
        { &settings.systemFile, PasswordSource::Role::System },
        { &settings.primaryFile, PasswordSource::Role::Teacher },
        { &settings.lessonFile, PasswordSource::Role::Lesson },
    };
    for (const auto &[path, role] : files) {
        if (path->isEmpty())
            continue;
        PasswordSource source;
        source.path = *path;
        source.role = role;
        // A given reader stands in for the disk; without one the file is read anew on each call,
        // so a change is seen at once.
        const PasswordFile file = read ? read(*path) : readPasswordFile(*path);
        source.demo = file.demo;
        // The order of these tests matters. Missing and unreadable come first because the rest
        // looks at parsed content, and the demo test precedes the form test, so that a demo file
        // outside the sample is reported as such whatever its value looks like. Past NotHeld the
        // value exists and may be dereferenced.
        if (file.read.code == FileResult::Code::Missing) {
            source.state = PasswordSource::State::Missing;
        } else if (!file.read.ok()) {
            source.state = PasswordSource::State::Unreadable;
            source.reason = file.read.reason;
        } else if (!file.holds(kind)) {
            source.state = PasswordSource::State::NotHeld;
        } else if (file.demo && !settings.isSampleSettingsFile(*path)) {
            // The published demo passwords protect nothing outside the sample.
            source.state = PasswordSource::State::DemoElsewhere;
        } else if (!isWellFormedPasswordHash(*file.value(kind))) {
            source.state = PasswordSource::State::Malformed;
        } else {
            // Only this state carries a hash, so a source in any other state cannot lend its value
            // to a check.
            source.state = PasswordSource::State::Holds;
            source.hash = *file.value(kind);
        }
        sources << source;
    }
    return sources;
}

bool isSameSettingsFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    // Resolved paths exist only for existing files. When either file is missing, the absolute
    // paths are compared as text, with "." and ".." removed but links not followed.
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty())
        return canonicalA == canonicalB;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

PasswordOrigin passwordOrigin(const QList<PasswordSource> &sources)
{
    PasswordOrigin origin;
    for (const PasswordSource &source : sources) {
        // Demo sources outside the sample are set aside before the others are weighed, so they
        // neither decide nor count as hidden; they serve only to explain why no password is set.
        if (source.state == PasswordSource::State::DemoElsewhere)
            origin.demoElsewhere << source;
        else if (origin.deciding && source.holdsValue() && !isSameSettingsFile(source.path, origin.deciding->path))
            origin.hidden << source;
        else if (!origin.deciding && source.decides())
            origin.deciding = source;
    }
    return origin;
}

QString passwordNameInRussian(PasswordKind kind)
{
    return kindInRussian(kind);
}

QString demoPasswordNotice(PasswordKind kind)
{
    return QStringLiteral("%1 — образец из README: его знает каждый").arg(kindInRussian(kind));
}

namespace {

// Returns either a hash with its file or a warning with the hash left empty. The one-line text is
// for a single-line report; the notice is longer and says how to set the password.
PasswordSetting findPasswordHash(const PasswordSettings &settings, PasswordKind kind)
{
    PasswordSetting setting;
    const QList<PasswordSource> sources = passwordSources(settings, kind);
    const PasswordOrigin origin = passwordOrigin(sources);
    if (origin.deciding) {
        const PasswordSource &source = *origin.deciding;
        const QString shown = QDir::toNativeSeparators(source.path);
        switch (source.state) {
        case PasswordSource::State::Unreadable:
            // A file that cannot be read decides all the same: a broken
            // teacher's file never lets a file further down answer.
            setting.warning.line = unreadableWarning(source.path, source.reason, kind);
            setting.warning.notice = QStringLiteral("Файл настроек %1 не читается (%2), поэтому %3 не принимается.\n\n"
                                                    "Исправьте или удалите этот файл. %4")
                                         .arg(shown, source.reason, kindInRussian(kind), howToSet(kind));
            return setting;
        case PasswordSource::State::Malformed:
            setting.warning.line = QStringLiteral("%1: в файле настроек %2 записан не в виде хэша с допустимыми "
                                                  "параметрами; он не принимается")
                                       .arg(shown, kindInRussian(kind));
            setting.warning.notice
                = QStringLiteral("В файле настроек %1 %2 записан не так, как его записывает программа, "
                                 "поэтому он не принимается.\n\n%3")
                      .arg(shown, kindInRussian(kind), howToSet(kind));
            return setting;
        default:
            setting.hash = source.hash;
            setting.file = source.path;
            setting.demo = source.demo;
            return setting;
        }
    }
    // Reached when no source decides. The line names all the files consulted, in their order, so
    // that the teacher sees where a password could have been put.
    QStringList consulted;
    for (const PasswordSource &source : sources)
        consulted << QDir::toNativeSeparators(source.path);
    setting.warning.line = QStringLiteral("%1 не задан (нет ни в одном из файлов %2); он не принимается")
                               .arg(kindInRussian(kind), consulted.join(QStringLiteral(", ")));
    setting.warning.notice = QStringLiteral("%1 не задан, поэтому ни одна запись не принимается.\n\n%2")
                                 .arg(capitalised(kindInRussian(kind)), howToSet(kind));
    // Without this addition a teacher who copied the sample lesson would read "not set" while
    // looking at a file that plainly has passwords. The first such file is named.
    if (!origin.demoElsewhere.isEmpty()) {
        const QString demoFile = QDir::toNativeSeparators(origin.demoElsewhere.first().path);
        setting.warning.line += QStringLiteral(". Пароли-образцы из %1 действуют только в уроке-образце; учитель "
                                               "задаёт свой: urok --set-password %2")
                                    .arg(demoFile, passwordKindName(kind));
        setting.warning.notice
            += QStringLiteral("\n\nПароли-образцы из %1 действуют только в уроке-образце.").arg(demoFile);
    }
    return setting;
}

} // namespace

PasswordSetting lookUpPasswordHash(const PasswordSettings &settings, PasswordKind kind)
{
    PasswordSetting setting = findPasswordHash(settings, kind);
    // The notice is empty when a hash was found, and then there is no cause either. The kind in
    // front keeps the causes of the two passwords apart, as in "task4:" followed by the notice.
    if (!setting.warning.notice.isEmpty())
        setting.warning.cause = passwordKindName(kind) + u':' + setting.warning.notice;
    return setting;
}

bool acceptsTranslationEntry(const QString &hash, const QString &entry)
{
    const QString trimmed = trimSpaces(entry);
    // An entry of nothing but spaces is refused before any hashing is done.
    if (trimmed.isEmpty())
        return false;
    // The stored password is lower case, so an entry with capitals can only
    // be its upper-case form, and one check of the lower-case form decides.
    // That form must give the entry back when upper-cased again: a look-alike
    // such as the Kelvin sign lower-cases to "k" but upper-cases to "K".
    const QString lower = mapEachCharacter(trimmed, [](char32_t c) { return QChar::toLower(c); });
    // Three cases: "abcdefg" is checked as typed; "ABCDEFG" becomes "abcdefg", upper-cases back to
    // itself and is checked in lower case; "Abcdefg" upper-cases to "ABCDEFG", which is not what
    // was typed, and is refused without a check. So at most one costly hash is computed for an
    // entry.
    if (lower == trimmed)
        return passwordMatches(hash, trimmed);
    if (mapEachCharacter(lower, [](char32_t c) { return QChar::toUpper(c); }) != trimmed)
        return false;
    return passwordMatches(hash, lower);
}

bool acceptsTask4Entry(const QString &hash, const QString &entry)
{
    const QString trimmed = trimSpaces(entry);
    // Capitals are not folded here, unlike for the translation: "ABCDE" does not open what "abcde"
    // opens.
    return !trimmed.isEmpty() && passwordMatches(hash, trimmed);
}

bool isValidNewPassword(PasswordKind kind, const QString &password)
{
    // These lengths and the a-z range are what newPasswordRule() tells the teacher in words, so
    // the two must change together. Lower case is also what acceptsTranslationEntry() counts on: a
    // stored password with mixed case could not be entered in capitals.
    const int length = kind == PasswordKind::Translation ? 7 : 5;
    if (password.size() != length)
        return false;
    for (const QChar c : password) {
        if (c < u'a' || c > u'z')
            return false;
    }
    return true;
}

} // namespace urok
