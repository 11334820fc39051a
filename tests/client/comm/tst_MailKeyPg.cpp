// Stored mail passwords through the application server on PostgreSQL, as users of ordinary
// rights groups: the key a client is handed opens what its user stored, in each of his
// sessions, and nothing another user stored, even one of his own group.
#include "ClientTestMain.h"
#include "LoopbackServer.h"
#include "TestInstallation.h"

#include <DM_Client.h>
#include <KeyRingFile.h>
#include <MailCipherKey.h>
#include <ServerStartup.h>
#include <TestPgCluster.h>

#include <QtTest>

class TestMailKeyPg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_site.reset(); }
    void eachUserOpensWhatHeStoredOnly();

private:
    std::shared_ptr<const MailPasswordCipher> cipherOf(const RightsProfile& profile);

    std::unique_ptr<TestInstallation> m_site;
    QByteArray m_installationKey;
};

void TestMailKeyPg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_site = TestInstallation::make(TestInstallation::Mode::Server);
    QVERIFY2(m_site->ok(), qPrintable(m_site->error()));
    // The server starts again with a key file of the installation, as kestrel-admin makes it.
    LoopbackServer* server = m_site->server();
    const QString keyFile =
        QDir(m_site->folder()).filePath(kestrel::ServerStartup::kMailKeyFile);
    m_installationKey = kestrel::KeyRingFile::newKey();
    QString error;
    QVERIFY2(kestrel::KeyRingFile::create(keyFile, m_installationKey, &error), qPrintable(error));
    server->stop();
    server->context.mailKeyFile = keyFile;
    QVERIFY2(server->start(m_site->folder(), &error, 100), qPrintable(error));
    QVERIFY2(m_site->makeProfiles(), qPrintable(m_site->error()));
}

std::shared_ptr<const MailPasswordCipher> TestMailKeyPg::cipherOf(const RightsProfile& profile)
{
    auto client = m_site->login(profile);
    if (!client) {
        qWarning().noquote() << m_site->error();
        return nullptr;
    }
    // No key file of a local run stands behind the served key.
    return MailCipherKey::cipher(*client, QDir(m_site->folder()).filePath("no-local.key"));
}

void TestMailKeyPg::eachUserOpensWhatHeStoredOnly()
{
    const RightsProfile salesman = rightsprofiles::salesman();
    const auto mine = cipherOf(salesman);
    const auto again = cipherOf(salesman); // another session of his
    const auto colleague = cipherOf(rightsprofiles::otherDepartment());
    QVERIFY(mine && again && colleague);
    QVERIFY(mine->hasKey() && colleague->hasKey());

    QString stored;
    QString error;
    QVERIFY2(mine->encrypt(QStringLiteral("pop3-密码"), &stored, &error), qPrintable(error));
    QString password;
    QVERIFY2(again->decrypt(stored, &password, &error), qPrintable(error));
    QCOMPARE(password, QStringLiteral("pop3-密码"));
    // Neither a colleague's key nor the installation's own opens it.
    QVERIFY(!colleague->decrypt(stored, &password, &error));
    QVERIFY(!MailPasswordCipher(m_installationKey)
                 .decrypt(stored, &password, &error));
}

KESTREL_CLIENT_TEST_MAIN(TestMailKeyPg)
#include "tst_MailKeyPg.moc"
