// The customer data module on a fresh SQLite database with the application's schema and
// queries (the local run mode): what each user sees, the deletes of sub-records, the
// hand-over to the recycle account and the administrator's purge in one update call.

#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <DataSet.h>

#include <QtTest>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::keyOf;
using rightsfixture::LocalClient;
using rightsfixture::quoted;

namespace {

// The two salesmen's keys. SALES-1 owns C1 and C2, SALES-2 owns C3, and addCustomer shares every
// customer with SALES-2.
const QString kSales = QStringLiteral("SALES-1");
const QString kOther = QStringLiteral("SALES-2");

// Returns false after logging the SQL and the driver's message. addCustomer and the tests pass
// that result on to a QVERIFY.
bool exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

// Every table that holds a row of the customer, by the column that names it.
struct Holder
{
    const char* table;
    const char* column;
};

// Must stay in step with addCustomer, which puts one row into each table named here. The purge
// tests compare against the size of this list, so a table filled there but not listed here would
// go unchecked, and one listed but not filled would make them fail.
const QList<Holder>& holders()
{
    static const QList<Holder> list{
        {"Customers", "Cust_ID"},           {"Cust_Sale_Man_List", "Cust_ID"},
        {"Cust_Keep", "Cust_ID"},           {"Cust_Bond_Man", "Cust_ID"},
        {"Cust_Stop", "Cust_ID"},           {"Cust_SaleWren", "Cust_ID"},
        {"Cust_Document", "Cust_ID"},       {"Cust_Contract", "Cust_ID"},
        {"Cust_MoveCustomers", "Cust_ID"},  {"Competitor_CustList", "Cust_ID"},
        {"Sale_Order", "Cust_ID"},          {"Sale_Return_Goods", "Cust_ID"},
        {"Stock_Order", "Cust_ID"},         {"Stock_Return_Goods", "Cust_ID"},
        {"Cust_Service", "Cust_ID"},        {"Cust_ReVisit", "Cust_ID"},
        {"Sale_Gathering", "Sale_Order_ID"}, {"Sale_Order_Detail", "Sale_Order_ID"},
        {"Sale_Order_Files", "Sale_Order_ID"}, {"Sale_Return_Goods_Detail", "Sale_Return_Goods_ID"},
        {"Stock_Gathering", "Stock_Order_ID"}, {"Stock_Order_Detail", "Stock_Order_ID"},
        {"Stock_Order_Files", "Stock_Order_ID"},
        {"Stock_Return_Goods_Detail", "Stock_Return_Goods_ID"},
        {"Cust_SaleWren_Files", "Cust_SaleWren_ID"}, {"Cust_SaleWren_QuoteMe", "Cust_SaleWren_ID"},
        {"Cust_SaleWren_QuoteOther", "Cust_SaleWren_ID"},
        {"Cust_SaleWren_QuoteMeGoods", "Cust_SaleWren_QuoteMe_ID"},
        {"Cust_SaleWren_QuoteOtherGoods", "Cust_SaleWren_QuoteOther_ID"},
        {"Cust_Contract_Files", "Cust_Contract_ID"}, {"Cust_Service_Files", "Cust_Service_ID"}};
    return list;
}

// A customer owned by owner with one row in every table below it; every key of the
// customer's rows is the customer's key followed by the table's name, so that the rows
// below a row find it.
bool addCustomer(QSqlDatabase db, const QString& id, const QString& name, const QString& owner)
{
    // Builds an already quoted key from the customer's key and a short tag: for C1 and "SO" it
    // gives 'C1-SO'. Child rows call it with the parent's tag to point at the parent, so the tag
    // must be spelled the same in both places.
    auto key = [&id](const char* table) { return quoted(id + QLatin1Char('-') + table); };
    const QString c = quoted(id);
    const QString o = quoted(owner);
    // Parents stand before their children, and the multi-argument arg() fills all marks in one
    // pass, so a percent sign inside a name isn't taken for a mark. The last statement shares the
    // customer with the second salesman, even when he is its owner.
    const QStringList sql{
        QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID, Cust_Mail) "
                       "values (%1, %2, %3, 'a@x.cn')")
            .arg(c, quoted(name), o),
        QStringLiteral("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Keep"), c, o),
        QStringLiteral("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Bond"), c, o),
        QStringLiteral("insert into Cust_Stop (Cust_Stop_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Stop"), c, o),
        QStringLiteral("insert into Cust_SaleWren (Cust_SaleWren_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Wren"), c, o),
        QStringLiteral("insert into Cust_Document (Cust_Document_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Doc"), c, o),
        QStringLiteral("insert into Cust_Contract (Cust_Contract_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Contract"), c, o),
        QStringLiteral("insert into Cust_MoveCustomers (Cust_MoveCustomers_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Move"), c, o),
        QStringLiteral("insert into Competitor_CustList (Competitor_CustList_ID, Cust_ID) values (%1, %2)")
            .arg(key("Comp"), c),
        QStringLiteral("insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("SO"), c, o),
        QStringLiteral("insert into Sale_Return_Goods (Sale_Return_Goods_ID, Cust_ID) values (%1, %2)")
            .arg(key("SR"), c),
        QStringLiteral("insert into Stock_Order (Stock_Order_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("PO"), c, o),
        QStringLiteral("insert into Stock_Return_Goods (Stock_Return_Goods_ID, Cust_ID) values (%1, %2)")
            .arg(key("PR"), c),
        QStringLiteral("insert into Cust_Service (Cust_Service_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Svc"), c, o),
        QStringLiteral("insert into Cust_ReVisit (Cust_ReVisit_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Visit"), c, o),
        QStringLiteral("insert into Sale_Gathering (Sale_Gathering_ID, Sale_Order_ID) values (%1, %2)")
            .arg(key("SG"), key("SO")),
        QStringLiteral("insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID) values (%1, %2)")
            .arg(key("SD"), key("SO")),
        QStringLiteral("insert into Sale_Order_Files (Sale_Order_Files_ID, Sale_Order_ID) values (%1, %2)")
            .arg(key("SF"), key("SO")),
        QStringLiteral("insert into Sale_Return_Goods_Detail (Sale_Return_Goods_Detail_ID, Sale_Return_Goods_ID) values (%1, %2)")
            .arg(key("SRD"), key("SR")),
        QStringLiteral("insert into Stock_Gathering (Stock_Gathering_ID, Stock_Order_ID) values (%1, %2)")
            .arg(key("PG"), key("PO")),
        QStringLiteral("insert into Stock_Order_Detail (Stock_Order_Detail_ID, Stock_Order_ID) values (%1, %2)")
            .arg(key("PD"), key("PO")),
        QStringLiteral("insert into Stock_Order_Files (Stock_Order_Files_ID, Stock_Order_ID) values (%1, %2)")
            .arg(key("PF"), key("PO")),
        QStringLiteral("insert into Stock_Return_Goods_Detail (Stock_Return_Goods_Detail_ID, Stock_Return_Goods_ID) values (%1, %2)")
            .arg(key("PRD"), key("PR")),
        QStringLiteral("insert into Cust_SaleWren_Files (Cust_SaleWren_Files_ID, Cust_SaleWren_ID) values (%1, %2)")
            .arg(key("WF"), key("Wren")),
        QStringLiteral("insert into Cust_SaleWren_QuoteMe (Cust_SaleWren_QuoteMe_ID, Cust_SaleWren_ID) values (%1, %2)")
            .arg(key("QM"), key("Wren")),
        QStringLiteral("insert into Cust_SaleWren_QuoteOther (Cust_SaleWren_QuoteOther_ID, Cust_SaleWren_ID) values (%1, %2)")
            .arg(key("QO"), key("Wren")),
        QStringLiteral("insert into Cust_SaleWren_QuoteMeGoods (Cust_SaleWren_QuoteMeGoods_ID, Cust_SaleWren_QuoteMe_ID, Cust_SaleWren_ID) values (%1, %2, %3)")
            .arg(key("QMG"), key("QM"), key("Wren")),
        QStringLiteral("insert into Cust_SaleWren_QuoteOtherGoods (Cust_SaleWren_QuoteOtherGoods_ID, Cust_SaleWren_QuoteOther_ID, Cust_SaleWren_ID) values (%1, %2, %3)")
            .arg(key("QOG"), key("QO"), key("Wren")),
        QStringLiteral("insert into Cust_Contract_Files (Cust_Contract_Files_ID, Cust_Contract_ID) values (%1, %2)")
            .arg(key("CF"), key("Contract")),
        QStringLiteral("insert into Cust_Service_Files (Cust_Service_Files_ID, Cust_Service_ID) values (%1, %2)")
            .arg(key("VF"), key("Svc")),
        QStringLiteral("insert into Cust_Sale_Man_List (Cust_Sale_Man_List_ID, Cust_ID, User_Sale_Man_ID) values (%1, %2, %3)")
            .arg(key("Share"), c, quoted(kOther)),
    };
    // Stops at the first failing statement and leaves the earlier rows in place; init then fails
    // and the half-built customer is never used.
    for (const QString& s : sql) {
        if (!exec(db, s))
            return false;
    }
    return true;
}

