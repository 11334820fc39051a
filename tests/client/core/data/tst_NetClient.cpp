// The networked data side against the application server started here on loopback:
// connection and Client ID, login, named queries, saving changes (and keeping them when
// the server refuses), similar names, and pushed messages between two clients.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "ServerFixture.h"

#include <ClientError.h>
#include <DM_Client.h>
#include <DM_Server.h>
#include <DM_User.h>
#include <DataSet.h>
#include <FakeRelayServer.h>
#include <TCommBlock.h>

#include <QTcpServer>

using kestrel::DataSet;
using kestrel::FakeRelayServer;

// Runs real client forms against one server object that initTestCase starts and the tests then
// share. A test that needs that server gets its form from client(), which connects and, when given
// a user, also logs in. Rows saved by one test stay in the database for the next, so the saving
// tests use different IDs (n1, n2, m1) and compare record counts with one taken just before the
// edit. The tests of start-up failures and of the relay build their own form and peer instead, and
// the two table-driven checks of static functions need no connection.
class TestNetClient : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs private slots in declaration order, with initTestCase first and cleanupTestCase
    // last. A slot ending in _data fills the table for the slot of the same name, which then runs
    // once per row.
    void initTestCase();
    void cleanupTestCase();
    void connectsAndReceivesClientId();
    void clientIdWaitEnds();
    void failedStartupShowsItsCause_data();
    void failedStartupShowsItsCause();
    void refusedPasswordAndAnonymousQueries();
    void namedQueryAndSave();
    void failedSaveKeepsTheEdits();
    void similarNamesArriveReadable();
    void dispatchKinds_data();
    void dispatchKinds();
    void queuedMessagesDispatchedInOrder();
    void changeMessageReloadsOtherClient();
    void administratorDisconnect();
    void relayReplies_data();
    void relayReplies();
    void relayLogin();

private:
    // Declared outside the slots section, so Qt Test does not run it as a test. Without a user
    // name the form is connected but not logged in. The result can be null, so callers check it
    // before use.
    std::unique_ptr<TDM_ClientForm> client(const QString& userName = {}, const QString& userId = {},
                                           const QString& password = {});
    // The cast is unchecked: it holds only for a form whose data service is the networked one, as
    // with the forms from client().
    TDM_ServerForm& server(TDM_ClientForm& form)
    {
        return *static_cast<TDM_ServerForm*>(form.dataService());
    }

    // Declared before m_server and so destroyed after it: the directory holding the database file
    // outlasts the server that uses it.
    QTemporaryDir m_dir;
    LoopbackServer m_server;
};

void TestNetClient::initTestCase()
{
    const QString path = m_dir.filePath("data.db");
    QVERIFY(fixture::createSqliteDatabase(path));
    // Database, catalogue and write rules are all in place before start(), so the first client to
    // connect already finds them.
    m_server.useSqlite(path);
    m_server.context.catalogue = fixture::catalogue(m_dir);
    m_server.context.writeRules = fixture::writeRules();
    QString error;
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
}

void TestNetClient::cleanupTestCase()
{
    m_server.stop();
}

std::unique_ptr<TDM_ClientForm>
TestNetClient::client(const QString& userName, const QString& userId, const QString& password)
{
    auto form = netclient::connectedClient(m_server.port());
    // ServerLogin takes only the password, so the user's name and ID are set on the form first. A
    // refused login leaves here as a ClientError and no form is returned.
    if (form && !userName.isEmpty()) {
        form->CurrentUserName = userName;
        form->CurrentUserID = userId;
        form->OwnExtension = QStringLiteral("8002");
        form->ServerLogin(password);
    }
    return form;
}

void TestNetClient::connectsAndReceivesClientId()
{
    auto form = client();
    QVERIFY(form);
    // 0 is the value of a form without an ID, as clientIdWaitEnds checks, so a non-zero one proves
    // that the server's answer arrived. The form and its data service must hold the same number.
    QVERIFY(form->ClientID != 0);
    QCOMPARE(server(*form).clientId(), form->ClientID);
    QVERIFY(!form->dataService()->isLocal());
    QCOMPARE(form->RunMode, int(RunModeNetwork));
    QCOMPARE(form->dataService()->getParam(), QStringLiteral("100110"));
    // Server and test share one machine and clock; the margin of a minute either way leaves room
    // for a slow run.
    QVERIFY(qAbs(form->GetServerTime().secsTo(QDateTime::currentDateTime())) < 60);
}

