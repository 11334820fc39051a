#include "MailKeyFile.h"
#include "MailPasswordCipher.h"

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
};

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
    QVERIFY(stored.size() <= 255);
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
    QVERIFY(
        !cipher.encrypt(QString(MailPasswordCipher::kMaxPasswordBytes + 1, 'x'), &stored, &error));
    QVERIFY(!MailPasswordCipher(QByteArray()).encrypt("x", &stored, &error));
    QVERIFY(cipher.encrypt("x", &stored, &error));
    QString back;
    // Another installation's key, and a damaged value, do not open.
    QVERIFY(!MailPasswordCipher(MailPasswordCipher::newKey()).decrypt(stored, &back, &error));
    // A character in the middle: every bit of it counts (the last ones may be padding bits
    // a decoder drops, which would leave the value whole).
    const qsizetype at = stored.size() / 2 + 2;
    stored[at] = stored[at] == 'A' ? 'B' : 'A';
    QVERIFY(!cipher.decrypt(stored, &back, &error));
    QVERIFY(!cipher.decrypt("ks1:", &back, &error));
}

void TestMailPasswordCipher::keyFileOwnerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mail.key");
    const QByteArray key = MailPasswordCipher::newKey();
    QString error;
    QVERIFY2(MailKeyFile::create(path, key, &error), qPrintable(error));
    QVERIFY(!MailKeyFile::create(path, key, &error)); // never replaced
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    QByteArray read;
    QVERIFY2(MailKeyFile::read(path, &read, &error), qPrintable(error));
    QCOMPARE(read, key);
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther);
    QVERIFY(!MailKeyFile::read(path, &read, &error));
    QVERIFY(!MailKeyFile::read(dir.filePath("missing.key"), &read, &error));
}

QTEST_APPLESS_MAIN(TestMailPasswordCipher)
#include "tst_MailPasswordCipher.moc"
