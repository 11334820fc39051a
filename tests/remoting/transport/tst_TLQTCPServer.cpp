/*
 * Runs a TLQTCPServer on a free loopback port and drives it with raw peers, covering connection
 * events, requests, calls from the server to the client, size and time limits, and who has to go
 * when anonymous slots run out. start() gives the server a factory for data modules, whose message
 * module passes requests to ContextEcho, and logs its events in m_log. connectPeer() waits for
 * that log, so lastId() then names the new connection. Limits are set between start() and the
 * first connection. A connection found by ID is used under ConnectionListLock.
 */
#include "ELQError.h"
#include "LQFrame.h"
#include "TLQExectueModule.h"
#include "TLQLink.h"
#include "TLQTCPServer.h"
#include "TLQThreadObj.h"
#include "TestRawPeer.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QTest>

#include <thread>

namespace {

// Answers with the Client ID of the connection the request came on and the request text.
class ContextEcho : public ILQRequestDispatcher
{
public:
    // Three request texts, three answers: "call back" tries a call to the client, "log in"
    // promotes the connection, and anything else comes back with the Client ID in front, "7:ping"
    // for ID 7.
    void DispatchRequest(QByteArray request, QByteArray& response,
                         const TLQCallContext& context) override
    {
        if (request == "call back") {
            // A call to the client from inside a served request must be refused at once.
            QByteArray ignored;
            try {
                // This runs on the connection's own thread, the one place from which Execute has
                // to refuse instead of waiting.
                context.ThreadObj->ExectueModule()->Execute("x", ignored);
                response = "not refused";
            } catch (const ELQError& e) {
                response = e.Message().toUtf8();
            }
            return;
        }
        if (request == "log in") {
            // Ends the anonymous state of this connection, and with it the frame size and login
            // time limits that go with that state.
            context.ThreadObj->Promote();
            response = "logged in";
            return;
        }
        response = QByteArray::number(context.ClientID) + ":" + request;
    }
};

// Written by the connections' threads and read by the test thread; the one lock covers both lists,
// so an ID never lags behind its event.
struct EventLog
{
    QMutex lock;
    QStringList events;
    QList<quint32> connected;
    void add(const QString& event, quint32 id)
    {
        QMutexLocker locker(&lock);
        events.append(event);
        // IDs are kept for connect events alone, in the order they came, so the last one belongs
        // to the newest connection.
        if (event == u"connect")
            connected.append(id);
    }
    QStringList snapshot()
    {
        QMutexLocker locker(&lock);
        // The list is copied while the lock is held, so callers can count and compare without it.
        return events;
    }
};

// Polls every 5 ms for changes made on the server's threads; false means the time ran out.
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

// Turns an ELQError into its text, with an empty string for success.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ELQError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

class TestTLQTCPServer : public QObject
{
    Q_OBJECT
private:
    // Shared by all connections and called from several threads at once; it keeps no state and so
    // needs no lock.
    ContextEcho m_echo;
    std::unique_ptr<TLQTCPServer> m_server;
    EventLog m_log;
    // Read when a data module is made, not in start(), so it has to be set before the peer
    // connects.
    bool m_withModule = true;

