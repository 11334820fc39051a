/*
 * Checks how mail passwords are encrypted for storage and where the keys come from, without a
 * server or a database. A cipher holds a list of keys: the first encrypts, and the later ones only
 * open values stored under them. The same order holds in the key file, where a rotation puts the
 * new key in front, and in the served cipher, where the server's key comes before that of the
 * local file. A value that was never encrypted is read as it stands, with or without a key.
 */
#include "MailCipherKey.h"
#include "MailPasswordCipher.h"

#include <KeyRingFile.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestMailPasswordCipher : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void plainValuesStillRead();
    void refusals();
    void keyFileOwnerOnly();
    void olderKeysStillOpen();
    void serverKeysWithTheLocalFileBehind();
};

// Covers the edges of what encrypt() accepts. The longest row is exactly at the limit, as 'p'
// takes one byte in UTF-8; refusals() tries one more.
void TestMailPasswordCipher::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "secret";
    QTest::newRow("empty") << "";
    QTest::newRow("chinese and quotes") << "密码'\"; drop";
    QTest::newRow("longest") << QString(MailPasswordCipher::kMaxPasswordBytes, 'p');
}

void TestMailPasswordCipher::roundTrip()
{
    QFETCH(QString, password);
    const MailPasswordCipher cipher(MailPasswordCipher::newKey());
    QString stored;
    QString error;
    QVERIFY2(cipher.encrypt(password, &stored, &error), qPrintable(error));
    QVERIFY(MailPasswordCipher::isEncrypted(stored));
    // Holds for the longest password too, so the encrypted form of any accepted one stays within
    // 255 characters.
    QVERIFY(stored.size() <= 255);
    // Every text contains the empty string, so this check would fail for the empty password.
    if (!password.isEmpty())
        QVERIFY(!stored.contains(password));
    QString second;
    QVERIFY(cipher.encrypt(password, &second, &error));
    QVERIFY(second != stored); // a fresh nonce every time
    QString back;
    QVERIFY2(cipher.decrypt(stored, &back, &error), qPrintable(error));
    QCOMPARE(back, password);
}

void TestMailPasswordCipher::plainValuesStillRead()
{
    const MailPasswordCipher cipher(MailPasswordCipher::newKey());
    QString back;
    QString error;
    // The value lacks the encrypted form, so decrypt() succeeds and hands it back unchanged.
    QVERIFY(cipher.decrypt("old-plain", &back, &error));
    QCOMPARE(back, QStringLiteral("old-plain"));
    // Without a key a plain value still reads.
    QVERIFY(MailPasswordCipher(QByteArray()).decrypt("old", &back, &error));
}

void TestMailPasswordCipher::refusals()
{
    const MailPasswordCipher cipher(MailPasswordCipher::newKey());
    QString stored;
    QString error;
    // One byte over the limit is refused instead of being cut short.
    QVERIFY(
        !cipher.encrypt(QString(MailPasswordCipher::kMaxPasswordBytes + 1, 'x'), &stored, &error));
    QVERIFY(!MailPasswordCipher(QByteArray()).encrypt("x", &stored, &error));
    // A good value is needed from here on, since the checks below have to fail because of the key
    // or the damage alone.
    QVERIFY(cipher.encrypt("x", &stored, &error));
    QString back;
    // Another installation's key, and a damaged value, do not open.
    QVERIFY(!MailPasswordCipher(MailPasswordCipher::newKey()).decrypt(stored, &back, &error));
    // A character in the middle: every bit of it counts (the last ones may be padding bits
    // a decoder drops, which would leave the value whole).
    const qsizetype at = stored.size() / 2 + 2;
    // An 'A' becomes 'B' and anything else becomes 'A', so the character changes in every case.
    stored[at] = stored[at] == 'A' ? 'B' : 'A';
    QVERIFY(!cipher.decrypt(stored, &back, &error));
    // The mark of an encrypted value with nothing behind it is an error and is not taken for a
    // plain password.
    QVERIFY(!cipher.decrypt("ks1:", &back, &error));
}