// How many rows of the customer's own tree are left, table by table ("" when none).
QStringList rowsLeft(QSqlDatabase db, const QString& id)
{
    QStringList left;
    // A table is named at most once, however many rows it still holds, so the size of the result
    // is a number of tables, not of rows.
    for (const Holder& h : holders()) {
        const QString table = QString::fromLatin1(h.table);
        const QString column = QString::fromLatin1(h.column);
        // The prefix match covers both the plain key C1 in Customers and derived keys such as
        // C1-SO in the tables below. It would also match C10, so no test customer's key may begin
        // with another's.
        const int n = count(db, QStringLiteral("select count(*) from %1 where %2 like %3")
                                    .arg(table, column, quoted(id + QLatin1Char('%'))));
        if (n > 0)
            left << table;
    }
    return left;
}

} // namespace

// Every test starts from the same three customers, since init builds a new database each time. The
// tests may therefore drop or rename tables without hurting the next one.
class TestCustManageData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ownAndSharedCustomersOnly();
    void ordinaryDeleteHandsToRecycleAccount();
    void purgeRemovesOnlyThatCustomerInOneCall();
    void failedPurgeKeepsEverything();
    void refusedTabDeleteKeepsRow();
    void reviewedOrderIsNotDeleted();
    void opportunityCascade();
    void linkedDocumentKeepsItsFields();

