#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The reversible cipher of the stored passwords of outside services (the mail client's
// POP3, SMTP and SOCKS servers, the company's SMS and fax accounts): libsodium's secret box under
// the installation's key, a fresh nonce for every value. A stored value is marked, so a plain value
// stored before still reads as itself; it fits the 255 characters of the password columns. Values
// are stored under the first key; the keys after it (those it replaced) still open older values.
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

    // The local run mode's key file: owner-only, in the user's settings folder.
    static QString localKeyPath();
    // The cipher under the key file at path, the file made first when it is missing; a
    // cipher without keys (plain values still read) with the reason when it is unusable.
    static MailPasswordCipher fromLocalFile(const QString& path, QString* error);

private:
    QList<QByteArray> m_keys;
};
