// The competitor file's loading and saving in the local run mode on SQLite: a new
// competitor is shared with every user, the lists show only what is shared with the
// viewer, sharing replaces the stored rows, and a deletion takes the nine tables' rows in
// one call but leaves the agents' brands.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"

#include <AreaModuleRegistry.h>
#include <CompetitorData.h>
#include <CompetitorRules.h>
#include <DM_Goods.h>
#include <DataSet.h>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::scalar;

namespace {

// A failing statement is only logged and does not stop the test; it shows up later as a wrong row
// count. The connection is passed by value, which copies a handle and not the connection.
void exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
}

QString adminId(QSqlDatabase db)
{
    return rightsfixture::keyOf(db, "User_Sale_Man", "User_Sale_Man_ID", "User_Sale_Man_Name",
                                QStringLiteral("系统管理员"));
}

// A competitor with one row in each of its lists and a brand of its agent; shared with
// the user when given.
void addCompetitor(QSqlDatabase db, const QString& id, const QString& sharedWith)
{
    // Every key is a letter plus the competitor's id: for "X" the share is sX, the product pX, the
    // agent aX. Two competitors therefore never collide, and a test can ask for one particular
    // row.
    exec(db, QStringLiteral("insert into Competitor (Competitor_ID, Competitor_Name) "
                            "values ('%1', 'name %1')")
                 .arg(id));
    // The insert names no columns, so its values must follow the table's own order: row key,
    // competitor, user. Without a user the competitor exists but is shared with nobody.
    if (!sharedWith.isEmpty())
        exec(db, QStringLiteral("insert into Competitor_Sale_Man_List values ('s%1', '%1', '%2')")
                     .arg(id, sharedWith));
    exec(db, QStringLiteral("insert into Competitor_Product (Competitor_Product_ID, "
                            "Competitor_ID, Competitor_Product_Name) values ('p%1', '%1', 'p')")
                 .arg(id));
    exec(db, QStringLiteral("insert into Competitor_Organ (Competitor_Organ_ID, Competitor_ID, "
                            "Competitor_Organ_Name) values ('o%1', '%1', 'o')")
                 .arg(id));
    exec(db, QStringLiteral("insert into Competitor_Agent (Competitor_Agent_ID, Competitor_ID, "
                            "Competitor_Agent_Name) values ('a%1', '%1', 'a')")
                 .arg(id));
    // A brand row is tied to the competitor only through its agent and product. It carries no
    // Competitor_ID here, which is why rowsOf() is not used for this table.
    exec(db, QStringLiteral("insert into Competitor_Agent_Product (Competitor_Agent_Product_ID, "
                            "Competitor_Agent_ID, Competitor_Product_ID) values ('b%1', 'a%1', "
                            "'p%1')")
                 .arg(id));
    exec(db, QStringLiteral("insert into Competitor_Activity (Competitor_Activity_ID, "
                            "Competitor_ID, Competitor_Activity_Title) values ('v%1', '%1', 't')")
                 .arg(id));
    exec(db, QStringLiteral("insert into Competitor_Document (Competitor_Document_ID, "
                            "Competitor_ID, Document_ID) values ('d%1', '%1', 'doc')")
                 .arg(id));
    exec(db, QStringLiteral("insert into Competitor_Develop (Competitor_Develop_ID, "
                            "Competitor_ID) values ('e%1', '%1')")
                 .arg(id));
    exec(db, QStringLiteral("insert into Competitor_CustList (Competitor_CustList_ID, "
                            "Competitor_ID) values ('c%1', '%1')")
                 .arg(id));
}

// Works for any table with a Competitor_ID column, the Competitor table itself included.
int rowsOf(QSqlDatabase db, const QString& table, const QString& competitor)
{
    return count(db, QStringLiteral("select count(*) from %1 where Competitor_ID = '%2'")
                         .arg(table, competitor));
}

} // namespace

// Drives CompetitorData without a window and checks the outcome twice: in its data sets and, by
// plain SQL, in the database behind them. Each test makes its own LocalClient, so it starts
// without competitors and adds those it needs. Where a save or deletion must be a single step, the
// service's applyCalls counter is compared before and after.
class TestCompetitorData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsShowWhatIsSharedWithTheViewer();
    void newCompetitorIsSharedWithEveryUser();
    void cancelledCompetitorSavesNothing();
    void sharingReplacesTheStoredRows();
    void deletionTakesNineTablesAndLeavesBrands();
};

void TestCompetitorData::initTestCase()
{
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
}

void TestCompetitorData::listsShowWhatIsSharedWithTheViewer()
{
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    addCompetitor(local.db(), "X", adminId(local.db()));
    // Y has the same rows as X but is shared with a different id, so a list that ignored sharing
    // would show two records instead of one.
    addCompetitor(local.db(), "Y", "someone else");
    CompetitorData data(*local.form);
    data.LoadData();
    QCOMPARE(data.competitors()->recordCount(), 1);
    QCOMPARE(data.currentCompetitorId(), QStringLiteral("X"));
    // The fixture gives each list one row per competitor; a single row belonging to X shows that
    // the list is both loaded and limited.
    for (int tab = 0; tab < CompetitorRules::TabCount; ++tab) {
        QVERIFY2(data.tabList(tab)->isActive(), qPrintable(CompetitorRules::tabDataSet(tab)));
        QCOMPARE(data.tabList(tab)->recordCount(), 1);
        QCOMPARE(data.tabList(tab)->text(u"Competitor_ID"), QStringLiteral("X"));
    }
    // Asking for another user's rows gives nothing: the viewer is the session's user.
    DataSet other;
    // Y is shared with exactly this id and has a product, so a row would come back if the argument
    // decided whose rows are read.
    local.form->OpenNamedQuery(other, "pmx_Competitor_Product", "User_Sale_Man_ID",
                               {QStringLiteral("someone else")});
    QCOMPARE(other.recordCount(), 0);
    // Filtering again with the same current competitor must not lose its row.
    data.FilterChildLists();
    QCOMPARE(data.tabList(0)->recordCount(), 1);
}

