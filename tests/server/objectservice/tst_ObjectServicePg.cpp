/*
 * Exercises the object service end to end: calls leave a loopback client, reach the TCP server and
 * are answered from a scratch PostgreSQL database, whose rows are then counted over a separate
 * connection. The tests are steps of one story and rely on Qt Test running slots in declaration
 * order. Pool, adapter and controller are missing at first, are built by the pool test and stay
 * for the tests after it. Rows and cached objects carry over in the same way, so a count expected
 * in one test follows from the writes before it.
 */
#include <ELQError.h>
#include <IObjectService.h>
#include <TLQBaseObjectController.h>
#include <TLQConnectionPool.h>
#include <TLQDBAdapter.h>
#include <TLQInvoker.h>
#include <TLQRIO.h>
#include <TLQRemoteDataModule.h>
#include <TLQTCPClient.h>
#include <TLQTCPServer.h>
#include <TestPgCluster.h>
#include <TextScrambler.h>

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

TRemotablePtr customer(const QString& id, const QString& name, const QString& city)
{
    auto o = std::make_shared<TRemotable>(QStringLiteral("Customer"));
    o->SetValue(QStringLiteral("ID"), id);
    o->SetValue(QStringLiteral("Name"), name);
    o->SetValue(QStringLiteral("City"), city);
    return o;
}

TRemotablePtr contact(const QString& id, const QString& customerId, const QString& name)
{
    auto o = std::make_shared<TRemotable>(QStringLiteral("Contact"));
    o->SetValue(QStringLiteral("ID"), id);
    o->SetValue(QStringLiteral("Customer_ID"), customerId);
    o->SetValue(QStringLiteral("Name"), name);
    return o;
}

TRemotableObjectList listOf(std::initializer_list<TRemotablePtr> objects)
{
    TRemotableObjectList list;
    for (const TRemotablePtr& o : objects)
        list.Add(o);
    return list;
}

// Gives the message of the ELQError that f throws, or an empty text when it throws nothing.
// Exceptions of other types pass through to the test.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ELQError& e) {
        return e.Message();
    }
    return {};
}

// Sorted, so that comparisons don't depend on the order in which the objects come back.
QStringList ids(const TRemotableObjectList& list)
{
    QStringList out;
    for (const TRemotablePtr& o : list.Items())
        out << o->Text(QStringLiteral("ID"));
    out.sort();
    return out;
}

// The QFile closes as it goes out of scope, so the text is on disk before a pool opens the path.
// The last arg call fills %3 to %5 in one pass; a percent sign and digit inside the scrambled
// password is therefore not taken for another marker.
void writeConfig(const QString& path, const QString& database, const QString& password)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(
                "[MSConnection]\nHostName=%1\nPort=%2\nDatabase=%3\nUser_Name=%4\nPassword=%5\n")
                .arg(TestPgCluster::host())
                .arg(TestPgCluster::port())
                .arg(database, TestPgCluster::user(), kestrel::ScrambleSettingText(password))
                .toUtf8());
}

} // namespace

