/*
 * Runs a TLQTCPClient against a scripted peer on the loopback address, so a case decides byte by
 * byte what the other end sends and when it closes. connectToPeer() sets up the pair for most
 * cases and cleanup() takes it down. Messages that come in go one of three ways: an answer to the
 * waiting call with the same guid, a request to the Invoker, anything else to OnRead. Calls that
 * block run on threads of their own while the test thread plays the peer, and ReadCollector and
 * waitUntil() bridge the gap to the client's reader thread.
 */
#include "ELQError.h"
#include "LQFrame.h"
#include "TLQLink.h"
#include "TLQTCPClient.h"
#include "TestRawPeer.h"
#include "TestSocks5Proxy.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTest>
#include <QWaitCondition>

#include <thread>

namespace {

const QByteArray Marker = LQFrame::EndMarker;

// Collects what OnRead delivers on the reader thread.
class ReadCollector
{
public:
    explicit ReadCollector(TLQTCPClient& client)
    {
        // The direct connection runs the handler on the thread that emits OnRead. A queued one
        // would wait for an event loop on the test thread, which is blocked in WaitFor.
        QObject::connect(
            &client, &TLQTCPClient::OnRead, &client,
            [this](TLQTCPClient*, const QByteArray& data) {
                QMutexLocker locker(&m_lock);
                m_items.append(data);
                m_changed.wakeAll();
            },
            Qt::DirectConnection);
    }
    // Returns whatever has arrived when the time is up, so a missing message shows up as a short
    // list in the comparison, not as a hang.
    QByteArrayList WaitFor(int count, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        QMutexLocker locker(&m_lock);
        // The count is checked again after each wake-up, because a wake-up may be for an earlier
        // item or for none at all.
        while (m_items.size() < count && m_changed.wait(&m_lock, deadline)) {
        }
        return m_items;
    }

private:
    // Guards m_items, which the reader thread fills and the test thread copies.
    QMutex m_lock;
    QWaitCondition m_changed;
    QByteArrayList m_items;
};

// Answers every request with "echo:" and the request text.
class EchoDispatcher : public ILQRequestDispatcher
{
public:
    void DispatchRequest(QByteArray request, QByteArray& response,
                         const TLQCallContext&) override
    {
        // Supplies the text alone; the kind line and the guid of the answer are put on by the
        // client.
        response = "echo:" + request;
    }
};

// An empty result means the action went through. Other exception types pass on, which inside a
// thread would end the process.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ELQError& e) {
        return e.Message();
    }
    return QString();
}

// For states that another thread changes a little later. The condition is checked before the
// deadline, so one that already holds succeeds even with no time left.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

QByteArray request(const QByteArray& guid, const QByteArray& payload)
{
    return TestRawPeer::Frame(LQFrame::ComposeMessage(LQFrame::RequestKind, guid, payload));
}

QByteArray response(const QByteArray& guid, const QByteArray& payload)
{
    return TestRawPeer::Frame(LQFrame::ComposeMessage(LQFrame::ResponseKind, guid, payload));
}

} // namespace

class TestTLQTCPClient : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestRawPeer> m_peer;
    std::unique_ptr<TLQTCPClient> m_client;

    void connectToPeer()
    {
        m_peer = std::make_unique<TestRawPeer>();
        // The port comes from the listening peer, so the peer has to exist before the client is
        // set up.
        m_client = std::make_unique<TLQTCPClient>();
        m_client->Host = QStringLiteral("127.0.0.1");
        m_client->Port = m_peer->Port();
        m_client->CallTimeout = 10000; // a failed check must not leave a call waiting forever
        // Connect can finish before Accept is called, because the system completes the handshake
        // for a listening socket; that lets one thread do both.
        m_client->Connect(5000);
        QVERIFY(m_peer->Accept());
        QVERIFY(m_client->Connected());
    }

