// A connection's data module with the server's checks, on SQLite, and in the PostgreSQL run
// in the test cluster (there logged in as an application role of its own).
#include "ServerFixture.h"

#include <DataOpsError.h>
#include <DataPacket.h>
#include <NamedQueryRequest.h>
#include <SimilarNames.h>
#include <TestPgCluster.h>

#include <QUuid>

using namespace kestrel;

namespace {
// Builds the request text a client would send. Conditions and parameters are separate pairs of
// names and values, so a caller with only a parameter passes {} twice first, as
// forgedUserIdIsIgnored does.
QString request(const QString& name, const QString& condFields = {},
                const QVariantList& condValues = {}, const QString& paramNames = {},
                const QVariantList& paramValues = {})
{
    QString out;
    NamedQueryRequestCodec::Encode({name, condFields, condValues, paramNames, paramValues}, &out);
    return out;
}

// Turns a module's answer into a readable set. An absent or empty packet leaves the set unloaded,
// but the pointer is never null, so callers may dereference the result directly.
std::unique_ptr<DataSet> rows(const std::optional<QByteArray>& packet)
{
    auto set = std::make_unique<DataSet>();
    if (packet && !packet->isEmpty())
        set->loadPacket(*packet);
    return set;
}

// One new account row for user u9 in g_sales. The password goes in as clear text, so what ends up
// in the table shows what the server made of it.
QByteArray accountDelta(const QString& id, const QString& password)
{
    DataDelta delta({DataField("Right_UserRight_ID", FieldKind::Text),
                     DataField("User_Sale_Man_ID", FieldKind::Text),
                     DataField("Right_Module_ID", FieldKind::Text),
                     DataField("Right_UserRight_PassWord", FieldKind::Text)});
    delta.addInserted({id, "u9", "g_sales", password});
    return DataPacket::encodeDelta(delta);
}
// The account as a window loaded it (in its stored group), with a new password and,
// when given, a new group.
QByteArray passwordDelta(const QString& userId, const QString& password,
                         const QString& group = QString(),
                         const QString& storedGroup = QStringLiteral("g_sales"))
{
    DataDelta delta({DataField("User_Sale_Man_ID", FieldKind::Text),
                     DataField("Right_Module_ID", FieldKind::Text),
                     DataField("Right_UserRight_PassWord", FieldKind::Text)});
    // Old values, a mark for each field, then new values. passwordDelta("u2", "changed-pw",
    // "g_admin") gives {u2, g_sales, empty}, the marks Unchanged, SetValue, SetValue, and {u2,
    // g_admin, changed-pw}. Without a group, the old and new group are equal and marked Unchanged,
    // so the password is the only change.
    delta.addModified({userId, storedGroup, QString()},
                      {FieldChange::Unchanged,
                       group.isEmpty() ? FieldChange::Unchanged : FieldChange::SetValue,
                       FieldChange::SetValue},
                      {userId, group.isEmpty() ? storedGroup : group, password});
    return DataPacket::encodeDelta(delta);
}
} // namespace

// Each case makes modules on one shared database and reads or prepares its tables through a second
// connection, "setup", that bypasses the module's checks. The database is seeded once, and cases
// run in the order declared here, so what one case leaves is seen by the next: a case that adds or
// changes rows must keep the later counts and passwords true.
class TestDataModule : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void anonymousConnectionIsLimited();
    void loginChecksThePassword_data();
    void loginChecksThePassword();
    void clearPasswordIsRewrittenAsHash();
    void forgedUserIdIsIgnored();
    void injectedInListIsRefused();
    void backslashCannotEndALiteral();
    void rightsTablesNeedTheSystemRight();
    void ownPasswordNeedsNoRight_data();
    void ownPasswordNeedsNoRight();
    void companyInfoNeedsItsRight();
    void similarNamesAreScrambled();
    void messagesCarryTheSessionUser();
    void featureDigits();
    void superuserLoginIsRefused();