    void start()
    {
        m_server = std::make_unique<TLQTCPServer>();
        // Port 0 lets the system pick a free port; connectPeer() asks the server which one it was.
        m_server->Port = 0;
        m_server->BindAddress = QHostAddress::LocalHost;
        // Each call builds a separate tree. The message module is a child of the data module and
        // is deleted with it, so the bare new needs no delete.
        m_server->DataModuleClass = [this] {
            auto dataModule = std::make_unique<QObject>();
            new QObject(dataModule.get()); // a component before the message module
            if (m_withModule) {
                auto* module = new TLQExectueModule(dataModule.get());
                module->Invoker = &m_echo;
                module->CallTimeout = 10000;
            }
            return dataModule;
        };
        // The handlers have to run at once on the emitting thread: the test thread waits without
        // an event loop, so queued events would not be logged in time.
        auto direct = Qt::DirectConnection;
        connect(
            m_server.get(), &TLQTCPServer::OnConnect, this,
            [this](TLQThreadObj*, quint32 id) { m_log.add(QStringLiteral("connect"), id); },
            direct);
        connect(
            m_server.get(), &TLQTCPServer::OnMaxConnection, this,
            [this](TLQThreadObj*, quint32 id) { m_log.add(QStringLiteral("max"), id); }, direct);
        connect(
            m_server.get(), &TLQTCPServer::OnDisConnect, this,
            [this](TLQThreadObj*, quint32 id) { m_log.add(QStringLiteral("disconnect"), id); },
            direct);
        // Comes last, so no connection can slip in before the factory and the handlers are in
        // place.
        m_server->SetActive(true);
    }

    // Returns nullptr only when the connect itself fails. Different 127.0.0.x sources let one
    // machine pose as several addresses.
    std::unique_ptr<TestRawPeer> connectPeer(const char* source = "127.0.0.1")
    {
        auto peer = std::make_unique<TestRawPeer>();
        // Counted before connecting; otherwise a quick connect event would already be included and
        // the wait would look for one more.
        const qsizetype before = m_log.snapshot().count(QStringLiteral("connect"));
        if (!peer->ConnectTo(m_server->ListeningPort(), source))
            return nullptr;
        waitUntil([&] { return m_log.snapshot().count(QStringLiteral("connect")) > before; });
        return peer;
    }

    quint32 lastId()
    {
        QMutexLocker locker(&m_log.lock);
        // 0 stands for no connection yet, as the server does not hand out 0 as an ID.
        return m_log.connected.isEmpty() ? 0 : m_log.connected.last();
    }

    static QByteArray request(const QByteArray& guid, const QByteArray& payload)
    {
        return TestRawPeer::Frame(LQFrame::ComposeMessage(LQFrame::RequestKind, guid, payload));
    }

private slots:
    // Runs before each case and each data row, so events and IDs from an earlier server are not
    // counted.
    void init()
    {
        m_withModule = true;
        QMutexLocker locker(&m_log.lock);
        m_log.events.clear();
        m_log.connected.clear();
    }
    void cleanup() { m_server.reset(); }

    void maxConnectionFiresBeforeConnect()
    {
        start();
        // The limit only announces: the second connection raises "max" and is then connected like
        // the first, which gives three events for two peers.
        m_server->MaxConnection = 1;
        auto first = connectPeer();
        auto second = connectPeer();
        QVERIFY(waitUntil([&] { return m_log.snapshot().size() == 3; }));
        QCOMPARE(m_log.snapshot(), (QStringList{QStringLiteral("connect"), QStringLiteral("max"),
                                                QStringLiteral("connect")}));
    }

    void clientIdsAreUniqueAndLiveOnlyWithTheirConnection()
    {
        start();
        std::vector<std::unique_ptr<TestRawPeer>> peers;
        for (int i = 0; i < 6; ++i)
            peers.push_back(connectPeer());
        QVERIFY(waitUntil([&] { return m_server->ConnectionCount() == 6; }));
        QList<quint32> ids;
        {
            QMutexLocker locker(&m_log.lock);
            ids = m_log.connected;
        }
        // A set drops duplicates, so a size of 6 means the six IDs all differ.
        QCOMPARE(QSet<quint32>(ids.begin(), ids.end()).size(), 6);
        QVERIFY(!ids.contains(0u));
        {
            // Held from the lookup to the last use of the pointer, so the connection cannot leave
            // the list in between.
            QMutexLocker locker(&m_server->ConnectionListLock());
            for (quint32 id : ids) {
                TLQThreadObj* obj = m_server->FindConnection(id);
                QVERIFY(obj);
                QCOMPARE(obj->ClientID(), id);
                QCOMPARE(obj->PeerAddress(), QStringLiteral("127.0.0.1"));
                QVERIFY(obj->ExectueModule());
            }
        }
        peers.front()->Close();
        // The lock has been released above; the wait is for another thread to change the list.
        QVERIFY(waitUntil([&] { return m_server->ConnectionCount() == 5; }));
        QMutexLocker locker(&m_server->ConnectionListLock());
        QVERIFY(!m_server->FindConnection(ids.front()));
    }