void TestMailPasswordCipher::keyFileOwnerOnly()
{
    using namespace kestrel;
    QTemporaryDir dir;
    const QString path = dir.filePath("mail.key");
    const QByteArray key = MailPasswordCipher::newKey();
    QString error;
    QVERIFY2(KeyRingFile::create(path, key, &error), qPrintable(error));
    QVERIFY(!KeyRingFile::create(path, key, &error)); // never replaced
    // The mask leaves only the read rights of group and others, and neither may be set.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QList<QByteArray> read;
    QVERIFY2(KeyRingFile::read(path, &read, &error), qPrintable(error));
    QCOMPARE(read, QList<QByteArray>{key});
    const QByteArray next = KeyRingFile::newKey();
    QVERIFY2(KeyRingFile::rotate(path, next, &error), qPrintable(error));
    QVERIFY(KeyRingFile::read(path, &read, &error));
    // The order counts: the new key comes first and is used for encrypting, while the old one
    // stays behind it for values already stored.
    QCOMPARE(read, (QList<QByteArray>{next, key}));
    // Checked again because the rotation has written the file and must not have widened its
    // rights.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    // With read access for others added, the file is refused for reading and for rotation alike,
    // though its content is still good.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther);
    QVERIFY(!KeyRingFile::read(path, &read, &error));
    QVERIFY(!KeyRingFile::rotate(path, KeyRingFile::newKey(), &error));
    // A missing file is an error and not an empty list of keys.
    QVERIFY(!KeyRingFile::read(dir.filePath("missing.key"), &read, &error));
}

void TestMailPasswordCipher::olderKeysStillOpen()
{
    const QByteArray older = MailPasswordCipher::newKey();
    QString stored;
    QString error;
    QVERIFY(MailPasswordCipher(older).encrypt("before", &stored, &error));
    const QByteArray current = MailPasswordCipher::newKey();
    // The key in use goes first. With the two swapped, "after" would be encrypted under the older
    // key and the refusal below would not hold.
    const MailPasswordCipher ring(QList<QByteArray>{current, older});
    QString back;
    QVERIFY2(ring.decrypt(stored, &back, &error), qPrintable(error));
    QCOMPARE(back, QStringLiteral("before"));
    // New values go under the key in use, which the older key alone does not open.
    QVERIFY(ring.encrypt("after", &stored, &error));
    QVERIFY(!MailPasswordCipher(older).decrypt(stored, &back, &error));
    QVERIFY(MailPasswordCipher(current).decrypt(stored, &back, &error));
    QCOMPARE(back, QStringLiteral("after"));
}

void TestMailPasswordCipher::serverKeysWithTheLocalFileBehind()
{
    using namespace kestrel;
    QTemporaryDir dir;
    // Nothing exists at this path in the new folder, so localCipher() has to provide a key itself
    // for the encryption below to succeed. servedCipher() later finds that key by the same path.
    const QString local = dir.filePath("mail.key");
    // Passwords an earlier client stored under its own file's key.
    const auto before = MailCipherKey::localCipher(local);
    QString stored;
    QString error;
    QVERIFY2(before->encrypt("pop3-pw", &stored, &error), qPrintable(error));

    const QByteArray installation = KeyRingFile::newKey();
    const auto served = MailCipherKey::servedCipher(KeyRingFile::toText({installation}), local);
    QString back;
    // The value was stored under the local key, so it opens only because that key stands behind
    // the server's.
    QVERIFY2(served->decrypt(stored, &back, &error), qPrintable(error));
    QCOMPARE(back, QStringLiteral("pop3-pw"));
    QString again;
    QVERIFY(served->encrypt("pop3-pw", &again, &error));
    // The new value opens with the installation's key alone and not with the local one, so the
    // local key is no longer used for storing.
    QVERIFY(MailPasswordCipher(installation).decrypt(again, &back, &error));
    QVERIFY(!before->decrypt(again, &back, &error));

    // Without the server's key nothing is stored, and the older passwords still open.
    const auto refused = MailCipherKey::servedCipher(QString(), local);
    // An empty key text from the server must not make the local key the one that encrypts.
    QVERIFY(!refused->encrypt("x", &again, &error));
    QVERIFY(refused->decrypt(stored, &back, &error));
    // The reverse case: without a local file the server's key is enough for storing.
    QVERIFY(
        MailCipherKey::servedCipher(KeyRingFile::toText({installation}), dir.filePath("none.key"))
            ->encrypt("x", &again, &error));
}

QTEST_APPLESS_MAIN(TestMailPasswordCipher)
#include "tst_MailPasswordCipher.moc"
