// The whole server over loopback: clients connect through the remoting layer, learn
// their Client ID, log in, open named queries, exchange messages and see who is online.
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "ServerFixture.h"

#include <DataPacket.h>
#include <ELQSoapFault.h>
#include <ILQAPPServer.h>
#include <ILQClientInfo.h>
#include <KeyRingFile.h>
#include <NamedQueryRequest.h>
#include <ServerListener.h>
#include <TCommBlock.h>
#include <TLQDataPacket.h>
#include <TLQInvokeRegistry.h>
#include <TLQInvoker.h>
#include <TLQRIO.h>
#include <TLQTCPClient.h>
#include <UserMailKey.h>

#include <QTcpSocket>

using namespace kestrel;

namespace {

using loopback::Client;

// Encodes a query without a field condition; only named parameters can be given, as in
// "@User_Sale_Man_ID" with {"u1"}.
QString request(const QString& name, const QString& paramNames = {},
                const QVariantList& paramValues = {})
{
    QString out;
    NamedQueryRequestCodec::Encode({name, {}, {}, paramNames, paramValues}, &out);
    return out;
}

// Reduces a packet to the text of its first column, row by row, so a test can name the expected
// rows by their keys in order.
QStringList keys(const QVariant& answer)
{
    DataSet set;
    set.loadPacket(answer.value<TLQDataPacket>().Data);
    QStringList out;
    for (int r = 0; r < set.recordCount(); ++r)
        out.append(set.textAt(r, 0));
    return out;
}

} // namespace

class TestRemoteServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void anonymousClientIsLimited();
    void loggedInClientSeesOnlyItsOwnRows();
    void messagesAndOnlineList();
    void failedLoginsAreSlowedAndLogged();
    void garbageAndDroppedClientsLeaveOthersServed();
    void mailKeyOnlyForLoggedInConnections();

private:
    std::unique_ptr<Client> connectClient();

    // Holds the database, the key file and the logs, and is declared first so that it outlives the
    // server using them.
    QTemporaryDir m_dir;
    LoopbackServer m_server;
};

void TestRemoteServer::initTestCase()
{
    const QString path = m_dir.filePath("data.db");
    QVERIFY(fixture::createSqliteDatabase(path));
    m_server.useSqlite(path);
    m_server.context.catalogue = fixture::catalogue(m_dir);
    m_server.context.writeRules = fixture::writeRules();
    // Only the path is set here. The mail key case creates the file itself while the server is
    // already running.
    m_server.context.mailKeyFile = m_dir.filePath("MailKey.key");
    QString error;
    QVERIFY2(m_server.start(m_dir.path(), &error, 100), qPrintable(error));
}

void TestRemoteServer::cleanupTestCase()
{
    m_server.stop();
}

// Returns a connection that has not logged in. The wait runs the main thread's event loop, which
// the server needs to hand out the ID, so a blocking sleep would not do. On a timeout the client
// is still returned, with the ID "0".
std::unique_ptr<Client> TestRemoteServer::connectClient()
{
    auto client = std::make_unique<Client>(m_server.port(), 20000);
    // The Client ID arrives once the main thread handled the connect event.
    if (!QTest::qWaitFor([&] { return client->id() != u"0"; }, 5000))
        qWarning("no Client ID arrived");
    return client;
}

void TestRemoteServer::anonymousClientIsLimited()
{
    auto client = connectClient();
    QVERIFY(client->id() != u"0");
    QCOMPARE(client->server().GetParam(client->id()).toString(), QStringLiteral("100110"));
    // One of the queries answered before login; pmx_Customer below is not.
    QCOMPARE(keys(client->server().SetSQL(request("pmx_Right_Module"), client->id())),
             (QStringList{"g_admin", "g_sales"}));
    // The text of the fault is checked too, so that a refusal for some other reason does not pass
    // for this one.
    try {
        client->server().SetSQL(request("pmx_Customer"), client->id());
        QFAIL("an anonymous connection opened a query");
    } catch (const ELQSoapFault& fault) {
        QVERIFY(fault.Message().contains(QStringLiteral("尚未登录")));
    }
    // An unknown query name gives a null answer and no fault.
    QVERIFY(client->server().SetSQL(request("pmx_NoSuch"), client->id()).isNull());
}