    void requestIsAnsweredWithTheCallersContext()
    {
        start();
        auto peer = connectPeer();
        peer->Send(request("{AA}", "ping"));
        const LQFrame::TLQMessage answer = LQFrame::Classify(peer->ReadMessage());
        QCOMPARE(answer.kind, LQFrame::TLQMessage::Kind::Response);
        QCOMPARE(answer.guid, QByteArray("{AA}"));
        // The ID proves the dispatcher was given the context of this very connection.
        QCOMPARE(answer.payload, QByteArray::number(lastId()) + ":ping\r\n");
    }

    void requestWithoutMessageModuleGetsNoAnswer()
    {
        // The data module then holds just a plain QObject, so there is nothing to pass the request
        // to.
        m_withModule = false;
        start();
        auto peer = connectPeer();
        peer->Send(request("{AA}", "ping"));
        QVERIFY(peer->Silent(300));
    }

    void unknownKindGetsNoAnswerAndTheConnectionStays()
    {
        start();
        QMutex lock;
        QByteArrayList notices;
        // A second handler next to the one for the log. Running directly, it attaches to the
        // module's OnRead from inside the connect event.
        connect(
            m_server.get(), &TLQTCPServer::OnConnect, this,
            [&](TLQThreadObj* obj, quint32) {
                connect(
                    obj->ExectueModule(), &TLQExectueModule::OnRead, this,
                    [&](TLQThreadObj*, const QByteArray& data) {
                        QMutexLocker locker(&lock);
                        notices.append(data);
                    },
                    Qt::DirectConnection);
            },
            Qt::DirectConnection);
        auto peer = connectPeer();
        // Framed by hand instead of through ComposeMessage, since the kind line has to be one the
        // server does not know.
        peer->Send(TestRawPeer::Frame("Request: From Hal-Vorn Remoting Client\r\n{X}\r\nping"));
        QVERIFY(peer->Silent(300));
        // An answer to a proper request shows that the unknown message neither closed the
        // connection nor upset the framing.
        peer->Send(request("{BB}", "still open"));
        QCOMPARE(LQFrame::Classify(peer->ReadMessage()).guid, QByteArray("{BB}"));
        QMutexLocker locker(&lock);
        QCOMPARE(notices, QByteArrayList{"Request: From Hal-Vorn Remoting Client\r\n{X}\r\nping"});
    }

    void serverCallsTheClientOnTheSameConnection()
    {
        start();
        auto peer = connectPeer();
        const quint32 id = lastId();
        QByteArray answer;
        QString error;
        std::jthread mainThread([&] {
            // The list lock stays held for as long as Execute waits, so serving the client's own
            // request meanwhile must not need that lock.
            QMutexLocker locker(&m_server->ConnectionListLock());
            TLQThreadObj* obj = m_server->FindConnection(id);
            error = errorOf([&] { obj->ExectueModule()->Execute("SetClientID", answer); });
        });
        const LQFrame::TLQMessage call = LQFrame::Classify(peer->ReadMessage());
        QCOMPARE(call.kind, LQFrame::TLQMessage::Kind::Request);
        // A request's payload comes out without a closing line break, while the answer below gains
        // one.
        QCOMPARE(call.payload, QByteArray("SetClientID"));
        // The client calls the server while the server's call waits.
        peer->Send(request("{CC}", "meanwhile"));
        // This answer arrives before the server's call has got its own, so a waiting call does not
        // hold up requests.
        QCOMPARE(LQFrame::Classify(peer->ReadMessage()).guid, QByteArray("{CC}"));
        peer->Send(
            TestRawPeer::Frame(LQFrame::ComposeMessage(LQFrame::ResponseKind, call.guid, "done")));
        mainThread.join();
        QCOMPARE(error, QString());
        QCOMPARE(answer, QByteArray("done\r\n"));
    }