class TestObjectServicePg : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_database;
    // The server's data modules are given its address, so it is declared before the server and
    // outlives it.
    TLQInvokeRegistry m_registry;
    std::unique_ptr<TLQTCPServer> m_server;
    // The adapter is built on the pool and the controller on the adapter; they have to be released
    // in the opposite order.
    std::unique_ptr<TLQConnectionPool> m_pool;
    std::unique_ptr<TLQDBAdapter> m_adapter;
    std::unique_ptr<TLQBaseObjectController> m_controller;

    // A caller on loopback: transport, proxy and the services through it.
    struct Caller
    {
        // The order of these members matters: rio gets plain pointers to registry and transport,
        // and services one to rio, so each is destroyed before what it points to.
        TLQInvokeRegistry registry;
        TLQTCPClient transport;
        TLQRIO rio;
        TObjectServiceProxy services{&rio};
        explicit Caller(quint16 port)
        {
            // This registry is separate from the server's m_registry. It gets both interfaces
            // because the one proxy serves the stored objects as well as the client-object calls.
            IObjectService::Register(registry);
            IClientObjectService::Register(registry);
            rio.Registry = &registry;
            rio.Conveyance = &transport;
            transport.Host = QStringLiteral("127.0.0.1");
            transport.Port = port;
            transport.CallTimeout = 20000;
            transport.Connect(5000);
        }
    };

    // Asks the database directly, past the service and its cache, and sees committed rows only. A
    // failed query gives -1, which no real count can equal. The table name is joined into the SQL
    // because identifiers can't be bound; pass fixed names.
    int rowCount(const QString& table)
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("check"));
        QSqlQuery q(QStringLiteral("select count(*) from ") + table, db);
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        // A skip here skips all the tests, but cleanupTestCase still runs, with m_database empty.
        if (!TestPgCluster::available())
            QSKIP("no PostgreSQL cluster in the environment (run through ./test.sh)");
        m_database = TestPgCluster::createScratchDatabase(QStringLiteral("objsvc"));
        QVERIFY(!m_database.isEmpty());
        TestPgCluster::addConnection(QStringLiteral("check"), m_database);
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("check"));
        QVERIFY(db.isOpen());
        QSqlQuery q(db);
        QVERIFY(q.exec(
            QStringLiteral("create table customer (id text primary key, name text, city text)")));
        QVERIFY(q.exec(QStringLiteral(
            "create table contact (id text primary key, customer_id text, name text)")));
        // This row goes in by plain SQL before a controller exists, so finding it through the
        // service later shows that registration loaded the table.
        QVERIFY(q.exec(QStringLiteral("insert into customer values ('c0', '老客户', 'Shanghai')")));

        RegisterObjectServices(m_registry);
        m_server = std::make_unique<TLQTCPServer>();
        // Port 0 lets the system pick a free port; callers read it back from ListeningPort().
        m_server->Port = 0;
        m_server->BindAddress = QHostAddress::LocalHost;
        m_server->DataModuleClass = [this] {
            auto dataModule = std::make_unique<TLQRemoteDataModule>();
            dataModule->UseRegistry(&m_registry);
            return dataModule;
        };
        m_server->SetActive(true);
    }

    void cleanupTestCase()
    {
        // Users go before what they use. The pool's connections and the check connection must be
        // closed before the database is dropped, since PostgreSQL by default refuses to drop one
        // still in use.
        m_controller.reset();
        m_adapter.reset();
        m_pool.reset();
        m_server.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        if (!m_database.isEmpty())
            TestPgCluster::dropDatabase(m_database);
    }

    void withoutControllerEveryCallFails()
    {
        // Has to run before the pool test creates the controller. The error arises on the server
        // and must reach the caller as an ELQError with the same text.
        Caller caller(m_server->ListeningPort());
        QCOMPARE(errorOf([&] {
                     caller.services.GetObject(QStringLiteral("Customer"), QStringLiteral("c0"));
                 }),
                 QStringLiteral("Object controller is not created"));
    }

    void poolErrors()
    {
        QCOMPARE(errorOf([&] { TLQConnectionPool(m_dir.filePath(QStringLiteral("missing.ini"))); }),
                 QStringLiteral("Can not open configure file, please check the file"));
        const QString bad = m_dir.filePath(QStringLiteral("bad.ini"));
        writeConfig(bad, m_database, QStringLiteral("wrong password"));
        // Only the fixed beginning is compared; the detail after it is left open.
        QVERIFY(errorOf([&] {
                    TLQConnectionPool pool(bad);
                }).startsWith(QStringLiteral("Connect DataBase Fail, detail Message: ")));
    }

    void poolLendsEachConnectionToOneUser()
    {
        const QString config = m_dir.filePath(QStringLiteral("Config.ini"));
        writeConfig(config, m_database, TestPgCluster::password());
        m_pool = std::make_unique<TLQConnectionPool>(config);
        QCOMPARE(m_pool->ConnectionCount(), TLQConnectionPool::kMinConnections);
        // Holding the leases keeps their connections in use. With kMinConnections of them lent
        // out, one more request must open a new connection, so the count grows by one.
        std::vector<TLQConnectionPool::Lease> leases;
        for (int i = 0; i < TLQConnectionPool::kMinConnections + 1; ++i)
            leases.push_back(m_pool->GetConnection());
        QCOMPARE(m_pool->ConnectionCount(), TLQConnectionPool::kMinConnections + 1);
        // Still 1 with all leases held: the extra one did not share the first connection.
        // Destroying the leases gives the connections back.
        QCOMPARE(m_pool->UseCount(0), 1);
        leases.clear();
        QCOMPARE(m_pool->UseCount(0), 0);

        // Nothing here hands the controller to the server, yet calls through the server succeed
        // from now on. The later tests check m_controller first, so they stop early if this one
        // failed.
        m_adapter = std::make_unique<TLQDBAdapter>(*m_pool);
        m_controller = std::make_unique<TLQBaseObjectController>(*m_adapter);
        QSignalSpy registered(m_controller.get(), &TLQBaseObjectController::OnRegisterObjectEvent);
        // Customer is registered with the flag set and City as its index, so it is answered from
        // the cache. Contact below leaves both out and is read from its table.
        m_controller->RegisterClass(std::make_unique<TRegisterClassItem>(
            QStringLiteral("Customer"), QStringLiteral("customer"), QStringLiteral("ID"),
            QStringList{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("City")}, true,
            QStringList{QStringLiteral("City")}));
        m_controller->RegisterClass(std::make_unique<TRegisterClassItem>(
            QStringLiteral("Contact"), QStringLiteral("contact"), QStringLiteral("ID"),
            QStringList{QStringLiteral("ID"), QStringLiteral("Customer_ID"),
                        QStringLiteral("Name")}));
        QCOMPARE(registered.size(), 2);
    }

    void readWriteRoundTrip()
    {
        QVERIFY(m_controller);
        Caller caller(m_server->ListeningPort());
        IObjectService& s = caller.services;
        // Loaded into the cache at registration.
        QCOMPARE(s.GetObject(QStringLiteral("Customer"), QStringLiteral("C0"))
                     ->Text(QStringLiteral("Name")),
                 QStringLiteral("老客户"));

        // One batch writes to two tables. With c0 already there, customer holds 3 rows. The quote
        // in O'Neil and the two spellings of Beijing matter for the lookups below.
        s.InsertObject(listOf({customer("c1", "甲", "Beijing"), customer("c2", "O'Neil", "beijing"),
                               contact("k1", "c1", "联系人")}));
        QCOMPARE(rowCount(QStringLiteral("customer")), 3);
        QCOMPARE(rowCount(QStringLiteral("contact")), 1);
        QCOMPARE(ids(s.GetObjectList(QStringLiteral("Customer"), QStringLiteral("City"),
                                     QStringLiteral("BEIJING"))),
                 (QStringList{"c1", "c2"}));
        // Names and values pair up by position and all must match, regardless of case: c1 and c2
        // are both in Beijing, but only c2 is named O'Neil.
        QCOMPARE(ids(s.GetObjectList1(QStringLiteral("Customer"),
                                      {QStringLiteral("City"), QStringLiteral("Name")},
                                      {QStringLiteral("beijing"), QStringLiteral("o'neil")})),
                 QStringList{"c2"});
        QCOMPARE(ids(s.GetObjectList2(QStringLiteral("Customer"))),
                 (QStringList{"c0", "c1", "c2"}));
        QCOMPARE(s.GetFullObjectList(QStringLiteral("Customer")).Count(), 3);
        // Uncached: read from the table, the value bound as a parameter.
        QCOMPARE(s.GetObject(QStringLiteral("Contact"), QStringLiteral("k1"))
                     ->Text(QStringLiteral("Name")),
                 QStringLiteral("联系人"));
        // Compared as one plain value, this text equals no Customer_ID. Were its quotes read as
        // SQL, the condition would hold for k1 as well.
        QCOMPARE(ids(s.GetObjectList(QStringLiteral("Contact"), QStringLiteral("Customer_ID"),
                                     QStringLiteral("c1' or '1'='1"))),
                 QStringList());
        QVERIFY(!s.GetObject(QStringLiteral("Contact"), QStringLiteral("nope")));

        // Moving c1 to Shenzhen must also take it out of the City index entry for Beijing, which
        // then holds c2 alone.
        s.UpdateObject(listOf({customer("c1", "甲改", "Shenzhen")}));
        QCOMPARE(s.GetObject(QStringLiteral("Customer"), QStringLiteral("c1"))
                     ->Text(QStringLiteral("City")),
                 QStringLiteral("Shenzhen"));
        QCOMPARE(ids(s.GetObjectList(QStringLiteral("Customer"), QStringLiteral("City"),
                                     QStringLiteral("beijing"))),
                 QStringList{"c2"});

        // Operations and objects pair up by position: c2 is deleted, k2 inserted. The delete needs
        // only the ID, so the other fields are empty. Customers go from 3 to 2, contacts from 1 to
        // 2, and the next tests count on these numbers.
        s.ComplexUpdate({TLQBaseObjectController::utDelete, TLQBaseObjectController::utInsert},
                        listOf({customer("c2", "", ""), contact("k2", "c1", "二")}));
        QCOMPARE(rowCount(QStringLiteral("customer")), 2);
        QCOMPARE(rowCount(QStringLiteral("contact")), 2);
        QVERIFY(!s.GetObject(QStringLiteral("Customer"), QStringLiteral("c2")));
    }

    void failedBatchChangesNothing()
    {
        QVERIFY(m_controller);
        Caller caller(m_server->ListeningPort());
        IObjectService& s = caller.services;
        // The second contact collides with k1 in the table: the whole batch goes back.
        const QString error = errorOf([&] {
            // The valid customer comes first, so the failure arrives after it was accepted;
            // neither table nor cache may keep c5. PostgreSQL names a table's primary key
            // constraint contact_pkey by default, which shows that the table itself refused k1.
            s.InsertObject(listOf({customer("c5", "五", "Beijing"), contact("k1", "c5", "dup")}));
        });
        QVERIFY2(error.contains(QStringLiteral("contact_pkey")), qPrintable(error));
        QCOMPARE(rowCount(QStringLiteral("customer")), 2);
        QVERIFY(!s.GetObject(QStringLiteral("Customer"), QStringLiteral("c5")));
        QCOMPARE(s.GetObjectList2(QStringLiteral("Customer")).Count(), 2);
    }

    void errorTexts()
    {
        QVERIFY(m_controller);
        Caller caller(m_server->ListeningPort());
        IObjectService& s = caller.services;
        // For an unregistered class a read and a write report different texts.
        QCOMPARE(errorOf([&] { s.GetObject(QStringLiteral("Nope"), QStringLiteral("1")); }),
                 QStringLiteral("Object do not exist"));
        QCOMPARE(errorOf([&] {
                     s.InsertObject(listOf({std::make_shared<TRemotable>(QStringLiteral("Nope"))}));
                 }),
                 QStringLiteral("Object: Nope did not register"));
        // Name is a field of Customer but not in its index list, so this lookup fails. Contact has
        // no index list: there Customer_ID worked above, while the unknown field Bogus below is
        // refused.
        QCOMPARE(errorOf([&] {
                     s.GetObjectList(QStringLiteral("Customer"), QStringLiteral("Name"),
                                     QStringLiteral("x"));
                 }),
                 QStringLiteral("Index Name do not exist"));
        QCOMPARE(errorOf([&] {
                     s.GetObjectList(QStringLiteral("Contact"), QStringLiteral("Bogus"),
                                     QStringLiteral("x"));
                 }),
                 QStringLiteral("Index Bogus do not exist"));
        // The cache finds c1 whatever the case. A text primary key would accept C1 beside c1, so
        // this refusal cannot come from the table.
        QCOMPARE(errorOf([&] { s.InsertObject(listOf({customer("C1", "again", "x")})); }),
                 QStringLiteral("Object: C1 has already existed"));
    }

    // The client-object calls change the cache and leave the table alone. Afterwards c1 is gone
    // from the cache but still a row, which a test added after this one must reckon with.
    void clientObjectChangesTheCachedCopy()
    {
        QVERIFY(m_controller);
        Caller caller(m_server->ListeningPort());
        QSignalSpy changed(m_controller.get(), &TLQBaseObjectController::ClientObjectChanged);
        caller.services.UpdateClientObject(*customer("c1", "只在缓存", "Beijing"));
        QCOMPARE(caller.services.GetObject(QStringLiteral("Customer"), QStringLiteral("c1"))
                     ->Text(QStringLiteral("Name")),
                 QStringLiteral("只在缓存"));
        QCOMPARE(rowCount(QStringLiteral("customer")), 2);
        caller.services.DeleteClientObject(*customer("c1", "", ""));
        QVERIFY(!caller.services.GetObject(QStringLiteral("Customer"), QStringLiteral("c1")));
        // One signal for the update and one for the delete, polled because they need not have been
        // counted by the time the calls return.
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(errorOf([&] {
                     caller.services.UpdateClientObject(TRemotable(QStringLiteral("Nope")));
                 }),
                 QStringLiteral("Object: Nope did not register"));
    }
};

QTEST_GUILESS_MAIN(TestObjectServicePg)
#include "tst_ObjectServicePg.moc"
