// Approvals through the server on PostgreSQL, by clients on the loopback: who may approve
// orders, collections, payments and expense sheets, who is stored as the approver, and
// the stock that an order's approval moves in the same call, once.
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"

#include <AccountCheck.h>
#include <DataDelta.h>
#include <DataPacket.h>
#include <ELQError.h>
#include <PasswordHash.h>
#include <SchemaInstaller.h>
#include <SeedKeys.h>
#include <TLQDataPacket.h>
#include <TestPgCluster.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace kestrel;
using loopback::Client;

namespace {

// Compared word for word by twoReviewersMoveTheStockOnce and staleStockListWritesNothing, so a
// change of the server's wording breaks both.
const QString kConflict = QStringLiteral("记录已被其他用户修改，请刷新后重试");

// 张三 makes the documents and holds no right; 李四 and 王五 hold the review rights of
// the three kinds; 赵六 holds every right of the orders and expense sheets themselves and
// the stock adjustments, but no review right.
struct Person
{
    // UTF-8 text, read with fromUtf8 at login; for a reviewer it is also the text expected in the
    // approver columns.
    const char* name;
    const char* id;
    // The Right_Module_ID of the account. Rights are stored for the group, so two people with one
    // group hold the same rights.
    const char* group;
};
const Person kPeople[] = {{"张三", "u-zs", "g-sales"},
                          {"李四", "u-ls", "g-review"},
                          {"王五", "u-ww", "g-review"},
                          {"赵六", "u-zl", "g-clerk"}};

// An id that is not in the table gives the first entry, the maker without rights, not an error.
const Person& person(const QString& who)
{
    for (const Person& p : kPeople) {
        if (who == QLatin1String(p.id))
            return p;
    }
    return kPeople[0];
}

// Right_Group rows hold a key derived from the class name, not the name itself.
// AccountCheck::hasRight, by contrast, is called in rightBits with the plain name.
QString rightClass(const char* name)
{
    return SeedKeys::keyFor(QStringLiteral("Right_Class/") + QLatin1String(name));
}

// Looks at the variant's type and not at its content, so a null int is still Integer and a null
// QString is Text.
FieldKind kindOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return FieldKind::Integer;
    case QMetaType::Double:
        return FieldKind::Float;
    default:
        return FieldKind::Text;
    }
}

// One row of one table: an insert (no original), an update, in fields of the values' kinds
// (a null text value clears a field).
DataDelta rowDelta(const QStringList& fields, const QVariantList& original,
                   const QVariantList& values)
{
    // The kinds come from the new values, not from the originals, so a null among the new values
    // has to carry the type of its column.
    QList<DataField> list;
    for (int i = 0; i < fields.size(); ++i)
        list.append(DataField(fields[i], kindOf(values.value(i)), 50));
    DataDelta delta(list);
    // An empty original list is what marks an insert. For an update both lists need one entry for
    // each field, because the loop below indexes them together.
    if (original.isEmpty()) {
        delta.addInserted(values);
        return delta;
    }
    QList<FieldChange> changes;
    for (int i = 0; i < fields.size(); ++i) {
        // Equality is tested first, so null to null counts as Unchanged and not as SetNull.
        // Cancelling an order, {SO1, 1, 李四, date} to {SO1, 0, null, null}, gives Unchanged,
        // SetValue, SetNull, SetNull.
        changes.append(values[i] == original[i] ? FieldChange::Unchanged
                       : values[i].isNull()     ? FieldChange::SetNull
                                                : FieldChange::SetValue);
    }
    delta.addModified(original, changes, values);
    return delta;
}

// A null that keeps the type QString: kindOf makes a Text field of it, and rowDelta turns a change
// to it into SetNull.
QVariant null()
{
    return QVariant(QMetaType::fromType<QString>());
}

// The approval of an order (0 -> 1) or its cancellation (1 -> 0), with the approver the
// delta claims.
DataDelta orderApproval(const QString& kind, const QString& key, bool approve,
                        const QString& approver = QStringLiteral("李四"))
{
    const QVariant man = approve ? QVariant(approver) : null();
    const QVariant date = approve ? QVariant(QStringLiteral("2026-12-18")) : null();
    // The originals mirror the new values. Approving goes from {key, 0, null, null} to {key, 1,
    // approver, date}; cancelling goes the other way, so its originals name the approver and the
    // date that the approval left in the row.
    const QVariantList stored{key, approve ? 0 : 1, approve ? null() : QVariant(approver),
                              approve ? null() : QVariant(QStringLiteral("2026-12-18"))};
    return rowDelta({kind + "_ID", kind + "_Checked", kind + "_Audit_Man", kind + "_Audit_Date"},
                    stored, {key, approve ? 1 : 0, man, date});
}

