#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The reversible cipher of the passwords that the mail client sends to outside servers
// (POP3, SMTP, SOCKS): libsodium's secret box under the installation's key, a fresh
// nonce for every value. A stored value is marked, so a plain value stored before still
// reads as itself; it fits the 255 characters of the password columns. Values are stored
// under the first key; the keys after it (those it replaced) still open older values.
class MailPasswordCipher
{
public:
    static constexpr int kKeyBytes = 32;
    // The longest password (in UTF-8 bytes) whose stored form fits 255 characters.
    static constexpr int kMaxPasswordBytes = 146;

    // key: kKeyBytes bytes.
    explicit MailPasswordCipher(const QByteArray& key);
    // keys: the one in use first, then the ones that only open older values.
    explicit MailPasswordCipher(const QList<QByteArray>& keys);

    bool hasKey() const { return !m_keys.isEmpty() && m_keys.first().size() == kKeyBytes; }

    // The stored form; false with the reason (no key, a password too long).
    bool encrypt(const QString& password, QString* stored, QString* error) const;
    // The password of a stored value: a plain value as it stands; false with the reason
    // when a marked value does not open under this key.
    bool decrypt(const QString& stored, QString* password, QString* error) const;

    static bool isEncrypted(const QString& stored);
    // A new random key.
    static QByteArray newKey();

private:
    QList<QByteArray> m_keys;
};