private:
    void loginAs(const QString& userId, const QString& name);
    void loginAsAdministrator();
    TDM_CustManageForm& module();
    // Opens the module's own customer list, so each call works on the same object and replaces
    // what an earlier call had loaded.
    DataSet& openCustomers(const QString& condField, const QString& value);

    std::unique_ptr<LocalClient> m_local;
    std::unique_ptr<DialogRecorder> m_dialogs;
    // Key of the recycle account, read once per test and handed to the client again after each
    // login.
    QString m_recycle;
};

void TestCustManageData::initTestCase()
{
    RegisterCustomersWindows();
}

void TestCustManageData::init()
{
    m_dialogs = std::make_unique<DialogRecorder>();
    m_local = std::make_unique<LocalClient>();
    QVERIFY(m_local->ok());
    QSqlDatabase db = m_local->db();
    // The recycle account and the 总经理 group are looked up, not inserted, so they have to come with
    // the freshly created database.
    m_recycle = keyOf(db, "User_Sale_Man", "User_Sale_Man_ID", "User_Sale_Man_Name", "回收客户");
    const QString group = keyOf(db, "Right_Module", "Right_Module_ID", "Right_Module_Name", "总经理");
    QVERIFY(exec(db, QStringLiteral("insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name) "
                                    "values (%1, '张三'), (%2, '李四')")
                         .arg(quoted(kSales), quoted(kOther))));
    // The administrator's group may see the first salesman's customers, not the second's.
    QVERIFY(exec(db, QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, "
                                    "Right_Module_ID, User_Sale_Man_ID) values ('QR1', %1, %2)")
                         .arg(quoted(group), quoted(kSales))));
    // The apostrophe in the name checks that quoting holds from the insert through to the delete.
    // C1 and C2 have the same owner, so a delete that went by owner instead of by customer would
    // be noticed.
    QVERIFY(addCustomer(db, "C1", "O'Brien", kSales));
    QVERIFY(addCustomer(db, "C2", "其他公司", kSales));
    QVERIFY(addCustomer(db, "C3", "李四的客户", kOther));
    m_local->form->RecycleUserID = m_recycle;
}