// Stock rows of pmx_GetProductStorage as the reviewer's dialog moved them.
DataDelta stockDelta(const QList<std::tuple<QString, double, double>>& moves)
{
    // Each move is a product, the stock that was read and the stock to store, for example P-A, 10,
    // 7 for an order of 3. Both are absolute amounts, and the first is what lets an outdated list
    // be noticed.
    DataDelta delta({DataField("Product_ID", FieldKind::Text, 50),
                     DataField("Product_Storage", FieldKind::Float)});
    for (const auto& [product, before, after] : moves)
        delta.addModified({product, before}, {FieldChange::Unchanged, FieldChange::SetValue},
                          {product, after});
    return delta;
}

// Encodes one packet for each delta and keeps their order. The callers list table names and key
// columns in that same order, separated by commas, so the three lists have to change together.
QVariant packets(const QList<DataDelta>& deltas)
{
    QVariantList out;
    for (const DataDelta& d : deltas)
        out.append(TLQDataPacket::ToVariant(DataPacket::encodeDelta(d)));
    return out;
}

} // namespace

// The tests share one database and one server and run in the order of their declaration. What a
// test writes stays for the next ones: approverIsTheCaller approves PO1, SG1, PG1 and FY1, which
// the refusal cases before it name as pending, and approved orders leave the stock lower. Tests
// therefore read the stock first and compare with that, and add orders of their own where they
// need a pending one.
class TestApprovalRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void approvalWithoutTheReviewRightIsRefused_data();
    void approvalWithoutTheReviewRightIsRefused();
    void approverIsTheCaller_data();
    void approverIsTheCaller();
    void reviewerApprovesAndCancelsWithTheStock();
    void twoReviewersMoveTheStockOnce();
    void staleStockListWritesNothing();
    void stockWrites_data();
    void stockWrites();
    void rightBits_data();
    void rightBits();
    void reviewerWithdrawsOrCancelsWithAMemo_data();
    void reviewerWithdrawsOrCancelsWithAMemo();

private:
    // The tests' own connection, which goes past the server. Rows are prepared and checked through
    // it, so a result is what the database holds and not what a client was told.
    QSqlDatabase setup() { return QSqlDatabase::database(QStringLiteral("setup")); }
    bool exec(const QString& sql);
    QVariant value(const QString& sql);
    std::unique_ptr<Client> loggedIn(const QString& who);
    // The fault of one update call, or an empty text when it went through.
    QString update(Client& client, const QString& tables, const QString& keys,
                   const QList<DataDelta>& deltas);
    // A submitted sales order of 张三 with lines (product, quantity).
    void addSaleOrder(const QString& key, const QList<std::pair<QString, double>>& lines);
    double stock(const QString& product);

    // Handed to the server at its start as its directory.
    QTemporaryDir m_dir;
    QString m_database;
    // The PostgreSQL role the server logs in with. The tests' own connection does not use it.
    QString m_role;
    LoopbackServer m_server;
};

// Logs the statement with the database's message before returning false, because QVERIFY around
// the call would show only the expression.
bool TestApprovalRules::exec(const QString& sql)
{
    QSqlQuery q(setup());
    if (q.exec(sql))
        return true;
    qWarning() << sql << q.lastError().text();
    return false;
}

// Returns the first column of the first row. A failed query or an empty result gives the error
// text in angle brackets, so a text comparison fails visibly and does not pass as an empty value.
QVariant TestApprovalRules::value(const QString& sql)
{
    QSqlQuery q(setup());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<%1>").arg(q.lastError().text());
    return q.value(0);
}

