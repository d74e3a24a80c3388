#include "exercises/TeacherPasswords.h"

#include "io/FileAccess.h"
#include "io/LessonFileNames.h"
#include "io/LineFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <sodium.h>

#include <array>

namespace urok {

namespace {
// The static local runs sodium_init once, at the first call, and keeps its answer for the rest of
// the run. sodium_init returns 0 on success, 1 when the library was already initialised and -1 on
// failure, so both 0 and 1 count as ready.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString kindInRussian(PasswordKind kind)
{
    return kind == PasswordKind::Translation ? QStringLiteral("пароль перевода") : QStringLiteral("пароль задания 4");
}

// The hash as the zero-padded buffer libsodium reads; false if it cannot fit.
bool toHashBuffer(const QString &hash, std::array<char, crypto_pwhash_STRBYTES> &buffer)
{
    const QByteArray bytes = hash.toLatin1();
    // The comparison is >= so that at least one zero byte remains to end the string: with a buffer
    // of 128 bytes the longest hash taken has 127. An embedded zero is refused because libsodium
    // would stop reading there and judge a shorter string than the one stored.
    if (hash.isEmpty() || bytes.size() >= qsizetype(buffer.size()) || bytes.contains('\0'))
        return false;
    buffer.fill('\0');
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return true;
}

enum class Found { Nothing, Hash, Fault };

// Looks `kind` up in one INI file. A missing file holds nothing; a file that
// exists but cannot be read, or holds a malformed hash, is a fault, so that
// a broken teacher's file never falls back to the lesson's own passwords.
Found lookUpIn(const QString &path, PasswordKind kind, PasswordSetting &setting)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return Found::Nothing;
    const auto unreadable = [&] {
        setting.warning
            = QStringLiteral("urok: файл настроек %1 не читается; %2 не принимается").arg(path, kindInRussian(kind));
        return Found::Fault;
    };
    // QSettings answers later lookups of a file from the copy it read first,
    // and only that first reading reports a status. So whether the file can
    // be read is asked afresh every time, and a format error (which would
    // decide the first lookup only) does not count: the value itself does.
    QFile probe(path);
    if (QFileInfo(path).isDir() || !probe.open(QIODevice::ReadOnly))
        return unreadable();
    probe.close();
    QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(passwordSettingsKey(kind));
    if (settings.status() == QSettings::AccessError)
        return unreadable();
    if (!value.isValid())
        return Found::Nothing;
    // Written by hand without quotes, the hash's commas split it into a list.
    const QString hash
        = value.userType() == QMetaType::QStringList ? value.toStringList().join(u',') : value.toString();
    if (!isWellFormedPasswordHash(hash)) {
        setting.warning = QStringLiteral("urok: в файле настроек %1 %2 записан не в виде хэша; он не принимается")
                              .arg(path, kindInRussian(kind));
        return Found::Fault;
    }
    setting.hash = hash;
    setting.file = path;
    return Found::Hash;
}

// Each character mapped on its own (no character becomes two).
template <typename Map>
QString mapEachCharacter(const QString &text, Map map)
{
    QList<uint> codePoints = text.toUcs4();
    for (uint &c : codePoints)
        c = map(char32_t(c));
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()), codePoints.size());
}
} // namespace

QString passwordKindName(PasswordKind kind)
{
    return kind == PasswordKind::Translation ? QStringLiteral("translation") : QStringLiteral("task4");
}

QString passwordSettingsKey(PasswordKind kind)
{
    return QStringLiteral("passwords/") + passwordKindName(kind);
}

PasswordSettings PasswordSettings::forLesson(const QString &lessonDir, const QString &settingsOption)
{
    PasswordSettings settings;
    settings.primaryFile = settingsOption.isEmpty() ? userSettingsFilePath() : settingsOption;
    settings.lessonFile = lessonFilePath(lessonDir, QString::fromLatin1(LessonSettingsFileName));
    return settings;
}