void TestCustManageData::cleanup()
{
    // The client goes first, while the recorder can still receive a dialog that closing it might
    // raise.
    m_local.reset();
    m_dialogs.reset();
}

// A salesman's rights group without query rights: he sees his own and shared customers.
void TestCustManageData::loginAs(const QString& userId, const QString& name)
{
    // No query right is inserted for G-SALES, so what this login sees can only come from ownership
    // and shares.
    m_local->form->SetLoginState(userId, name, QStringLiteral("男"), QString(), "G-SALES");
    m_local->form->RecycleUserID = m_recycle;
}

void TestCustManageData::loginAsAdministrator()
{
    QSqlDatabase db = m_local->db();
    // Takes the group that init allowed to query the first salesman. Logged in this way,
    // DeleteCustomer purges the customer, whereas an ordinary login only hands it over.
    m_local->form->SetLoginState(
        keyOf(db, "User_Sale_Man", "User_Sale_Man_ID", "User_Sale_Man_Name", "系统管理员"),
        "系统管理员", QStringLiteral("男"), QString(),
        keyOf(db, "Right_Module", "Right_Module_ID", "Right_Module_Name", "总经理"));
    m_local->form->RecycleUserID = m_recycle;
}

TDM_CustManageForm& TestCustManageData::module()
{
    // The module is found by its registered name, so RegisterCustomersWindows must have run
    // before; initTestCase sees to that.
    auto* found = m_local->form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    Q_ASSERT(found);
    return *found;
}

DataSet& TestCustManageData::openCustomers(const QString& condField, const QString& value)
{
    DataSet& customers = module().set(TDM_CustManageForm::customerListName());
    // The list is closed before it is opened with a new condition. The returned reference is the
    // module's single list, so customers, foreign and others in the first test are one object, and
    // counts must be read before the next call. The object's name doubles as the name of the
    // query.
    customers.close();
    m_local->form->OpenNamedQuery(customers, customers.objectName(), condField, {value});
    return customers;
}

void TestCustManageData::ownAndSharedCustomersOnly()
{
    // The second salesman sees his own customer and the one shared with him, each with its
    // own owner; the first salesman's sub-records of the shared customer come along.
    loginAs(kOther, "李四");
    DataSet& customers = openCustomers("User_Sale_Man_ID", kOther);
    // C3 is owned by this user and also shared with him by addCustomer, yet it must appear once:
    // the result is 3, not 4.
    QCOMPARE(customers.recordCount(), 3); // C3 own, C1 and C2 shared
    QVERIFY(customers.locate(u"Cust_ID", "C1"));
    // Reads the row that locate has just made current. The owner shown must be the real one, not
    // the user the customer is shared with.
    QCOMPARE(customers.text(u"User_Sale_Man_ID"), kSales);

    // Asking for another user's customers gives only what the login may see.
    DataSet& foreign = openCustomers("User_Sale_Man_ID", kSales);
    QCOMPARE(foreign.recordCount(), 2); // C1 and C2, through the shares only
    // The first salesman asking for the second's: the customers shared with the second
    // are his own, the second's own one stays out of reach.
    loginAs(kSales, "张三");
    DataSet& others = openCustomers("User_Sale_Man_ID", kOther);
    QCOMPARE(others.recordCount(), 2);
    QVERIFY(!others.locate(u"Cust_ID", "C3"));
    loginAs(kOther, "李四");

    DataSet& keep = module().set("pmx_Cust_Keep");
    keep.close();
    m_local->form->OpenDataSetForUser(keep, true);
    // One contact record per customer: the one of C3 is his own, those of C1 and C2 belong to the
    // first salesman and arrive through the shares.
    QCOMPARE(keep.recordCount(), 3);

    // The administrator's group does not reach the second salesman's own customer.
    loginAsAdministrator();
    // Even this login is bound by its group's query rights. They name only the first salesman, so
    // C3 gives nothing while C1 is found.
    QCOMPARE(openCustomers("Cust_ID", "C3").recordCount(), 0);
    QCOMPARE(openCustomers("Cust_ID", "C1").recordCount(), 1);
}