// Builds the data in order of use: schema, people with their accounts, rights, stock and
// documents, then the role. The server starts last and so finds a database that is already filled.
void TestApprovalRules::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_database = TestPgCluster::createScratchDatabase(QStringLiteral("approvals"));
    QVERIFY(!m_database.isEmpty());
    TestPgCluster::addConnection(QStringLiteral("setup"), m_database);
    QVERIFY(setup().open());
    QSqlDatabase d = setup();
    QString error;
    QVERIFY2(SchemaInstaller().install(d, &error), qPrintable(error));
    // One hash serves all four accounts, so loggedIn can use the same password for everyone.
    const QString hash = PasswordHash::make(QStringLiteral("pw-1234"));
    QVERIFY(exec("insert into Right_Module (Right_Module_ID, Right_Module_Name) values "
                 "('g-sales', '销售'), ('g-review', '审核'), ('g-clerk', '文员')"));
    for (const Person& p : kPeople) {
        QVERIFY(exec(QStringLiteral("insert into User_Sale_Man (User_Sale_Man_ID, "
                                    "User_Sale_Man_Name, User_Sale_Man_IfDepartment_Mgr) "
                                    "values ('%1', '%2', 0)")
                         .arg(p.id, p.name)));
        // The account key is the person's id with a prefix, such as a-u-zs, and the group links
        // the account to the rights inserted below.
        QVERIFY(
            exec(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, "
                                "User_Sale_Man_ID, Right_Module_ID, Right_UserRight_PassWord, "
                                "Right_UserRight_IsForbid) values ('a-%1', '%1', '%2', '%3', 0)")
                     .arg(p.id, p.group, hash)));
    }
    // The last number is a mask of right bits. 63 is 1+2+4+8+16+32 and so contains the 8 that the
    // review rights consist of; this lets the tests show that bit 8 of rotSale_Order does not
    // stand in for bit 8 of rotReviewSale_Order. The group g-sales gets no entry at all.
    const QList<std::tuple<const char*, const char*, int>> groups{
        {"g-review", "rotReviewSale_Order", 8},     {"g-review", "rotReviewStock_Order", 8},
        {"g-review", "rotReViewCust_Expenses", 8},  {"g-clerk", "rotSale_Order", 63},
        {"g-clerk", "rotStock_Order", 63},          {"g-clerk", "rotCust_Expenses", 63},
        {"g-clerk", "rotProduct_ChangeStorage", 16}};
    int n = 0;
    // Gives the rows the keys rg1 to rg7. The insert names no columns, so its four values depend
    // on the column order of Right_Group.
    for (const auto& [group, name, bits] : groups)
        QVERIFY(exec(QStringLiteral("insert into Right_Group values ('rg%1', '%2', '%3', %4)")
                         .arg(++n)
                         .arg(QLatin1String(group), rightClass(name))
                         .arg(bits)));
    // P-B starts at 1 so that an order of 2 takes it below zero, and P-C appears in no sales
    // order, which stockWrites needs for its refused case.
    QVERIFY(exec("insert into Product (Product_ID, Product_Type_ID, Product_Name, "
                 "Product_Storage) values ('P-A', 'T1', '螺栓', 10), ('P-B', 'T1', '螺母', 1), "
                 "('P-C', 'T1', '垫圈', 4)"));
    QVERIFY(exec("insert into Sale_Gathering (Sale_Gathering_ID, Sale_Order_ID, "
                 "Sale_Gathering_Money) values ('SG1', 'SO-G', 100)"));
    // The order belongs to u-zs and is submitted, so a reviewer who approves it acts on a row that
    // is not his own.
    QVERIFY(exec("insert into Stock_Order (Stock_Order_ID, User_Sale_Man_ID, Stock_Order_Refered) "
                 "values ('PO1', 'u-zs', 1)"));
    QVERIFY(exec("insert into Stock_Order_Detail (Stock_Order_Detail_ID, Stock_Order_ID, "
                 "Product_ID, Stock_Order_Detail_Num) values ('PO1-1', 'PO1', 'P-C', 5)"));
    QVERIFY(exec("insert into Stock_Gathering (Stock_Gathering_ID, Stock_Order_ID, "
                 "Stock_Gathering_Money) values ('PG1', 'PO1', 80)"));
    QVERIFY(exec("insert into Cust_Expenses (Cust_Expenses_ID, User_Sale_Man_ID, "
                 "Cust_Expenses_IsSubmit) values ('FY1', 'u-zs', 1)"));
    // An order without lines is enough here, since the cases that use it try to approve it without
    // sending any stock.
    addSaleOrder(QStringLiteral("SO-G"), {});
    // Roles belong to the whole PostgreSQL cluster and not to one database, so eight hex digits of
    // a new UUID keep the name apart from the roles of other runs.
    m_role = "kestrel_appr_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QVERIFY(pgapp::createRole(d, m_role, QStringLiteral("role-pw")));
    // The server connects as the role just created, so its statements run with that role's
    // privileges and not with those of the setup connection.
    m_server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), m_database, m_role,
                         QStringLiteral("role-pw"));
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestApprovalRules::cleanupTestCase()
{
    // PostgreSQL refuses a plain drop of a database that still has sessions, so the server stops
    // and the setup connection closes before the last line.
    m_server.stop();
    // The false keeps this lookup from opening the connection just to close it. The handle is a
    // temporary that is gone at the end of the statement, so none is left when removeDatabase
    // runs.
    QSqlDatabase::database(QStringLiteral("setup"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    pgapp::dropDatabaseAndRole(m_database, m_role);
}

// Returns a client that has sent its login; the caller owns it and keeps it alive for as long as
// it makes calls.
std::unique_ptr<Client> TestApprovalRules::loggedIn(const QString& who)
{
    auto client = std::make_unique<Client>(m_server.port(), 20000);
    // The client's id is "0" until it has been given one, and Login and later calls have to send
    // it. qWaitFor keeps the event loop running meanwhile. After ten seconds the helper only warns
    // and goes on.
    if (!QTest::qWaitFor([&] { return client->id() != u"0"; }, 10000))
        qWarning() << "no Client ID";
    const Person& p = person(who);
    client->server().Login(QString::fromUtf8(p.name), client->id(), QStringLiteral("8001"),
                           QLatin1String(p.id), QStringLiteral("pw-1234"));
    return client;
}

// Turns the outcome into a text, so that a test can compare success, a refusal and a conflict in
// the same way.
QString TestApprovalRules::update(Client& client, const QString& tables, const QString& keys,
                                  const QList<DataDelta>& deltas)
{
    try {
        client.server().UpdateDataTables(tables, keys, packets(deltas), client.id());
    } catch (const ELQError& e) {
        // An empty return means success, so an error without a message needs a text of its own to
        // be told apart from it.
        return e.Message().isEmpty() ? QStringLiteral("<empty fault>") : e.Message();
    }
    return {};
}

// The order belongs to u-zs and is inserted directly, not through the server. A QVERIFY that fails
// in here marks the test as failed but returns only from this helper, so the calling test runs on.
void TestApprovalRules::addSaleOrder(const QString& key,
                                     const QList<std::pair<QString, double>>& lines)
{
    QVERIFY(exec(QStringLiteral("insert into Sale_Order (Sale_Order_ID, User_Sale_Man_ID, "
                                "Sale_Order_Refered) values ('%1', 'u-zs', 1)")
                     .arg(key)));
    // Numbers the lines within the order: SO1 with two products gets SO1-1 and SO1-2.
    int n = 0;
    for (const auto& [product, quantity] : lines)
        QVERIFY(exec(QStringLiteral("insert into Sale_Order_Detail (Sale_Order_Detail_ID, "
                                    "Sale_Order_ID, Product_ID, Sale_Order_Detail_Num) values "
                                    "('%1-%2', '%1', '%3', %4)")
                         .arg(key)
                         .arg(++n)
                         .arg(product)
                         .arg(quantity)));
}

// Reads the stored amount past the server. An unknown product gives 0, because the text in angle
// brackets does not convert to a number.
double TestApprovalRules::stock(const QString& product)
{
    return value(QStringLiteral("select Product_Storage from Product where Product_ID = '%1'")
                     .arg(product))
        .toDouble();
}

void TestApprovalRules::approvalWithoutTheReviewRightIsRefused_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<DataDelta>("delta");
    // Sends the flag without any approver, so that the refusal has to rest on the flag alone.
    const auto checked = [](const QString& kind, const QString& key) {
        return rowDelta({kind + "_ID", kind + "_Checked"}, {key, 0}, {key, 1});
    };
    // Being the owner of the order does not make up for the review right.
    QTest::newRow("maker approves his own sales order")
        << "u-zs"
        << "Sale_Order" << orderApproval("Sale_Order", "SO-G", true, "张三");
    // u-zl holds 63 on rotSale_Order, which includes bit 8, but has no entry for
    // rotReviewSale_Order.
    QTest::newRow("the sales right's review bit is not the review right")
        << "u-zl"
        << "Sale_Order" << orderApproval("Sale_Order", "SO-G", true, "赵六");
    // An approval can also arrive as a new row that is already marked. No order SO-NEW exists, so
    // the comparison in the test would show it as an added row.
    QTest::newRow("sales order inserted as approved")
        << "u-zs"
        << "Sale_Order"
        << rowDelta({"Sale_Order_ID", "User_Sale_Man_ID", "Sale_Order_Checked"}, {},
                    {"SO-NEW", "u-zs", 1});
    // The flag is left out here: an approver's name alone on a new order is enough for a refusal.
    QTest::newRow("sales order inserted with an approver")
        << "u-zs"
        << "Sale_Order"
        << rowDelta({"Sale_Order_ID", "User_Sale_Man_ID", "Sale_Order_Audit_Man"}, {},
                    {"SO-NEW", "u-zs", "李四"});
    QTest::newRow("purchase order") << "u-zl"
                                    << "Stock_Order" << checked("Stock_Order", "PO1");
    QTest::newRow("collection") << "u-zs"
                                << "Sale_Gathering" << checked("Sale_Gathering", "SG1");
    // The payment belongs to purchase order PO1. Holding every bit of rotStock_Order does not let
    // u-zl approve it.
    QTest::newRow("payment") << "u-zl"
                             << "Stock_Gathering" << checked("Stock_Gathering", "PG1");
    // Expense sheets have flag and approver columns with names of their own, so orderApproval
    // cannot build this delta.
    QTest::newRow("expense sheet by its applicant")
        << "u-zs"
        << "Cust_Expenses"
        << rowDelta({"Cust_Expenses_ID", "Cust_Expenses_IsReView", "Cust_Expenses_ReViewMan"},
                    {"FY1", 0, null()}, {"FY1", 1, "张三"});
    QTest::newRow("expense sheet by the expense right's review bit")
        << "u-zl"
        << "Cust_Expenses"
        << rowDelta({"Cust_Expenses_ID", "Cust_Expenses_IsReView"}, {"FY1", 0}, {"FY1", 1});
}

// A client without the kind's review right sends the delta the approval dialog would:
// nothing is written and the refusal names the table.
void TestApprovalRules::approvalWithoutTheReviewRightIsRefused()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(DataDelta, delta);
    auto client = loggedIn(who);
    // Sums up the whole table in one text: the number of rows, then flag and approver of each row
    // in key order, with '-' for no approver. One row with flag 0 and no approver reads 10-. This
    // way an added row shows up as well as a changed one.
    const QString flags =
        QStringLiteral("select count(*) || string_agg(%1::text || coalesce(%2, '-'), ',' order "
                       "by %3_ID) from %3")
            .arg(table == "Cust_Expenses" ? "Cust_Expenses_IsReView" : table + "_Checked",
                 table == "Cust_Expenses" ? "Cust_Expenses_ReViewMan" : table + "_Audit_Man",
                 table);
    const QString before = value(flags).toString();
    const QString fault = update(*client, table, table + "_ID", {delta});
    // Asks for the table's name and not just for some fault: an empty text fails here, and so does
    // the conflict message, which names no table.
    QVERIFY2(fault.contains(table), qPrintable(fault));
    QCOMPARE(value(flags).toString(), before);
}

