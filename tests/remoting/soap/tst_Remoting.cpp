// Client and server over loopback: the proxy, the invoker and both transports together.
#include "ELQSoapFault.h"
#include "ILQAPPServer.h"
#include "ILQClientInfo.h"
#include "LQValue.h"
#include "TLQExectueModule.h"
#include "TLQInvoker.h"
#include "TLQLink.h"
#include "TLQRIO.h"
#include "TLQRemoteDataModule.h"
#include "TLQTCPClient.h"
#include "TLQTCPServer.h"
#include "TLQThreadObj.h"
#include "TestValues.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QTest>

#include <thread>

namespace {

// What the served calls saw, for the test to check.
struct Seen
{
    QMutex lock;
    QVariant dataTables;
    QStringList messages;
    std::atomic<qint32> clientId{0};
    std::atomic<int> closeCount{0};
    QSemaphore releaseSlow;

    void reset()
    {
        QMutexLocker locker(&lock);
        dataTables = QVariant();
        messages.clear();
        clientId = 0;
        closeCount = 0;
        releaseSlow.acquire(releaseSlow.available());
    }
};
Seen seen;

class TestAppServer : public TLQInvokable, public ILQAPPServer
{
    void check(const QString& clientId) const
    {
        if (!CallContext().IsCaller(clientId))
            throw ELQError(QStringLiteral("客户端标识无效: %1").arg(clientId));
    }

public:
    QVariant SetSQL(const QString& SQLStr, const QString& ClientID) override
    {
        check(ClientID);
        if (SQLStr == u"fail")
            throw ELQError(QStringLiteral("对象名 'pmx_无此表' 无效。"));
        return TLQDataPacket::ToVariant(SQLStr.toUtf8());
    }
    void UpdateDataTables(const QString&, const QString&, const QVariant& DataTables,
                          const QString& ClientID) override
    {
        check(ClientID);
        QMutexLocker locker(&seen.lock);
        seen.dataTables = DataTables;
    }
    QDateTime GetDateTime() override { return QDateTime::currentDateTime(); }
    qint32 IsExist(const QString&, const QString&, const QString&, const QString&,
                   const QVariant& FieldsValue, const QString& ClientID) override
    {
        check(ClientID);
        return qint32(FieldsValue.toList().size());
    }
    QVariant GetLikeName(const QString& FindName, const QString& TableName, const QString&,
                         const QString& ClientID) override
    {
        check(ClientID);
        return FindName + u'|' + TableName;
    }
    void Login(const QString&, const QString& ClientID, const QString&, const QString&) override
    {
        check(ClientID);
    }
    void SendMsg(const QString& MSG, const QString& ClientID) override
    {
        check(ClientID);
        QMutexLocker locker(&seen.lock);
        seen.messages.append(MSG);
    }
    QVariant GetParam(const QString& ClientID) override
    {
        check(ClientID);
        return QStringLiteral("110111");
    }
};

class TestClientInfo : public TLQInvokable, public ILQClientInfo
{
public:
    void CloseClient() override { ++seen.closeCount; }
    void ReceiveMsg(const QString& Msg) override
    {
        if (Msg == u"slow") {
            seen.releaseSlow.tryAcquire(1, 5000);
            return;
        }
        QMutexLocker locker(&seen.lock);
        seen.messages.append(Msg);
    }
    void SetClientID(qint32 ClientID) override { seen.clientId = ClientID; }
};

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// One client program: its transport, invoker and proxy, with the client's registrations.
struct TestClient
{
    TLQInvokeRegistry registry;
    TLQTCPClient transport;
    TLQInvoker invoker;
    TLQRIO rio;

    explicit TestClient(quint16 port)
    {
        ILQAPPServer::Register(registry);
        registry.RegisterInvokable<TestClientInfo, ILQClientInfo>();
        ILQClientInfo::Register(registry);
        invoker.Registry = &registry;
        rio.Registry = &registry;
        rio.Conveyance = &transport;
        transport.Invoker = &invoker;
        transport.Host = QStringLiteral("127.0.0.1");
        transport.Port = port;
        transport.CallTimeout = 20000;
    }
    ILQAPPServer& server() { return rio.AppServer(); }
};

} // namespace

class TestRemoting : public QObject
{
    Q_OBJECT
private:
    TLQInvokeRegistry m_serverRegistry;
    std::unique_ptr<TLQTCPServer> m_server;
    QMutex m_idLock;
    QList<quint32> m_ids;