void TestNetClient::clientIdWaitEnds()
{
    // A peer that accepts the connection but never hands out an ID.
    QTcpServer silent;
    // Listening without a port number lets the system choose a free one, which serverPort() then
    // reports.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    TDM_ClientForm form;
    ClientConnectionSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = silent.serverPort();
    QString error;
    QVERIFY(!TDM_ServerForm::connectToServer(form, settings, &error, 300));
    QVERIFY(!error.isEmpty());
    // A failed wait must leave the ID at 0, so the form cannot pass for a connected one.
    QCOMPARE(form.ClientID, 0);

    // Nobody listening: the connection error, no wait.
    const quint16 port = silent.serverPort();
    // The port is read before close(), because a closed QTcpServer reports 0. Using the number
    // just released makes it very likely that nobody answers there.
    silent.close();
    settings.port = port;
    error.clear();
    QVERIFY(!TDM_ServerForm::connectToServer(form, settings, &error, 300));
    QVERIFY(!error.isEmpty());
}

void TestNetClient::failedStartupShowsItsCause_data()
{
    QTest::addColumn<bool>("peerListens");
    QTest::addColumn<QString>("cause");
    // An empty cause means that the text is not fixed: the socket error's wording depends on the
    // platform and language, so the test checks it only loosely.
    QTest::newRow("nobody listening: the socket error") << false << QString();
    // the server's silence lasts the whole wait for the ID
    QTest::newRow("no client ID in time")
        << true << QStringLiteral("服务器没有在15秒内分配客户端编号");
}

// Start-up in the networked mode: the cause, then the connection-failure message.
void TestNetClient::failedStartupShowsItsCause()
{
    QFETCH(bool, peerListens);
    QFETCH(QString, cause);
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const quint16 port = silent.serverPort();
    if (!peerListens) {
        silent.close();
    }
    QTemporaryDir program;
    QFile ini(program.filePath("ConfigClient.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(
        QStringLiteral("[客户端配置]\n服务器=127.0.0.1\n端口=%1\n连接方式=0\n").arg(port).toUtf8());
    // Closing flushes the buffered text to disk, so the start-up below reads a complete file from
    // ProgramDir.
    ini.close();
    TDM_ServerForm::install();
    DialogRecorder dialogs;
    TDM_ClientForm startup;
    startup.ProgramDir = program.path();
    QVERIFY(!startup.CreateDataModules());
    // The factory is static and would outlive this test's form. It is emptied before the
    // comparisons, since a failing one returns from the function at once.
    TDM_ClientForm::setNetworkServiceFactory({});
    const QStringList errors = dialogs.texts(DialogKind::Error);
    // Exactly two error dialogs, in order: the specific cause, then the general message. In the
    // row without a fixed cause the first must still say something and differ from the second.
    QCOMPARE(errors.size(), 2);
    if (cause.isEmpty()) {
        QVERIFY2(!errors[0].isEmpty() && errors[0] != errors[1], qPrintable(errors[0]));
    } else {
        QCOMPARE(errors[0], cause);
    }
    QCOMPARE(errors[1], QStringLiteral("连接软件应用服务器失败！"));
}

void TestNetClient::refusedPasswordAndAnonymousQueries()
{
    auto form = client();
    QVERIFY(form);
    DataSet customers;
    // Before login a query throws rather than returning an empty result, and the data set stays
    // closed.
    QVERIFY_THROWS_EXCEPTION(ClientError, form->OpenNamedQuery(customers, "pmx_Customer"));
    QVERIFY(!customers.isActive());
    form->CurrentUserName = QStringLiteral("张三");
    form->CurrentUserID = QStringLiteral("u2");
    try {
        form->ServerLogin(QStringLiteral("wrong"));
        // Reached only if ServerLogin returned normally; a refusal jumps to the handler, where the
        // message for the user must not be empty.
        QFAIL("a wrong password was accepted");
    } catch (const ClientError& e) {
        QVERIFY(!e.message().isEmpty());
    }
    // The second attempt goes through the same form and connection, so a refused password does not
    // end the session. This call has to come between the two logins.
    m_server.passLoginWait();
    form->ServerLogin(QStringLiteral("sales-pw"));
    form->OpenNamedQuery(customers, "pmx_Customer");
    QVERIFY(customers.isActive());
}

void TestNetClient::namedQueryAndSave()
{
    auto form = client(QStringLiteral("张三"), QStringLiteral("u2"), QStringLiteral("sales-pw"));
    QVERIFY(form);
    DataSet* customers = form->module("DM_CustManageForm")->addDataSet("pmx_Customer");
    // The condition is a field name plus a list of values. Of the fixture's customers only k2 is
    // named Beta, hence exactly one record.
    form->OpenNamedQuery(*customers, "pmx_Customer", "Cust_Name", {QStringLiteral("Beta")});
    QVERIFY(customers->isActive());
    QCOMPARE(customers->recordCount(), 1);
    QCOMPARE(customers->text(u"Cust_ID"), QStringLiteral("k2"));

    // A name the catalogue does not hold leaves the data set closed.
    DataSet unknown;
    // No exception here, unlike the query before login: the caller has to look at isActive() to
    // notice the failure.
    form->OpenNamedQuery(unknown, "pmx_NoSuch");
    QVERIFY(!unknown.isActive());

    // The data set's own name and the query it is opened with are separate: this one is called
    // pmx_Customer2 but loads pmx_Customer.
    DataSet* all = form->module("DM_CustManageForm")->addDataSet("pmx_Customer2");
    form->OpenNamedQuery(*all, "pmx_Customer");
    const int before = all->recordCount();
    all->append();
    all->setValue(u"Cust_ID", QStringLiteral("n1"));
    all->setValue(u"Cust_Name", QStringLiteral("新客户"));
    all->post();
    DialogRecorder dialogs;
    // post() only records the new row locally; ApplyUpdates sends it, and success clears the
    // change log without showing a dialog.
    QVERIFY(form->ApplyUpdates("Customer", "Cust_ID", {all}));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!all->hasChanges());
    // The local copy already held the new row, so its count would prove nothing. Reopening fetches
    // the rows again, and before + 1 then shows that the server stored it.
    form->ReopenDataSet(*all);
    QCOMPARE(all->recordCount(), before + 1);
    QCOMPARE(form->CheckExists("Cust_ID", "", "Customer", "Cust_Name", {QStringLiteral("新客户")}),
             1);
}