private:
    std::unique_ptr<TDataModule2> module(int id = 1);
    QSqlDatabase setupDb();

    QTemporaryDir m_dir;
    // The template from which modules are made. A case that needs other settings changes a copy,
    // or puts the member back, because the later cases use it too.
    ServerContext m_context;
    // Stays empty in the SQLite run; cleanupTestCase takes that as the sign that there is no
    // scratch database or role to drop.
    QString m_pgDatabase;
    // Roles belong to the whole PostgreSQL cluster, not to one database, so dropping the scratch
    // database does not remove this one.
    QString m_role;
};

// Looks the connection up by name at each use instead of keeping a handle: a QSqlDatabase still
// held when cleanupTestCase removes the connection would make Qt warn that it is in use.
QSqlDatabase TestDataModule::setupDb()
{
    return QSqlDatabase::database("setup");
}

void TestDataModule::initTestCase()
{
    if (TestPgCluster::runOnPg()) {
        KESTREL_REQUIRE_PG();
        m_pgDatabase = TestPgCluster::createScratchDatabase("servermodule");
        QVERIFY(!m_pgDatabase.isEmpty());
        TestPgCluster::addConnection("setup", m_pgDatabase);
        QVERIFY(setupDb().open());
        // Id128 gives 32 hex digits without dashes, so the first 8 make a name such as
        // kestrel_app_1f2e3d4c that needs no quotes in SQL. The random part keeps runs on the same
        // cluster from colliding.
        m_role = "kestrel_app_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        QVERIFY(fixture::run(setupDb(), fixture::schemaStatements()));
        QVERIFY(fixture::run(setupDb(), fixture::seedStatements()));
        // Must follow the schema statements: "on all tables" covers only the tables that exist
        // when the grant runs, and the role would have no access to ones created later.
        QVERIFY(fixture::run(
            setupDb(), {QStringLiteral("create role %1 login password 'app-pw'").arg(m_role),
                        QStringLiteral("grant select, insert, update, delete on all tables in "
                                       "schema public to %1")
                            .arg(m_role)}));
        // The modules connect as the plain role, while "setup" keeps the cluster's own user.
        // superuserLoginIsRefused shows that a module will not open with the latter.
        m_context.database.driver = "QPSQL";
        m_context.database.host = TestPgCluster::host();
        m_context.database.port = TestPgCluster::port();
        m_context.database.database = m_pgDatabase;
        m_context.database.user = m_role;
        m_context.database.password = "app-pw";
    } else {
        const QString path = m_dir.filePath("data.db");
        // Both connections use the same file, so what a module commits is visible to the checks
        // made through "setup".
        QSqlDatabase::addDatabase("QSQLITE", "setup").setDatabaseName(path);
        QVERIFY(setupDb().open());
        QVERIFY(fixture::run(setupDb(), fixture::schemaStatements()));
        QVERIFY(fixture::run(setupDb(), fixture::seedStatements()));
        m_context.database.driver = "QSQLITE";
        m_context.database.database = path;
    }
    m_context.catalogue = fixture::catalogue(m_dir);
    m_context.writeRules = fixture::writeRules();
    QVERIFY(m_context.catalogue.size() == 3);
}

// Qt Test calls this before each data row as well as before each plain case, so the several
// failing u2 rows of loginChecksThePassword do not hold one another back.
void TestDataModule::init()
{
    // Each case starts without the waits that earlier failed logins left.
    m_context.loginGuard = std::make_shared<LoginGuard>();
}

void TestDataModule::cleanupTestCase()
{
    // The false argument keeps Qt from opening a connection that is closed. The handle is a
    // temporary that ends with this statement, so none is left when the connection is removed.
    QSqlDatabase::database("setup", false).close();
    QSqlDatabase::removeDatabase("setup");
    if (!m_pgDatabase.isEmpty()) {
        // The database goes before the role, since PostgreSQL refuses to drop a role that still
        // holds grants. The role then has to be dropped over a connection to another database.
        TestPgCluster::dropDatabase(m_pgDatabase);
        TestPgCluster::addConnection("drop-role", TestPgCluster::maintenanceDatabase());
        {
            // The inner block ends the handle and its query before removeDatabase, which needs
            // both gone.
            QSqlDatabase db = QSqlDatabase::database("drop-role");
            QSqlQuery(db).exec("drop role if exists " + m_role);
        }
        QSqlDatabase::removeDatabase("drop-role");
    }
}

