// The customer hand-over through the application server on PostgreSQL: the giving user's
// customers found by the wizard's conditions, three handed over in one call with their
// history, a refused save keeping nothing, and a user without the hand-over right refused
// by the server. The contact-person finder's birthday range on the same database.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <CustAssignData.h>
#include <CustQueryRules.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DataSet.h>
#include <PgDatabaseSetup.h>

#include <QUuid>

using CustAssignRules::Customer;
using kestrel::DataSet;

namespace {

const QString kGiver = QStringLiteral("ASSIGN-A");
const QString kReceiver = QStringLiteral("ASSIGN-B");
const QString kNoRight = QStringLiteral("ASSIGN-C");

} // namespace

// The slots run in declaration order on one database, and later ones rely on earlier results. The
// search needs all four customers with the giver; the hand-over then moves H1, H2 and H4, and H3
// stays behind for the two refused attempts and the contact finder.
class TestCustAssignNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void conditionsFindTheGiversCustomers();
    void handsOverThreeInOneCall();
    void refusedSaveKeepsNothing();
    void userWithoutRightIsRefused();
    void contactFinderComparesMonthAndDay();

private:
    QSqlDatabase db() const { return QSqlDatabase::database("custassign_net"); }
    std::unique_ptr<TDM_ClientForm> login(const QString& userId, const QString& name,
                                          const QString& password);
    // Takes the query's single value as a number, which suits the count queries used here; a value
    // that is not a number would read as 0.
    int rows(const QString& sql, const QVariantList& binds = {})
    {
        return basedatafixture::value(db(), sql, binds).toInt();
    }
    QList<Customer> givers(const QStringList& ids);

    // Filled only after the database has been created, so an empty name tells the cleanup that
    // there is nothing to drop.
    QString m_name;
    QString m_role;
    // Declared before the server, so it is destroyed after it and the directory outlasts the
    // server that was started on it.
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_adminId;
};

// Builds the database first, then users, rights and customers, and starts the server last. The
// giver and receiver join the administrator's group; the third user gets a group of his own
// without the hand-over right.
void TestCustAssignNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    RegisterCustomersWindows();
    // Ten hexadecimal digits of a fresh UUID go into both names, so runs on the same cluster do
    // not meet each other's database or role.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const PgDatabaseSetup::Options o = pgapp::setupOptions(
        QStringLiteral("kestrel_custassign_%1").arg(suffix),
        QStringLiteral("kestrel_custassign_app_%1").arg(suffix), QStringLiteral("role-pw"));
    QString error;
    QVERIFY2(PgDatabaseSetup().run(o, &error), qPrintable(error));
    m_name = o.database;
    m_role = o.role;
    TestPgCluster::addConnection("custassign_net", m_name);
    // A QSqlDatabase copy shares its connection, so the user and password set here, before
    // opening, also apply to what db() returns later. The test's own SQL thus runs under the role
    // given to the server.
    QSqlDatabase d = db();
    d.setUserName(m_role);
    d.setPassword(o.rolePassword);
    QVERIFY(d.open());
    QVERIFY2(AccountPassword::userIdByName(d, QStringLiteral("系统管理员"), &m_adminId, &error),
             qPrintable(error));
    QVERIFY2(AccountPassword::set(d, m_adminId, QStringLiteral("admin-pw"), &error),
             qPrintable(error));
    // The administrator's group is looked up rather than assumed; it is the group whose members
    // may hand customers over.
    const QString group = basedatafixture::value(d,
                                                 "select Right_Module_ID from Right_UserRight "
                                                 "where User_Sale_Man_ID = ?",
                                                 {m_adminId})
                              .toString();
    // A rights group that sees everyone's customers but holds no hand-over right.
    QVERIFY(basedatafixture::exec(d, "insert into Right_Module (Right_Module_ID, "
                                     "Right_Module_Name) values ('G-NOASSIGN', '业务员组')"));
    const QList<std::pair<QString, QString>> users{{kGiver, QStringLiteral("张三")},
                                                   {kReceiver, QStringLiteral("李四")},
                                                   {kNoRight, QStringLiteral("王五")}};
    for (const auto& [id, name] : users) {
        QVERIFY(basedatafixture::exec(d,
                                      "insert into User_Sale_Man (User_Sale_Man_ID, "
                                      "User_Sale_Man_Name) values (?, ?)",
                                      {id, name}));
        QVERIFY(basedatafixture::exec(d,
                                      "insert into Right_UserRight (Right_UserRight_ID, "
                                      "User_Sale_Man_ID, Right_Module_ID) values (?, ?, ?)",
                                      {"UR-" + id, id, id == kNoRight ? "G-NOASSIGN" : group}));
        // Both groups may see all three users, giving six rows whose keys combine group and user.
        // The third user can therefore see the giver's customers, and his refusal later comes from
        // the missing right to save, not from missing sight.
        for (const QString& g : {group, QStringLiteral("G-NOASSIGN")})
            QVERIFY(basedatafixture::exec(d,
                                          "insert into Right_QueryRight (Right_QueryRight_ID, "
                                          "Right_Module_ID, User_Sale_Man_ID) values (?, ?, ?)",
                                          {"QR-" + g + id, g, id}));
    }
    // Of the three added users only this one logs in, so only he needs a password.
    QVERIFY2(AccountPassword::set(d, kNoRight, QStringLiteral("c-pw"), &error), qPrintable(error));
    // These become H1 to H4. Three names contain 华方, and H1 and H4 share a name, so customers have
    // to be told apart by ID. Only H3, at index 2, gets an address.
    const QStringList names{"华方科技", "华方贸易", "东升电器", "华方科技"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(basedatafixture::exec(
            d,
            "insert into Customers (Cust_ID, Cust_Name, "
            "Cust_Address, User_Sale_Man_ID) values (?, ?, ?, ?)",
            {QStringLiteral("H%1").arg(i + 1), names[i], i == 2 ? "江东路1号" : "", kGiver}));

    // The role and password must be those the database was set up with above.
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_name, m_role,
                         QStringLiteral("role-pw"));
    // The catalogue is filled before the start, so named queries are there when the first client
    // connects.
    QVERIFY2(basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &m_server.context.catalogue, &error),
             qPrintable(error));
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