    void serverCallTimesOut()
    {
        start();
        auto peer = connectPeer();
        QString error;
        {
            QMutexLocker locker(&m_server->ConnectionListLock());
            TLQExectueModule* module = m_server->FindConnection(lastId())->ExectueModule();
            // Each connection has its own module, so the short time limit touches no other.
            module->CallTimeout = 200;
            QByteArray answer;
            error = errorOf([&] { module->Execute("never answered", answer); });
        }
        QCOMPARE(error, TLQLink::TimeoutError());
        // A timeout fails the call but leaves the connection in the list, unlike a dropped link.
        QCOMPARE(m_server->ConnectionCount(), 1);
    }

    void clientLeavingWhileTheServerWaitsUnderTheListLock()
    {
        start();
        auto peer = connectPeer();
        const quint32 id = lastId();
        QString error;
        std::jthread mainThread([&] {
            // The thread that notices the closed link has to wake this call without taking the
            // list lock, or the two would wait for each other until the call times out.
            QMutexLocker locker(&m_server->ConnectionListLock());
            QByteArray answer;
            error = errorOf([&] {
                m_server->FindConnection(id)->ExectueModule()->Execute("ReceiveMsg", answer);
            });
        });
        // Makes sure the call is under way before the peer leaves.
        QVERIFY(!peer->ReadMessage().isEmpty());
        peer->Close();
        mainThread.join();
        QCOMPARE(error, TLQLink::DroppedError());
        QVERIFY(waitUntil([&] { return m_server->ConnectionCount() == 0; }));
        // Checked without waiting: the disconnect event has to be logged by the time the count
        // reaches 0.
        QVERIFY(m_log.snapshot().contains(QStringLiteral("disconnect")));
    }

    void callFromTheConnectionsOwnThreadIsRefused()
    {
        start();
        auto peer = connectPeer();
        peer->Send(request("{DD}", "call back"));
        // The refusal travels back as an ordinary answer, so its text gains the line break at the
        // end.
        QCOMPARE(LQFrame::Classify(peer->ReadMessage()).payload,
                 QStringLiteral("不能在连接自己的线程中调用客户端\r\n").toUtf8());
    }

    void overlongFrameEndsOnlyThatConnection()
    {
        start();
        // 64 KiB is 65536 bytes; the payload sent below has 71680, and the neighbour's small
        // request stays far under the limit.
        m_server->MaxFrameSize = 64 * 1024;
        auto bad = connectPeer();
        auto good = connectPeer();
        bad->Send(TestRawPeer::Frame("K\r\n{G}\r\n" + QByteArray(70 * 1024, 'x')));
        QVERIFY(bad->PeerClosed());
        good->Send(request("{EE}", "fine"));
        QCOMPARE(LQFrame::Classify(good->ReadMessage()).guid, QByteArray("{EE}"));
    }

    void connectionsBeyondTheThreadPoolAreClosed()
    {
        start();
        m_server->ThreadPoolSize = 2;
        auto first = connectPeer();
        auto second = connectPeer();
        // Made by hand because connectPeer() would wait for a connect event. The connect itself
        // succeeds, and the server closes the connection afterwards.
        TestRawPeer third;
        QVERIFY(third.ConnectTo(m_server->ListeningPort()));
        QVERIFY(third.PeerClosed());
        QCOMPARE(m_server->ConnectionCount(), 2);
        // A freed thread takes the next connection.
        first->Close();
        // The thread has to be free before the fourth peer comes, or that peer could be closed
        // like the third.
        QVERIFY(waitUntil([&] { return m_server->ConnectionCount() == 1; }));
        auto fourth = connectPeer();
        QVERIFY(waitUntil([&] { return m_server->ConnectionCount() == 2; }));
        fourth->Send(request("{FF}", "served"));
        QCOMPARE(LQFrame::Classify(fourth->ReadMessage()).guid, QByteArray("{FF}"));
    }