void TestNetClient::failedSaveKeepsTheEdits()
{
    auto form = client(QStringLiteral("张三"), QStringLiteral("u2"), QStringLiteral("sales-pw"));
    QVERIFY(form);
    DataSet* all = form->module("DM_CustManageForm")->addDataSet("pmx_Customer");
    form->OpenNamedQuery(*all, "pmx_Customer");
    const int before = all->recordCount();
    all->append();
    all->setValue(u"Cust_ID", QStringLiteral("k1")); // taken
    all->setValue(u"Cust_Name", QStringLiteral("重复"));
    all->post();
    DialogRecorder dialogs;
    // The server refuses the duplicate key: the call returns false with one error dialog, and the
    // appended row stays both visible and pending. Dropping it would lose what the user typed.
    QVERIFY(!form->ApplyUpdates("Customer", "Cust_ID", {all}));
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QVERIFY(all->hasChanges());
    QCOMPARE(all->recordCount(), before + 1);

    // Mended, the same edits are saved.
    all->last();
    // The refused row was appended, so last() finds it. Editing it changes the pending insert
    // itself, and the second save sends the row with n2 instead of k1.
    all->edit();
    all->setValue(u"Cust_ID", QStringLiteral("n2"));
    all->post();
    QVERIFY(form->ApplyUpdates("Customer", "Cust_ID", {all}));
    QVERIFY(!all->hasChanges());
    QCOMPARE(form->CheckExists("Cust_ID", "", "Customer", "Cust_Name", {QStringLiteral("重复")}),
             1);
}

void TestNetClient::similarNamesArriveReadable()
{
    auto form = client(QStringLiteral("张三"), QStringLiteral("u2"), QStringLiteral("sales-pw"));
    QVERIFY(form);
    // Only the presence of the name is checked, so the report's layout may change. A name garbled
    // on the way would not match.
    const QString report = form->FindSimilarNames("Gamma", "Customer", "Cust_Name");
    QVERIFY2(report.contains(QStringLiteral("Gamma")), qPrintable(report));
}