void TestCustManageData::ordinaryDeleteHandsToRecycleAccount()
{
    loginAs(kSales, "张三");
    DataSet& customers = openCustomers("User_Sale_Man_ID", kSales);
    QVERIFY(customers.locate(u"Cust_ID", "C1"));
    const int before = customers.recordCount();
    // The counter is cleared right before the delete, so that the 1 expected below stands for the
    // delete alone and not for earlier work of the client.
    m_local->service->applyCalls = 0;

    QVERIFY(module().DeleteCustomer(customers, false));

    QCOMPARE(m_local->service->applyCalls, 1);
    // The row leaves the salesman's list although it still exists in the database under another
    // owner.
    QCOMPARE(customers.recordCount(), before - 1);
    QVERIFY(!customers.locate(u"Cust_ID", "C1"));
    QSqlDatabase db = m_local->db();
    // Nothing was deleted from Customers; only the owner changed to the recycle account.
    QCOMPARE(rightsfixture::scalar(db, "select User_Sale_Man_ID from Customers where Cust_ID = 'C1'")
                 .toString(),
             m_recycle);
    // The shares of C1 go, otherwise the second salesman would keep seeing a customer that was
    // handed over. Its contact records and order lines stay, and so does the share of C2.
    QCOMPARE(count(db, "select count(*) from Cust_Sale_Man_List where Cust_ID = 'C1'"), 0);
    QCOMPARE(count(db, "select count(*) from Cust_Keep where Cust_ID = 'C1'"), 1);
    QCOMPARE(count(db, "select count(*) from Sale_Order_Detail where Sale_Order_ID = 'C1-SO'"), 1);
    QCOMPARE(count(db, "select count(*) from Cust_Sale_Man_List where Cust_ID = 'C2'"), 1);
}

void TestCustManageData::purgeRemovesOnlyThatCustomerInOneCall()
{
    loginAsAdministrator();
    DataSet& customers = openCustomers("Cust_ID", "C1");
    QCOMPARE(customers.recordCount(), 1);
    m_local->service->applyCalls = 0;

    // This is the same call as in the ordinary delete; the login decides that the customer and its
    // whole tree are removed.
    QVERIFY(module().DeleteCustomer(customers, false));

    // A single update call for all tables is what lets the purge succeed or fail as a whole;
    // several calls could leave half a customer behind.
    QCOMPARE(m_local->service->applyCalls, 1);
    QVERIFY(customers.isEmpty());
    QSqlDatabase db = m_local->db();
    // Empty means that no listed table holds a C1 row, down to the goods lines two levels below an
    // opportunity. The next two checks expect every table to be named for C2 and C3, which shows
    // that neither lost all its rows in any of them.
    QCOMPARE(rowsLeft(db, "C1"), QStringList());
    QCOMPARE(rowsLeft(db, "C2").size(), holders().size());
    QCOMPARE(rowsLeft(db, "C3").size(), holders().size());
}

