// Every delete the client sends over several tables names the rows below before the rows
// they hang off, as the write rules' owner links run: a row whose owner the server finds
// through another table's row is deleted while that row is still there. The delete paths
// of the four areas and the user register are run for real (local run mode, a salesman of
// an ordinary rights group, the administrator where only he deletes) with a counting data
// side, and each call's order is checked against the rules; each delete also has to
// go through.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"
#include "TestInstallation.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <CommWindows.h>
#include <CompetitorData.h>
#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <DM_Goods.h>
#include <DM_MyOffice.h>
#include <DataService.h>
#include <DataSet.h>
#include <DocumentStore.h>
#include <ExpenseSheets.h>
#include <OfficeWindows.h>
#include <OrderStore.h>
#include <PlanBook.h>
#include <SalesWindows.h>
#include <UserRegisterData.h>
#include <WindowRegistry.h>
#include <WorkReportBook.h>
#include <WriteRuleSource.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using kestrel::DataSet;
using rightsfixture::CountingService;

namespace {

// The tables a rule's owner links run through.
QStringList ownerTables(const kestrel::WriteRule& rule)
{
    QStringList tables;
    for (const kestrel::RowUserLink& link : rule.owners) {
        // A link names up to two tables, and an empty name means that hop is not used. Names are
        // lowered here because orderFaults lowers the call's names too, so the comparison ignores
        // case.
        for (const QString& table : {link.viaTable, link.nextTable}) {
            if (!table.isEmpty())
                tables.append(table.toLower());
        }
    }
    return tables;
}

// "Parent before Child" for every table of the call sent after a table its owner is found
// through.
QStringList orderFaults(const QStringList& call, const kestrel::WriteRules& rules)
{
    // Only the order inside one call counts. If the rule for B has an owner link through A, the
    // call "A, B" gives "A before B", while "B, A" gives nothing. An empty result means the order
    // is right.
    QStringList faults;
    for (int child = 0; child < call.size(); ++child) {
        const kestrel::WriteRule* rule = rules.find(call[child]);
        // A table without a write rule has no owner links to check, so it can stand anywhere in
        // the call as a child. It is still compared as a possible parent of later tables.
        if (!rule)
            continue;
        const QStringList parents = ownerTables(*rule);
        // Looks only at tables ahead of the child. The child's own position is left out, so a rule
        // that links a table through itself raises no fault for a single mention.
        for (int parent = 0; parent < child; ++parent) {
            if (parents.contains(call[parent].toLower()))
                faults.append(call[parent] + " before " + call[child]);
        }
    }
    return faults;
}

} // namespace

// One installation and two logged-in clients serve all data rows, so what a row inserts stays in
// the database for the rows after it. Each row builds its records with plain SQL or through the
// client, runs one delete path, and then has the recorded table lists held against the built-in
// write rules.
class TestDeleteOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void childrenGoFirst_data();
    void childrenGoFirst();

private:
    // A logged-in client whose update calls are recorded.
    CountingService* record(TDM_ClientForm& client);
    // Runs sql straight on the installation's database, past both clients, so test records never
    // show up among the recorded calls. "{me}" stands for the salesman's id.
    bool exec(const QString& sql);

    // Declared ahead of the clients, so it is destroyed after them if cleanupTestCase did not get
    // to run.
    std::unique_ptr<TestInstallation> m_site;
    std::unique_ptr<TDM_ClientForm> m_salesman;
    std::unique_ptr<TDM_ClientForm> m_admin;
    // Not owned: each points into the service its client holds, and is good only as long as that
    // client keeps it.
    CountingService* m_salesCalls = nullptr;
    CountingService* m_adminCalls = nullptr;
    QString m_salesId;
    QTemporaryDir m_files;
};

CountingService* TestDeleteOrder::record(TDM_ClientForm& client)
{
    // The client's own service is taken out, wrapped and handed back, so calls still reach it
    // while the wrapper notes their tables.
    auto recording = std::make_unique<CountingService>(client.ReleaseDataService());
    // Fetched before the move below, which leaves the unique_ptr null.
    CountingService* raw = recording.get();
    client.useDataService(std::move(recording));
    return raw;
}