void TestNetClient::dispatchKinds_data()
{
    // Expected kinds: 0 is an online list, 1 a message to handle, -1 one dropped silently, and -2
    // a type that is not a number. Comparing "00" with "0" shows that the online type is matched
    // as text, not by its numeric value.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("kind");
    QTest::newRow("online users from the server") << "00"
                                                  << "" << 0;
    QTest::newRow("online users in another spelling") << "0"
                                                      << "" << -1;
    QTest::newRow("online users from a client") << "00"
                                                << "李四" << -1;
    QTest::newRow("type 1") << "1"
                            << "李四" << 1;
    QTest::newRow("types 2 to 5 dropped") << "3"
                                          << "李四" << -1;
    QTest::newRow("type 6") << "6"
                            << "李四" << 1;
    QTest::newRow("change message") << "77"
                                    << "李四" << 1;
    QTest::newRow("type 99") << "99"
                             << "李四" << 1;
    QTest::newRow("type 100 dropped") << "100"
                                      << "李四" << -1;
    QTest::newRow("empty skipped") << ""
                                   << "李四" << -1;
    QTest::newRow("not a number") << "x"
                                  << "李四" << -2;
}

void TestNetClient::dispatchKinds()
{
    QFETCH(QString, type);
    QFETCH(QString, sender);
    QFETCH(int, kind);
    QCOMPARE(TDM_ServerForm::dispatchKind(type, sender), kind);
}

void TestNetClient::queuedMessagesDispatchedInOrder()
{
    auto form = client();
    QVERIFY(form);
    // Set without logging in: the ID alone is what lets the form recognise the block sent by u2 as
    // its own and ignore it.
    form->CurrentUserName = QStringLiteral("张三");
    form->CurrentUserID = QStringLiteral("u2");
    TDM_ServerForm& net = server(*form);
    QStringList online;
    // Connected before the thread starts, so no list is missed. The text "u7,u8" arrives as two
    // users and is recorded as "u7+u8".
    connect(form.get(), &TDM_ClientForm::onlineUsersChanged, this,
            [&](const QStringList& users) { online.append(users.join('+')); });
    // Straight from a worker thread, as the reader thread hands them over.
    DialogRecorder dialogs;
    std::thread reader([&] {
        net.ReceiveMsg(kestrel::TCommBlock{"00", "", "", "u7,u8"}.encode());
        net.ReceiveMsg(kestrel::TCommBlock{"7x", "u3", "pmx_Bad", "u2"}.encode());
        net.ReceiveMsg(kestrel::TCommBlock{"00", "u3", "", "u9"}.encode()); // not the server's
        net.ReceiveMsg(kestrel::TCommBlock{"77", "u3", "pmx_A,pmx_B", "u2"}.encode());
        net.ReceiveMsg(kestrel::TCommBlock{"77", "u3", "pmx_B", "u2"}.encode());   // already queued
        net.ReceiveMsg(kestrel::TCommBlock{"77", "u2", "pmx_Own", "u2"}.encode()); // our own
        net.ReceiveMsg(kestrel::TCommBlock{"00", "", "", "u7"}.encode());
    });
    // While join() blocks, the main thread runs no events, so all seven blocks are handed over
    // before the wait below lets its event loop run again.
    reader.join();
    QTRY_COMPARE_WITH_TIMEOUT(net.queuedMessageCount(), 0, 5000);
    // The server may push its own online lists in between; ours come in their order.
    const qsizetype first = online.indexOf(QStringLiteral("u7+u8"));
    QVERIFY(first >= 0);
    // value() yields an empty string past the end, so a missing second list fails the comparison
    // instead of stopping the program.
    QCOMPARE(online.value(first + 1), QStringLiteral("u7"));
    QVERIFY(!online.contains(QStringLiteral("u9")));
    // the bad type is reported, the blocks after it are still dispatched
    QCOMPARE(dialogs.texts(DialogKind::Error),
             QStringList{TDM_ServerForm::badTypeText(QStringLiteral("7x"))});
    // Entries are matched whole: "pmx_A,pmx_B" is kept as one entry, and the later "pmx_B" adds
    // none because that entry already covers it.
    QVERIFY(form->RefreshQueue.contains(QStringLiteral("pmx_A,pmx_B")));
    QVERIFY(!form->RefreshQueue.contains(QStringLiteral("pmx_B")));
    QVERIFY(!form->RefreshQueue.contains(QStringLiteral("pmx_Own")));
}