    // Connects a client and gives it its ID the way the server's main window does.
    std::unique_ptr<TestClient> connectClient(quint32* idOut = nullptr)
    {
        const qsizetype before = connectedCount();
        auto client = std::make_unique<TestClient>(m_server->ListeningPort());
        client->transport.Connect(5000);
        if (!waitUntil([&] { return connectedCount() > before; }))
            return nullptr;
        quint32 id = 0;
        {
            QMutexLocker locker(&m_idLock);
            id = m_ids.last();
        }
        seen.clientId = 0;
        clientInfoOf(id).SetClientID(qint32(id));
        if (seen.clientId != qint32(id))
            return nullptr;
        if (idOut)
            *idOut = id;
        return client;
    }
    qsizetype connectedCount()
    {
        QMutexLocker locker(&m_idLock);
        return m_ids.size();
    }
    // The server's call path to one client (taken under the list lock, as the main window does).
    ILQClientInfo& clientInfoOf(quint32 id)
    {
        QMutexLocker locker(&m_server->ConnectionListLock());
        auto* dataModule = m_server->FindConnection(id)->DataModuleAs<TLQRemoteDataModule>();
        return dataModule->LQRIO1->ClientInfo();
    }
    TLQExectueModule* moduleOf(quint32 id)
    {
        QMutexLocker locker(&m_server->ConnectionListLock());
        return m_server->FindConnection(id)->ExectueModule();
    }

private slots:
    void initTestCase()
    {
        ILQAPPServer::Register(m_serverRegistry);
        m_serverRegistry.RegisterInvokable<TestAppServer, ILQAPPServer>();
        ILQClientInfo::Register(m_serverRegistry);
        m_server = std::make_unique<TLQTCPServer>();
        m_server->Port = 0;
        m_server->BindAddress = QHostAddress::LocalHost;
        m_server->DataModuleClass = [this] {
            auto dataModule = std::make_unique<TLQRemoteDataModule>();
            dataModule->UseRegistry(&m_serverRegistry);
            return dataModule;
        };
        connect(
            m_server.get(), &TLQTCPServer::OnConnect, this,
            [this](TLQThreadObj*, quint32 id) {
                QMutexLocker locker(&m_idLock);
                m_ids.append(id);
            },
            Qt::DirectConnection);
        m_server->SetActive(true);
    }
    void cleanupTestCase() { m_server.reset(); }
    void init() { seen.reset(); }