// A database that does not open only gives a warning here; the module is returned all the same and
// the case fails at its own first check. Cases that hold two modules at once give them different
// ids.
std::unique_ptr<TDataModule2> TestDataModule::module(int id)
{
    auto m = std::make_unique<TDataModule2>(id, m_context);
    QString error;
    if (!m->openDatabase(&error))
        qWarning() << "database did not open:" << error;
    return m;
}

void TestDataModule::anonymousConnectionIsLimited()
{
    auto m = module();
    QVERIFY(m->isDatabaseOpen());
    // The one query this case gets answered before login. The calls below that read customers,
    // send a message or write all have to throw.
    QCOMPARE(rows(m->setSQL(request("pmx_Right_Module")))->recordCount(), 2);
    QVERIFY_THROWS_EXCEPTION(DataOpsError, m->setSQL(request("pmx_Customer")));
    QVERIFY_THROWS_EXCEPTION(DataOpsError,
                             m->isExist("Cust_ID", "", "Customer", "Cust_Name", {"Alpha"}));
    QVERIFY_THROWS_EXCEPTION(DataOpsError, m->getLikeName("Alpha", "Customer", "Cust_Name"));
    QVERIFY_THROWS_EXCEPTION(DataOpsError, m->sendMsg("77^;&&;^x^;&&;^t^;&&;^张三"));
    QVERIFY_THROWS_EXCEPTION(
        DataOpsError,
        m->updateDataTables("Customer", "Cust_ID",
                            {DataPacket::encodeDelta(DataDelta::deleteByKey("Cust_ID", "k1"))}));
    // An exception alone would not prove that nothing was written. The count over the other
    // connection shows that customer k1 survived the refused delete.
    QSqlQuery q(setupDb());
    QVERIFY(q.exec("select count(*) from Customer") && q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    QVERIFY(!m->getParam().isEmpty());
    // An unknown name stays an empty answer, logged in or not.
    QVERIFY(!m->setSQL(request("pmx_NoSuchQuery")).has_value());
}

void TestDataModule::loginChecksThePassword_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::newRow("right") << "张三"
                           << "u2"
                           << "sales-pw" << true;
    QTest::newRow("wrong password") << "张三"
                                    << "u2"
                                    << "admin-pw" << false;
    QTest::newRow("empty password") << "张三"
                                    << "u2"
                                    << "" << false;
    // The password is right for u2 but the name belongs to another user: name and id have to match
    // as well.
    QTest::newRow("name of another id") << "系统管理员"
                                        << "u2"
                                        << "sales-pw" << false;
    QTest::newRow("unknown id") << "张三"
                                << "u99"
                                << "sales-pw" << false;
    QTest::newRow("disabled") << "李四"
                              << "u3"
                              << "sales-pw" << false;
    // Only the prefix that crypt puts before a yescrypt hash, offered as if it were the password.
    QTest::newRow("hash as password") << "张三"
                                      << "u2"
                                      << "$y$" << false;
}

void TestDataModule::loginChecksThePassword()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    auto m = module();
    bool accepted = true;
    // A refused login is reported by DataOpsError. Any other exception escapes and fails the row,
    // so a fault elsewhere cannot pass for a refusal.
    try {
        m->login(name, "8001", id, password);
    } catch (const DataOpsError&) {
        accepted = false;
    }
    QCOMPARE(accepted, ok);
    QCOMPARE(m->isLoggedIn(), ok);
    QCOMPARE(m->userName(), ok ? name : QString());
}

// Account a4 of user u4 is stored with its password in clear. The first login must accept it and
// replace it by a hash.
void TestDataModule::clearPasswordIsRewrittenAsHash()
{
    auto m = module();
    m->login("王五", "8004", "u4", "plain-pw");
    QSqlQuery q(setupDb());
    QVERIFY(q.exec("select Right_UserRight_PassWord from Right_UserRight where "
                   "Right_UserRight_ID='a4'") &&
            q.next());
    QVERIFY(PasswordHash::isHash(q.value(0).toString()));
    // A fresh module has to read the stored value again, so this login succeeds only if the new
    // hash fits the same password.
    auto again = module(2);
    again->login("王五", "8004", "u4", "plain-pw");
    QVERIFY(again->isLoggedIn());
}