void TestRemoteServer::loggedInClientSeesOnlyItsOwnRows()
{
    auto client = connectClient();
    auto other = connectClient();
    QVERIFY_THROWS_EXCEPTION(
        ELQSoapFault,
        client->server().Login(QStringLiteral("张三"), client->id(), "8002", "u2", "wrong"));
    // The wrong password above started a wait for u2 at this address, during which even the right
    // password is refused.
    m_server.passLoginWait();
    client->server().Login(QStringLiteral("张三"), client->id(), "8002", "u2", "sales-pw");
    // The request names u1 while the connection is logged in as u2. The rows expected back must
    // follow the login, not the parameter the client sent.
    QCOMPARE(keys(client->server().SetSQL(request("pmx_MyCustomers", "@User_Sale_Man_ID", {"u1"}),
                                          client->id())),
             (QStringList{"k2", "k3"}));
    // Another connection's ID is refused.
    QVERIFY_THROWS_EXCEPTION(ELQSoapFault,
                             client->server().SetSQL(request("pmx_Customer"), other->id()));
    QCOMPARE(client->server().IsExist("Cust_ID", "", "Customer", "Cust_Name",
                                      QVariantList{QStringLiteral("Alpha")}, client->id()),
             1);
}

void TestRemoteServer::messagesAndOnlineList()
{
    // Connected before the two logins, so it is there when the online lists go out and its
    // messages can show whether it was sent one.
    auto anonymous = connectClient();
    auto a = connectClient();
    auto b = connectClient();
    a->server().Login(QStringLiteral("张三"), a->id(), "8002", "u2", "sales-pw");
    b->server().Login(QStringLiteral("系统管理员"), b->id(), "8001", "u1", "admin-pw");
    // The lambda runs again on every poll and looks through all messages so far, because a list
    // sent after the first login may name u2 only. It waits for one with both users.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString& m : a->messages()) {
                const TCommBlock block = TCommBlock::decode(m);
                if (block.type == u"00" && block.recipientList().contains(u"u1") &&
                    block.recipientList().contains(u"u2"))
                    return true;
            }
            return false;
        }(),
        5000);
    // The second and fourth fields both say u2, so the message itself nowhere names u1. The sender
    // u1 expected below can only come from the login of b's connection.
    b->server().SendMsg(QStringLiteral("78^;&&;^u2^;&&;^plan^;&&;^u2"), b->id());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString& m : a->messages()) {
                const TCommBlock block = TCommBlock::decode(m);
                if (block.type == u"78")
                    return block.sender == u"u1" && block.text == u"plan";
            }
            return false;
        }(),
        5000);
    // A client may not pose as the server: no online list, no call notice.
    for (const QString& forged :
         {QStringLiteral("00^;&&;^^;&&;^^;&&;^u2"), QStringLiteral("10^;&&;^^;&&;^k1^;&&;^u2")}) {
        // The server has to answer with a fault. A forged message dropped in silence would reach
        // QFAIL.
        try {
            b->server().SendMsg(forged, b->id());
            QFAIL("a forged message was taken");
        } catch (const ELQSoapFault& fault) {
            QVERIFY(fault.Message().contains(QStringLiteral("客户端不能发送")));
        }
    }
    // Nobody told a connection that has not logged in who is online.
    for (const QString& m : anonymous->messages())
        QVERIFY2(TCommBlock::decode(m).type != u"00", qPrintable(m));
}