void TestApprovalRules::approverIsTheCaller_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<DataDelta>("delta");
    QTest::addColumn<QString>("approverColumn");
    // Collections and payments have the same four columns as orders. The approver claimed is the
    // maker, while the caller in the test is u-ls.
    const auto record = [](const QString& kind, const QString& key) {
        return rowDelta(
            {kind + "_ID", kind + "_Checked", kind + "_Audit_Man", kind + "_Audit_Date"},
            {key, 0, null(), null()}, {key, 1, "张三", "2026-12-18"});
    };
    QTest::newRow("purchase order")
        << "Stock_Order"
        << "PO1" << orderApproval("Stock_Order", "PO1", true, "张三") << "Stock_Order_Audit_Man";
    QTest::newRow("collection") << "Sale_Gathering"
                                << "SG1" << record("Sale_Gathering", "SG1")
                                << "Sale_Gathering_Audit_Man";
    QTest::newRow("payment") << "Stock_Gathering"
                             << "PG1" << record("Stock_Gathering", "PG1")
                             << "Stock_Gathering_Audit_Man";
    // The same claim with the expense sheet's own column names; the date comes before the approver
    // here, in the fields as in both value lists.
    QTest::newRow("expense sheet")
        << "Cust_Expenses"
        << "FY1"
        << rowDelta({"Cust_Expenses_ID", "Cust_Expenses_IsReView", "Cust_Expenses_ReViewDate",
                     "Cust_Expenses_ReViewMan"},
                    {"FY1", 0, null(), null()}, {"FY1", 1, "2026-12-18", "张三"})
        << "Cust_Expenses_ReViewMan";
}