void TestDataModule::forgedUserIdIsIgnored()
{
    auto m = module();
    m->login("张三", "8002", "u2", "sales-pw");
    // The request claims to be u1, but the session belongs to u2. The two rows k2 and k3 are the
    // answer for u2, so the claimed value had no effect.
    const auto set =
        rows(m->setSQL(request("pmx_MyCustomers", {}, {}, "@User_Sale_Man_ID", {"u1"})));
    QCOMPARE(set->recordCount(), 2);
    QCOMPARE(set->textAt(0, 0), QStringLiteral("k2"));
    QCOMPARE(set->textAt(1, 0), QStringLiteral("k3"));
}

void TestDataModule::injectedInListIsRefused()
{
    auto m = module();
    m->login("张三", "8002", "u2", "sales-pw");
    // The trailing "in" of the field name asks for a list. Set between brackets as it stands, this
    // value would read Cust_ID in ('k1') or (1=1) and match all customers.
    QVERIFY_THROWS_EXCEPTION(DataOpsError,
                             m->setSQL(request("pmx_Customer", "Cust_IDin", {"'k1') or (1=1"})));
    // A well-formed list must still pass, so the check cannot simply refuse quotes or commas.
    QCOMPARE(rows(m->setSQL(request("pmx_Customer", "Cust_IDin", {"'k1','k3'"})))->recordCount(),
             2);
    // A malformed request is a fault, not an empty answer.
    QVERIFY_THROWS_EXCEPTION(DataOpsError, m->setSQL("00000xpmx"));
}

void TestDataModule::backslashCannotEndALiteral()
{
    if (!TestPgCluster::runOnPg())
        QSKIP("the escape rule of string literals is PostgreSQL's setting");
    // The database's default is the old rule, under which a backslash escapes the quote
    // that follows it: the server's sessions set their own.
    QSqlQuery alter(setupDb());
    // PostgreSQL applies a database's default to sessions that start afterwards. "setup" is
    // already connected and keeps its own value; the module opened below starts under the old
    // rule.
    QVERIFY(alter.exec(QStringLiteral("alter database %1 set standard_conforming_strings = off")
                           .arg(m_pgDatabase)));
    {
        // Proves that the default took effect for a plain new session. Without this check the case
        // could pass with the setting still on and test nothing. The block ends the handles before
        // the connection is removed.
        QSqlDatabase plain = QSqlDatabase::cloneDatabase(setupDb(), "scs-off");
        QVERIFY(plain.open());
        QSqlQuery show(plain);
        QVERIFY(show.exec("show standard_conforming_strings") && show.next());
        QCOMPARE(show.value(0).toString(), QStringLiteral("off"));
    }
    QSqlDatabase::removeDatabase("scs-off");
    auto m = module(11);
    m->login("张三", "8002", "u2", "sales-pw");
    // Equal, contains and not equal. Under the old rule, doubling quotes is not enough: the value
    // \' or 1=1 -- becomes '\'' or 1=1 --', where \' is an escaped quote, the next quote ends the
    // literal and the rest runs as SQL.
    for (const char* name : {"Cust_Name", "%Cust_Name%", "Cust_Name<>"}) {
        const QString field = QString::fromLatin1(name);
        for (const QString& value :
             {QStringLiteral("\\' or 1=1 --"), QStringLiteral("x\\'; delete from Customer; --"),
              QStringLiteral("\\\\' or '1'='1")}) {
            const auto packet = m->setSQL(request("pmx_Customer", field, {value}));
            QVERIFY2(packet && !packet->isEmpty(), qPrintable(field + ": " + value));
            // Every customer's name differs from the value, none holds it.
            QCOMPARE(rows(packet)->recordCount(), field.endsWith(u"<>") ? 3 : 0);
        }
    }
    // One of the values carries a delete statement, so the customers are counted as well.
    QSqlQuery count(setupDb());
    QVERIFY(count.exec("select count(*) from Customer") && count.next());
    QCOMPARE(count.value(0).toInt(), 3);
    // Later cases open new sessions on this database, and they should start with the normal
    // default again.
    QVERIFY(alter.exec(
        QStringLiteral("alter database %1 reset standard_conforming_strings").arg(m_pgDatabase)));
}