    void anonymousPeerIsEnded_data()
    {
        QTest::addColumn<int>("loginTimeoutMs");
        QTest::addColumn<QByteArray>("sent");
        const QByteArray frame = TestRawPeer::Frame("K\r\n{G}\r\nsome payload");
        // 80 KiB against an anonymous limit of 64 KiB. The login time of 60 seconds keeps that
        // limit from being the cause in the first three rows.
        QTest::newRow("frame beyond the limit before login")
            << 60000 << TestRawPeer::Frame("K\r\n{G}\r\n" + QByteArray(80 * 1024, 'x'));
        // Half a frame is sent and nothing more, so it is the read timeout that has to end the
        // connection.
        QTest::newRow("frame that stops arriving") << 60000 << frame.left(frame.size() / 2);
        QTest::newRow("line that stops arriving") << 60000 << QByteArray("HTTP/1.1 2");
        QTest::newRow("no login in time") << 400 << QByteArray();
        // Being served does not count as logging in: the request is fine, and the peer is still
        // ended after 400 ms.
        QTest::newRow("requests but no login in time") << 400 << request("{A1}", "hello");
    }

    void anonymousPeerIsEnded()
    {
        QFETCH(int, loginTimeoutMs);
        QFETCH(QByteArray, sent);
        start();
        m_server->AnonymousLimits = true;
        m_server->AnonymousMaxFrameSize = 64 * 1024;
        // Counts for a frame or line that has begun. The quiet neighbour sends nothing for longer
        // than 300 ms and must still be served.
        m_server->ReadTimeoutMs = 300;
        m_server->LoginTimeoutMs = loginTimeoutMs;
        auto peer = connectPeer();
        auto other = connectPeer(); // a quiet neighbour that is within its limits
        if (!sent.isEmpty())
            peer->Send(sent);
        QVERIFY(peer->PeerClosed(3000));
        // With a login time of 400 ms the neighbour is due to be ended as well, so it is checked
        // only in the rows with the long limit.
        if (loginTimeoutMs > 3000) {
            other->Send(request("{OK}", "still served"));
            QCOMPARE(LQFrame::Classify(other->ReadMessage()).guid, QByteArray("{OK}"));
        }
    }

    void loginLiftsTheAnonymousLimits()
    {
        start();
        m_server->AnonymousLimits = true;
        m_server->AnonymousMaxFrameSize = 16 * 1024;
        m_server->LoginTimeoutMs = 500;
        auto peer = connectPeer();
        peer->Send(request("{L1}", "log in"));
        QCOMPARE(LQFrame::Classify(peer->ReadMessage()).payload, QByteArray("logged in\r\n"));
        QVERIFY(peer->Silent(800)); // past the login time limit, still open
        // 200 KiB is far over the anonymous limit of 16 KiB, so an answer means the larger limit
        // for logged-in peers applies.
        peer->Send(request("{L2}", QByteArray(200 * 1024, 'y')));
        QCOMPARE(LQFrame::Classify(peer->ReadMessage()).guid, QByteArray("{L2}"));
    }

