/*
 * Sends remote calls from a client through the fake relay and the tunnel to a real TLQTCPServer
 * and back. Server, relay and tunnel are set up on the test's thread, whose event loop must keep
 * running, while the blocking client works on a second thread. The server must be active before
 * the tunnel is built, because its port is known only then.
 */
#include "RelayTestBed.h"

#include <FakeRelayServer.h>
#include <RelayProtocol.h>
#include <TDataModule3.h>
#include <TLQInvoker.h>
#include <TLQRIO.h>
#include <TLQRemoteDataModule.h>
#include <TLQTCPClient.h>
#include <TLQTCPServer.h>

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace kestrel;

namespace {

// A one-operation interface that the server side answers.
struct EchoNames
{
    static QString name() { return QStringLiteral("IEchoTest"); }
    static QString iid() { return QStringLiteral("{6C0D3F1E-2B4A-4E59-9C7D-1A2B3C4D5E6F}"); }
    static QString operation() { return QStringLiteral("Echo"); }
};
using IEchoTest = relaytest::ITextCall<EchoNames>;

// Both bases are needed: the registry's invoker receives a TLQInvokable and reaches Call through a
// dynamic_cast to the interface.
class EchoImpl : public TLQInvokable, public IEchoTest
{
public:
    // The prefix shows that an answer was made by the server and isn't the client's own text
    // coming back.
    QString Call(const QString& Text) override { return QStringLiteral("回声:") + Text; }
};

} // namespace

class TestRelayRemoting : public QObject
{
    Q_OBJECT
private slots:
    void remoteClientCallsThroughTheTunnel();
};

void TestRelayRemoting::remoteClientCallsThroughTheTunnel()
{
    TLQInvokeRegistry serverRegistry;
    IEchoTest::Register(serverRegistry);
    serverRegistry.RegisterInvokable<EchoImpl, IEchoTest>();
    TLQTCPServer server;
    relaytest::prepareServer(server, serverRegistry);
    server.SetActive(true);

    FakeRelayServer relay;
    relay.setAccount(relaytest::kUser, relaytest::kPassword);
    QVERIFY(relay.listen());
    TDataModule3 tunnel(relaytest::tunnelSettings(relay.port()), server.ListeningPort());
    tunnel.Timer1Timer();
    QTRY_VERIFY(relay.serverLoggedIn());

    // The remote client: its own transport to the relay, its relay login, then calls. It
    // blocks while it waits, so it runs on a thread of its own while this one relays.
    TLQInvokeRegistry clientRegistry;
    // The client knows the interface only; the implementation is registered on the server's side.
    IEchoTest::Register(clientRegistry);
    TLQTCPClient transport;
    transport.Host = QStringLiteral("127.0.0.1");
    transport.Port = relay.port();
    transport.CallTimeout = 10000;
    TLQRIO rio;
    rio.Registry = &clientRegistry;
    rio.Conveyance = &transport;
    QList<QByteArray> notices;
    QMutex noticeLock;
    // With a direct connection the handler runs on the thread that emits the signal, hence the
    // mutex around notices.
    connect(
        &transport, &TLQTCPClient::OnRead, this,
        [&](TLQTCPClient*, const QByteArray& data) {
            QMutexLocker lock(&noticeLock);
            notices << data;
        },
        Qt::DirectConnection);
    // Starts and ends with relay tags, which must pass as plain text inside a call.
    const QString payload = QString::fromLatin1(RelayProtocol::RelayLoginTag) +
                            QStringLiteral(",1\n") + QString::fromLatin1(RelayProtocol::CloseTag);
    QStringList answers;
    QString failure;
    // An exception leaving a thread's function would end the program, so its text is kept in
    // failure and read once the thread has finished.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            transport.Connect(5000);
            // The login has to precede the first call, since the relay opens a session only for a
            // client it has accepted.
            transport.SendText(
                RelayProtocol::ClientLogin(relaytest::kUser, relaytest::kPassword, "{K}"));
            for (const QString& text : {QStringLiteral("你好"), payload})
                answers << rio.Invoke(IEchoTest::Info(), QStringLiteral("Echo"), {text}).toString();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }));
    worker->start();
    // Polls instead of calling QThread::wait(), which would stop the event loop that the relaying
    // depends on.
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(answers,
             (QStringList{QStringLiteral("回声:你好"), QStringLiteral("回声:") + payload}));
    {
        QMutexLocker lock(&noticeLock);
        QCOMPARE(notices.value(0), RelayProtocol::ClientLoginAnswer(true));
    }
    QCOMPARE(tunnel.sessionIds().size(), 1);

    // The client leaves; the server's connection for it ends.
    QSignalSpy closed(&tunnel, &TDataModule3::sessionClosed);
    transport.Disconnect();
    QVERIFY(closed.wait(5000));
    QVERIFY(tunnel.sessionIds().isEmpty());
}

QTEST_GUILESS_MAIN(TestRelayRemoting)
#include "tst_Remoting.moc"
