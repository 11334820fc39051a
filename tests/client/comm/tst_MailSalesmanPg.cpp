// The mail client of a salesman (an ordinary rights group, made the way 权限设置 makes it),
// in the local run mode and through the application server on PostgreSQL: his account made
// through the wizard's data layer, mails received in their real forms, one deleted for good
// from the viewer while the mail window lists the folder, and the deletion remembered, so
// that the mail is neither fetched again nor left on the server once no copy is kept.
#include "FakePop3Server.h"
#include "MailAccounts.h"
#include "MailFormFixtures.h"
#include "MailManager.h"
#include "MailPasswordCipher.h"
#include "MailRules.h"
#include "MailView.h"
#include "TestInstallation.h"
#include "WebViewTestMain.h"

#include <DM_Client.h>
#include <DM_Tools.h>
#include <DataSet.h>
#include <DialogRecorder.h>
#include <TestPgCluster.h>

#include <QApplication>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

using Mode = TestInstallation::Mode;
Q_DECLARE_METATYPE(TestInstallation::Mode)

class TestMailSalesman : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void receivesDeletesAndRemembers_data();
    void receivesDeletesAndRemembers();

private:
    int count(TestInstallation& site, const QString& sql);
    // The error of a receive through the window's toolbar command, empty when it ran through.
    QString receive(TMailManagerForm& window);

    std::unique_ptr<MailPasswordCipher> m_cipher;
    std::unique_ptr<DialogRecorder> m_dialogs;
};

void TestMailSalesman::init()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    m_cipher = std::make_unique<MailPasswordCipher>(MailPasswordCipher::newKey());
    TMailManagerForm::Cipher = [this]() -> const MailPasswordCipher& { return *m_cipher; };
}

void TestMailSalesman::cleanup()
{
    TMailManagerForm::Cipher = {};
    m_dialogs.reset();
}

int TestMailSalesman::count(TestInstallation& site, const QString& sql)
{
    QSqlQuery q(site.db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

QString TestMailSalesman::receive(TMailManagerForm& window)
{
    QSignalSpy finished(&window, &TMailManagerForm::receiveFinished);
    window.ReceiveSelectedAccount();
    if (!finished.wait(60000))
        return QStringLiteral("no receive ended");
    return finished.first().first().value<MailReceiveResult>().error;
}

void TestMailSalesman::receivesDeletesAndRemembers_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("local") << Mode::Local;
    QTest::newRow("server") << Mode::Server;
}

void TestMailSalesman::receivesDeletesAndRemembers()
{
    QFETCH(Mode, mode);
    if (mode == Mode::Server)
        KESTREL_REQUIRE_PG();
    auto site = TestInstallation::make(mode);
    QVERIFY2(site->ok() && site->makeProfiles(), qPrintable(site->error()));
    auto client = site->login(rightsprofiles::salesman());
    QVERIFY2(client, qPrintable(site->error()));
    auto* tools = client->findAreaModule<TDM_ToolsForm>(QStringLiteral("DM_ToolsForm"));
    QVERIFY(tools);

    FakePop3Server server("zhangsan", "pop-pw");
    QVERIFY(server.start());
    const QStringList files{"webmail-gb2312.eml", "forwarded.eml", "inline-pictures.eml"};
    for (const QString& file : files)
        server.addMessage(file, mailforms::load(file));

    // His account, as the wizard stores it.
    MailAccounts accounts(*client, *tools, *m_cipher);
    accounts.open();
    const QString accountId = accounts.appendNew();
    accounts.configs().setValue(u"Mail_Config_Name", QStringLiteral("工作"));
    accounts.sendConfigs().setValue(u"Mail_SendConfig_Name", QStringLiteral("张三"));
    accounts.sendConfigs().setValue(u"Mail_SendConfig_Host", QStringLiteral("127.0.0.1"));
    accounts.receiveConfigs().setValue(u"Mail_ReceiveConfig_Host", QStringLiteral("127.0.0.1"));
    accounts.receiveConfigs().setValue(u"Mail_ReceiveConfig_Port", server.port());
    QString error;
    QVERIFY2(accounts.save("zs@example.com", "zhangsan", "pop-pw", &error), qPrintable(error));

    TMailManagerForm window(client.get());
    QTreeWidgetItem* inbox = window.accountTree()->topLevelItem(0)->child(0);
    window.accountTree()->setCurrentItem(inbox);
    QCOMPARE(receive(window), QString());
    QCOMPARE(window.mailList()->topLevelItemCount(), files.size());
    QCOMPARE(count(*site, "select count(*) from Mail_AttachmentInfo"), 4);

    // Two windows on the one mail box: the viewer deletes, the mail window's list follows.
    const QString thrown = MailRules::receivedMailKey(accountId, "forwarded.eml");
    window.OpenViewer(thrown);
    QPointer<TMailViewForm> viewer;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* open = qobject_cast<TMailViewForm*>(top))
            viewer = open;
    }
    QVERIFY(viewer);
    viewer->Delete();
    QCOMPARE(window.mailList()->topLevelItemCount(), files.size() - 1);
    window.accountTree()->setCurrentItem(window.accountTree()->topLevelItem(0)->child(3));
    QCOMPARE(window.mailList()->topLevelItemCount(), 1);
    window.mailList()->selectAll();
    window.DeleteSelectedMails();
    QCOMPARE(count(*site, "select count(*) from Mail_ReceiveInfo"), files.size() - 1);
    QCOMPARE(count(*site, "select count(*) from Mail_AttachmentInfo"), 2);
    QCOMPARE(count(*site, "select count(*) from Mail_DeletedUidl"), 1);

    // Received again: nothing comes back. Then without a server copy: the mailbox empties.
    window.accountTree()->setCurrentItem(inbox);
    QCOMPARE(receive(window), QString());
    QCOMPARE(server.commandCount("RETR"), files.size());
    QVERIFY(accounts.locate(accountId).isEmpty());
    accounts.receiveConfigs().setValue(u"Mail_ReceiveConfigKeepBackup", 0);
    QVERIFY2(accounts.save("zs@example.com", "zhangsan", "pop-pw", &error), qPrintable(error));
    QCOMPARE(receive(window), QString());
    QCOMPARE(server.uids(), QStringList());
    QCOMPARE(server.commandCount("RETR"), files.size());
    QCOMPARE(count(*site, "select count(*) from Mail_ReceiveInfo"), files.size() - 1);
    QVERIFY2(m_dialogs->allTexts().isEmpty(), qPrintable(m_dialogs->allTexts().join('|')));
}

KESTREL_WEB_VIEW_TEST_MAIN(TestMailSalesman)
#include "tst_MailSalesmanPg.moc"