// A reviewer approves another user's document with a delta naming the maker as approver:
// the approval goes through (the kind's review right, on a row he does not own) and the
// approver stored is the reviewer.
void TestApprovalRules::approverIsTheCaller()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(DataDelta, delta);
    QFETCH(QString, approverColumn);
    auto reviewer = loggedIn(QStringLiteral("u-ls"));
    // The call carries the document's row alone. PO1 has a line of 5 P-C, but no stock is sent and
    // none is checked here.
    const QString fault = update(*reviewer, table, table + "_ID", {delta});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(
        value(
            QStringLiteral("select %1 from %2 where %2_ID = '%3'").arg(approverColumn, table, key))
            .toString(),
        QStringLiteral("李四"));
}

// Quantities 3 and 2 on stocks 10 and 1: approving leaves 7 and -1 with the order in one
// call; cancelling restores them and clears the marks. The reviewer holds no right of
// stock adjustments.
void TestApprovalRules::reviewerApprovesAndCancelsWithTheStock()
{
    addSaleOrder(QStringLiteral("SO1"), {{"P-A", 3}, {"P-B", 2}});
    auto reviewer = loggedIn(QStringLiteral("u-ls"));
    // Read now and not written as 10 and 1, so the test holds whatever earlier tests did to the
    // stock.
    const double a = stock("P-A"), b = stock("P-B");
    QString fault = update(*reviewer, "Sale_Order,Product", "Sale_Order_ID,Product_ID",
                           {orderApproval("Sale_Order", "SO1", true),
                            stockDelta({{"P-A", a, a - 3}, {"P-B", b, b - 2}})});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(stock("P-A"), a - 3);
    QCOMPARE(stock("P-B"), b - 2);
    // In SQL a null in any part makes the whole text null, so this comparison also proves that
    // approver and date are both set.
    QCOMPARE(value("select Sale_Order_Checked || Sale_Order_Audit_Man || Sale_Order_Audit_Date "
                   "from Sale_Order where Sale_Order_ID = 'SO1'")
                 .toString(),
             QStringLiteral("1李四2026-12-18"));
    // The originals are now what the first call stored, a - 3 and b - 2. The earlier amounts would
    // count as an outdated list.
    fault = update(*reviewer, "Sale_Order,Product", "Sale_Order_ID,Product_ID",
                   {orderApproval("Sale_Order", "SO1", false),
                    stockDelta({{"P-A", a - 3, a}, {"P-B", b - 2, b}})});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(stock("P-A"), a);
    QCOMPARE(stock("P-B"), b);
    // Without coalesce the cleared columns would turn the whole text into null. The expected 0--
    // is flag 0 followed by one dash each for approver and date.
    QCOMPARE(value("select Sale_Order_Checked || coalesce(Sale_Order_Audit_Man, '-') || "
                   "coalesce(Sale_Order_Audit_Date, '-') from Sale_Order where Sale_Order_ID = "
                   "'SO1'")
                 .toString(),
             QStringLiteral("0--"));
}

