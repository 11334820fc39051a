/*
 * Hashes passwords into salted crypt strings and checks them later through libcrypt. make and
 * verify both go through cryptWith, whose setting is either a fresh salt or a complete stored
 * hash, since crypt takes the method and salt from the front of it. verify lets isHash decide
 * whether a stored value goes that way or is compared as plain text.
 */
#include "PasswordHash.h"

#include "DbLog.h"

#include <QByteArray>

#include <crypt.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guess was right.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), size_t(bytes.size()));
}

// crypt_rn into a zeroed work area of its own, wiped afterwards.
QByteArray cryptWith(const QByteArray& phrase, const QByteArray& setting)
{
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* out =
        crypt_rn(phrase.constData(), setting.constData(), data.get(), int(sizeof(crypt_data)));
    QByteArray result;
    // libcrypt reports failure as null or as a string starting with '*', which no real hash does.
    // Both become an empty result.
    if (out && out[0] != '*')
        result = QByteArray(out);
    explicit_bzero(data.get(), sizeof(crypt_data));
    return result;
}
} // namespace

QString PasswordHash::make(const QString& password)
{
    // crypt reads a C string, so "ab", NUL, "cd" would be hashed as just "ab".
    if (password.contains(QChar(0))) {
        qCWarning(lcKestrelDb) << "a password cannot hold a NUL character";
        return {};
    }
    // With null random bytes libcrypt draws its own, and count 0 picks the default cost. The
    // result is malloc'd, hence the free below.
    char* setting = crypt_gensalt_ra("$y$", 0, nullptr, 0);
    if (!setting) {
        qCWarning(lcKestrelDb) << "cannot make a password salt:" << std::strerror(errno);
        return {};
    }
    QByteArray phrase = password.toUtf8();
    const QByteArray hash = cryptWith(phrase, QByteArray(setting));
    std::free(setting);
    wipe(phrase);
    if (hash.isEmpty())
        qCWarning(lcKestrelDb) << "libcrypt refused to hash a password";
    return QString::fromLatin1(hash);
}

bool PasswordHash::isHash(const QString& stored)
{
    if (!stored.startsWith(QLatin1Char('$')))
        return false;
    const QByteArray setting = stored.toLatin1();
    return crypt_checksalt(setting.constData()) == CRYPT_SALT_OK;
}

bool PasswordHash::verify(const QString& password, const QString& stored)
{
    if (stored.isEmpty() || password.contains(QChar(0)))
        return false;
    QByteArray phrase = password.toUtf8();
    bool ok = false;
    if (isHash(stored)) {
        const QByteArray expected = stored.toLatin1();
        const QByteArray actual = cryptWith(phrase, expected);
        ok = !actual.isEmpty() && constantTimeEqual(actual, expected);
    } else {
        QByteArray plain = stored.toUtf8();
        ok = constantTimeEqual(phrase, plain);
        wipe(plain);
    }
    wipe(phrase);
    return ok;
}