    void newcomerEndsTheOldestOfTheAddressHoldingMost_data()
    {
        QTest::addColumn<int>("perAddress");
        QTest::addColumn<int>("inAll");
        QTest::addColumn<QByteArrayList>("sources"); // of the waiting peers, in order
        QTest::addColumn<QByteArray>("newcomer");
        QTest::addColumn<int>("ended"); // which of the waiting peers makes room
        // A peer that leaves once the next one is connected: its thread then serves a later
        // connection, so the threads' order is not the connections' (-1: none leaves).
        QTest::addColumn<int>("leaves");
        const QByteArrayList twoThree{"127.0.0.2", "127.0.0.3", "127.0.0.3", "127.0.0.2",
                                      "127.0.0.3"};
        QTest::newRow("in all, from a fresh address")
            << 10 << 5 << twoThree << QByteArray("127.0.0.9") << 1 << -1;
        QTest::newRow("in all, from the address holding fewer")
            << 10 << 5 << twoThree << QByteArray("127.0.0.2") << 1 << -1;
        QTest::newRow("its own address holds its share")
            << 2 << 100 << QByteArrayList{"127.0.0.3", "127.0.0.2", "127.0.0.3", "127.0.0.2"}
            << QByteArray("127.0.0.2") << 1 << -1;
        // Peer 0 leaves after peer 1 has connected, so peer 2 can take over its thread. Of peers 1
        // and 2 from the same address, peer 1 has waited longer although peer 2 may sit on the
        // earlier thread.
        QTest::newRow("the oldest, not the one on the oldest thread")
            << 10 << 3 << QByteArrayList{"127.0.0.3", "127.0.0.3", "127.0.0.3", "127.0.0.2"}
            << QByteArray("127.0.0.9") << 1 << 0;
    }

    void newcomerEndsTheOldestOfTheAddressHoldingMost()
    {
        QFETCH(int, perAddress);
        QFETCH(int, inAll);
        QFETCH(QByteArrayList, sources);
        QFETCH(QByteArray, newcomer);
        QFETCH(int, ended);
        QFETCH(int, leaves);
        start();
        m_server->AnonymousLimits = true;
        m_server->MaxAnonymousPerAddress = perAddress;
        m_server->MaxAnonymousConnections = inAll;
        std::vector<std::unique_ptr<TestRawPeer>> waiting;
        int live = 0;
        for (const QByteArray& source : sources) {
            waiting.push_back(connectPeer(source.constData()));
            ++live;
            // Waiting for the exact count after each peer fixes the order of arrival, on which the
            // choice of the oldest depends.
            QVERIFY(waitUntil([&] { return m_server->ConnectionCount() == live; }));
            // True once the peer after the leaving one is in: for leaves = 0 that is at two peers.
            // With -1 it is skipped.
            if (leaves >= 0 && int(waiting.size()) == leaves + 2) {
                waiting[leaves]->Close();
                --live;
                QVERIFY(waitUntil([&] { return m_server->ConnectionCount() == live; }));
                QThread::msleep(100); // its thread goes back to wait for the next connection
            }
        }
        // A peer that logged in holds no slot.
        auto member = connectPeer("127.0.0.4");
        member->Send(request("{P1}", "log in"));
        QVERIFY(!member->ReadMessage().isEmpty());

        // Never turned away: it is served, and one waiting peer alone made room.
        auto fresh = connectPeer(newcomer.constData());
        QVERIFY(fresh);
        fresh->Send(request("{P2}", "served"));
        QCOMPARE(LQFrame::Classify(fresh->ReadMessage()).guid, QByteArray("{P2}"));
        QVERIFY(waiting[ended]->PeerClosed());
        for (size_t i = 0; i < waiting.size(); ++i) {
            // The ended peer and the one that left by itself are closed; the others must still be
            // open and have received nothing.
            if (int(i) != ended && int(i) != leaves)
                QVERIFY2(waiting[i]->Silent(100), qPrintable(QString::number(i)));
        }
        // The member must not have been picked to make room, neither before nor after the newcomer
        // came.
        member->Send(request("{P3}", "served"));
        QCOMPARE(LQFrame::Classify(member->ReadMessage()).guid, QByteArray("{P3}"));
    }