// The server is stopped and the test's connection closed before the drop, because PostgreSQL
// refuses to drop a database that still has sessions.
void TestCustAssignNet::cleanupTestCase()
{
    m_server.stop();
    if (m_name.isEmpty())
        return;
    QSqlDatabase::database("custassign_net").close();
    QSqlDatabase::removeDatabase("custassign_net");
    pgapp::dropDatabaseAndRole(m_name, m_role);
}

// Connects a new client to the loopback server and logs it in, then gives it the user's rights
// group as stored in the database. Returns null if the connection fails, so callers check the
// pointer before using it.
std::unique_ptr<TDM_ClientForm> TestCustAssignNet::login(const QString& userId, const QString& name,
                                                         const QString& password)
{
    auto client = std::make_unique<TDM_ClientForm>();
    QString error;
    if (!netclient::connectTo(*client, m_server.port(), &error)) {
        qWarning() << error;
        return nullptr;
    }
    // Name and ID are set first because ServerLogin is passed only the password.
    client->CurrentUserName = name;
    client->CurrentUserID = userId;
    client->ServerLogin(password);
    client->SetLoginState(userId, name, QStringLiteral("男"), QString(),
                          basedatafixture::value(db(),
                                                 "select Right_Module_ID from Right_UserRight "
                                                 "where User_Sale_Man_ID = ?",
                                                 {userId})
                              .toString());
    return client;
}

// Builds the wizard's picked customers in the order of the IDs, with names from the database. The
// owner is always set to the giver without looking it up, so it is right only for customers he
// still holds.
QList<Customer> TestCustAssignNet::givers(const QStringList& ids)
{
    QList<Customer> list;
    for (const QString& id : ids)
        list << Customer{id,
                         basedatafixture::value(db(),
                                                "select Cust_Name from Customers "
                                                "where Cust_ID = ?",
                                                {id})
                             .toString(),
                         kGiver};
    return list;
}

