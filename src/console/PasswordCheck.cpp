/*
 * Reports, for a lesson check, what state the lesson's urok.ini is in and which file decides each
 * of the two passwords. readLessonSettings parses the file and keeps the read result inside the
 * PasswordFile, which is later handed to checkLessonPasswords. That function first speaks of the
 * file itself, as missing, unreadable, holding sample passwords or holding hashes to be judged,
 * and then in every case goes on to where the passwords come from. All findings go to the
 * LessonCheckRun; nothing is returned or changed on disk here.
 */
#include "console/PasswordCheck.h"

#include "console/ConsoleText.h"
#include "io/LineFile.h"

#include <QDir>

namespace urok {

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives at most one warning per password, the most specific that fits: not set, then a hash whose
// cost can be read but is out of bounds, then any other malformed value. A well-formed hash within
// the bounds passes in silence.
void checkHashes(LessonCheckRun &run, const QString &name, const PasswordFile &ini)
{
    for (const PasswordKind kind : { PasswordKind::Translation, PasswordKind::Task4 }) {
        const QString key = passwordSettingsKey(kind);
        const QString password = passwordNameInRussian(kind);
        const std::optional<QString> &value = ini.value(kind);
        // The cost is empty both for a missing value and where argon2idCost gives none. The chain
        // below therefore tests value first, which also keeps its last branch from dereferencing
        // an empty optional.
        const std::optional<HashCost> cost = value ? argon2idCost(*value) : std::nullopt;
        if (!value)
            run.warning(name, 0, u"не задан %1 (ключ %2)"_s.arg(password, key));
        else if (cost && !isAcceptedHashCost(*cost))
            run.warning(name, 0,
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
            run.warning(name, 0, u"%1 (ключ %2) записан не в виде хэша Argon2id и не принимается"_s.arg(password, key));
    }
}

// Where a run of this lesson takes each password from: the system file
// and the teacher's file come before the lesson's own.
void checkPasswordOrigins(LessonCheckRun &run, const QString &name, const QString &path, const PasswordFile &ini)
{
    PasswordSettings lookUp = run.files().passwordLookUp(run.dir());
    // Must be the same string that read compares with below, or the lesson's file would be read
    // from disk a second time.
    lookUp.lessonFile = path;
    lookUp.lessonIsSample = run.files().isSampleLesson(run.dir());
    // Serves the lesson's own file from the copy already parsed, so that both parts of the report
    // judge the same contents. The lambda holds references to path and ini and must not outlive
    // this call.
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
            run.info(name, 0,
                u"%1 для этого урока не задан ни в одном файле (%2): ни одна запись не будет принята"_s.arg(
                    password, consulted.join(u", "_s)));
            continue;
        }
        const PasswordSource &deciding = *origin.deciding;
        const QString from = deciding.role == PasswordSource::Role::Lesson
            ? u"urok.ini урока"_s
            : printable(QDir::toNativeSeparators(deciding.path));
        // A lesson file that decides but holds no accepted hash gets no line here, because
        // checkLessonPasswords has spoken of that file before calling this function.
        if (deciding.state == PasswordSource::State::Holds)
            run.info(name, 0, u"%1 для этого урока берётся из %2"_s.arg(password, from));
        else if (deciding.role != PasswordSource::Role::Lesson)
            run.warning(name, 0,
                u"%1 для этого урока не принимается: его решает файл %2, а он %3"_s.arg(password, from,
                    deciding.state == PasswordSource::State::Unreadable
                        ? u"не читается (%1)"_s.arg(deciding.reason)
                        : u"хранит его не в виде хэша с допустимыми параметрами"_s));
        // Tested apart from the chain above, so this notice comes in addition to the line on the
        // password's origin.
        if (deciding.demo)
            run.warning(name, 0, demoPasswordNotice(kind));
        // Only a hidden password of the lesson is told of; other files that lose to the deciding
        // one are passed over.
        for (const PasswordSource &hidden : origin.hidden) {
            if (hidden.role == PasswordSource::Role::Lesson)
                run.warning(name, 0, u"%1 урока не действует: его перекрывает %2"_s.arg(password, from));
        }
    }
}

} // namespace

// Read ahead of the pages, which may name it as a picture, so that it
// is read once; told of after them.
PasswordFile readLessonSettings(LessonCheckRun &run)
{
    QByteArray bytes;
    const FileResult read = run.read(run.pathOf(u"urok.ini"_s), bytes, MaxLineFileBytes);
    PasswordFile ini = read.ok() ? parsePasswordFile(bytes) : PasswordFile();
    // Set last, as either branch above makes a new PasswordFile. checkLessonPasswords relies on it
    // to tell a missing file from an unreadable one.
    ini.read = read;
    return ini;
}

void checkLessonPasswords(LessonCheckRun &run, const PasswordFile &ini)
{
    const QString name = u"urok.ini"_s;
    const QString path = run.pathOf(name);
    const FileResult &read = ini.read;
    if (read.code == FileResult::Code::Missing) {
        run.warning(name, 0,
            u"нет файла: у урока нет своих паролей учителя, действуют только заданные через "
            u"urok --set-password"_s);
    } else if (!read.ok()) {
        run.warning(name, 0, u"файл не читается: %1"_s.arg(read.reason));
    } else if (ini.demo && !run.files().isSampleLesson(run.dir())) {
        run.warning(name, 0,
            u"пароли-образцы (demo=true) действуют только в уроке-образце программы: у этого урока нет "
            u"паролей, пока учитель не задаст свои через urok --set-password"_s);
    } else {
        checkHashes(run, name, ini);
    }
    // Runs after every branch, even with no urok.ini, since another file may still supply or
    // override the password.
    checkPasswordOrigins(run, name, path, ini);
}

} // namespace urok