    void peerThatSendsNothingIsEnded()
    {
        start();
        // Applies to a connection that has not sent anything yet; one byte is enough to be past
        // it.
        m_server->FirstByteTimeoutMs = 300;
        auto silent = connectPeer();
        auto talking = connectPeer();
        talking->Send("H"); // one byte of a frame is a sign of life
        QVERIFY(silent->PeerClosed(3000));
        QVERIFY(talking->Silent(300));
        // Sends the frame from its second byte on, completing the one begun with the single "H".
        talking->Send(QByteArray(request("{T1}", "served")).mid(1));
        QCOMPARE(LQFrame::Classify(talking->ReadMessage()).guid, QByteArray("{T1}"));
    }

    void callsWithoutAWaitingThreadComplete()
    {
        start();
        auto peer = connectPeer();
        QMutex lock;
        QList<QPair<TLQPendingCalls::Outcome, QByteArray>> outcomes;
        // Called on a thread of the server when a call ends, so the list it fills is locked.
        auto record = [&](TLQPendingCalls::Outcome outcome, const QByteArray& payload) {
            QMutexLocker locker(&lock);
            outcomes.append({outcome, payload});
        };
        auto count = [&] {
            QMutexLocker locker(&lock);
            return outcomes.size();
        };
        // Takes the list lock just for the start of the call; the answer goes to record and the
        // byte array passed to Execute stays unused.
        auto call = [&](const QByteArray& text) {
            QMutexLocker locker(&m_server->ConnectionListLock());
            TLQExectueModule* module = m_server->FindConnection(lastId())->ExectueModule();
            module->CallTimeout = 300;
            QByteArray none;
            // Returns at once: nothing waits for the answer.
            QVERIFY(!module->AsyncConveyance(record)->Execute(text, none));
        };
        call("answered");
        // Read before the second call is made, so this guid surely belongs to "answered".
        const LQFrame::TLQMessage first = LQFrame::Classify(peer->ReadMessage());
        call("never answered");
        QVERIFY(!peer->ReadMessage().isEmpty());
        // Has to arrive within the 300 ms of the first call. The second call gets no answer and
        // times out later, which fixes the order of the first two outcomes.
        peer->Send(TestRawPeer::Frame(
            LQFrame::ComposeMessage(LQFrame::ResponseKind, first.guid, "the answer")));
        // Both have to be finished before the third call starts, or closing the peer could end the
        // second call as Closed instead of TimedOut.
        QVERIFY(waitUntil([&] { return count() == 2; }));
        call("cut off");
        QVERIFY(!peer->ReadMessage().isEmpty());
        // Closing well within the 300 ms makes the cut link the cause, not the timeout.
        peer->Close();
        QVERIFY(waitUntil([&] { return count() == 3; }));
        QMutexLocker locker(&lock);
        QCOMPARE(outcomes[0].first, TLQPendingCalls::Outcome::Answered);
        QCOMPARE(outcomes[0].second, QByteArray("the answer\r\n"));
        QCOMPARE(outcomes[1].first, TLQPendingCalls::Outcome::TimedOut);
        QCOMPARE(outcomes[2].first, TLQPendingCalls::Outcome::Closed);
    }

    void stoppingEndsEveryConnection()
    {
        start();
        auto first = connectPeer();
        auto second = connectPeer();
        // Must return only when the connections are finished: the event count and the connection
        // count below are compared without polling.
        m_server->SetActive(false);
        QVERIFY(first->PeerClosed());
        QVERIFY(second->PeerClosed());
        QCOMPARE(m_log.snapshot().count(QStringLiteral("disconnect")), 2);
        QCOMPARE(m_server->ConnectionCount(), 0);
    }
};

// Supplies main() with a core application and no GUI. The include after it brings in the moc
// output, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTLQTCPServer)
#include "tst_TLQTCPServer.moc"