void TestDataModule::rightsTablesNeedTheSystemRight()
{
    auto sales = module();
    sales->login("张三", "8002", "u2", "sales-pw");
    QVERIFY_THROWS_EXCEPTION(DataOpsError,
                             sales->updateDataTables("Right_UserRight", "Right_UserRight_ID",
                                                     {accountDelta("a8", "x")}));
    auto admin = module(2);
    admin->login("系统管理员", "8001", "u1", "admin-pw");
    // Table names, key columns and deltas are matched by position. Customer has no delta
    // (std::nullopt), so only the account in second place is written; the empty place must be kept
    // or the delta would go to the wrong table.
    admin->updateDataTables("Customer, Right_UserRight", "Cust_ID, Right_UserRight_ID",
                            {std::nullopt, accountDelta("a9", "new-pw")});
    QSqlQuery q(setupDb());
    QVERIFY(q.exec("select Right_UserRight_PassWord from Right_UserRight where "
                   "Right_UserRight_ID='a9'") &&
            q.next());
    // The delta carried "new-pw" in clear; the column must hold a hash of it.
    const QString stored = q.value(0).toString();
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(PasswordHash::verify("new-pw", stored));
}

void TestDataModule::ownPasswordNeedsNoRight_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("target");
    // Empty means that only the password changes. A group name makes the same delta move the
    // account to that group.
    QTest::addColumn<QString>("newGroup");
    QTest::addColumn<bool>("accepted");
    // 张三 holds no right of the rights window; 赵六 does, but is not the administrator.
    QTest::newRow("own password") << "u2"
                                  << "u2"
                                  << "" << true;
    QTest::newRow("another user's password") << "u2"
                                             << "u4"
                                             << "" << false;
    // The exception for one's own account covers the password alone. Otherwise a user could move
    // himself into g_admin along with it.
    QTest::newRow("own password with another group") << "u2"
                                                     << "u2"
                                                     << "g_admin" << false;
    QTest::newRow("administrator's by a rights holder") << "u5"
                                                        << "u1"
                                                        << "" << false;
    QTest::newRow("a user's by a rights holder") << "u5"
                                                 << "u4"
                                                 << "" << true;
    QTest::newRow("administrator's own") << "u1"
                                         << "u1"
                                         << "" << true;
    // u6 is named 系统管理员 as well, and holds the rights window's right: the name gives
    // no administrator's rights, and hides nobody's password from the rights holders.
    QTest::newRow("administrator's by a namesake") << "u6"
                                                   << "u1"
                                                   << "" << false;
    QTest::newRow("a namesake's by a rights holder") << "u5"
                                                     << "u6"
                                                     << "" << true;
}