void TestCompetitorData::newCompetitorIsSharedWithEveryUser()
{
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    CompetitorData data(*local.form);
    data.LoadData();
    data.appendCompetitor();
    // The key is there as soon as the record is appended, before anything is saved, so the stored
    // share rows can be looked up by it afterwards.
    const QString id = data.currentCompetitorId();
    data.competitors()->setValue(u"Competitor_Name", QStringLiteral("对手甲"));
    DialogRecorder dialogs;
    // Loading may already have used the service, so only the difference counts. One more call
    // means that the competitor and its share rows went out together.
    const int calls = local.service->applyCalls;
    data.saveCompetitor(true);
    QCOMPARE(local.service->applyCalls, calls + 1);
    const int users = count(local.db(), "select count(*) from User_Sale_Man");
    // With a single user, sharing with everyone would look the same as sharing with the creator
    // alone.
    QVERIFY(users >= 2);
    QCOMPARE(rowsOf(local.db(), "Competitor_Sale_Man_List", id), users);
    // Not a row count: the query returns the column itself, and the field nobody filled in has to
    // read as 0.
    QCOMPARE(count(local.db(), "select Competitor_Force7 from Competitor"), 0);
    QCOMPARE(data.sharedUserIds(id).size(), users);
}

void TestCompetitorData::cancelledCompetitorSavesNothing()
{
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    CompetitorData data(*local.form);
    data.LoadData();
    data.appendCompetitor();
    // Appending also prepares share rows, so cancelling has to clear two data sets. Share rows
    // left pending would belong to a competitor that was never stored.
    data.cancelCompetitor();
    QVERIFY(!data.competitors()->hasChanges());
    QVERIFY(!data.shareList()->hasChanges());
    QCOMPARE(data.competitors()->recordCount(), 0);
    QCOMPARE(count(local.db(), "select count(*) from Competitor_Sale_Man_List"), 0);
}

void TestCompetitorData::sharingReplacesTheStoredRows()
{
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    const QString admin = adminId(local.db());
    addCompetitor(local.db(), "X", admin);
    CompetitorData data(*local.form);
    DialogRecorder dialogs;
    // LoadData() is not called here: saveShares() works from the id and the user list alone. The
    // administrator already has the row sX, yet it is not kept: two rows are stored and neither
    // has that key, so the old rows were removed and new ones written.
    data.saveShares("X", {admin, QStringLiteral("u2")});
    QCOMPARE(rowsOf(local.db(), "Competitor_Sale_Man_List", "X"), 2);
    QCOMPARE(count(local.db(), "select count(*) from Competitor_Sale_Man_List where "
                               "Competitor_Sale_Man_List_ID = 'sX'"),
             0);
    // An empty list is a valid choice and takes away every share; it does not mean "leave as it
    // is".
    data.saveShares("X", {});
    QCOMPARE(rowsOf(local.db(), "Competitor_Sale_Man_List", "X"), 0);
}

void TestCompetitorData::deletionTakesNineTablesAndLeavesBrands()
{
    rightsfixture::LocalClient local;
    QVERIFY(local.ok());
    addCompetitor(local.db(), "X", adminId(local.db()));
    // Y is the control: its rows in the same tables must survive the deletion of X.
    addCompetitor(local.db(), "Y", adminId(local.db()));
    CompetitorData data(*local.form);
    data.LoadData();
    // The deletion works on the current record, and with two competitors loaded the right one has
    // to be selected first.
    QVERIFY(data.competitors()->locate(u"Competitor_ID", "X"));
    const int calls = local.service->applyCalls;
    DialogRecorder dialogs;
    QVERIFY(data.deleteCurrentCompetitor());
    QCOMPARE(local.service->applyCalls, calls + 1);
    // Each table is checked for both competitors: 0 rows for X shows that the table was covered, 1
    // row for Y that the deletion was limited to one id.
    for (const QString& table : CompetitorRules::cascadeTables()) {
        QCOMPARE(rowsOf(local.db(), table, "X"), 0);
        QCOMPARE(rowsOf(local.db(), table, "Y"), 1);
    }
    // Both bX and bY remain, although the agent and the product that bX refers to were deleted
    // with X.
    QCOMPARE(count(local.db(), "select count(*) from Competitor_Agent_Product"), 2);
    QCOMPARE(data.competitors()->recordCount(), 1);
    // The record is gone from the loaded list too, and no deletion is left pending that a later
    // save would send again.
    QVERIFY(!data.competitors()->hasChanges());
}

KESTREL_CLIENT_TEST_MAIN(TestCompetitorData)
#include "tst_CompetitorData.moc"
