/*
 * Seals passwords into marked Base64 text and opens that text again. encrypt() puts nonce,
 * authentication tag and ciphertext into one buffer, and decrypt() hands the same layout to
 * openBox() for one key after another. libsodium is initialised on first use; if that fails,
 * encrypt() refuses, and so does decrypt() for a marked value.
 */
#include "MailPasswordCipher.h"

#include <sodium.h>

namespace {
const QString kMark = QStringLiteral("ks1:");

bool sodiumReady()
{
    // sodium_init() returns 1 when the library was already initialised, so only a negative result
    // is a failure. The static keeps the outcome for later calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
// Opens a secret box under one key.
bool openBox(const QByteArray& box, const QByteArray& key, QByteArray* plain)
{
    // libsodium reads 32 bytes from the key pointer whatever the array holds, so a key of another
    // size is passed over.
    if (key.size() != MailPasswordCipher::kKeyBytes)
        return false;
    const qsizetype head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    plain->resize(box.size() - head);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    return crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain->data()),
                                      nonce + crypto_secretbox_NONCEBYTES,
                                      quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                      reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}
} // namespace

MailPasswordCipher::MailPasswordCipher(const QByteArray& key)
    : MailPasswordCipher(QList<QByteArray>{key})
{
}

MailPasswordCipher::MailPasswordCipher(const QList<QByteArray>& keys) : m_keys(keys)
{
    static_assert(kKeyBytes == crypto_secretbox_KEYBYTES);
}

bool MailPasswordCipher::isEncrypted(const QString& stored)
{
    return stored.startsWith(kMark);
}

QByteArray MailPasswordCipher::newKey()
{
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (sodiumReady())
        crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

bool MailPasswordCipher::encrypt(const QString& password, QString* stored, QString* error) const
{
    if (!hasKey() || !sodiumReady()) {
        *error = QStringLiteral("没有密码加密的密钥，无法保存密码");
        return false;
    }
    const QByteArray plain = password.toUtf8();
    // 146 bytes make a box of 24 + 16 + 146 = 186 bytes, 248 characters in Base64 and 252 with the
    // mark; 147 bytes would make 256.
    if (plain.size() > kMaxPasswordBytes) {
        *error = QStringLiteral("密码太长");
        return false;
    }
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          quint64(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(m_keys.first().constData()));
    *stored = kMark + QString::fromLatin1(box.toBase64());
    return true;
}

bool MailPasswordCipher::decrypt(const QString& stored, QString* password, QString* error) const
{
    if (!isEncrypted(stored)) {
        *password = stored;
        return true;
    }
    const QByteArray box = QByteArray::fromBase64(stored.mid(kMark.size()).toLatin1());
    const qsizetype head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // openBox() subtracts head from the box size, so a shorter box must stop here. A box of
    // exactly head bytes (40) is an empty password.
    if (m_keys.isEmpty() || !sodiumReady() || box.size() < head) {
        *error = QStringLiteral("保存的密码无法解密");
        return false;
    }
    QByteArray plain;
    // The tag does not match under a wrong key, so a failed opening just moves on to the next key.
    for (const QByteArray& key : m_keys) {
        if (openBox(box, key, &plain)) {
            *password = QString::fromUtf8(plain);
            return true;
        }
    }
    *error = QStringLiteral("保存的密码无法解密");
    return false;
}