void TestNetClient::changeMessageReloadsOtherClient()
{
    // Two different users are needed, because a client ignores change messages that carry its own
    // user ID.
    auto watcher = client(QStringLiteral("张三"), QStringLiteral("u2"), QStringLiteral("sales-pw"));
    auto writer =
        client(QStringLiteral("系统管理员"), QStringLiteral("u1"), QStringLiteral("admin-pw"));
    QVERIFY(watcher && writer);
    DataSet* seen = watcher->module("DM_CustManageForm")->addDataSet("pmx_Customer");
    watcher->OpenNamedQuery(*seen, "pmx_Customer");
    const int before = seen->recordCount();
    // The spy must exist before the message is sent, or a quick reload would go unnoticed.
    QSignalSpy reloaded(watcher.get(), &TDM_ClientForm::dataSetReloaded);

    DataSet* edited = writer->module("DM_CustManageForm")->addDataSet("pmx_Customer");
    writer->OpenNamedQuery(*edited, "pmx_Customer");
    edited->append();
    edited->setValue(u"Cust_ID", QStringLiteral("m1"));
    edited->setValue(u"Cust_Name", QStringLiteral("推送"));
    edited->post();
    QVERIFY(writer->ApplyUpdates("Customer", "Cust_ID", {edited}));
    // Sent only after the save has succeeded; the other way round, the watcher could reload before
    // the row exists and miss it.
    writer->SendUserMessage("77", writer->CurrentUserID, "pmx_Customer", watcher->CurrentUserID);

    QTRY_VERIFY_WITH_TIMEOUT(reloaded.contains(QVariantList{QStringLiteral("pmx_Customer")}),
                             10000);
    // The same DataSet object now holds the new row, so the reload happens in place and pointers
    // to it stay valid. The handled entry has also left the queue.
    QCOMPARE(seen->recordCount(), before + 1);
    QVERIFY(watcher->RefreshQueue.isEmpty());
}

void TestNetClient::administratorDisconnect()
{
    auto form = client();
    QVERIFY(form);
    TDM_ServerForm& net = server(*form);
    int ended = 0;
    // Replaces the step that would end the program, so the test process survives and can count the
    // calls. A plain int is enough, since the increment happens on the main thread.
    net.endProgram = [&] { ++ended; };
    DialogRecorder dialogs;
    std::thread reader([&] { net.CloseClient(); });
    reader.join();
    QCOMPARE(ended, 0); // not at once: after the delay, on the main thread
    QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 5000);
    QCOMPARE(dialogs.texts(DialogKind::Error), QStringList{"已经被系统管理员强行断开！"});
}

void TestNetClient::relayReplies_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("reply");
    const QByteArray login = "{1FF0E882-23BE-4CC2-9A3D-A4B14CA9BF44}";
    using R = TDM_ServerForm::RelayReply;
    QTest::newRow("accepted") << login + ",2" << int(R::Accepted);
    QTest::newRow("refused") << login + ",1" << int(R::Refused);
    // A login reply without a code counts as refused, so acceptance needs the explicit ",2".
    QTest::newRow("no code") << login << int(R::Refused);
    QTest::newRow("closed") << QByteArray("{4B90292E-A954-415A-B10F-7ED750FB9690}")
                            << int(R::Closed);
    QTest::newRow("other") << QByteArray("hello") << int(R::None);
}

void TestNetClient::relayReplies()
{
    QFETCH(QByteArray, text);
    QFETCH(int, reply);
    // Compared as int because the table column holds the enum values as plain numbers.
    QCOMPARE(int(TDM_ServerForm::relayReply(text)), reply);
}

void TestNetClient::relayLogin()
{
    FakeRelayServer relay;
    relay.setAccount(QStringLiteral("relayuser"), QStringLiteral("relaypw"));
    QVERIFY(relay.listen());
    QSignalSpy logins(&relay, &FakeRelayServer::clientLogin);
    ClientConnectionSettings settings;
    // With the relay in use only the relay address and account are filled in; the direct server
    // address stays unset.
    settings.useRelay = true;
    settings.relayServer = QStringLiteral("127.0.0.1");
    settings.relayPort = relay.port();
    settings.relayUser = QStringLiteral("relayuser");
    settings.relayPassword = QStringLiteral("wrong");
    {
        DialogRecorder dialogs;
        TDM_ClientForm form;
        QString error;
        QVERIFY(!TDM_ServerForm::connectToServer(form, settings, &error, 5000));
        QCOMPARE(dialogs.texts(DialogKind::Warning), QStringList{"中转帐户名、密码无效！"});
        QVERIFY(form.StartupFailed);
        QCOMPARE(form.Tag, 2);
        // One login only: a wrong password is not tried again. The signal's first argument tells
        // whether the relay accepted it.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.at(0).at(0).toBool(), false);
    }
}

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not in a header.
KESTREL_CLIENT_TEST_MAIN(TestNetClient)
#include "tst_NetClient.moc"