private slots:
    void cleanup()
    {
        // Runs after failed cases too, so the next one starts without an old connection. The
        // client goes first, while its peer is still there.
        m_client.reset();
        m_peer.reset();
    }

    void writingWhileNotConnectedFails()
    {
        TLQTCPClient client;
        // Sending and calling have to fail with the same text, and neither may try to connect by
        // itself.
        const QString expected = QStringLiteral("网络连接已断开!无法发送请求!");
        QCOMPARE(errorOf([&] { client.SendText("x"); }), expected);
        QByteArray answer;
        QCOMPARE(errorOf([&] { client.Execute("x", answer); }), expected);
    }

    void refusedConnectionRaisesTheSystemError()
    {
        // The probe takes a free port and gives it up at the end of the block, leaving a port
        // number that nobody listens on.
        quint16 closedPort = 0;
        {
            TestRawPeer probe;
            closedPort = probe.Port();
        }
        TLQTCPClient client;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = closedPort;
        // The wording belongs to the system and varies, so the message is only required not to be
        // empty.
        QVERIFY(!errorOf([&] { client.Connect(2000); }).isEmpty());
        QVERIFY(!client.Connected());
    }

    void unknownKindGoesToOnReadAndTheLinkStays()
    {
        connectToPeer();
        ReadCollector reads(*m_client);
        // The blank before the line break is what makes this kind line unknown; without it the
        // message would be an answer for guid {G}.
        m_peer->Send(TestRawPeer::Frame("Response: From Hal-Vorn Remoting Server \r\n{G}\r\nx"));
        m_peer->Send(TestRawPeer::Frame("{1FF0E882-23BE-4CC2-9A3D-A4B14CA9BF44},2"));
        const QByteArrayList items = reads.WaitFor(2);
        QCOMPARE(items, (QByteArrayList{"Response: From Hal-Vorn Remoting Server \r\n{G}\r\nx",
                                        "{1FF0E882-23BE-4CC2-9A3D-A4B14CA9BF44},2"}));
        QVERIFY(m_client->Connected());
    }

    void noticeWithoutHandlerIsDroppedAndTheLinkStays()
    {
        connectToPeer();
        m_peer->Send(TestRawPeer::Frame("some notice"));
        // Sending after the notice shows that the link still carries text in the other direction.
        m_client->SendText("still here");
        QCOMPARE(m_peer->ReadMessage(), QByteArray("still here"));
        QVERIFY(m_client->Connected());
    }

    // The framing has no escape for the marker line, so a payload that holds one is cut there and
    // what follows is read as a new frame.
    void endMarkerInsideAPayloadEndsTheMessageEarly()
    {
        connectToPeer();
        ReadCollector reads(*m_client);
        // The marker line cuts the first message; five lines after it are taken as the header
        // lines of the next frame.
        m_peer->Send("H1\r\nH2\r\nH3\r\nH4\r\nH5\r\nfirst\r\n" + Marker +
                     "\r\na\r\nb\r\nc\r\nd\r\ne\r\nsecond\r\n" + Marker + "\r\n");
        QCOMPARE(reads.WaitFor(2), (QByteArrayList{"first", "second"}));
    }

    void requestWithoutInvokerIsNotAnswered()
    {
        connectToPeer();
        m_peer->Send(request("{G1}", "anything"));
        // Silence cannot be waited for, only watched: a reply within 300 ms would fail the case.
        QVERIFY(m_peer->Silent(300));
        QVERIFY(m_client->Connected());
    }

    void requestIsServedUnderItsGuid()
    {
        connectToPeer();
        EchoDispatcher echo;
        m_client->Invoker = &echo;
        m_peer->Send(request("{A1}", "line 1\nline 2"));
        // The bare "\n" in the request comes back as "\r\n", as the text travels line by line.
        QCOMPARE(m_peer->ReadMessage(),
                 QByteArray("Response: From Hal-Vorn Remoting Server\r\n{A1}\r\necho:line "
                            "1\r\nline 2"));
    }

    void passThroughHandsEveryMessageToOnRead()
    {
        connectToPeer();
        EchoDispatcher echo;
        m_client->Invoker = &echo;
        // With a tag set, requests and answers alike go to OnRead. The Invoker is set as well, so
        // the silence at the end shows it was passed over.
        m_client->PassThroughTag = QStringLiteral("relay");
        ReadCollector reads(*m_client);
        const QByteArray req = LQFrame::ComposeMessage(LQFrame::RequestKind, "{R}", "call");
        const QByteArray resp = LQFrame::ComposeMessage(LQFrame::ResponseKind, "{S}", "answer");
        m_peer->Send(TestRawPeer::Frame(req));
        m_peer->Send(TestRawPeer::Frame(resp));
        QCOMPARE(reads.WaitFor(2), (QByteArrayList{req, resp}));
        QVERIFY(m_peer->Silent(200));
    }

    void twoWaitingCallsGetTheirOwnAnswersInAnyOrder()
    {
        connectToPeer();
        QByteArray answerA, answerB;
        // An error is swallowed here, but it leaves the answer empty and the comparison at the end
        // fails.
        std::jthread callA([&] { errorOf([&] { m_client->Execute("A", answerA); }); });
        std::jthread callB([&] { errorOf([&] { m_client->Execute("B", answerB); }); });
        // Either call may reach the peer first, so the case takes what comes and lets the payload
        // tell which one it is.
        const LQFrame::TLQMessage first = LQFrame::Classify(m_peer->ReadMessage());
        const LQFrame::TLQMessage second = LQFrame::Classify(m_peer->ReadMessage());
        QCOMPARE(first.kind, LQFrame::TLQMessage::Kind::Request);
        QCOMPARE(second.kind, LQFrame::TLQMessage::Kind::Request);
        QVERIFY(first.guid != second.guid);
        // The later request is answered first, plus an answer nobody asked for.
        m_peer->Send(response("{00000000-0000-0000-0000-000000000000}", "stray"));
        // Each answer names the request it belongs to. If B arrived first, "to A" is sent before
        // "to B", and a client that matched by order would swap them.
        m_peer->Send(response(second.guid, "to " + second.payload));
        m_peer->Send(response(first.guid, "to " + first.payload));
        callA.join();
        callB.join();
        // The peer sent "to A"; the caller gets an answer with a line break at its end.
        QCOMPARE(answerA, QByteArray("to A\r\n"));
        QCOMPARE(answerB, QByteArray("to B\r\n"));
    }

    void linkDroppedWhileACallWaits()
    {
        connectToPeer();
        QString error;
        std::jthread call([&] {
            QByteArray answer;
            error = errorOf([&] { m_client->Execute("wait", answer); });
        });
        // Reading the request first makes sure the call is already waiting when the link is cut.
        QVERIFY(!m_peer->ReadMessage().isEmpty());
        m_peer->Close();
        call.join();
        QCOMPARE(error, TLQLink::DroppedError());
        // The call may return before the client has taken note of the closed link, hence the
        // polling.
        QVERIFY(waitUntil([&] { return !m_client->Connected(); }));
    }

    void callTimeOutAndTheLateAnswerIsIgnored()
    {
        connectToPeer();
        m_client->CallTimeout = 200;
        QByteArray answer;
        QCOMPARE(errorOf([&] { m_client->Execute("slow", answer); }), TLQLink::TimeoutError());
        // The request was written before the call gave up, so its guid can still be read here and
        // used for the late answer.
        const LQFrame::TLQMessage slow = LQFrame::Classify(m_peer->ReadMessage());
        // Goes out ahead of the answer to the next call: a client that gave it to whoever waits
        // would return "too late" there.
        m_peer->Send(response(slow.guid, "too late"));
        m_client->CallTimeout = 5000;
        std::jthread call([&] { errorOf([&] { m_client->Execute("next", answer); }); });
        const LQFrame::TLQMessage next = LQFrame::Classify(m_peer->ReadMessage());
        m_peer->Send(response(next.guid, "in time"));
        call.join();
        QCOMPARE(answer, QByteArray("in time\r\n"));
    }

    void overlongLineEndsTheLinkNotTheProcess()
    {
        m_peer = std::make_unique<TestRawPeer>();
        m_client = std::make_unique<TLQTCPClient>();
        m_client->Host = QStringLiteral("127.0.0.1");
        m_client->Port = m_peer->Port();
        // The limit is set before Connect, which is why connectToPeer() is not used. The 20000
        // bytes below hold no line break and so run far past 4096.
        m_client->MaxLineLength = 4096;
        m_client->Connect(5000);
        QVERIFY(m_peer->Accept());
        m_peer->Send(QByteArray(20000, 'x'));
        QVERIFY(m_peer->PeerClosed());
        QVERIFY(waitUntil([&] { return !m_client->Connected(); }));
        // A new connection works again.
        m_peer = std::make_unique<TestRawPeer>();
        // The same client object is used again, pointed at the port of the new peer.
        m_client->Port = m_peer->Port();
        m_client->Connect(5000);
        QVERIFY(m_peer->Accept());
        m_client->SendText("again");
        QCOMPARE(m_peer->ReadMessage(), QByteArray("again"));
    }

    void socks5WithUserNameAndPassword()
    {
        // The user name is not ASCII, so the case also covers how the client encodes it for the
        // proxy.
        TestSocks5Proxy proxy(QStringLiteral("代理用户"), QStringLiteral("s3cret"));
        m_peer = std::make_unique<TestRawPeer>();
        m_client = std::make_unique<TLQTCPClient>();
        m_client->Host = QStringLiteral("127.0.0.1");
        m_client->Port = m_peer->Port();
        m_client->ProxyUsed = true;
        m_client->ProxyHost = QStringLiteral("127.0.0.1");
        m_client->ProxyPort = proxy.Port();
        m_client->ProxyUserName = QStringLiteral("代理用户");
        m_client->ProxyPassword = QStringLiteral("s3cret");
        // Attached before Connect, so nothing the peer sends can arrive unheard.
        ReadCollector reads(*m_client);
        m_client->Connect(5000);
        QVERIFY(m_peer->Accept());
        // The peer could also be reached directly; the tunnel count proves the connection went
        // through the proxy.
        QCOMPARE(proxy.TunnelsOpened(), 1);
        m_client->SendText("through the proxy");
        QCOMPARE(m_peer->ReadMessage(), QByteArray("through the proxy"));
        m_peer->Send(TestRawPeer::Frame("and back"));
        QCOMPARE(reads.WaitFor(1), QByteArrayList{"and back"});
    }

    void socks5RefusedCredentials()
    {
        TestSocks5Proxy proxy(QStringLiteral("user"), QStringLiteral("right"));
        TestRawPeer peer;
        TLQTCPClient client;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = peer.Port();
        client.ProxyUsed = true;
        client.ProxyHost = QStringLiteral("127.0.0.1");
        client.ProxyPort = proxy.Port();
        client.ProxyUserName = QStringLiteral("user");
        client.ProxyPassword = QStringLiteral("wrong");
        QCOMPARE(errorOf([&] { client.Connect(5000); }),
                 QStringLiteral("代理服务器拒绝了用户名或密码!"));
        QVERIFY(!client.Connected());
        // No tunnel was opened to the peer, and the single refusal shows the client did not try
        // again.
        QCOMPARE(proxy.TunnelsOpened(), 0);
        QCOMPARE(proxy.Refusals(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTLQTCPClient)
#include "tst_TLQTCPClient.moc"