bool TestDeleteOrder::exec(const QString& sql)
{
    QSqlQuery q(m_site->db());
    // The replacement works in place, hence the copy of the const sql. It needs m_salesId, which
    // initTestCase sets after the login.
    if (!q.exec(QString(sql).replace(QLatin1String("{me}"), m_salesId))) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

void TestDeleteOrder::initTestCase()
{
    // The registries are shared by the whole process, so they are emptied before the four areas
    // register and again at the end.
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
    RegisterCustomersWindows();
    RegisterSalesWindows();
    RegisterCommWindows();
    RegisterOfficeWindows();
    m_site = TestInstallation::make(TestInstallation::Mode::Local);
    QVERIFY2(m_site->ok() && m_site->makeProfiles(), qPrintable(m_site->error()));
    m_salesman = m_site->login(rightsprofiles::salesman());
    m_admin = m_site->administrator();
    QVERIFY2(m_salesman && m_admin, qPrintable(m_site->error()));
    m_salesId = m_salesman->CurrentUserID;
    // The recording starts after both logins, so what the logins themselves send is not in the
    // lists.
    m_salesCalls = record(*m_salesman);
    m_adminCalls = record(*m_admin);
    // Stands in for opening a document in an outside program and reports success; cleanupTestCase
    // takes it out again.
    DocumentStore::urlOpener = [](const QUrl&) { return true; };
}

void TestDeleteOrder::cleanupTestCase()
{
    DocumentStore::urlOpener = {};
    // The clients go before the installation they are logged in to.
    m_salesman.reset();
    m_admin.reset();
    m_site.reset();
    WindowRegistry::clear();
    AreaModuleRegistry::clear();
    AreaOpeners::clear();
}

void TestDeleteOrder::childrenGoFirst_data()
{
    QTest::addColumn<QString>("path");
    // The order of the rows matters: "sales order" inserts customer C1, "opportunity" hangs its
    // record on C1, and "customer" finally deletes C1. Run alone, the last two would lack that
    // customer.
    for (const char* path : {"folder with documents", "product type branch", "plan", "work report",
                             "address book group", "competitor", "expense sheet", "sales order",
                             "opportunity", "customer", "user"})
        QTest::newRow(path) << QString::fromUtf8(path);
}

void TestDeleteOrder::childrenGoFirst()
{
    QFETCH(QString, path);
    TDM_ClientForm& sales = *m_salesman;
    TDM_ClientForm& admin = *m_admin;
    auto* office = sales.findAreaModule<TDM_MyOfficeForm>(QStringLiteral("DM_MyOfficeForm"));
    auto* customers = sales.findAreaModule<TDM_CustManageForm>(QStringLiteral("DM_CustManageForm"));
    auto* adminCustomers =
        admin.findAreaModule<TDM_CustManageForm>(QStringLiteral("DM_CustManageForm"));
    QVERIFY(office && customers && adminCustomers);
    DialogRecorder dialogs;
    // The recorders outlive a row, so the lists are emptied to keep an earlier row's calls out of
    // this one.
    m_salesCalls->appliedTables.clear();
    m_adminCalls->appliedTables.clear();
    // Stays false for a path name that no branch below handles, so a row added without its branch
    // fails.
    bool done = false;

    if (path == "folder with documents") {
        DocumentStore store(*office);
        store.OpenLists();
        QVERIFY(store.LoadFolder(DocumentStore::Personal, 0, "-1"));
        store.folders(DocumentStore::Personal).setValue(u"Document_Dir_Name", "客户资料");
        QVERIFY(store.SaveFolder(DocumentStore::Personal));
        const QString top = store.folders(DocumentStore::Personal).text(u"Document_Dir_ID");
        // The first folder's id is passed where "-1" stood before, which puts the second folder
        // under it. The document then goes into the lower one, so deleting the top has to reach
        // two levels down.
        QVERIFY(store.LoadFolder(DocumentStore::Personal, 0, top));
        store.folders(DocumentStore::Personal).setValue(u"Document_Dir_Name", "华联");
        QVERIFY(store.SaveFolder(DocumentStore::Personal));
        const QString below = store.folders(DocumentStore::Personal).text(u"Document_Dir_ID");
        const QString file = m_files.filePath("a.txt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("a") == 1);
        f.close();
        DocumentStore::Prompts yes{[](const QString&) { return true; }, {}};
        QCOMPARE(store.UploadDocument(DocumentStore::Personal, below, file, yes),
                 DocumentStore::Outcome::Done);
        // The saves and the upload went through the recorded client as well; emptying the list
        // leaves only the delete to be checked.
        m_salesCalls->appliedTables.clear();
        done = store.DeleteFolder(DocumentStore::Personal, top);
    } else if (path == "product type branch") {
        // T2 lies under T1 and the product P1 belongs to T2, so deleting branch T1 involves a
        // child type and a product that is not directly in T1.
        QVERIFY(exec("insert into Product_Type (Product_Type_ID, Product_Type_ParentID, "
                     "Product_Type_Name) values ('T1', '-1', '五金'), ('T2', 'T1', '螺栓类')"));
        QVERIFY(exec("insert into Product (Product_ID, Product_Type_ID, Product_Name) values "
                     "('P1', 'T2', '螺栓')"));
        auto* goods = admin.findAreaModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
        QVERIFY(goods);
        // Opened after the inserts, so that both sets hold the new rows when the branch is
        // deleted.
        admin.OpenNamedQuery(*goods->productTypes(), goods->productTypes()->objectName());
        admin.OpenNamedQuery(*goods->products(), goods->products()->objectName());
        done = goods->deleteTypeBranch("T1");
    } else if (path == "plan") {
        QVERIFY(exec("insert into Plan_WorkPlan (Plan_WorkPlan_ID, User_Sale_Man_ID, "
                     "Plan_WorkPlan_Title) values ('PL1', '{me}', '拜访')"));
        QVERIFY(exec("insert into Plan_WorkPlan_UserList (Plan_WorkPlan_UserList_ID, "
                     "Plan_WorkPlan_ID, User_Sale_Man_ID) values ('PU1', 'PL1', '{me}')"));
        QVERIFY(exec("insert into Plan_WorkPlan_Report (Plan_WorkPlan_Report_ID, "
                     "Plan_WorkPlan_ID, User_Sale_Man_ID) values ('PR1', 'PL1', '{me}')"));
        office->plans().LoadPlanLists();
        // DeletePlan takes no id, so the plan has to be the current row first. The lists are
        // loaded after the inserts for the same reason: otherwise PL1 could not be found.
        QVERIFY(office->pmx_Plan_WorkPlan->locate(u"Plan_WorkPlan_ID", "PL1"));
        done = office->plans().DeletePlan();
    } else if (path == "work report") {
        QVERIFY(exec("insert into Plan_WorkReport (Plan_WorkReport_ID, User_Sale_Man_ID) values "
                     "('WR1', '{me}')"));
        QVERIFY(exec("insert into Plan_WorkReport_UserList (Plan_WorkReport_UserList_ID, "
                     "Plan_WorkReport_ID, User_Sale_Man_ID) values ('WU1', 'WR1', '{me}')"));
        WorkReportBook reports(*office);
        reports.LoadReportLists();
        // As with the plan, DeleteReport is given no id and relies on the current row.
        QVERIFY(office->pmx_Plan_WorkReport->locate(u"Plan_WorkReport_ID", "WR1"));
        done = reports.DeleteReport();
    } else if (path == "address book group") {
        QVERIFY(exec("insert into Comm_LinkMan_Genre (Comm_LinkMan_Genre_ID, User_Sale_Man_ID, "
                     "Comm_LinkMan_Genre_Name) values ('G1', '{me}', '朋友')"));
        QVERIFY(exec("insert into Comm_LinkMan (Comm_LinkMan_ID, User_Sale_Man_ID, "
                     "Comm_LinkMan_Genre_ID, Comm_LinkMan_Name) values ('L1', '{me}', 'G1', "
                     "'老王')"));
        // Takes the id directly, so no list is loaded or positioned here. L1 is the contact that
        // sits in group G1.
        done = office->DeleteGenre("G1");
    } else if (path == "competitor") {
        QVERIFY(exec("insert into Competitor (Competitor_ID, Competitor_Name) values ('K1', "
                     "'东方机械')"));
        // Without a column list the values go by the table's column order, so a change to that
        // table's layout affects this line.
        QVERIFY(exec("insert into Competitor_Sale_Man_List values ('KS1', 'K1', '{me}')"));
        QVERIFY(exec("insert into Competitor_Product (Competitor_Product_ID, Competitor_ID, "
                     "Competitor_Product_Name) values ('KP1', 'K1', '螺栓')"));
        CompetitorData data(sales);
        data.LoadData();
        QVERIFY(data.competitors()->locate(u"Competitor_ID", "K1"));
        done = data.deleteCurrentCompetitor();
    } else if (path == "expense sheet") {
        QVERIFY(exec("insert into Cust_Expenses (Cust_Expenses_ID, User_Sale_Man_ID) values "
                     "('FY1', '{me}')"));
        QVERIFY(exec("insert into Cust_Expenses_Detail (Cust_Expenses_Detail_ID, "
                     "Cust_Expenses_ID) values ('FD1', 'FY1')"));
        DataSet sheets;
        // The set is narrowed to sheet FY1, then placed on it, because deleteSheet receives the
        // set and not an id.
        sales.OpenNamedQuery(sheets, "pmx_Cust_Expenses", "Cust_Expenses_ID", {"FY1"});
        QVERIFY(sheets.locate(u"Cust_Expenses_ID", "FY1"));
        done = ExpenseSheets(sales).deleteSheet(sheets);
    } else if (path == "sales order") {
        QVERIFY(exec("insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) values "
                     "('C1', '华联商厦', '{me}')"));
        QVERIFY(exec("insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID) values "
                     "('XS1', 'C1', '{me}')"));
        QVERIFY(exec("insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID) "
                     "values ('XD1', 'XS1')"));
        DataSet orders;
        sales.OpenNamedQuery(orders, "pmx_Sale_Order", "Cust_ID", {"C1"});
        QVERIFY(orders.locate(u"Sale_Order_ID", "XS1"));
        // The store answers with an enumeration; only Yes counts as a delete that went through.
        done =
            OrderStore(sales, OrderKind::sales()).deleteOrder(orders) == OrderStore::Deleted::Yes;
    } else if (path == "opportunity") {
        QVERIFY(exec("insert into Cust_SaleWren (Cust_SaleWren_ID, Cust_ID, User_Sale_Man_ID) "
                     "values ('W1', 'C1', '{me}')"));
        QVERIFY(exec("insert into Cust_SaleWren_QuoteMe (Cust_SaleWren_QuoteMe_ID, "
                     "Cust_SaleWren_ID) values ('Q1', 'W1')"));
        done = customers->DeleteOpportunityCascade("W1");
    } else if (path == "customer") {
        // C1 comes from the "sales order" row. The purchase order CG1 with its line CD1 adds a
        // second level below the customer, next to the contact record CK1.
        QVERIFY(exec("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID) values "
                     "('CK1', 'C1', '{me}')"));
        QVERIFY(exec("insert into Stock_Order (Stock_Order_ID, Cust_ID, User_Sale_Man_ID) values "
                     "('CG1', 'C1', '{me}')"));
        QVERIFY(exec("insert into Stock_Order_Detail (Stock_Order_Detail_ID, Stock_Order_ID) "
                     "values ('CD1', 'CG1')"));
        // Run by the administrator, so its calls land in m_adminCalls, although "{me}" above still
        // gives the salesman's id.
        done = adminCustomers->DeleteCustomerCascade("C1");
    } else if (path == "user") {
        // A user made for this row, since the salesman and the administrator are still logged in.
        const QString leaver = m_site->maker()->user("郑十一", "销售部", "销售员", "pw");
        QVERIFY(!leaver.isEmpty());
        // The mailbox belongs to the new user, so his id is filled in with arg; "{me}" would give
        // the salesman's.
        QVERIFY(exec(QStringLiteral("insert into Mail_Config (Mail_Config_ID, User_Sale_Man_ID, "
                                    "Mail_Config_Name) values ('MC1', '%1', '邮箱')")
                         .arg(leaver)));
        QVERIFY(exec("insert into Mail_SendConfig (Mail_SendConfig_ID, Mail_Config_ID) values "
                     "('MS1', 'MC1')"));
        QVERIFY(exec("insert into Mail_ReceiveConfig (Mail_ReceiveConfig_ID, Mail_Config_ID) "
                     "values ('MR1', 'MC1')"));
        QVERIFY(exec("insert into Mail_ReceiveInfo (Mail_ReceiveInfo_ID, Mail_Config_ID) values "
                     "('MI1', 'MC1')"));
        // The deepest chain of the test: user, mailbox MC1, received mail MI1, attachment MA1.
        // Each row is tied to its user only through the one above it.
        QVERIFY(exec("insert into Mail_AttachmentInfo (Mail_AttachmentInfo_ID, "
                     "Mail_ReceiveInfo_ID) values ('MA1', 'MI1')"));
        done = UserRegisterData::DeleteUser(admin, leaver).outcome ==
               UserRegisterData::DeleteOutcome::Deleted;
    }
    // A delete that did not go through is reported with the texts of the dialogs it raised.
    QVERIFY2(done, qPrintable(dialogs.allTexts().join('|')));

    const kestrel::WriteRules rules = WriteRuleSource::builtIn();
    // Both lists are joined, as a row uses one client or the other. Each call is judged on its own
    // below, so the order between calls is not checked.
    const QStringList calls = m_salesCalls->appliedTables + m_adminCalls->appliedTables;
    // With no recorded call the loop would have nothing to check and the row would pass without
    // proving anything.
    QVERIFY(!calls.isEmpty());
    for (const QString& tables : calls) {
        QStringList call;
        // One entry holds all tables of a single call, separated by commas; spaces are trimmed so
        // that the names can be looked up in the rules.
        for (const QString& table : tables.split(','))
            call.append(table.trimmed());
        const QStringList faults = orderFaults(call, rules);
        QVERIFY2(faults.isEmpty(), qPrintable(tables + ": " + faults.join("; ")));
    }
}

// The moc output is included after this because the Q_OBJECT class is declared in a source file,
// not in a header.
KESTREL_CLIENT_TEST_MAIN(TestDeleteOrder)
#include "tst_DeleteOrder.moc"
