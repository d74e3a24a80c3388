#pragma once

#include <QString>

namespace urok {

// The teacher's two passwords are settings, stored only as Argon2id hashes.
enum class PasswordKind { Translation, Task4 };

// "translation" or "task4": the command-line word and the settings key.
QString passwordKindName(PasswordKind kind);
// The INI key of a kind: "passwords/translation", "passwords/task4".
QString passwordSettingsKey(PasswordKind kind);

// Where the passwords are looked up: first `primaryFile` (the file given with
// --settings, else the user's configuration file), then, for a kind that
// file does not hold, `lessonFile` (urok.ini in the lesson directory).
struct PasswordSettings
{
    QString primaryFile;
    QString lessonFile;

    static PasswordSettings forLesson(const QString &lessonDir, const QString &settingsOption = {});
};

// The user's configuration file: <config>/urok/urok.ini.
QString userSettingsFilePath();

// A stored hash, or the reason there is none that can be used. With a
// warning the hash is empty and every entry is refused. The warning never
// quotes a hash.
struct PasswordSetting
{
    QString hash;
    QString warning;
    // Where the hash came from (empty when none was found).
    QString file;
};

PasswordSetting lookUpPasswordHash(const PasswordSettings &settings, PasswordKind kind);

// True for a string of the form crypto_pwhash_str writes for Argon2id.
bool isWellFormedPasswordHash(const QString &hash);

// The Argon2id hash of `password` (interactive limits, fresh salt); empty
// only if the library fails.
QString hashPassword(const QString &password);

// Whether `candidate`, exactly as given, is the password of `hash`.
bool passwordMatches(const QString &hash, const QString &candidate);

// The checks of the two dialogs' "ок": spaces around the entry are dropped;
// an empty entry is wrong. The translation password is also accepted in
// upper case, the task-4 password only exactly.
bool acceptsTranslationEntry(const QString &hash, const QString &entry);
bool acceptsTask4Entry(const QString &hash, const QString &entry);

// A new password's form: seven (translation) or five (task 4) letters a-z.
bool isValidNewPassword(PasswordKind kind, const QString &password);

} // namespace urok
