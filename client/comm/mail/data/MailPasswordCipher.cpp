#include "MailPasswordCipher.h"

#include <sodium.h>

namespace {
const QString kMark = QStringLiteral("ks1:");

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

MailPasswordCipher::MailPasswordCipher(const QByteArray& key) : m_key(key)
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
                          reinterpret_cast<const unsigned char*>(m_key.constData()));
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
    if (!hasKey() || !sodiumReady() || box.size() < head) {
        *error = QStringLiteral("保存的密码无法解密");
        return false;
    }
    QByteArray plain(box.size() - head, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
            quint64(box.size() - crypto_secretbox_NONCEBYTES), nonce,
            reinterpret_cast<const unsigned char*>(m_key.constData())) != 0) {
        *error = QStringLiteral("保存的密码无法解密");
        return false;
    }
    *password = QString::fromUtf8(plain);
    return true;
}