// Checks the name condition, the address condition and the source user in turn. It has to run
// before the hand-over, since it expects the receiver to have no customers.
void TestCustAssignNet::conditionsFindTheGiversCustomers()
{
    auto client = login(m_adminId, QStringLiteral("系统管理员"), QStringLiteral("admin-pw"));
    QVERIFY(client);
    TCustAssignData data(*client);
    CustAssignRules::CustomerQuery query{kGiver, {"华方"}, {}, {}, {}, {}};
    // The reference stays tied to the data object's result set: after the next query, the same
    // variable shows that query's rows.
    DataSet& found = data.queryCustomers(CustAssignRules::customerConditions(query));
    QCOMPARE(found.recordCount(), 3);
    // The sixth text is the address; the five empty ones before it add no condition. Only H3 has
    // 江东 in its address, so the count falls from 3 to 1.
    query.texts = QStringList{"", "", "", "", "", "江东"};
    QCOMPARE(data.queryCustomers(CustAssignRules::customerConditions(query)).recordCount(), 1);
    QCOMPARE(found.text(u"Cust_ID"), QString("H3"));
    query.sourceUserId = kReceiver;
    query.texts.clear();
    QVERIFY(data.queryCustomers(CustAssignRules::customerConditions(query)).isEmpty());
}

// Moves H1, H2 and H4 together and checks both sides of the save: the new owner in Customers and
// one history row for each customer, with names, reason and date.
void TestCustAssignNet::handsOverThreeInOneCall()
{
    auto client = login(m_adminId, QStringLiteral("系统管理员"), QStringLiteral("admin-pw"));
    QVERIFY(client);
    TCustAssignData data(*client);
    DialogRecorder dialogs;
    QVERIFY(data.handOver(givers({"H1", "H2", "H4"}), {kGiver, "张三"}, {kReceiver, "李四"},
                          QStringLiteral("离职交接")));
    QVERIFY(dialogs.texts(DialogKind::Error).isEmpty());
    // The receiver had no customers before, so exactly 3 means that the whole list was moved and
    // nothing else.
    QCOMPARE(rows("select count(*) from Customers where User_Sale_Man_ID = ?", {kReceiver}), 3);
    // The date comes from the client's clock, not from the machine's directly, so that it agrees
    // with the one written to the history.
    const QString today = client->ClockTime().date().toString("yyyy-MM-dd");
    QCOMPARE(rows("select count(*) from Cust_MoveCustomers where Old_Sale_Man_Name = '张三' "
                  "and New_Sale_Man_Name = '李四' and Cust_MoveCustomers_Reason = '离职交接' "
                  "and Cust_MoveCustomers_MoveTime = ? and Cust_ID in ('H1', 'H2', 'H4')",
                  {today}),
             3);
    // The giving user's remaining customers, as the wizard shows them afterwards.
    DataSet& rest =
        data.queryCustomers(CustAssignRules::customerConditions({kGiver, {}, {}, {}, {}, {}}));
    QCOMPARE(rest.recordCount(), 1);
    QCOMPARE(rest.text(u"Cust_ID"), QString("H3"));
}

// A hand-over writes history and changes the owner. When the history row is refused, the owner
// must stay too, so both tables are checked after the single error message.
void TestCustAssignNet::refusedSaveKeepsNothing()
{
    auto client = login(m_adminId, QStringLiteral("系统管理员"), QStringLiteral("admin-pw"));
    QVERIFY(client);
    TCustAssignData data(*client);
    // Counted rather than fixed, because the preceding hand-over has already left rows in the
    // history.
    const int before = rows("select count(*) from Cust_MoveCustomers");
    DialogRecorder dialogs;
    // A giving user's name longer than the history keeps: the database refuses the rows.
    QVERIFY(!data.handOver(givers({"H3"}), {kGiver, QString(60, QChar(u'张'))}, {kReceiver, "李四"},
                           QStringLiteral("合并")));
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QCOMPARE(rows("select count(*) from Cust_MoveCustomers"), before);
    QCOMPARE(rows("select count(*) from Customers where Cust_ID = 'H3' and User_Sale_Man_ID = ?",
                  {kGiver}),
             1);
}