void TestRemoteServer::failedLoginsAreSlowedAndLogged()
{
    auto client = connectClient();
    // Gives the fault's text, or an empty text when the login succeeded, so refusals and successes
    // can be compared in the same way.
    const auto login = [&](const QString& password) -> QString {
        try {
            client->server().Login(QStringLiteral("王五"), client->id(), "8004", "u4", password);
            return {};
        } catch (const ELQSoapFault& fault) {
            return fault.Message();
        }
    };
    // No other case uses u4, so this is the first failure for the account and the wait below is
    // the shortest one, 2 seconds.
    QVERIFY(!login("wrong").isEmpty());
    // The right password right after is refused, with the time left, unchecked.
    QCOMPARE(login("plain-pw"), QStringLiteral("登录失败次数过多，请在 2 秒后再试"));
    QFile log(m_dir.filePath("ActiveLog.log"));
    // The server still has the log open, so the line must have reached the file by the time the
    // client got its refusal, not only at closing.
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(QStringLiteral(",127.0.0.1,王五(u4),登录失败: 密码错误")));
    m_server.passLoginWait();
    // Once the wait has passed the same password is accepted, so the refusal above came from the
    // wait alone.
    QCOMPARE(login("plain-pw"), QString());
}

void TestRemoteServer::garbageAndDroppedClientsLeaveOthersServed()
{
    // Connected before the trouble starts, to show that a connection already there is still
    // answered afterwards.
    auto steady = connectClient();
    {
        QTcpSocket garbage;
        garbage.connectToHost(QHostAddress::LocalHost, m_server.port());
        QVERIFY(garbage.waitForConnected(3000));
        garbage.write(QByteArray(4096, '\xff') + "\r\nnot a frame\r\n");
        garbage.waitForBytesWritten(1000);
        // Runs the event loop so that the server can read the bytes before the socket closes at
        // the end of the block.
        QTest::qWait(100);
    }
    {
        auto dropped = connectClient();
        // Cuts the connection without any farewell call to the server.
        dropped->transport.Disconnect();
    }
    QCOMPARE(steady->server().GetParam(steady->id()).toString(), QStringLiteral("100110"));
    // The listener and its core each keep count of connections. Dropped ones leave them some time
    // after the socket closes, so the two numbers are polled until they agree.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.listener().connectionCount(),
                              m_server.listener().core().connections().count(), 5000);
}

void TestRemoteServer::mailKeyOnlyForLoggedInConnections()
{
    auto client = connectClient();
    // Gives the text of the fault, or an empty text when the key was served.
    auto refusal = [&] {
        try {
            client->server().GetMailKey(client->id());
        } catch (const ELQSoapFault& fault) {
            return fault.Message();
        }
        return QString();
    };
    QString error;
    const QByteArray key = KeyRingFile::newKey();
    // The key file exists before the first request, so that refusal is due to the missing login
    // and not to a missing file.
    QVERIFY2(KeyRingFile::create(m_server.context.mailKeyFile, key, &error), qPrintable(error));
    QVERIFY(refusal().contains(QStringLiteral("尚未登录")));
    m_server.passLoginWait();
    client->server().Login(QStringLiteral("张三"), client->id(), "8002", "u2", "sales-pw");
    // Rotated after the login, so two keys in the answer show that the file is read at the request
    // and not remembered from the login.
    QVERIFY2(KeyRingFile::rotate(m_server.context.mailKeyFile, KeyRingFile::newKey(), &error),
             qPrintable(error));
    QList<QByteArray> served;
    QVERIFY(KeyRingFile::fromText(client->server().GetMailKey(client->id()).toString(), &served));
    // The user's own keys, made from each of the installation's: older passwords still open,
    // and the installation's keys themselves never leave the server.
    QCOMPARE(served.size(), 2);
    // The newest key comes first: a ring of the new key and then key is served as the keys derived
    // from each for u2, in that order, so the last one belongs to the older key.
    QCOMPARE(served.last(), UserMailKey::derive(key, "u2"));
    QVERIFY(!served.contains(key));
    // A key file others may read is not served, and its path stays on the server.
    QFile::setPermissions(m_server.context.mailKeyFile,
                          QFile::permissions(m_server.context.mailKeyFile) | QFile::ReadOther);
    // The connection is still logged in, so this refusal comes from the file's permissions.
    const QString message = refusal();
    QVERIFY2(message.contains(QStringLiteral("kestrel-admin mail-key")), qPrintable(message));
    QVERIFY(!message.contains(m_dir.path()));
    QFile::remove(m_server.context.mailKeyFile);
}

QTEST_MAIN(TestRemoteServer)
#include "tst_RemoteServer.moc"