// Logs in as the caller, sends a new password for the target, then compares the stored value with
// the one read before. It runs once per data row, so each run leaves the accounts as the next one
// expects them.
void TestDataModule::ownPasswordNeedsNoRight()
{
    QFETCH(QString, caller);
    QFETCH(QString, target);
    QFETCH(QString, newGroup);
    QFETCH(bool, accepted);
    QSqlQuery setup(setupDb());
    // u5 and u6 are made anew for each row. The results of the deletes are not checked; on the
    // first run there is nothing of theirs to delete.
    setup.exec("delete from Right_UserRight where Right_UserRight_ID='a5'");
    setup.exec("delete from User_Sale_Man where User_Sale_Man_ID='u5'");
    QVERIFY(setup.exec(QStringLiteral("insert into User_Sale_Man values ('u5', '赵六', 'd1')")));
    QVERIFY(setup.exec(QStringLiteral("insert into Right_UserRight values ('a5', 'u5', 'g_admin', "
                                      "'%1', 0)")
                           .arg(PasswordHash::make("zl-pw"))));
    setup.exec("delete from Right_UserRight where Right_UserRight_ID='a6'");
    setup.exec("delete from User_Sale_Man where User_Sale_Man_ID='u6'");
    QVERIFY(
        setup.exec(QStringLiteral("insert into User_Sale_Man values ('u6', '系统管理员', 'd1')")));
    QVERIFY(setup.exec(QStringLiteral("insert into Right_UserRight values ('a6', 'u6', 'g_admin', "
                                      "'%1', 0)")
                           .arg(PasswordHash::make("fake-pw"))));
    // Keyed by user id, because u1 and u6 share a name and differ only in id and password.
    const QMap<QString, QPair<QString, QString>> logins{
        {"u1", {QStringLiteral("系统管理员"), "admin-pw"}},
        {"u2", {QStringLiteral("张三"), "sales-pw"}},
        {"u5", {QStringLiteral("赵六"), "zl-pw"}},
        {"u6", {QStringLiteral("系统管理员"), "fake-pw"}}};
    auto m = module(7);
    m->login(logins[caller].first, "8007", caller, logins[caller].second);
    QString storedGroup;
    // Reads the target's password and, through the captured storedGroup, its group. The delta must
    // show the row as it is stored: u6 is in g_admin, so passwordDelta's default of g_sales would
    // misstate its old group.
    const QString before = [&] {
        QSqlQuery q(setupDb());
        q.exec("select Right_UserRight_PassWord, Right_Module_ID from Right_UserRight where "
               "User_Sale_Man_ID='" +
               target + "'");
        if (!q.next())
            return QString();
        storedGroup = q.value(1).toString();
        return q.value(0).toString();
    }();
    bool refused = false;
    try {
        m->updateDataTables("Right_UserRight", "User_Sale_Man_ID",
                            {passwordDelta(target, "changed-pw", newGroup, storedGroup)});
    } catch (const DataOpsError&) {
        refused = true;
    }
    QCOMPARE(!refused, accepted);
    QSqlQuery q(setupDb());
    QVERIFY(q.exec("select Right_UserRight_PassWord from Right_UserRight where User_Sale_Man_ID='" +
                   target + "'") &&
            q.next());
    // An accepted password is checked with verify, since the stored text is a hash. After a
    // refusal the text must be exactly what it was.
    const QString stored = q.value(0).toString();
    if (accepted)
        QVERIFY(PasswordHash::verify("changed-pw", stored));
    else
        QCOMPARE(stored, before);
    // Put the password back for the rows that follow.
    QSqlQuery restore(setupDb());
    // Writes back the stored text itself, not a clear password, so the logins of later rows and
    // cases still work. After a refused row this changes nothing.
    restore.prepare(
        "update Right_UserRight set Right_UserRight_PassWord=? where User_Sale_Man_ID=?");
    restore.addBindValue(before);
    restore.addBindValue(target);
    QVERIFY(restore.exec());
}

void TestDataModule::companyInfoNeedsItsRight()
{
    QSqlQuery setup(setupDb());
    setup.exec("delete from Right_Group where Right_Group_ID='r_ci'");
    setup.exec("delete from Right_Class where Right_Class_ID='c_ci'");
    QVERIFY(setup.exec("insert into Right_Class values ('c_ci', 'rotCompanyInfo')"));
    // Links the class just made to g_admin only. g_sales gets no such row, which is the difference
    // between the two logins below.
    QVERIFY(setup.exec("insert into Right_Group values ('r_ci', 'g_admin', 'c_ci', 16)"));
    const auto companyDelta = [](const QString& id) {
        DataDelta delta({DataField("Company_Info_ID", FieldKind::Text),
                         DataField("Company_Info_Name", FieldKind::Text)});
        delta.addInserted({id, QStringLiteral("本公司")});
        return DataPacket::encodeDelta(delta);
    };
    auto sales = module(8);
    sales->login("张三", "8002", "u2", "sales-pw");
    QVERIFY_THROWS_EXCEPTION(
        DataOpsError,
        sales->updateDataTables("Company_Info", "Company_Info_ID", {companyDelta("ci1")}));
    auto admin = module(9);
    admin->login("系统管理员", "8001", "u1", "admin-pw");
    admin->updateDataTables("Company_Info", "Company_Info_ID", {companyDelta("ci2")});
    QSqlQuery q(setupDb());
    // Reads the whole table, so one comparison shows both that ci2 was stored and that the refused
    // ci1 was not. It relies on no other case adding company rows.
    QVERIFY(q.exec("select Company_Info_ID from Company_Info order by Company_Info_ID"));
    QStringList ids;
    while (q.next())
        ids.append(q.value(0).toString());
    QCOMPARE(ids, QStringList{"ci2"});
}

