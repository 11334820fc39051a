// Each user's key of the stored mail passwords, made from the installation's key.
#include "MailPasswordCipher.h"
#include "TestRegistry.h"
#include "UserMailKey.h"

#include <QTest>

using namespace kestrel;

// Checks the derivation at two levels: the raw HKDF step against known answers, then the derived
// keys in use with the mail password cipher.
class TestUserMailKey : public QObject
{
    Q_OBJECT

private slots:
    void standardDerivation_data();
    void standardDerivation();
    void oneUsersKeyOpensNoOtherUsersPasswords();
};

void TestUserMailKey::standardDerivation_data()
{
    QTest::addColumn<QByteArray>("inputKey");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QByteArray>("expected");
    // The published test vectors of HKDF with SHA-256.
    QTest::newRow("salt and context")
        << QByteArray(22, '\x0b') << QByteArray::fromHex("000102030405060708090a0b0c")
        << QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9")
        << QByteArray::fromHex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db"
                               "02d56ecc4c5bf34007208d5b887185865");
    // Empty salt and info are legal in HKDF. The 42 expected bytes exceed the 32 of one SHA-256
    // output, so the expansion must run twice and keep 10 bytes of the second round.
    QTest::newRow("neither salt nor context")
        << QByteArray(22, '\x0b') << QByteArray() << QByteArray()
        << QByteArray::fromHex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d"
                               "9d201395faa4b61a96c8");
}

void TestUserMailKey::standardDerivation()
{
    QFETCH(QByteArray, inputKey);
    QFETCH(QByteArray, salt);
    QFETCH(QByteArray, info);
    QFETCH(QByteArray, expected);
    // The vector's own length is requested as the output length, and hex keeps a mismatch
    // readable.
    QCOMPARE(UserMailKey::hkdfSha256(inputKey, salt, info, int(expected.size())).toHex(),
             expected.toHex());
}

void TestUserMailKey::oneUsersKeyOpensNoOtherUsersPasswords()
{
    const QByteArray installation = MailPasswordCipher::newKey();
    const QByteArray a = UserMailKey::derive(installation, QStringLiteral("user-a"));
    const QByteArray b = UserMailKey::derive(installation, QStringLiteral("user-b"));
    QCOMPARE(a.size(), UserMailKey::kKeyBytes);
    // Deriving again must give the same key, or passwords stored earlier could not be opened.
    QCOMPARE(UserMailKey::derive(installation, QStringLiteral("user-a")), a);
    QVERIFY(a != b && a != installation);
    // An empty user id yields no key at all, so it cannot end up as one key shared by nameless
    // users.
    QVERIFY(UserMailKey::derive(installation, QString()).isEmpty());

    QString stored;
    QString error;
    QVERIFY(MailPasswordCipher(a).encrypt(QStringLiteral("pop3-pw"), &stored, &error));
    QString opened;
    // A wrong key must be reported as a failure and not return garbled text, and that includes the
    // installation's key itself.
    QVERIFY(!MailPasswordCipher(b).decrypt(stored, &opened, &error));
    QVERIFY(!MailPasswordCipher(installation).decrypt(stored, &opened, &error));
    QVERIFY(MailPasswordCipher(a).decrypt(stored, &opened, &error));
    QCOMPARE(opened, QStringLiteral("pop3-pw"));
}

KESTREL_TEST_CLASS(TestUserMailKey)
#include "tst_usermailkey.moc"
