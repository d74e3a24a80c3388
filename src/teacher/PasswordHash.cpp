/*
 * Makes and checks Argon2id password hashes through libsodium. A hash string is first taken apart
 * as text and its costs compared with the accepted range; only then is it handed to the library's
 * verifier, because the costs written in the string decide how much memory and time a check takes.
 * Each function that calls the library for a hash starts it through sodiumReady() first, and a
 * library that fails to start turns into "false" or an empty string.
 */
#include "teacher/PasswordHash.h"

#include <QStringList>

#include <sodium.h>

#include <array>

namespace urok {

namespace {
// The static is initialised once, even with several threads calling, so later calls just return
// the stored answer. sodium_init() gives 0 the first time, 1 when the library was already started
// and -1 on failure, hence ">= 0".
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The hash as the zero-padded buffer libsodium reads; false if it cannot fit.
bool toHashBuffer(const QString &hash, std::array<char, crypto_pwhash_STRBYTES> &buffer)
{
    const QByteArray bytes = hash.toLatin1();
    // The size must be strictly below the buffer's, so that at least one zero remains after the
    // text as its terminator. A zero inside the text is refused because libsodium would stop
    // reading there and judge only the part before it.
    if (hash.isEmpty() || bytes.size() >= qsizetype(buffer.size()) || bytes.contains('\0'))
        return false;
    buffer.fill('\0');
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return true;
}

// Reads a whole decimal number; nothing for anything else or an overflow.
std::optional<quint64> decimal(QStringView text)
{
    // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the loop below
    // cannot overflow. A leading zero is refused so that a number has one spelling: "0" passes,
    // "065536" does not.
    if (text.isEmpty() || text.size() > 19 || (text.size() > 1 && text.front() == u'0'))
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + quint64(c.unicode() - u'0');
    }
    return value;
}
} // namespace

std::optional<HashCost> argon2idCost(const QString &hash)
{
    // $argon2id$v=19$m=65536,t=2,p=1$salt$hash
    const QStringList parts = hash.split(u'$');
    // The leading "$" makes the first part empty. The example above splits into "", "argon2id",
    // "v=19", "m=65536,t=2,p=1", the salt and the hash, which is six parts; one "$" more or less
    // fails here.
    if (parts.size() != 6 || !parts[0].isEmpty() || parts[1] != u"argon2id" || parts[2] != u"v=19")
        return std::nullopt;
    const QStringList costs = parts[3].split(u',');
    if (costs.size() != 3 || !costs[0].startsWith(u"m=") || !costs[1].startsWith(u"t=") || !costs[2].startsWith(u"p="))
        return std::nullopt;
    // The prefixes were checked above, so cutting two characters is within range. The example
    // gives 65536, 2 and 1.
    const std::optional<quint64> memory = decimal(QStringView(costs[0]).sliced(2));
    const std::optional<quint64> passes = decimal(QStringView(costs[1]).sliced(2));
    const std::optional<quint64> lanes = decimal(QStringView(costs[2]).sliced(2));
    if (!memory || !passes || !lanes)
        return std::nullopt;
    return HashCost { *memory, *passes, *lanes };
}

// libsodium states memory in bytes and the hash string in KiB, so its limit is divided: 67108864 /
// 1024 = 65536. If a library's limits differ from the header's, the build stops here.
static_assert(HashCostLimits::MinMemoryKiB == crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024);
static_assert(HashCostLimits::MaxMemoryKiB == crypto_pwhash_MEMLIMIT_MODERATE / 1024);
static_assert(HashCostLimits::MinPasses == crypto_pwhash_OPSLIMIT_INTERACTIVE);
static_assert(HashCostLimits::MaxPasses == crypto_pwhash_OPSLIMIT_MODERATE);

bool isAcceptedHashCost(const HashCost &cost)
{
    return cost.memoryKiB >= HashCostLimits::MinMemoryKiB && cost.memoryKiB <= HashCostLimits::MaxMemoryKiB
        && cost.passes >= HashCostLimits::MinPasses && cost.passes <= HashCostLimits::MaxPasses && cost.lanes == 1;
}

bool isWellFormedPasswordHash(const QString &hash)
{
    std::array<char, crypto_pwhash_STRBYTES> buffer;
    if (!sodiumReady() || !hash.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
        || !toHashBuffer(hash, buffer))
        return false;
    // Reads the costs strictly before the library sees the string, so both bounds and the single
    // lane hold for whatever passes.
    const std::optional<HashCost> cost = argon2idCost(hash);
    if (!cost || !isAcceptedHashCost(*cost))
        return false;
    // The library returns -1 for a string it cannot parse, 0 when the costs equal the given ones
    // and 1 when they differ. A hash with moderate costs gives 1 and is still well formed, so just
    // the negative result is refused.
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
    if (crypto_pwhash_str_alg(out.data(), bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        return {};
    // The buffer is zero-filled past the hash, and fromLatin1() stops at the first zero, so no
    // padding gets into the string.
    return QString::fromLatin1(out.data());
}

bool passwordMatches(const QString &hash, const QString &candidate)
{
    std::array<char, crypto_pwhash_STRBYTES> buffer;
    // The form and cost check comes before the verifier runs, which would otherwise spend whatever
    // memory the string asks for. The hash is then copied into this function's own buffer, as the
    // check keeps its copy to itself.
    if (!sodiumReady() || !isWellFormedPasswordHash(hash) || !toHashBuffer(hash, buffer))
        return false;
    const QByteArray bytes = candidate.toUtf8();
    return crypto_pwhash_str_verify(buffer.data(), bytes.constData(), quint64(bytes.size())) == 0;
}

} // namespace urok