void TestDataModule::similarNamesAreScrambled()
{
    // The lookups this schema's own customer table declares.
    const auto builtIn = m_context.writeRules;
    // The shared rules are const, so the list is copied, extended and made into a new WriteRules
    // with the same administrator id.
    QList<WriteRule> rules = builtIn->rules();
    WriteRule customers;
    customers.table = QStringLiteral("Customer");
    customers.scope = WriteRule::Scope::Company;
    customers.lookups.similarColumns = {QStringLiteral("Cust_Name")};
    rules.append(customers);
    m_context.writeRules = std::make_shared<const WriteRules>(rules, builtIn->administratorId());
    // The module must be made while the extended rules are in the context. They are put back at
    // once, so a failing check below cannot leave them to later cases; the module goes on with the
    // rules it was made with.
    auto m = module();
    m_context.writeRules = builtIn;
    m->login("张三", "8002", "u2", "sales-pw");
    // "Alphabet" is not a customer but resembles Alpha. The reply arrives scrambled; undone, it is
    // a heading line followed by the similar name.
    const QString reply = m->getLikeName(QStringLiteral("Alphabet"), "Customer", "Cust_Name");
    QCOMPARE(SimilarNames::unscrambleReply(reply), QStringLiteral("相似结果如下:\r\nAlpha\r\n"));
    // No lookup is declared for the password column, so even a logged-in user cannot probe it for
    // similar values.
    QVERIFY_THROWS_EXCEPTION(DataOpsError,
                             m->getLikeName("x", "Right_UserRight", "Right_UserRight_PassWord"));
}

void TestDataModule::messagesCarryTheSessionUser()
{
    auto m = module();
    m->login("张三", "8002", "u2", "sales-pw");
    // The parts are type, claimed sender, text and recipients. The claimed u1 gives way to the
    // session's u2, and "u3, u4,u3" loses its space and its repeat, leaving "u3,u4".
    const TCommBlock sent =
        m->sendMsg(QStringLiteral("77^;&&;^u1^;&&;^pmx_Customer^;&&;^u3, u4,u3"));
    QCOMPARE(sent.sender, QStringLiteral("u2"));
    // The message is also queued in the module with the same corrections. One send queues one
    // message, so the second take finds nothing.
    const auto queued = m->takeMessage();
    QVERIFY(queued);
    QCOMPARE(queued->sender, QStringLiteral("u2"));
    QCOMPARE(queued->recipients, QStringLiteral("u3,u4"));
    QVERIFY(!m->takeMessage());
}

void TestDataModule::featureDigits()
{
    IniFile config;
    config.parse(QStringLiteral("[服务器配置]\n客户类型=1\n财务接口版本=0\n"));
    ServerSettings settings;
    settings.loadFrom(config, IniFile());
    ServerContext context = m_context;
    context.features = FeatureValues::from(settings, false);
    // This module's database is not opened: getParam answers from the context's feature values
    // alone. The context is a copy, so the other cases keep theirs.
    TDataModule2 m(5, context);
    QCOMPARE(m.getParam(), QStringLiteral("100111"));
}

void TestDataModule::superuserLoginIsRefused()
{
    if (!TestPgCluster::runOnPg())
        QSKIP("PostgreSQL only");
    // Only the user and password differ from the context that works elsewhere, so host and
    // database are known to be reachable.
    ServerContext context = m_context;
    context.database.user = TestPgCluster::user();
    context.database.password = TestPgCluster::password();
    TDataModule2 m(6, context);
    QString error;
    QVERIFY(!m.openDatabase(&error));
    // The wording tells this refusal from a failed connection, which would make openDatabase
    // return false as well.
    QVERIFY(error.contains(QStringLiteral("超级用户")));
    QVERIFY(!m.isDatabaseOpen());
}

// Runs the cases under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_DataModule.moc"