QString userSettingsFilePath()
{
    // The generic location does not depend on the application's name, so the path is the same
    // whatever name the running program has set.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("urok/urok.ini"));
}

PasswordSetting lookUpPasswordHash(const PasswordSettings &settings, PasswordKind kind)
{
    PasswordSetting setting;
    for (const QString &path : { settings.primaryFile, settings.lessonFile }) {
        if (lookUpIn(path, kind, setting) != Found::Nothing)
            return setting;
    }
    setting.warning = QStringLiteral("urok: %1 не задан (нет ни в %2, ни в %3); он не принимается")
                          .arg(kindInRussian(kind), settings.primaryFile, settings.lessonFile);
    return setting;
}

bool isWellFormedPasswordHash(const QString &hash)
{
    std::array<char, crypto_pwhash_STRBYTES> buffer;
    if (!sodiumReady() || !hash.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
        || !toHashBuffer(hash, buffer))
        return false;
    return crypto_pwhash_str_needs_rehash(
               buffer.data(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        >= 0;
}

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray bytes = password.toUtf8();
    std::array<char, crypto_pwhash_STRBYTES> out {};
    // The algorithm is named rather than left to the library's default, because
    // isWellFormedPasswordHash accepts only the argon2id prefix. The call can fail when the memory
    // it needs is not available, so callers must check for an empty result before storing it.
    if (crypto_pwhash_str_alg(out.data(), bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    return QString::fromLatin1(out.data());
}

bool passwordMatches(const QString &hash, const QString &candidate)
{
    std::array<char, crypto_pwhash_STRBYTES> buffer;
    // The form is checked before verification because crypto_pwhash_str_verify takes its memory
    // and time costs from the hash itself. An empty hash, as a look-up with a warning returns,
    // fails here and so refuses every candidate.
    if (!sodiumReady() || !isWellFormedPasswordHash(hash) || !toHashBuffer(hash, buffer))
        return false;
    const QByteArray bytes = candidate.toUtf8();
    return crypto_pwhash_str_verify(buffer.data(), bytes.constData(), quint64(bytes.size())) == 0;
}

bool acceptsTranslationEntry(const QString &hash, const QString &entry)
{
    const QString trimmed = trimSpaces(entry);
    if (trimmed.isEmpty())
        return false;
    // The stored password is lower case, so an entry with capitals can only
    // be its upper-case form, and one check of the lower-case form decides.
    // That form must give the entry back when upper-cased again: a look-alike
    // such as the Kelvin sign lower-cases to "k" but upper-cases to "K".
    const QString lower = mapEachCharacter(trimmed, [](char32_t c) { return QChar::toLower(c); });
    if (lower == trimmed)
        return passwordMatches(hash, trimmed);
    // "ABCDEFG" lowers to "abcdefg" and comes back unchanged, so the lower-case form is checked.
    // "Abcdefg" comes back as "ABCDEFG", differs from the entry and is refused without a hash
    // computation.
    if (mapEachCharacter(lower, [](char32_t c) { return QChar::toUpper(c); }) != trimmed)
        return false;
    return passwordMatches(hash, lower);
}

bool acceptsTask4Entry(const QString &hash, const QString &entry)
{
    const QString trimmed = trimSpaces(entry);
    // The case is left alone, so an entry in capitals is verified as typed.
    return !trimmed.isEmpty() && passwordMatches(hash, trimmed);
}

bool isValidNewPassword(PasswordKind kind, const QString &password)
{
    const int length = kind == PasswordKind::Translation ? 7 : 5;
    if (password.size() != length)
        return false;
    for (const QChar c : password) {
        // Capitals must stay excluded: acceptsTranslationEntry only ever verifies a lower-cased
        // form, so a stored translation password with a capital could not be entered. With a-z
        // alone, size() also equals the number of letters.
        if (c < u'a' || c > u'z')
            return false;
    }
    return true;
}

} // namespace urok