void TestCustManageData::failedPurgeKeepsEverything()
{
    QSqlDatabase db = m_local->db();
    // A table late in the call's list fails: nothing before it may stay deleted.
    QVERIFY(exec(db, "drop table Cust_Service_Files"));
    loginAsAdministrator();
    DataSet& customers = openCustomers("Cust_ID", "C1");

    QVERIFY(!module().DeleteCustomer(customers, false));

    // The customer also has to stay in the list on screen, and the user gets one error, not one
    // for each table.
    QCOMPARE(customers.recordCount(), 1);
    QCOMPARE(m_dialogs->texts(DialogKind::Error).size(), 1);
    // One less than the full list, because the dropped table can no longer be counted. Every other
    // table must still hold its C1 row.
    QCOMPARE(rowsLeft(db, "C1").size(), holders().size() - 1);
}

void TestCustManageData::refusedTabDeleteKeepsRow()
{
    QSqlDatabase db = m_local->db();
    loginAs(kSales, "张三");
    TDM_CustManageForm& m = module();
    DataSet& stops = m.set("pmx_Cust_Stop");
    stops.close();
    m_local->form->OpenDataSetForUser(stops, true);
    // The first salesman owns C1 and C2, so he gets one row for each; the row of C3 stays hidden
    // from him.
    QCOMPARE(stops.recordCount(), 2);
    QVERIFY(stops.locate(u"Cust_ID", "C2"));
    // Renaming makes the delete fail on the server but keeps the rows, so the same delete can be
    // tried again once the name is restored.
    QVERIFY(exec(db, "alter table Cust_Stop rename to Cust_Stop_Gone"));

    QVERIFY(!m.DeleteStop(stops));

    // After a refusal the row must be back, still be the current one, and leave no pending change.
    // A change left behind would be sent with the next update of this list.
    QCOMPARE(stops.recordCount(), 2);
    QCOMPARE(stops.text(u"Cust_ID"), QString("C2"));
    QVERIFY(!stops.hasChanges());

    QVERIFY(exec(db, "alter table Cust_Stop_Gone rename to Cust_Stop"));
    // No locate is needed before the second try, because the refused delete left C2 as the current
    // row.
    QVERIFY(m.DeleteStop(stops));
    QCOMPARE(stops.recordCount(), 1);
    QCOMPARE(count(db, "select count(*) from Cust_Stop where Cust_ID = 'C2'"), 0);
    QCOMPARE(count(db, "select count(*) from Cust_Stop where Cust_ID = 'C1'"), 1);
}

void TestCustManageData::reviewedOrderIsNotDeleted()
{
    QSqlDatabase db = m_local->db();
    // Marked as approved before the list is opened, so the loaded row itself already shows the
    // state that forbids the delete.
    QVERIFY(exec(db, "update Sale_Order set Sale_Order_Checked = 1 where Cust_ID = 'C1'"));
    loginAs(kSales, "张三");
    TDM_CustManageForm& m = module();
    DataSet& orders = m.set("pmx_Sale_Order");
    orders.close();
    m_local->form->OpenDataSetForUser(orders, true);
    QVERIFY(orders.locate(u"Cust_ID", "C1"));
    QVERIFY(!m.DeleteSaleOrder(orders));
    // Comparing the whole list shows that the refusal gave exactly one notice. The next refusal
    // must raise the number to 2.
    QCOMPARE(m_dialogs->texts(DialogKind::Information), QStringList({"已经审核，不能删除！"}));
    // Approved after the tab loaded: the server is asked.
    QVERIFY(orders.locate(u"Cust_ID", "C2"));
    // The list was loaded while C2 was still unapproved and isn't opened again. A check of the
    // loaded row alone would let this delete through.
    QVERIFY(exec(db, "update Sale_Order set Sale_Order_Checked = 1 where Cust_ID = 'C2'"));
    QVERIFY(!m.DeleteSaleOrder(orders));
    QCOMPARE(m_dialogs->texts(DialogKind::Information).size(), 2);
    QVERIFY(exec(db, "update Sale_Order set Sale_Order_Checked = 0 where Cust_ID = 'C2'"));
    // The same row can be deleted as soon as the database says it is no longer approved, again
    // without reloading the list.
    QVERIFY(m.DeleteSaleOrder(orders));
    // The order's lines go with it, while those of C1, whose delete was refused, are untouched.
    QCOMPARE(count(db, "select count(*) from Sale_Order_Detail where Sale_Order_ID = 'C2-SO'"), 0);
    QCOMPARE(count(db, "select count(*) from Sale_Order_Detail where Sale_Order_ID = 'C1-SO'"), 1);
}

