/*
 * Derives a separate mail key per user from an installation key. derive() checks its input and
 * passes the user id as context to hkdfSha256(), which condenses the key with the salt and
 * stretches the result through repeated hmac() calls. Unusable input gives an empty array, so
 * callers must check for one before using a key.
 */
#include "UserMailKey.h"

#include <sodium.h>

namespace kestrel::UserMailKey {

namespace {
QByteArray hmac(const QByteArray& key, const QByteArray& data)
{
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.constData()),
                                size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.constData()),
                                  quint64(data.size()));
    QByteArray out(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(out.data()));
    // The state holds material computed from the key, so it is wiped before its stack space is
    // reused.
    sodium_memzero(&state, sizeof(state));
    return out;
}

// Fixed for this use of the installation's key, so its keys for other uses never coincide.
const QByteArray kSalt = QByteArrayLiteral("kestrel stored mail password key");
} // namespace

QByteArray hkdfSha256(const QByteArray& inputKey, const QByteArray& salt, const QByteArray& info,
                      int length)
{
    constexpr int kHash = crypto_auth_hmacsha256_BYTES;
    // The round counter below is a single byte, which caps the output at 255 hashes.
    if (length <= 0 || length > 255 * kHash || sodium_init() < 0)
        return {};
    // An empty salt stands for a string of hash-length zeros.
    const QByteArray prk = hmac(salt.isEmpty() ? QByteArray(kHash, '\0') : salt, inputKey);
    QByteArray out;
    QByteArray block;
    // Each round takes in the previous block; 40 bytes need two rounds, whose 64 bytes are cut to
    // 40.
    for (int i = 1; out.size() < length; ++i) {
        block = hmac(prk, block + info + char(i));
        out += block;
    }
    out.truncate(length);
    return out;
}

QByteArray derive(const QByteArray& installationKey, const QString& userId)
{
    if (installationKey.size() != kKeyBytes || userId.isEmpty())
        return {};
    return hkdfSha256(installationKey, kSalt, QByteArrayLiteral("user:") + userId.toUtf8(),
                      kKeyBytes);
}

QList<QByteArray> derive(const QList<QByteArray>& installationKeys, const QString& userId)
{
    QList<QByteArray> out;
    // An unusable key adds an empty entry, so positions still match installationKeys.
    for (const QByteArray& key : installationKeys)
        out.append(derive(key, userId));
    return out;
}

} // namespace kestrel::UserMailKey