// The user tries to take H3 for himself. His group lets him see the giver's customers but not save
// the history, so the server's message names that table, and neither the history nor the owner
// changes.
void TestCustAssignNet::userWithoutRightIsRefused()
{
    auto client = login(kNoRight, QStringLiteral("王五"), QStringLiteral("c-pw"));
    QVERIFY(client);
    TCustAssignData data(*client);
    const int before = rows("select count(*) from Cust_MoveCustomers");
    DialogRecorder dialogs;
    QVERIFY(!data.handOver(givers({"H3"}), {kGiver, "张三"}, {kNoRight, "王五"},
                           QStringLiteral("自取")));
    QCOMPARE(dialogs.texts(DialogKind::Error),
             QStringList{QStringLiteral("您没有修改表“Cust_MoveCustomers”的权限，请与系统管理员联系！")});
    QCOMPARE(rows("select count(*) from Cust_MoveCustomers"), before);
    QCOMPARE(rows("select count(*) from Customers where Cust_ID = 'H3' and User_Sale_Man_ID = ?",
                  {kGiver}),
             1);
}

// Birthdays are matched by month and day with the year ignored, and both ends of the range count.
// The contacts hang on H3, which the giver still owns at this point.
void TestCustAssignNet::contactFinderComparesMonthAndDay()
{
    QVERIFY(basedatafixture::exec(db(),
                                  "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                                  "User_Sale_Man_ID, Cust_Bond_Man_Name, "
                                  "Cust_Bond_Man_Birthday) values "
                                  "('B1', 'H3', ?, '王一', '1980-12-16'), "
                                  "('B2', 'H3', ?, '王二', '1975-12-31'), "
                                  "('B3', 'H3', ?, '李三', '1990-01-02')",
                                  {kGiver, kGiver, kGiver}));
    auto client = login(m_adminId, QStringLiteral("系统管理员"), QStringLiteral("admin-pw"));
    QVERIFY(client);
    // Runs the count query and the list query with the same conditions and returns the names only
    // if the two agree. Otherwise it returns a question mark, which no expectation contains, so a
    // difference between the queries fails the test as well.
    const auto found = [&client](const QDate& from, const QDate& to) {
        const CustQueryRules::Conditions conditions =
            CustQueryRules::createCondition({}, false, from, to);
        // The names here and the values below are matched by position, so their order must stay
        // the same.
        const QString params = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");
        const QVariantList values{client->CurrentUserID, client->RightModuleID()};
        DataSet counted;
        client->OpenNamedQueryEx(counted, QStringLiteral("wkt_Cust_Bond_Man_ManageCount"),
                                 conditions.fields, conditions.values, params, values);
        DataSet list;
        client->OpenNamedQueryEx(list, QStringLiteral("wkt_Cust_Bond_Man_Manage"),
                                 conditions.fields, conditions.values, params, values);
        QStringList names;
        for (int row = 0; row < list.recordCount(); ++row)
            names << list.textAt(row, list.indexOf(u"Cust_Bond_Man_Name"));
        // Sorted so that the comparison does not depend on the order in which the query returns
        // its rows.
        names.sort();
        return counted.value(u"QueryCount").toInt() == names.size() ? names : QStringList{"?"};
    };
    // 12-16 lies between 12-14 and 12-20 although the birth year is 1980; 12-31 and 01-02 lie
    // outside.
    QCOMPARE(found(QDate(2026, 12, 14), QDate(2026, 12, 20)), QStringList{"王一"});
    // Both birthdays sit exactly on a limit, 12-16 on the first day and 12-31 on the last, so this
    // fails if either end is left out.
    QCOMPARE(found(QDate(2026, 12, 16), QDate(2026, 12, 31)), (QStringList{"王一", "王二"}));
    // Across the new year the start, 12-28, is later than the end, 01-05, once the years are
    // dropped. No month and day can lie between them, so not even 12-31 or 01-02 is found.
    QCOMPARE(found(QDate(2026, 12, 28), QDate(2027, 1, 5)), QStringList());
}

KESTREL_CLIENT_TEST_MAIN(TestCustAssignNet)
#include "tst_CustAssignNetPg.moc"