void TestCustManageData::opportunityCascade()
{
    QSqlDatabase db = m_local->db();
    loginAs(kSales, "张三");
    TDM_CustManageForm& m = module();
    DataSet& chances = m.set("pmx_Cust_SaleWren");
    chances.close();
    m_local->form->OpenDataSetForUser(chances, true);
    QVERIFY(chances.locate(u"Cust_ID", "C1"));
    m_local->service->applyCalls = 0;
    // Works on the current row, which is the opportunity of C1; that of C2 is in the same list and
    // must survive.
    QVERIFY(m.DeleteOpportunity(chances));
    QCOMPARE(m_local->service->applyCalls, 1);
    // These three tables point straight at the opportunity, so its key is enough to find what is
    // left of them.
    for (const char* table : {"Cust_SaleWren_Files", "Cust_SaleWren_QuoteMe",
                              "Cust_SaleWren_QuoteOther"})
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1 where Cust_SaleWren_ID = "
                                          "'C1-Wren'").arg(table)), 0);
    // The goods lines hang below the quotes. Each of the three customers started with one line in
    // either table, so 2 means that exactly one went from each and that the delete reached the
    // second level.
    QCOMPARE(count(db, "select count(*) from Cust_SaleWren_QuoteMeGoods"), 2);
    QCOMPARE(count(db, "select count(*) from Cust_SaleWren_QuoteOtherGoods"), 2);
    QCOMPARE(count(db, "select count(*) from Cust_SaleWren where Cust_ID = 'C2'"), 1);
}

void TestCustManageData::linkedDocumentKeepsItsFields()
{
    // The picker's document reaches the link row field by field: a name holding ";" stays
    // whole and the fields after it keep their places.
    loginAs(kSales, "张三");
    // The list holds only C1, which makes it the current customer that the new document row is
    // linked to.
    DataSet& customers = openCustomers("Cust_ID", "C1");
    DataSet& documents = module().set("pmx_Cust_Document");
    documents.close();
    m_local->form->OpenNamedQuery(documents, documents.objectName(), "Cust_ID", {"C1"});
    // The picker is replaced by a function that returns a fixed document, so no window opens. The
    // name contains ";" because a record joined and split at that sign would push the size into
    // the place of the type.
    AreaOpeners::pickDocument = [] {
        return StoredDocument{"D9", "报价;第二版.doc", 48213, 1, "2026-12-07 10:00:00", "张三"};
    };
    // The result is kept instead of being checked at once. QVERIFY leaves the function when it
    // fails, and the replaced picker would then stay in place for whatever runs later in this
    // process.
    const bool linked = module().NewDocument(customers, documents);
    AreaOpeners::pickDocument = {};
    QVERIFY(linked);
    // Read from the database, not from the list, so the check covers what was really stored. All
    // values are compared as text, whatever type the columns have.
    QSqlQuery q(m_local->db());
    QVERIFY(q.exec("select Document_Name, Document_Size, Document_Type_ID, Document_CreateTime, "
                   "User_Sale_Man_Name from Cust_Document where Document_ID = 'D9'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("报价;第二版.doc"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("48213"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("1"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("2026-12-07 10:00:00"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("张三"));
}

KESTREL_CLIENT_TEST_MAIN(TestCustManageData)
#include "tst_CustManageData.moc"
