/*
 * Runs TDM_ClientForm against a data service held in memory and checks both what the form shows
 * and which calls reach the service. For each test a new form takes over a new FakeDataService;
 * the test registers prepared tables under query names, drives the form, then reads the requests,
 * deltas and messages the fake has recorded. The form holds the service while the tables stay with
 * the test object and the fake keeps plain pointers to them, so the form has to go before the
 * tables do. The start-up test differs: it builds its own forms and hands in the fake through the
 * static network service factory.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "DataService.h"
#include "DialogRecorder.h"
#include <TCommBlock.h>

#include <DataSet.h>

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using kestrel::DataDelta;
using kestrel::DataField;
using kestrel::DataSet;
using kestrel::FieldKind;
using kestrel::NamedQueryRequest;

namespace {

// A data side in memory: named queries answer copies of prepared tables; every call is
// recorded; saves can be made to fail.
class FakeDataService : public DataService
{
public:
    // One applyDeltas call as it arrived. Table names and key names are comma-separated lists that
    // run parallel to the deltas by index, and a slot without a value means that nothing is sent
    // for that table.
    struct Applied
    {
        QString tables;
        QString keys;
        QList<std::optional<DataDelta>> deltas;
    };

    bool local = false;
    // Query name to prepared table. The pointers are not owned, so a table must outlive each open
    // or reopen that can name it.
    QHash<QString, DataSet*> sources;
    // Holds reopens as well as first opens, because reopenDataSet goes through openNamedQuery. The
    // last entry is therefore the newest request of either sort.
    QList<NamedQueryRequest> requests;
    // Counted by object name rather than by query name. Reading it with value() gives 0 for a data
    // set that was never reopened, which the tests use to show that no reload took place.
    QHash<QString, int> reopens;
    QList<Applied> applied;
    // A text here makes each applyDeltas call throw it as a ClientError; clearing it lets saves
    // through again. failReopen does the same for reopening.
    QString failApply;
    QString failReopen;
    QStringList sent;
    QString params = QStringLiteral("111111");

    bool isLocal() const override { return local; }
    void openNamedQuery(DataSet& ds, const NamedQueryRequest& request) override
    {
        requests << request;
        // The request is kept by the data set's address, so that a reopen, which gets nothing but
        // the data set, can repeat it with the same conditions.
        m_last[&ds] = request;
        ds.setCommandText(request.queryName);
        if (DataSet* source = sources.value(request.queryName)) {
            ds.copyFrom(*source, false);
        } else {
            // A query name without a prepared table closes the data set instead of throwing. Tests
            // use this for a query that yields nothing.
            ds.close();
        }
    }
    void reopenDataSet(DataSet& ds) override
    {
        // Thrown before the counter and the request list are touched, so a failed reopen leaves no
        // trace in either.
        if (!failReopen.isEmpty()) {
            throw ClientError(failReopen);
        }
        ++reopens[ds.objectName()];
        openNamedQuery(ds, m_last.value(&ds));
    }
    void applyDeltas(const QString& t, const QString& k,
                     const QList<std::optional<DataDelta>>& d) override
    {
        // Thrown before the call is recorded, so the applied list holds successful saves only and
        // its size can be compared directly.
        if (!failApply.isEmpty()) {
            throw ClientError(failApply);
        }
        applied << Applied{t, k, d};
    }
    int isExist(const QString&, const QString&, const QString&, const QString&,
                const QVariantList&) override
    {
        return 0;
    }
    QString getLikeName(const QString&, const QString&, const QString&) override { return {}; }
    QDateTime getDateTime() override { return QDateTime::currentDateTime(); }
    QString getParam() override { return params; }
    void login(const QString&, const QString&, const QString&, const QString&) override {}
    void sendMsg(const QString& text) override { sent << text; }

private:
    QHash<DataSet*, NamedQueryRequest> m_last;
};

// Builds an open data set from field names and rows, with the values of a row matched to the names
// by position. The kind follows from the name: Base_OrderPrefixLength and Right_Group_RightType
// end in a way that makes them integers, while Product_Name becomes text of width 40.
std::unique_ptr<DataSet> table(const QStringList& names, const QList<QVariantList>& rows)
{
    auto ds = std::make_unique<DataSet>();
    QList<DataField> fields;
    for (const QString& n : names) {
        fields << DataField(n,
                            n.endsWith(QLatin1String("Length")) || n.endsWith("RightType")
                                ? FieldKind::Integer
                                : FieldKind::Text,
                            40);
    }
    ds->setFields(fields);
    ds->open();
    for (const QVariantList& r : rows) {
        ds->appendRecord(r);
    }
    // Appending leaves entries in the change log. Merging them makes the rows count as stored
    // data, so a test starts without pending changes.
    ds->mergeChangeLog();
    return ds;
}

} // namespace

class TestClientData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void applyUpdatesMergesOnlyAfterSuccess();
    void failedSaveKeepsTheEdits();
    void moreThanSixDataSetsRefused();
    void deleteRowsByKey();
    void deleteTreeBranchSurvivesALoop();
    void messagesQueueAndReload();
    void editedDataSetReloadsAfterSave();
    void failedReloadStaysQueued();
    void refreshAndNotifySendsToOthers();
    void newGuidShape();
    void documentNumberFromPrefixTable();
    void rightsThroughTheClientModule();
    void lookupDataSetsOpenOnce();
    void reviewCheckRefusesOddTableName();
    void startupByFilesBeside();

private:
    // Not owned: it points into the service handed to m_form and is valid only between init and
    // cleanup.
    FakeDataService* m_fake = nullptr;
    std::unique_ptr<TDM_ClientForm> m_form;
    std::vector<std::unique_ptr<DataSet>> m_tables;

    // Prepares a table and registers it under the query name. The vector holds unique_ptrs, so its
    // growth moves the pointers but not the data sets, and the returned address stays good until
    // the next init. A second call with the same name replaces the registration while the earlier
    // table lives on.
    DataSet* source(const QString& name, const QStringList& fields, const QList<QVariantList>& rows)
    {
        m_tables.push_back(table(fields, rows));
        m_fake->sources.insert(name, m_tables.back().get());
        return m_tables.back().get();
    }
};

void TestClientData::init()
{
    m_tables.clear();
    auto fake = std::make_unique<FakeDataService>();
    // The raw pointer has to be taken before the move below, which leaves the unique_ptr empty.
    m_fake = fake.get();
    m_form = std::make_unique<TDM_ClientForm>();
    m_form->useDataService(std::move(fake));
    m_form->CurrentUserName = QStringLiteral("张三");
    // Pushed messages are matched by this key and not by the name, which another user may share.
    // The online list below also contains the user's own key.
    m_form->CurrentUserID = QStringLiteral("u2");
    m_form->OnlineUserList = QStringLiteral("u2,u3");
}

void TestClientData::cleanup()
{
    // Destroys the form while the tables its service points to still exist. From here until the
    // next init m_fake points to nothing usable.
    m_form.reset();
}

void TestClientData::applyUpdatesMergesOnlyAfterSuccess()
{
    source("pmx_Product", {"Product_ID", "Product_Name"}, {{"p1", "笔"}, {"p2", "纸"}});
    DataSet* ds = m_form->module("DM_GoodsForm")->addDataSet("pmx_Product");
    m_form->OpenNamedQuery(*ds, "pmx_Product");
    ds->first();
    ds->edit();
    // No post follows, so the single delta row checked below appears only if ApplyUpdates posts
    // the open edit before it collects the changes.
    ds->setValue(u"Product_Name", QStringLiteral("钢笔")); // still in edit state
    DialogRecorder dialogs;
    QVERIFY(m_form->ApplyUpdates("Product", "Product_ID", {ds}));
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(m_fake->applied.size(), 1);
    QCOMPARE(m_fake->applied[0].tables, QStringLiteral("Product"));
    QVERIFY(m_fake->applied[0].deltas[0].has_value());
    // The table has two records but only p1 was edited, so one row travels.
    QCOMPARE(m_fake->applied[0].deltas[0]->rowCount(), 1);
    // The change log may be emptied only once the service has accepted the deltas. The new name
    // must survive the merge as the stored value.
    QVERIFY(!ds->hasChanges());
    QCOMPARE(ds->text(u"Product_Name"), QStringLiteral("钢笔"));
}

void TestClientData::failedSaveKeepsTheEdits()
{
    source("pmx_Product", {"Product_ID", "Product_Name"}, {{"p1", "笔"}});
    DataSet* ds = m_form->module("DM_GoodsForm")->addDataSet("pmx_Product");
    // Added but never opened. It still takes the second place in the lists below, so that tables,
    // keys and deltas keep the same index.
    DataSet* untouched = m_form->module("DM_GoodsForm")->addDataSet("pmx_Product_Type");
    m_form->OpenNamedQuery(*ds, "pmx_Product");
    ds->append();
    ds->setValue(u"Product_ID", QStringLiteral("p2"));
    ds->setValue(u"Product_Name", QStringLiteral("墨"));
    ds->post();
    m_fake->failApply = QStringLiteral("违反唯一约束");
    DialogRecorder dialogs;
    // The service's exception must not leave ApplyUpdates: it becomes a false result and one error
    // dialog with the same text.
    QVERIFY(!m_form->ApplyUpdates("Product,Product_Type", "Product_ID,Type_ID", {ds, untouched}));
    QCOMPARE(dialogs.texts(DialogKind::Error), QStringList{"违反唯一约束"});
    QVERIFY(ds->hasChanges());
    // The stored p1 and the appended p2. Had the failed save dropped or merged the edit, the retry
    // below would have nothing to send.
    QCOMPARE(ds->recordCount(), 2);

    m_fake->failApply.clear();
    QVERIFY(m_form->ApplyUpdates("Product,Product_Type", "Product_ID,Type_ID", {ds, untouched}));
    // One call, not two, since the refused attempt threw before it was recorded.
    QCOMPARE(m_fake->applied.size(), 1);
    QCOMPARE(m_fake->applied[0].deltas.size(), 2);
    QVERIFY(!m_fake->applied[0].deltas[1].has_value()); // closed: nothing to send
    QVERIFY(!ds->hasChanges());
}

void TestClientData::moreThanSixDataSetsRefused()
{
    DataSet a;
    DialogRecorder dialogs;
    // Seven names, seven keys and seven data sets agree with each other, so the refusal comes from
    // the number alone. The refusal must come before the service is called. The limit belongs to
    // ApplyUpdates: deletion by key passes 36 slots.
    QVERIFY(!m_form->ApplyUpdates("A,B,C,D,E,F,G", "K,K,K,K,K,K,K", {&a, &a, &a, &a, &a, &a, &a}));
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QVERIFY(m_fake->applied.isEmpty());
}

void TestClientData::deleteRowsByKey()
{
    // Tables within one group share the key field and value at the same index: Customers and
    // Cust_Keep lose the rows with Cust_ID C1, Cust_Bond_Man those with Cust_Bond_Man_ID B1.
    QVERIFY(m_form->DeleteRowsByKey({"Customers,Cust_Keep", "Cust_Bond_Man"},
                                    {"Cust_ID", "Cust_Bond_Man_ID"}, {"C1", "B1"}));
    QCOMPARE(m_fake->applied.size(), 1);
    QCOMPARE(m_fake->applied[0].tables, QStringLiteral("Customers,Cust_Keep,Cust_Bond_Man"));
    // The key field is repeated for each table of its group, which keeps this list parallel to the
    // table list: two tables with Cust_ID, then one with Cust_Bond_Man_ID.
    QCOMPARE(m_fake->applied[0].keys, QStringLiteral("Cust_ID,Cust_ID,Cust_Bond_Man_ID"));
    // The list has a fixed length of 36, although only three tables are named.
    QCOMPARE(m_fake->applied[0].deltas.size(), 36);
}

void TestClientData::deleteTreeBranchSurvivesALoop()
{
    // a > b > c, and x <-> y, a loop through the parent keys.
    auto tree = table({"Node_ID", "Node_Parent", "Node_Name"}, {{"a", "-1", "A"},
                                                                {"b", "a", "B"},
                                                                {"c", "b", "C"},
                                                                {"z", "-1", "Z"},
                                                                {"x", "y", "X"},
                                                                {"y", "x", "Y"}});
    auto items = table({"Item_ID", "Node_ID"}, {{"i1", "c"}, {"i2", "z"}, {"i3", "y"}});
    // Hides node c, which lies inside the branch deleted first. Were the filter respected, c and
    // its item i1 would be left behind without a parent.
    tree->setRecordFilter([](const kestrel::RecordRef& r) { return r.text(0) != u"c"; });
    tree->setFiltered(true); // a hidden row goes as well
    QVERIFY(m_form->DeleteTreeBranch("a", "Node_ID", *items, *tree, "Item_ID", "Node_ID", "Item",
                                     "Node", "Node_Parent"));
    QCOMPARE(m_fake->applied.size(), 1);
    // Children before their parents: the items go ahead of their folders.
    QCOMPARE(m_fake->applied[0].tables, QStringLiteral("Item,Node"));
    // Only i1 belongs to the branch, through node c. The second delta then holds a, b and c.
    QCOMPARE(m_fake->applied[0].deltas[0]->rowCount(), 1);
    QCOMPARE(m_fake->applied[0].deltas[1]->rowCount(), 3);
    QCOMPARE(items->recordCount(), 2);
    QVERIFY(!tree->hasChanges());
    // The filter must be lifted to reach c, so this checks that it is put back afterwards.
    QVERIFY(tree->isFiltered());

    // x is the parent of y and y the parent of x. Collecting children without noting the nodes
    // already taken would go round for ever; the right result is two nodes, each once, plus item
    // i3 under y.
    QVERIFY(m_form->DeleteTreeBranch("x", "Node_ID", *items, *tree, "Item_ID", "Node_ID", "Item",
                                     "Node", "Node_Parent"));
    QCOMPARE(m_fake->applied[1].deltas[1]->rowCount(), 2);
    // Unfiltered, so that a hidden leftover would be counted. Only node z and its item i2 remain.
    tree->setFiltered(false);
    QCOMPARE(tree->recordCount(), 1);
    QCOMPARE(items->recordCount(), 1);
}

void TestClientData::messagesQueueAndReload()
{
    source("pmx_Product", {"Product_ID"}, {{"p1"}});
    DataSet* open = m_form->module("DM_GoodsForm")->addDataSet("pmx_Product");
    m_form->OpenNamedQuery(*open, "pmx_Product");
    m_form->module("DM_GoodsForm")->addDataSet("pmx_Product_Type"); // closed
    QSignalSpy reloaded(m_form.get(), &TDM_ClientForm::dataSetReloaded);

    // Senders are user keys: u2 is this client's user, u5 another user also named 张三.
    m_form->HandleUserMessage(77, "u3", "pmx_Product_Type,pmx_Product,pmx_Unknown", "u2");
    m_form->HandleUserMessage(77, "u4", "pmx_Product", "u2");    // already contained
    m_form->HandleUserMessage(77, "u2", "pmx_Sale_Order", "u3"); // our own
    m_form->HandleUserMessage(5, "u3", "pmx_Sale_Order", "u2");  // not a user message
    m_form->HandleUserMessage(77, "u5", "pmx_Customer", "u2");   // the namesake's
    // Two of five messages remain: the second is covered by the first entry, the third was sent by
    // u2 itself and the fourth has another type. The last one stays because u5 only shares the
    // name, not the key.
    QCOMPARE(m_form->RefreshQueue,
             (QStringList{"pmx_Product_Type,pmx_Product,pmx_Unknown", "pmx_Customer"}));

    // One call takes one entry from the front. In it the open pmx_Product is reopened, the closed
    // pmx_Product_Type is passed over and the unknown name does no harm.
    m_form->Timer2Timer();
    QCOMPARE(m_form->RefreshQueue, QStringList{"pmx_Customer"});
    m_form->Timer2Timer();
    QVERIFY(m_form->RefreshQueue.isEmpty());
    QVERIFY(m_form->RefreshIdle);
    QCOMPARE(m_fake->reopens.value("pmx_Product"), 1);
    QCOMPARE(m_fake->reopens.value("pmx_Product_Type"), 0);
    // The signal follows an actual reload, not each name in the queue. Nothing is deferred either,
    // as no data set had edits.
    QCOMPARE(reloaded.size(), 1);
    QVERIFY(m_form->DeferredDataSets.isEmpty());
}

void TestClientData::editedDataSetReloadsAfterSave()
{
    source("pmx_Sale_Order", {"Sale_Order_ID", "Memo"}, {{"XS0001", ""}});
    DataSet* orders = m_form->module("DM_CustManageForm")->addDataSet("pmx_Sale_Order");
    m_form->OpenNamedQuery(*orders, "pmx_Sale_Order");
    orders->edit();
    // Leaves the record in edit state when the message arrives. Reloading now would throw the
    // user's text away.
    orders->setValue(u"Memo", QStringLiteral("急"));
    m_form->HandleUserMessage(77, "u3", "pmx_Sale_Order", "u2");
    m_form->Timer2Timer();
    // The queue entry is used up, but the data set moves to the deferred list instead of being
    // reopened.
    QCOMPARE(m_form->DeferredDataSets.size(), 1);
    QCOMPARE(m_fake->reopens.value("pmx_Sale_Order"), 0);
    m_form->Timer1Timer(); // still being edited
    QCOMPARE(m_fake->reopens.value("pmx_Sale_Order"), 0);
    orders->post();
    // Posting ends the edit state but leaves the change unsent, so a reload would still lose it.
    // The data set has to wait until its change log is empty.
    m_form->Timer1Timer(); // posted but not sent
    QCOMPARE(m_fake->reopens.value("pmx_Sale_Order"), 0);
    QVERIFY(m_form->ApplyUpdates("Sale_Order", "Sale_Order_ID", {orders}));
    // The save has merged the change, so this tick may reload and take the data set off the list.
    m_form->Timer1Timer();
    QCOMPARE(m_fake->reopens.value("pmx_Sale_Order"), 1);
    QVERIFY(m_form->DeferredDataSets.isEmpty());
    // The timer keeps running with an empty list, ready for the next deferred data set.
    QVERIFY(m_form->deferredTimer().isActive());
    QVERIFY(m_form->RefreshIdle);
}

void TestClientData::failedReloadStaysQueued()
{
    source("pmx_Product", {"Product_ID"}, {{"p1"}});
    DataSet* open = m_form->module("DM_GoodsForm")->addDataSet("pmx_Product");
    m_form->OpenNamedQuery(*open, "pmx_Product");
    m_form->HandleUserMessage(77, "u3", "pmx_Product", "u2");
    m_fake->failReopen = QStringLiteral("连接已断开");
    // The exception passes out of Timer2Timer, yet the idle flag must be true again and the entry
    // must still be queued. The later call then reloads without a new message.
    QVERIFY_THROWS_EXCEPTION(ClientError, m_form->Timer2Timer());
    QVERIFY(m_form->RefreshIdle);
    QCOMPARE(m_form->RefreshQueue.size(), 1);
    m_fake->failReopen.clear();
    m_form->Timer2Timer();
    QVERIFY(m_form->RefreshQueue.isEmpty());
}

void TestClientData::refreshAndNotifySendsToOthers()
{
    source("pmx_Cust_Expenses", {"Cust_Expenses_ID"}, {{"FY0001"}});
    DataSet* expenses = m_form->module("DM_CustManageForm")->addDataSet("pmx_Cust_Expenses");
    m_form->OpenNamedQuery(*expenses, "pmx_Cust_Expenses");
    QSignalSpy windows(m_form.get(), &TDM_ClientForm::windowReloadRequested);
    // Expected are three effects: the data set is reloaded here, a window reload is requested by
    // name, and the other clients are told.
    m_form->RefreshExpensesAndNotify();
    QCOMPARE(m_fake->reopens.value("pmx_Cust_Expenses"), 1);
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows[0][0].toString(), QStringLiteral("CustManageForm"));
    QCOMPARE(m_fake->sent.size(), 1);
    const kestrel::TCommBlock block = kestrel::TCommBlock::decode(m_fake->sent[0]);
    QCOMPARE(block.type, QStringLiteral("77"));
    QCOMPARE(block.sender, QStringLiteral("u2"));
    // The message also names the detail data set, which is not open here; each receiving client
    // reloads what it has open.
    QCOMPARE(block.text, QStringLiteral("pmx_Cust_Expenses,pmx_Cust_Expenses_Detail"));
    // The whole online list goes out, our own key included. That is harmless because a client
    // ignores messages it sent itself, which it recognises by the sender key.
    QCOMPARE(block.recipients, QStringLiteral("u2,u3"));

    m_fake->local = true;
    // With both the service and the run mode local, the refresh sends no message and the count
    // stays at one.
    m_form->RunMode = RunModeLocal;
    m_form->RefreshProductsAndNotify();
    QCOMPARE(m_fake->sent.size(), 1);
}

void TestClientData::newGuidShape()
{
    // Upper-case hexadecimal in groups of 8, 4, 4, 4 and 12, without braces. The anchors also rule
    // out characters before or after.
    const QRegularExpression shape(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    const QString a = TDM_ClientForm::NewGuid();
    QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
    QVERIFY(a != TDM_ClientForm::NewGuid());
}

void TestClientData::documentNumberFromPrefixTable()
{
    // One row per document kind, with its prefix and the number of digits. Cust_Expenses has no
    // row on purpose, for the failure at the end.
    source("pmx_Base_OrderPrefix",
           {"Base_OrderPrefixName", "Base_OrderPrefixCurrentText", "Base_OrderPrefixLength"},
           {{"Sale_Order", "XS", 4}, {"Stock_Order", "CG", 4}});
    source("pmx_GetMaxSale_Order_ID", {"Sale_Order_ID"}, {{"XS0041"}});
    source("CustomFieldName", {"DB_Info_FieldName", "DB_Info_CurrentCaption"},
           {{"Cust_Expenses_ID", "费用单号"}});
    // Has to precede the failing case below, whose message contains the field's caption and not
    // its name.
    m_form->LoadFieldCaptions();
    DataSet maxSale;
    // The object name doubles as the query name under which the current maximum is asked for.
    maxSale.setObjectName("pmx_GetMaxSale_Order_ID");
    // The prefix XS is cut from XS0041, 41 becomes 42 and is filled up to four digits.
    QCOMPARE(m_form->NewDocumentNumber(maxSale, "Sale_Order_ID", "Sale_Order"),
             QStringLiteral("XS0042"));
    const NamedQueryRequest last = m_fake->requests.last();
    QCOMPARE(last.condFields, QStringLiteral("Sale_Order_ID%"));
    // The prefix is the condition value, so the maximum is sought among numbers of this kind only.
    QCOMPARE(last.condValues, QVariantList{"XS"});

    DataSet maxStock;
    maxStock.setObjectName("pmx_GetMaxStock_Order_ID"); // no rows yet
    // Without a maximum the count starts at 1, written with four digits.
    QCOMPARE(m_form->NewDocumentNumber(maxStock, "Stock_Order_ID", "Stock_Order"),
             QStringLiteral("CG0001"));

    DataSet maxExpenses;
    maxExpenses.setObjectName("pmx_GetMaxCust_Expenses_ID");
    // Caught by hand because the message is checked as well as the type. QFAIL returns from the
    // test rather than throwing, so it cannot end up in the catch block.
    try {
        m_form->NewDocumentNumber(maxExpenses, "Cust_Expenses_ID", "Cust_Expenses");
        QFAIL("an unknown kind must fail");
    } catch (const ClientError& e) {
        QCOMPARE(e.message(), QStringLiteral("创建费用单号失败！"));
    }
}

void TestClientData::rightsThroughTheClientModule()
{
    // The rights form a chain: user u1 belongs to g1, g1 has an entry for class c1, c1 is named
    // rotFax, and the entry's value 16 says which rights of that class are granted.
    source("pmx_Right_UserRight", {"Right_UserRight_ID", "User_Sale_Man_ID", "Right_Module_ID"},
           {{"r1", "u1", "g1"}});
    source("pmx_Right_Class", {"Right_Class_ID", "Right_Class_Name"}, {{"c1", "rotFax"}});
    source("pmx_Right_GroupEx",
           {"Right_Group_ID", "Right_Module_ID", "Right_Class_ID", "Right_Group_RightType"},
           {{"x1", "g1", "c1", 16}});
    source("pmx_Right_QueryRight", {"Right_QueryRight_ID", "Right_Module_ID", "User_Sale_Man_ID"},
           {{"q1", "g1", "u2"}});
    m_form->OpenRightDataSets();
    m_form->SetLoginState("u1", "张三", "男", "d1", "g1");
    // The class name is found regardless of case: rotfax matches rotFax. The value 16 has a single
    // bit set, so one right is granted and the one asked for next is not.
    QVERIFY(m_form->UserHasRight("u1", "rotfax", 2, 0));
    QVERIFY(!m_form->UserHasRight("u1", "rotFax", 0, 0));
    // The group's entries are requested for g1 alone. This being the last request also shows that
    // the second rights check caused no other query.
    const NamedQueryRequest groupEx = m_fake->requests.last();
    QCOMPARE(groupEx.queryName, QStringLiteral("pmx_Right_GroupEx"));
    QCOMPARE(groupEx.condFields, QStringLiteral("Right_Module_ID"));
    QCOMPARE(groupEx.condValues, QVariantList{"g1"});
    // The user's own key comes first, then u2, whom the query-right row ties to group g1. Each key
    // is in single quotes, separated by commas.
    QCOMPARE(m_form->GetQueryRightUserList("u1"), QStringLiteral("'u1','u2'"));
    // Login also has to reach the service's session, not only the form.
    QCOMPARE(m_fake->session().rightGroupId, QStringLiteral("g1"));
}

void TestClientData::lookupDataSetsOpenOnce()
{
    const QStringList names = TDM_ClientForm::lookupDataSetNames();
    QCOMPARE(names.size(), 60);
    QCOMPARE(names.first(), QStringLiteral("pmx_Cust_Rate"));
    QCOMPARE(names.last(), QStringLiteral("pmx_Cust_Area1"));
    // Each name needs a table here. Without one the fake would leave the data set closed, and the
    // second round below could not show that open data sets are skipped.
    for (const QString& n : names) {
        source(n, {"ID"}, {{"1"}});
    }
    m_form->OpenLookupDataSets();
    QCOMPARE(m_fake->requests.size(), 60);
    m_form->OpenLookupDataSets();
    // The count is unchanged, so the second call found each data set open and asked for nothing.
    QCOMPARE(m_fake->requests.size(), 60);
    QVERIFY(m_form->baseData()->dataSet("pmx_Cust_ReVisit_Select12")->isActive());
}

void TestClientData::reviewCheckRefusesOddTableName()
{
    source("pmx_IsReView", {"ReViewed"}, {{"1"}});
    QVERIFY(m_form->IsRecordReviewed("Sale_Order", "Sale_Order_ID", {"XS0001"}));
    // The table name is handed over as a query parameter of its own, apart from the key condition.
    QCOMPARE(m_fake->requests.last().paramNames, QStringLiteral("&TableName"));
    // The check borrows a data set of the goods module and must close it again once the answer is
    // read.
    QVERIFY(!m_form->module("DM_GoodsForm")->dataSet("pmx_IsReView")->isActive());
    // A name that is more than a plain identifier must end in an exception, not in the answer that
    // the record is not reviewed.
    QVERIFY_THROWS_EXCEPTION(ClientError, m_form->IsRecordReviewed("Sale_Order; drop table x",
                                                                   "Sale_Order_ID", {"XS0001"}));
}

void TestClientData::startupByFilesBeside()
{
    QTemporaryDir dir;
    QTemporaryDir temp; // start-up empties the client's temporary folder: keep it our own
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    {
        // The folder is empty, so no run mode can be chosen. That ends start-up with Tag 2 and an
        // information dialog, not an error.
        DialogRecorder dialogs;
        TDM_ClientForm form;
        QVERIFY(!form.DataModuleCreate(dir.path()));
        QCOMPARE(form.Tag, 2);
        QCOMPARE(dialogs.texts(DialogKind::Information),
                 QStringList{RunModeChoice::missingFilesMessage()});
    }
    {
        // With this file present start-up takes the networked way. The extension 305 written here
        // comes back as OwnExtension in the last case.
        QFile ini(dir.filePath("ConfigClient.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(
            QStringLiteral("[客户端配置]\r\n连接方式=2\r\n[Ordx交换机配置]\r\n分机号码=305\r\n")
                .toUtf8());
    }
    {
        DialogRecorder dialogs;
        // The factory is static and so applies to each form created afterwards, which is why it is
        // set before the form. A null service stands for a failed connection.
        TDM_ClientForm::setNetworkServiceFactory([](TDM_ClientForm&) { return nullptr; });
        TDM_ClientForm form;
        QVERIFY(!form.DataModuleCreate(dir.path()));
        QCOMPARE(form.Tag, 2);
        // Tag is 2 here as in the case without files; this flag and the error dialog mark the
        // failed connection.
        QVERIFY(form.StartupFailed);
        QCOMPARE(dialogs.texts(DialogKind::Error), QStringList{"连接软件应用服务器失败！"});
    }
    {
        DialogRecorder dialogs;
        FakeDataService* fake = nullptr;
        TDM_ClientForm::setNetworkServiceFactory([&fake](TDM_ClientForm&) {
            auto service = std::make_unique<FakeDataService>();
            service->params = QStringLiteral("1010021");
            // Keeps a way to read the requests after ownership has gone to the form. It is valid
            // until the form ends with this block.
            fake = service.get();
            return std::unique_ptr<DataService>(std::move(service));
        });
        TDM_ClientForm form;
        QVERIFY(form.DataModuleCreate(dir.path()));
        // The factory captures the local variable by reference and must not stay installed after
        // this block.
        TDM_ClientForm::setNetworkServiceFactory({});
        QCOMPARE(form.Tag, 0);
        QCOMPARE(form.RunMode, 2);
        QCOMPARE(form.OwnExtension, QStringLiteral("305"));
        QCOMPARE(form.DbKind, 0);
        QCOMPARE(form.FinanceLinkKind, 1);
        QCOMPARE(form.ClientType, 2);
        QVERIFY(!form.TelephonyOn);
        QCOMPARE(form.CurrentUserID, QStringLiteral("1"));
        QCOMPARE(form.areaModules().size(), 6);
        // The modules have a fixed order, and code that reads them by position depends on it.
        QCOMPARE(form.areaModules()[1]->objectName(), QStringLiteral("DM_BaseDataForm"));
        QVERIFY(form.deferredTimer().isActive());
        QStringList asked;
        for (const NamedQueryRequest& r : fake->requests) {
            asked << r.queryName;
        }
        // The user register waits for the login in the networked mode.
        QCOMPARE(asked, (QStringList{"CustomFieldName", "CustomTableName", "pmx_Right_UserRight",
                                     "pmx_Right_Module", "pmx_Right_Group", "pmx_Right_Class",
                                     "pmx_Right_QueryRight"}));
        QVERIFY(dialogs.shown.isEmpty());
    }
}

KESTREL_CLIENT_TEST_MAIN(TestClientData)
#include "tst_ClientData.moc"