// Two reviewers read the same pending order and the same stock and both approve it: the
// second call writes nothing.
void TestApprovalRules::twoReviewersMoveTheStockOnce()
{
    addSaleOrder(QStringLiteral("SO2"), {{"P-A", 4}});
    auto first = loggedIn(QStringLiteral("u-ls"));
    auto second = loggedIn(QStringLiteral("u-ww"));
    // Read once, before either approval, and used in both deltas. With a stock of 10 both calls
    // say 10 to 6 and both name the order's flag as still 0.
    const double a = stock("P-A");
    const auto approve = [&](Client& client, const QString& approver) {
        return update(
            client, "Sale_Order,Product", "Sale_Order_ID,Product_ID",
            {orderApproval("Sale_Order", "SO2", true, approver), stockDelta({{"P-A", a, a - 4}})});
    };
    QCOMPARE(approve(*first, QStringLiteral("李四")), QString());
    // u-ww is in the same group as u-ls, so his rights suffice. What stops him is that the row is
    // no longer as his delta describes it.
    QCOMPARE(approve(*second, QStringLiteral("王五")), kConflict);
    QCOMPARE(stock("P-A"), a - 4);
    // The stock alone would not settle it: the deltas hold absolute amounts, so writing the second
    // one as sent would leave a - 4 again. The approver still being the first caller shows that
    // nothing was stored.
    QCOMPARE(
        value("select Sale_Order_Audit_Man from Sale_Order where Sale_Order_ID = 'SO2'").toString(),
        QStringLiteral("李四"));
}

// The order is still pending, but the stock moved since the list was read: the order is
// not approved either.
void TestApprovalRules::staleStockListWritesNothing()
{
    addSaleOrder(QStringLiteral("SO3"), {{"P-B", 1}});
    auto reviewer = loggedIn(QStringLiteral("u-ls"));
    const double b = stock("P-B");
    // The step of 1 fits the order's quantity, but the starting amount is wrong: with 1 in stock
    // the delta claims 6 to 5.
    QCOMPARE(
        update(*reviewer, "Sale_Order,Product", "Sale_Order_ID,Product_ID",
               {orderApproval("Sale_Order", "SO3", true), stockDelta({{"P-B", b + 5, b + 4}})}),
        kConflict);
    QCOMPARE(stock("P-B"), b);
    // The order's row comes first in the call and would be acceptable by itself, so a flag of 0
    // shows that the two tables are written together or not at all.
    QCOMPARE(value("select Sale_Order_Checked from Sale_Order where Sale_Order_ID = 'SO3'").toInt(),
             0);
}

// The column product names the stock row to be changed. The order that the test creates has a
// single line, one P-A, in each case.
void TestApprovalRules::stockWrites_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("withApproval");
    QTest::addColumn<QString>("product");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("reviewer, the order's product") << "u-ls" << true << "P-A" << false << true;
    QTest::newRow("reviewer without an approval in the call")
        << "u-ls" << false << "P-A" << false << false;
    // The approval itself is in order, but P-C is not among the order's lines, and that turns down
    // the whole call.
    QTest::newRow("reviewer, a product the order does not name")
        << "u-ls" << true << "P-C" << false << false;
    // Adds a change of Product_Name to a stock change that is otherwise accepted.
    QTest::newRow("reviewer renaming the order's product")
        << "u-ls" << true << "P-A" << true << false;
    // The group g-clerk holds bit 16 of rotProduct_ChangeStorage, which is enough without any
    // order in the call.
    QTest::newRow("stock adjustment right alone") << "u-zl" << false << "P-C" << false << true;
    QTest::newRow("maker moving his order's stock") << "u-zs" << false << "P-A" << false << false;
}

