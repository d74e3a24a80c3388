#pragma once

#include <QString>

#include <optional>

namespace urok {

// The teacher's passwords are kept as Argon2id hashes made by libsodium;
// this is the one place that asks it. Which hash counts, and where it was
// found, is TeacherPasswords' business.

// The Argon2id parameters this program writes and accepts: memory and time
// cost within libsodium's interactive to moderate limits, one lane. Outside
// them a hash could make every check take minutes or gigabytes.
struct HashCost
{
    quint64 memoryKiB = 0;
    quint64 passes = 0;
    quint64 lanes = 0;
};
// libsodium's interactive and moderate limits (checked against the library
// where the hashes are made).
struct HashCostLimits
{
    static constexpr quint64 MinMemoryKiB = 64 * 1024;
    static constexpr quint64 MaxMemoryKiB = 256 * 1024;
    static constexpr quint64 MinPasses = 2;
    static constexpr quint64 MaxPasses = 3;
};
std::optional<HashCost> argon2idCost(const QString &hash);
bool isAcceptedHashCost(const HashCost &cost);

// True for a string of the form crypto_pwhash_str writes for Argon2id, with
// accepted costs.
bool isWellFormedPasswordHash(const QString &hash);

// The Argon2id hash of `password` (interactive limits, fresh salt); empty
// only if the library fails.
QString hashPassword(const QString &password);

// Whether `candidate`, exactly as given, is the password of `hash`.
bool passwordMatches(const QString &hash, const QString &candidate);

} // namespace urok
