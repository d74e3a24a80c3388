#pragma once

#include "io/FileAccess.h"
#include "teacher/PasswordHash.h"
#include "teacher/TeacherWarning.h"

#include <QByteArray>
#include <QString>

#include <QList>

#include <array>
#include <functional>
#include <optional>

namespace urok {

// The teacher's two passwords are settings, stored only as Argon2id hashes.
enum class PasswordKind { Translation, Task4 };

// "translation" or "task4": the command-line word and the settings key.
QString passwordKindName(PasswordKind kind);
// The INI key of a kind: "passwords/translation", "passwords/task4".
QString passwordSettingsKey(PasswordKind kind);

// Where the passwords are looked up, in this order: `systemFile` (the
// system-wide file only an administrator can write), `primaryFile` (the file
// given with --settings, else the user's configuration file), `lessonFile`
// (urok.ini in the lesson directory). Each password is looked up on its own:
// the first file that holds that password decides it, and a file that holds
// only the other one passes the question on. A file that is there but cannot
// be used decides all the same, by refusing every entry.
struct PasswordSettings
{
    PasswordSettings(QString primary = {}, QString lesson = {}, QString system = {})
        : primaryFile(std::move(primary))
        , lessonFile(std::move(lesson))
        , systemFile(std::move(system))
    {
    }

    QString primaryFile;
    QString lessonFile;
    QString systemFile; // empty: none
    // Whether the lesson folder is the sample that comes with the program. A
    // file marked as holding the published demo passwords counts only as the
    // sample's own urok.ini, whichever option names it.
    bool lessonIsSample = false;

    // Whether `path` is the sample's own urok.ini, the one file whose demo
    // passwords count: the same file as `lessonFile`, links and "." resolved,
    // in the sample lesson.
    bool isSampleSettingsFile(const QString &path) const;

    // The look-up of a run on `lessonDir`, the sample decided against the
    // executable's directory (by default the running program's).
    static PasswordSettings forLesson(
        const QString &lessonDir, const QString &settingsOption = {}, const QString &executableDir = {});
};

// The user's configuration file: <config>/urok/urok.ini.
QString userSettingsFilePath();

// The system-wide file, the one a student cannot change: on Windows in the
// system's program-data folder, elsewhere in the system configuration folder
// the build was made for (/etc/xdg/urok/urok.ini for a /usr install). Never
// taken from the environment, which every account sets for itself.
QString systemSettingsFilePath();

// Whether `lessonDir` is the bundled sample lesson (the build places it
// beside the executable in the build tree) or the installed one
// (../share/urok/lessons/sample from the executable); links resolved.
bool isSampleLessonDirectory(const QString &lessonDir, const QString &executableDir);

// A stored hash, or the reason there is none that can be used. With a
// warning the hash is empty and every entry is refused. The warning never
// quotes a hash: its line goes to standard error (without the program's
// prefix) when the password is looked up, its notice on screen, with the
// command that sets the password, when an entry is refused; the kind and the
// notice are its cause.
struct PasswordSetting
{
    QString hash;
    TeacherWarning warning;
    // Where the hash came from (empty when none was found).
    QString file;
    // The hash is the sample's published demo password, which everyone knows.
    bool demo = false;
};

PasswordSetting lookUpPasswordHash(const PasswordSettings &settings, PasswordKind kind);

// One settings file as the look-up reads it: through the guarded read (no
// FIFO or device is opened, at most MaxLineFileBytes), as INI text.
struct PasswordFile
{
    FileResult read; // Missing when there is no such file
    // [lesson] demo=true: the file holds the published demo passwords.
    bool demo = false;
    // The values of passwords/translation and passwords/task4, unchecked.
    std::array<std::optional<QString>, 2> values;
    // display/marks_not_only_colour: true/1 or false/0; anything else is no setting.
    std::optional<bool> marksNotOnlyByColour;

    const std::optional<QString> &value(PasswordKind kind) const { return values[kind == PasswordKind::Task4]; }
    bool holdsAnyPassword() const { return values[0] || values[1]; }
    bool holds(PasswordKind kind) const { return value(kind).has_value(); }
};

PasswordFile parsePasswordFile(const QByteArray &bytes);
PasswordFile readPasswordFile(const QString &path);

// One file of a look-up as it bears on one password.
struct PasswordSource
{
    enum class Role { System, Teacher, Lesson };
    enum class State {
        Missing, // no such file
        Unreadable, // there, but cannot be read: decides (refused)
        DemoElsewhere, // holds the password, marked demo, and is not the sample's own file: passed over
        NotHeld, // readable, without this password
        Malformed, // holds it, not as a hash the program accepts: decides (refused)
        Holds, // holds a well-formed hash: decides
    };

    QString path;
    Role role = Role::System;
    State state = State::Missing;
    bool demo = false; // marked as holding the published demo passwords
    QString reason; // why an Unreadable file cannot be read
    QString hash; // for Holds

    bool decides() const { return state == State::Unreadable || state == State::Malformed || state == State::Holds; }
    // Whether the file holds a value of the password, usable or not.
    bool holdsValue() const
    {
        return state == State::DemoElsewhere || state == State::Malformed || state == State::Holds;
    }
};

// Reads one settings file of a look-up; readPasswordFile unless a caller
// already holds the bytes.
using PasswordFileReader = std::function<PasswordFile(const QString &path)>;

// Every file of the look-up of `kind`, in the order they are consulted (files
// not configured left out); the first that decides() decides the password.
QList<PasswordSource> passwordSources(
    const PasswordSettings &settings, PasswordKind kind, const PasswordFileReader &read = {});

// Whether two paths name one settings file (links and "." resolved where
// the files are there): --settings may name the lesson's own urok.ini.
bool isSameSettingsFile(const QString &a, const QString &b);

// Where a password of one look-up comes from, for the teacher: the deciding
// file (none: the password is not set anywhere), and the other files further
// down that hold the same password and are hidden by it.
struct PasswordOrigin
{
    std::optional<PasswordSource> deciding;
    QList<PasswordSource> hidden;
    // Holding files passed over as demo files outside the sample.
    QList<PasswordSource> demoElsewhere;
};
PasswordOrigin passwordOrigin(const QList<PasswordSource> &sources);

// "пароль перевода", "пароль задания 4".
QString passwordNameInRussian(PasswordKind kind);

// «пароль задания 4 — образец из README: его знает каждый»
QString demoPasswordNotice(PasswordKind kind);

// The INI key of the teacher's choice that results are shown by more than colour.
inline constexpr const char *MarksSettingSection = "display";
inline constexpr const char *MarksSettingName = "marks_not_only_colour";

// `ini` with the hash of `kind` set in its [passwords] section, everything
// else kept byte for byte (an existing entry replaced in place, duplicates
// dropped, a missing section added at the end).
QByteArray withPasswordHash(const QByteArray &ini, PasswordKind kind, const QString &hash);

// The checks of the two dialogs' "ок": spaces around the entry are dropped;
// an empty entry is wrong. The translation password is also accepted in
// upper case, the task-4 password only exactly.
bool acceptsTranslationEntry(const QString &hash, const QString &entry);
bool acceptsTask4Entry(const QString &hash, const QString &entry);

// A new password's form: seven (translation) or five (task 4) letters a-z.
bool isValidNewPassword(PasswordKind kind, const QString &password);

} // namespace urok