// Who may write Product_Storage: the stock adjustment right, or a reviewer in the call that
// approves an order naming the product, and then only the stock.
void TestApprovalRules::stockWrites()
{
    QFETCH(QString, who);
    QFETCH(bool, withApproval);
    QFETCH(QString, product);
    QFETCH(bool, renamed);
    QFETCH(bool, accepted);
    // The function runs once for each data row, so the counter has to outlive a call to give each
    // run an order of its own: SO-W1, SO-W2 and so on.
    static int orders = 0;
    const QString order = QStringLiteral("SO-W%1").arg(++orders);
    addSaleOrder(order, {{"P-A", 1}});
    auto client = loggedIn(who);
    const double before = stock(product);
    const QString name =
        value(
            QStringLiteral("select Product_Name from Product where Product_ID = '%1'").arg(product))
            .toString();
    // Both forms lower the stock by 1, the quantity on the order. They differ only in the name, so
    // the name alone decides between accepted and refused.
    DataDelta products = renamed
                             ? rowDelta({"Product_ID", "Product_Name", "Product_Storage"},
                                        {product, name, before}, {product, name + "新", before - 1})
                             : stockDelta({{product, before, before - 1}});
    QList<DataDelta> deltas{products};
    QString tables = QStringLiteral("Product"), keys = QStringLiteral("Product_ID");
    // The order goes to the front of all three lists. Putting it first in only one of them would
    // pair its delta with the Product table.
    if (withApproval) {
        deltas.prepend(orderApproval("Sale_Order", order, true));
        tables.prepend("Sale_Order,");
        keys.prepend("Sale_Order_ID,");
    }
    const QString fault = update(*client, tables, keys, deltas);
    QVERIFY2(fault.isEmpty() == accepted, qPrintable(fault));
    QCOMPARE(stock(product), accepted ? before - 1 : before);
    // The flag may be 1 only when an approval was sent and accepted. For the stock adjustment the
    // call succeeds and the order stays pending; in the refused cases the approval must not remain
    // either.
    QCOMPARE(value(QStringLiteral("select Sale_Order_Checked from Sale_Order where "
                                  "Sale_Order_ID = '%1'")
                       .arg(order))
                 .toInt(),
             accepted && withApproval ? 1 : 0);
}

void TestApprovalRules::rightBits_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("rightClass");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("held");
    QTest::newRow("review bit held") << "g-review"
                                     << "rotReviewSale_Order" << 8 << true;
    // The group holds 8 of this class, and 8 has no bit in common with 16.
    QTest::newRow("system bit of a review-only right") << "g-review"
                                                       << "rotReviewSale_Order" << 16 << false;
    // The right was stored under the key of rotReviewStock_Order, so finding it by this spelling
    // means that letter case does not count.
    QTest::newRow("class name in other letter case") << "g-review"
                                                     << "ROTREVIEWSTOCK_ORDER" << 8 << true;
    QTest::newRow("right of another group") << "g-sales"
                                            << "rotReviewSale_Order" << 8 << false;
    QTest::newRow("every bit of a full right") << "g-clerk"
                                               << "rotSale_Order" << 32 << true;
    // Asking for bit 0 is expected to be false even for a group that holds 63.
    QTest::newRow("no bit asked") << "g-clerk"
                                  << "rotSale_Order" << 0 << false;
}

