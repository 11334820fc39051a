// The server calls a remote client from its main thread and waits for the answer, as it does
// when it hands out the Client ID or relays a message. The answer comes back through the
// tunnel, which the server's start-up also makes on the main thread.
#include "RelayTestBed.h"

#include <FakeRelayThread.h>
#include <RelayProtocol.h>
#include <TDataModule3.h>
#include <TLQExectueModule.h>
#include <TLQInvoker.h>
#include <TLQRIO.h>
#include <TLQRemoteDataModule.h>
#include <TLQTCPClient.h>
#include <TLQTCPServer.h>
#include <TLQThreadObj.h>

#include <QTest>

using namespace kestrel;

namespace {

// What the server asks of its clients here.
struct GreetNames
{
    static QString name() { return QStringLiteral("IGreetTest"); }
    static QString iid() { return QStringLiteral("{0E5B7A21-3C4D-4F6A-8B9C-2D3E4F5A6B7C}"); }
    static QString operation() { return QStringLiteral("Greet"); }
};
using IGreetTest = relaytest::ITextCall<GreetNames>;

class GreetImpl : public TLQInvokable, public IGreetTest
{
public:
    QString Call(const QString& Text) override { return QStringLiteral("远程:") + Text; }
};

} // namespace

class TestRelayServerCall : public QObject
{
    Q_OBJECT
private slots:
    void mainThreadWaitsForRemoteClient();
};

void TestRelayServerCall::mainThreadWaitsForRemoteClient()
{
    TLQInvokeRegistry serverRegistry;
    IGreetTest::Register(serverRegistry);
    TLQTCPServer server;
    // Well below the tunnel's own waits, so that a stuck call fails this test first.
    relaytest::prepareServer(server, serverRegistry, 10000);
    QString answer;
    QString failure;
    // On the connection's thread; the call itself is made on the main thread.
    connect(
        &server, &TLQTCPServer::OnConnect, this,
        [&](TLQThreadObj*, quint32 clientId) {
            QMetaObject::invokeMethod(this, [&, clientId] {
                QMutexLocker lock(&server.ConnectionListLock());
                TLQThreadObj* obj = server.FindConnection(clientId);
                auto* dataModule = obj ? obj->DataModuleAs<TLQRemoteDataModule>() : nullptr;
                if (!dataModule) {
                    failure = QStringLiteral("connection gone");
                    return;
                }
                try {
                    answer = dataModule->LQRIO1
                                 ->Invoke(IGreetTest::Info(), QStringLiteral("Greet"),
                                          {QStringLiteral("你好")})
                                 .toString();
                } catch (const std::exception& e) {
                    failure = QString::fromUtf8(e.what());
                }
            });
        },
        Qt::DirectConnection);
    server.SetActive(true);

    FakeRelayThread relay(relaytest::kUser, relaytest::kPassword);
    QVERIFY(relay.port() != 0);
    TDataModule3 tunnel(relaytest::tunnelSettings(relay.port()), server.ListeningPort());
    tunnel.Timer1Timer();
    QTRY_VERIFY(relay.serverLoggedIn());

    // The remote client answers the server's calls on its reader thread.
    TLQInvokeRegistry clientRegistry;
    IGreetTest::Register(clientRegistry);
    clientRegistry.RegisterInvokable<GreetImpl, IGreetTest>();
    TLQInvoker invoker;
    invoker.Registry = &clientRegistry;
    TLQTCPClient client;
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = relay.port();
    client.Invoker = &invoker;
    client.Connect(5000);
    client.SendText(RelayProtocol::ClientLogin(relaytest::kUser, relaytest::kPassword, "{K}"));

    QTRY_VERIFY_WITH_TIMEOUT(!answer.isEmpty() || !failure.isEmpty(), 30000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(answer, QStringLiteral("远程:你好"));
    client.Disconnect();
}

QTEST_GUILESS_MAIN(TestRelayServerCall)
#include "tst_ServerCall.moc"