    void clientLearnsItsIdAndCallsWithIt()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        QVERIFY(id != 0);
        QCOMPARE(client->server().GetParam(QString::number(id)),
                 QVariant(QStringLiteral("110111")));
        QVERIFY(qAbs(client->server().GetDateTime().secsTo(QDateTime::currentDateTime())) < 5);
    }

    void anotherConnectionsIdIsRefused_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("other connection's id") << QStringLiteral("other");
        QTest::newRow("not a number") << QStringLiteral("abc");
        QTest::newRow("signed") << QStringLiteral("+own");
        QTest::newRow("empty") << QString();
    }
    void anotherConnectionsIdIsRefused()
    {
        QFETCH(QString, which);
        quint32 own = 0, other = 0;
        auto client = connectClient(&own);
        auto neighbour = connectClient(&other);
        QVERIFY(client && neighbour);
        QString claimed = which;
        if (which == u"other")
            claimed = QString::number(other);
        else if (which == u"+own")
            claimed = u'+' + QString::number(own);
        try {
            client->server().SendMsg(QStringLiteral("x"), claimed);
            QFAIL("accepted a foreign client ID");
        } catch (const ELQSoapFault& fault) {
            QVERIFY(fault.Message().startsWith(QStringLiteral("客户端标识无效")));
        }
        // The connection stays and its own ID works.
        client->server().SendMsg(QStringLiteral("ok"), QString::number(own));
        QMutexLocker locker(&seen.lock);
        QCOMPARE(seen.messages, QStringList{QStringLiteral("ok")});
    }

    void chineseTextBothWays()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        const QString block =
            QStringLiteral("77^;&&;^张三^;&&;^pmx_Customer,客户资料\r\n第二行^;&&;^李四,王五");
        clientInfoOf(id).ReceiveMsg(block);
        {
            QMutexLocker locker(&seen.lock);
            QCOMPARE(seen.messages, QStringList{block});
        }
        const QVariant like = client->server().GetLikeName(
            QStringLiteral("北京华夏科技有限公司"), QStringLiteral("客户"), QStringLiteral("f"),
            QString::number(id));
        QCOMPARE(like, QVariant(QStringLiteral("北京华夏科技有限公司|客户")));
    }

    void faultInAServedCallReachesTheCaller()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        try {
            client->server().SetSQL(QStringLiteral("fail"), QString::number(id));
            QFAIL("no fault");
        } catch (const ELQSoapFault& fault) {
            QCOMPARE(fault.Message(), QStringLiteral("对象名 'pmx_无此表' 无效。"));
        }
        QVERIFY(client->transport.Connected());
        const QVariant packet =
            client->server().SetSQL(QStringLiteral("pmx_Customer"), QString::number(id));
        QVERIFY(SameValue(packet, TLQDataPacket::ToVariant("pmx_Customer")));
    }

    void updateCarriesDeltasWithNullSlots()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        QVariantList deltas;
        for (int i = 0; i < 36; ++i)
            deltas.append(i % 4 == 1 ? LQValue::Null()
                                     : TLQDataPacket::ToVariant(QByteArray(100 + i, char(i))));
        client->server().UpdateDataTables(QStringLiteral("a,b"), QStringLiteral("k1,k2"), deltas,
                                          QString::number(id));
        QMutexLocker locker(&seen.lock);
        QVERIFY(SameValue(seen.dataTables, deltas));
    }

    void tenMebibyteDocumentTravels()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        QByteArray document(10 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < document.size(); ++i)
            document[i] = char((i * 7919) >> 3);
        const QVariantList deltas{TLQDataPacket::ToVariant(document)};
        client->server().UpdateDataTables(QStringLiteral("Document"), QStringLiteral("Document_ID"),
                                          deltas, QString::number(id));
        QMutexLocker locker(&seen.lock);
        QVERIFY(SameValue(seen.dataTables, deltas));
    }

    void endMarkerInUserTextCannotCutTheFrame()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        const QString text = QStringLiteral("第一行\r\n{E3C04630-FD33-4CA3-847D-4FE00AA8D2AC}\r\n"
                                            "Response: From Hal-Vorn Remoting Server\n{X}\n");
        client->server().SendMsg(text, QString::number(id));
        clientInfoOf(id).ReceiveMsg(text);
        QMutexLocker locker(&seen.lock);
        QCOMPARE(seen.messages, (QStringList{text, text}));
    }

    void serverCallTimesOutAndTheLinkGoesOn()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        moduleOf(id)->CallTimeout = 300;
        try {
            clientInfoOf(id).ReceiveMsg(QStringLiteral("slow"));
            QFAIL("no time-out");
        } catch (const ELQConnectionError& e) {
            QCOMPARE(e.Message(), TLQLink::TimeoutError());
        }
        seen.releaseSlow.release();
        moduleOf(id)->CallTimeout = 10000;
        clientInfoOf(id).CloseClient();
        QCOMPARE(seen.closeCount.load(), 1);
    }

    void clientLeavesWhileTheServerWaits()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        QString error;
        std::jthread mainWindow([&] {
            // The main window waits under the connection-list lock.
            QMutexLocker locker(&m_server->ConnectionListLock());
            auto* dataModule = m_server->FindConnection(id)->DataModuleAs<TLQRemoteDataModule>();
            try {
                dataModule->LQRIO1->ClientInfo().ReceiveMsg(QStringLiteral("slow"));
            } catch (const ELQError& e) {
                error = e.Message();
            }
        });
        QThread::msleep(100);
        client->transport.Disconnect();
        mainWindow.join();
        seen.releaseSlow.release();
        QCOMPARE(error, TLQLink::DroppedError());
        QVERIFY(waitUntil([&] {
            QMutexLocker locker(&m_server->ConnectionListLock());
            return m_server->FindConnection(id) == nullptr;
        }));
    }

    void callAfterTheServerStopsFails()
    {
        quint32 id = 0;
        auto client = connectClient(&id);
        QVERIFY(client);
        m_server->SetActive(false);
        QVERIFY(waitUntil([&] { return !client->transport.Connected(); }));
        try {
            client->server().GetParam(QString::number(id));
            QFAIL("call on a closed link");
        } catch (const ELQConnectionError& e) {
            QCOMPARE(e.Message(), QStringLiteral("网络连接已断开!无法发送请求!"));
        }
        m_server->SetActive(true);
    }
};

QTEST_GUILESS_MAIN(TestRemoting)
#include "tst_Remoting.moc"