// Calls the check directly on the setup connection, with no client or server in between.
void TestApprovalRules::rightBits()
{
    QFETCH(QString, group);
    QFETCH(QString, rightClass);
    QFETCH(int, bit);
    QFETCH(bool, held);
    QSqlDatabase d = setup();
    QString error;
    QCOMPARE(AccountCheck::hasRight(d, group, rightClass, bit, &error), held);
    // A right that is not held is an ordinary answer, so the error stays empty in the false cases
    // too. This keeps a failed query from passing as a plain no.
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestApprovalRules::reviewerWithdrawsOrCancelsWithAMemo_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("kind");
    // The state in which the test inserts the order, before the client sends anything.
    QTest::addColumn<int>("refered");
    QTest::addColumn<int>("checked");
    // Column names without their prefix; the test puts the order kind in front, so one list serves
    // both kinds of order.
    QTest::addColumn<QStringList>("fields"); // after the key
    QTest::addColumn<QVariantList>("original");
    QTest::addColumn<QVariantList>("values");
    // An empty text marks a case that must be refused.
    QTest::addColumn<QString>("after"); // Refered|Checked|Memo when accepted
    const QStringList submit{QStringLiteral("_Refered")};
    const QStringList cancel{"_Checked", "_Audit_Man", "_Audit_Date", "_Memo"};
    // The originals for cancelling an approved order. They have to agree with the row that the
    // test inserts when checked is 1, with its memo left null.
    const QVariantList approved{1, "李四", "2026-12-18", null()};
    QTest::newRow("reviewer withdraws a sales order")
        << "u-ls"
        << "Sale_Order" << 1 << 0 << submit << QVariantList{1} << QVariantList{0} << "0|0|-";
    QTest::newRow("reviewer withdraws a purchase order")
        << "u-ls"
        << "Stock_Order" << 1 << 0 << submit << QVariantList{1} << QVariantList{0} << "0|0|-";
    QTest::newRow("reviewer submits")
        << "u-ls"
        << "Sale_Order" << 0 << 0 << submit << QVariantList{0} << QVariantList{1} << QString();
    // The null carries the type int, so the field stays Integer and the change from 1 becomes
    // SetNull. Clearing the flag is not taken for setting it to 0.
    QTest::newRow("reviewer clears the flag to null")
        << "u-ls"
        << "Sale_Order" << 1 << 0 << submit << QVariantList{1}
        << QVariantList{QVariant(QMetaType::fromType<int>())} << QString();
    // Withdrawing is allowed by itself, but not along with a change to another field of the order.
    QTest::newRow("reviewer withdraws and changes the discount")
        << "u-ls"
        << "Sale_Order" << 1 << 0 << QStringList{"_Refered", "_Agio"} << QVariantList{1, 100}
        << QVariantList{0, 50} << QString();
    // A memo may go with a cancelled approval, not with a withdrawal.
    QTest::newRow("reviewer withdraws with a memo")
        << "u-ls"
        << "Stock_Order" << 1 << 0 << QStringList{"_Refered", "_Memo"} << QVariantList{1, null()}
        << QVariantList{0, "退回"} << QString();
    // Here the flag of the approval is 1, so the same delta that withdraws a pending order is
    // refused.
    QTest::newRow("reviewer withdraws an approved order")
        << "u-ls"
        << "Sale_Order" << 1 << 1 << submit << QVariantList{1} << QVariantList{0} << QString();
    QTest::newRow("the sales right's review bit withdraws")
        << "u-zl"
        << "Sale_Order" << 1 << 0 << submit << QVariantList{1} << QVariantList{0} << QString();
    QTest::newRow("reviewer cancels an approval with a memo")
        << "u-ls"
        << "Sale_Order" << 1 << 1 << cancel << approved
        << QVariantList{0, null(), null(), "数量有误"} << "1|0|数量有误";
    // The same four fields as in the case above, with the flag going from 0 to 1. The memo is
    // accepted with a cancellation and not with an approval.
    QTest::newRow("reviewer approves with a memo")
        << "u-ls"
        << "Stock_Order" << 1 << 0 << cancel << QVariantList{0, null(), null(), null()}
        << QVariantList{1, "李四", "2026-12-18", "已核"} << QString();
    QTest::newRow("reviewer writes the memo alone")
        << "u-ls"
        << "Sale_Order" << 1 << 0 << QStringList{"_Memo"} << QVariantList{null()}
        << QVariantList{"备注"} << QString();
}

// A reviewer who is not the order's maker sends the order back (the submission flag to
// false, on a pending order, and nothing else) and notes why he cancels an approval; any
// other change of another user's order is refused and leaves the row as it was.
void TestApprovalRules::reviewerWithdrawsOrCancelsWithAMemo()
{
    QFETCH(QString, who);
    QFETCH(QString, kind);
    QFETCH(int, refered);
    QFETCH(int, checked);
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, original);
    QFETCH(QVariantList, values);
    QFETCH(QString, after);
    static int orders = 0;
    const QString key = QStringLiteral("WD%1").arg(++orders);
    // An approved order as its approval stored it, which the originals of the cases name.
    QVERIFY(exec(QStringLiteral("insert into %1 (%1_ID, User_Sale_Man_ID, %1_Refered, "
                                "%1_Checked, %1_Audit_Man, %1_Audit_Date) values ('%2', 'u-zs', "
                                "%3, %4, %5, %6)")
                     .arg(kind, key)
                     .arg(refered)
                     .arg(checked)
                     .arg(checked ? QStringLiteral("'李四'") : QStringLiteral("null"),
                          checked ? QStringLiteral("'2026-12-18'") : QStringLiteral("null"))));
    // The approver follows the memo without a separator. An approved order without a memo reads
    // 1|1|-李四, so the expected 0|0|- also shows that no approver is stored.
    const QString row =
        QStringLiteral("select %1_Refered || '|' || %1_Checked || '|' || coalesce(%1_Memo, '-') "
                       "|| coalesce(%1_Audit_Man, '') from %1 where %1_ID = '%2'")
            .arg(kind, key);
    const QString before = value(row).toString();
    QStringList columns{kind + "_ID"};
    for (const QString& field : fields)
        columns.append(kind + field);
    // The key goes first in both lists and is equal in them, so rowDelta marks it Unchanged and it
    // only identifies the row.
    const DataDelta delta =
        rowDelta(columns, QVariantList{key} + original, QVariantList{key} + values);
    auto client = loggedIn(who);
    const QString fault = update(*client, kind, kind + "_ID", {delta});
    if (after.isEmpty()) {
        // Any fault will do here. What the refused cases have in common is the next check, that
        // flags, memo and approver are as before.
        QVERIFY2(!fault.isEmpty(), "accepted");
        QCOMPARE(value(row).toString(), before);
        return;
    }
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(value(row).toString(), after);
}

QTEST_GUILESS_MAIN(TestApprovalRules)
#include "tst_ApprovalRulesPg.moc"
