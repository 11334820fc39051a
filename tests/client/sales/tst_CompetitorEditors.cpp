// The competitor editors on a local client: a new agent starts with the "未确定" entries
// and saves with its brands in one call, its area follows the country and city chosen, an
// empty quote stores null, and the share editor narrows by department and keeps one copy
// of a user.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "RightsFixture.h"
#include "SalesFixture.h"

#include <AreaModuleRegistry.h>
#include <CompetitorData.h>
#include <CompetitorRules.h>
#include <DM_Goods.h>
#include <DataSet.h>
#include <DataSetModel.h>
#include <LQComboBox.h>
#include <LQDBGrid.h>
#include <Set_Competitor_Agent.h>
#include <Set_Competitor_Product.h>
#include <Set_Competitor_Share.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using kestrel::DataSet;
using rightsfixture::count;
using rightsfixture::scalar;

// Qt Test calls init before and cleanup after every test function and every data row, so each one
// has its own client and its own CompetitorData standing on competitor C1. The editors are built
// on that shared CompetitorData and edit in its data sets. A test therefore reads pending values
// through m_data->tabList and stored values by SQL on m_local->db().
class TestCompetitorEditors : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newAgentStartsUndecidedAndSaves();
    void agentStaysOpenOnRefusal();
    void flagsReadYesOrNo_data();
    void flagsReadYesOrNo();
    void agentAreaFollowsCountry();
    void emptyQuoteStoresNull();
    void shareByDepartment();

private:
    // CompetitorData is built on this client's form, so the client is declared first: members are
    // destroyed in reverse order, and m_data goes before the form it was given.
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    std::unique_ptr<CompetitorData> m_data;
};

void TestCompetitorEditors::initTestCase()
{
    // Registered once for the whole run, before the first init builds a client.
    AreaModuleRegistry::registerModule<TDM_GoodsForm>(QStringLiteral("DM_GoodsForm"));
}

void TestCompetitorEditors::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    m_local->form->LoadFieldCaptions();
    m_local->form->LoadTableCaptions();
    QSqlDatabase db = m_local->db();
    salesfixture::addGoods(db);
    salesfixture::addCompetitors(db, m_local->form->CurrentUserID);
    // These rows go in before LoadData. 广东 has two cities and 浙江 one, which is what
    // agentAreaFollowsCountry relies on when it counts the cities of the first province.
    salesfixture::exec(db, QStringLiteral("insert into Base_Cust_Area (Base_Cust_Area_ID, "
                                          "Base_Cust_Area_Country, Base_Cust_Area_Province, "
                                          "Base_Cust_Area_City) values "
                                          "('GZ', '中国', '广东', '广州'), ('SZ', '中国', '广东', "
                                          "'深圳'), ('HZ', '中国', '浙江', '杭州')"));
    m_data = std::make_unique<CompetitorData>(*m_local->form);
    m_data->LoadData();
    // The child lists are filtered for the current competitor, so C1 has to be located first.
    // Otherwise the tests would not be sure to find CP1, CP2 and AG1 in the tabs.
    QVERIFY(m_data->competitors()->locate(u"Competitor_ID", "C1"));
    m_data->FilterChildLists();
}

void TestCompetitorEditors::cleanup()
{
    // The data goes before the client because it was constructed on the client's form.
    m_data.reset();
    m_local.reset();
}

// Action code 0 opens the editor on a new record. The test fills in just the name and adds a
// brand, then checks what Confirm wrote by reading the database rather than the data sets.
void TestCompetitorEditors::newAgentStartsUndecidedAndSaves()
{
    TSet_Competitor_AgentForm agent(*m_data);
    agent.ActionCode = 0;
    // The action and the competitor are set before show, because once the window is shown the new
    // agent is already the current record of tab 2.
    agent.CompetitorID = "C1";
    agent.show();
    QCOMPARE(agent.countryBox()->currentText(), QStringLiteral("未确定"));
    QCOMPARE(agent.cityBox()->currentText(), QStringLiteral("未确定"));
    QCOMPARE(agent.lookupChoice("Competitor_Kind_ID")->currentText(), QStringLiteral("未确定"));
    qobject_cast<QLineEdit*>(agent.Fields.editor("Competitor_Agent_Name"))->setText("华东代理");

    // A brand copied from a product of the competitor; the same one twice is one brand.
    DataSet* products = m_data->tabList(0);
    // addAgentBrand copies from the record it is handed, here the current one of the product list,
    // so CP1 must be located first. The agent's key is read before anything is stored, and the
    // same key finds the saved brand below.
    QVERIFY(products->locate(u"Competitor_Product_ID", "CP1"));
    const QString agentId = m_data->tabList(2)->text(u"Competitor_Agent_ID");
    QVERIFY(m_data->addAgentBrand(agentId, products->currentRecord()));
    QVERIFY(!m_data->addAgentBrand(agentId, products->currentRecord()));

    // The recorder must exist before Confirm so that a refusal lands in it. If the check fails,
    // the recorded texts are printed as the reason.
    DialogRecorder dialogs;
    agent.Confirm();
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.allTexts().join('\n')));
    QVERIFY(agent.Saved);
    QCOMPARE(scalar(m_local->db(), "select Base_Cust_Area_City from Competitor_Agent where "
                                   "Competitor_Agent_Name = '华东代理'")
                 .toString(),
             QStringLiteral("未确定"));
    // One row although addAgentBrand was called twice: the second call returned false and left
    // nothing extra to save.
    QCOMPARE(count(m_local->db(), "select count(*) from Competitor_Agent_Product where "
                                  "Competitor_Agent_ID = '" +
                                      agentId + "'"),
             1);
    QCOMPARE(scalar(m_local->db(), "select Competitor_Product_Name from Competitor_Agent_Product "
                                   "where Competitor_Agent_ID = '" +
                                       agentId + "'")
                 .toString(),
             QStringLiteral("高强螺栓"));
}

// A trigger makes the brand insert fail in the middle of a save. The window must stay open with
// its input and leave nothing stored, and the same window must then save once the trigger is gone.
void TestCompetitorEditors::agentStaysOpenOnRefusal()
{
    QSqlDatabase db = m_local->db();
    // SQLite's raise(abort) fails the insert with an error. The agent row depends on the same
    // save, so its count has to stay at 1, the agent that was there before.
    salesfixture::exec(db, "create trigger refuse_brand before insert on "
                           "Competitor_Agent_Product begin select raise(abort, 'refused'); end");
    TSet_Competitor_AgentForm agent(*m_data);
    agent.ActionCode = 0;
    agent.CompetitorID = "C1";
    agent.show();
    auto* name = qobject_cast<QLineEdit*>(agent.Fields.editor("Competitor_Agent_Name"));
    name->setText("华东代理");
    DataSet* products = m_data->tabList(0);
    QVERIFY(products->locate(u"Competitor_Product_ID", "CP1"));
    const QString agentId = m_data->tabList(2)->text(u"Competitor_Agent_ID");
    QVERIFY(m_data->addAgentBrand(agentId, products->currentRecord()));

    DialogRecorder dialogs;
    // Clicking the button runs the whole path including the closing of the window, which isVisible
    // then observes.
    agent.okButton()->click();
    QVERIFY(agent.isVisible());
    QCOMPARE(dialogs.texts(DialogKind::Error).size(), 1);
    QCOMPARE(name->text(), QStringLiteral("华东代理"));
    // One call: the agent is not stored without its brand.
    QCOMPARE(count(db, "select count(*) from Competitor_Agent"), 1);

    salesfixture::exec(db, "drop trigger refuse_brand");
    // Nothing is entered again before the second click. The pending agent and its brand must have
    // survived the refusal, so the agents go from 1 to 2 and the new one has one brand.
    agent.okButton()->click();
    QVERIFY(!agent.isVisible());
    QVERIFY(agent.Saved);
    QCOMPARE(count(db, "select count(*) from Competitor_Agent"), 2);
    QCOMPARE(count(db, "select count(*) from Competitor_Agent_Product where "
                       "Competitor_Agent_ID = '" + agentId + "'"),
             1);
}

void TestCompetitorEditors::flagsReadYesOrNo_data()
{
    QTest::addColumn<int>("tab"); // -1 the competitors
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("shown");
    // The flag values of CP1 and CP2 come from the fixture, while those of AG1 and C1 are set by
    // the test itself before it reads them.
    QTest::newRow("main product") << 0 << "CP1" << "Competitor_Product_IsMain" << "是";
    QTest::newRow("other product") << 0 << "CP2" << "Competitor_Product_IsMain" << "否";
    QTest::newRow("general agent") << 2 << "AG1" << "Competitor_Agent_Ismain" << "是";
    QTest::newRow("region") << -1 << "C1" << "Competitor_Force3" << "否";
}

void TestCompetitorEditors::flagsReadYesOrNo()
{
    QFETCH(int, tab);
    QFETCH(QString, key);
    QFETCH(QString, flag);
    QFETCH(QString, shown);
    // These updates go straight to the database, past the lists already loaded. RefreshData
    // fetches them, after which the competitor is located and the child lists are filtered again.
    salesfixture::exec(m_local->db(), "update Competitor_Agent set Competitor_Agent_Ismain = 1");
    salesfixture::exec(m_local->db(), "update Competitor set Competitor_Force3 = 0");
    m_data->RefreshData();
    QVERIFY(m_data->competitors()->locate(u"Competitor_ID", "C1"));
    m_data->FilterChildLists();
    // A negative tab selects the competitor list with its own key, and any other value selects
    // that tab's list and key. The region row, for example, looks for C1 by Competitor_ID.
    DataSet* list = tab < 0 ? m_data->competitors() : m_data->tabList(tab);
    const QString keyField = tab < 0 ? QStringLiteral("Competitor_ID")
                                     : CompetitorRules::tabKey(tab);
    QVERIFY(list->locate(keyField, key));
    kestrel::DataSetModel model(list);
    // The record number serves directly as the model row. The text is read through the model
    // because the flag is stored as a number and turned into 是 or 否 for display.
    const QModelIndex cell = model.index(list->recNo(), list->indexOf(flag));
    QCOMPARE(model.data(cell, Qt::DisplayRole).toString(), shown);
}

void TestCompetitorEditors::agentAreaFollowsCountry()
{
    // Action code 1 edits the current record, so AG1 is located before the window is shown.
    QVERIFY(m_data->tabList(2)->locate(u"Competitor_Agent_ID", "AG1"));
    TSet_Competitor_AgentForm agent(*m_data);
    agent.ActionCode = 1;
    agent.CompetitorID = "C1";
    agent.show();
    agent.countryBox()->setCurrentText("中国");
    // The first province, its cities, no city yet and no area stored.
    QCOMPARE(agent.provinceBox()->currentText(), QStringLiteral("广东"));
    // Two cities, 广州 and 深圳. 杭州 belongs to 浙江 and must not be offered.
    QCOMPARE(agent.cityBox()->count(), 2);
    QCOMPARE(agent.cityBox()->currentIndex(), -1);
    QVERIFY(m_data->tabList(2)->isNull(u"Base_Cust_Area_ID"));
    // The other choices are filled in so that the missing city is what Confirm reports.
    for (const char* field : {"Competitor_Kind_ID", "Competitor_Agent_Ability_ID",
                              "Competitor_Agent_ExperienceID", "Base_Cust_Region_ID"})
        agent.lookupChoice(field)->setCurrentText("未确定");
    DialogRecorder dialogs;
    agent.Confirm();
    // value(0) yields an empty string when no dialog was recorded, so a missing message fails the
    // comparison instead of reading past the list.
    QCOMPARE(dialogs.texts(DialogKind::Information).value(0), QStringLiteral("请选择 城市 ！"));
    agent.cityBox()->setCurrentText("深圳");
    QCOMPARE(m_data->tabList(2)->text(u"Base_Cust_Area_ID"), QStringLiteral("SZ"));
    // The chosen area is already in the data set at this point, so reject has to take the change
    // back.
    agent.reject();
    QVERIFY(!m_data->tabList(2)->hasChanges());
}

// A product saved without a quote must leave a database null, not a zero or an empty text. A
// second editor then tries the same name under the same competitor.
void TestCompetitorEditors::emptyQuoteStoresNull()
{
    TSet_Competitor_ProductForm editor(*m_data);
    editor.ActionCode = 0;
    editor.CompetitorID = "C1";
    editor.show();
    qobject_cast<QLineEdit*>(editor.Fields.editor("Competitor_Product_Name"))->setText("新产品");
    // The type is required too, so it is chosen here to let Confirm get as far as saving.
    editor.lookupChoice("Product_Type_ID")->setCurrentText("AB");
    DialogRecorder dialogs;
    editor.Confirm();
    QVERIFY2(editor.Saved, qPrintable(dialogs.allTexts().join('\n')));
    QVERIFY(scalar(m_local->db(), "select Competitor_Product_Quote from Competitor_Product where "
                                  "Competitor_Product_Name = '新产品'")
                .isNull());
    // The same name again under the same competitor is refused.
    TSet_Competitor_ProductForm again(*m_data);
    again.ActionCode = 0;
    again.CompetitorID = "C1";
    again.show();
    qobject_cast<QLineEdit*>(again.Fields.editor("Competitor_Product_Name"))->setText("新产品");
    again.lookupChoice("Product_Type_ID")->setCurrentText("AB");
    again.Confirm();
    // The recorder is the one from the first save, so this also requires that the first Confirm
    // showed no information message.
    QCOMPARE(dialogs.texts(DialogKind::Information).value(0),
             QStringLiteral("'新产品'已经存在！请检查。"));
    again.reject();
}

void TestCompetitorEditors::shareByDepartment()
{
    QSqlDatabase db = m_local->db();
    salesfixture::exec(db, "insert into User_Department (User_Department_ID, "
                           "User_Department_Name) values ('D2', '销售部')");
    salesfixture::exec(db, "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, "
                           "User_Department_ID, User_Sale_Man_Sex, User_Sale_Man_IfDepartment_Mgr) "
                           "values ('U3', '张三', 'D2', '男', 0)");
    // The department and the user were inserted after init had loaded the lookups, so both are
    // reopened before the editor reads them.
    for (const char* name : {"pmx_User_Department", "pmx_User_Sale_Man"})
        m_local->form->ReopenDataSet(*m_data->lookup(name));
    TSet_Competitor_ShareForm share(*m_data);
    share.ActionCode = 0;
    share.CompetitorID = "C1";
    share.show();
    QCOMPARE(share.sharedUsers().recordCount(), 1); // the administrator, as stored
    share.departmentBox()->setCurrentText("销售部");
    QCOMPARE(share.availableUsers().recordCount(), 1);
    // The second click tries to add 张三 again. The shared list ends at 2, the administrator and U3,
    // and the same two rows are stored.
    share.suiButton4Click();
    share.suiButton4Click();
    QCOMPARE(share.sharedUsers().recordCount(), 2);
    DialogRecorder dialogs;
    share.Confirm();
    QVERIFY(share.Saved);
    QCOMPARE(count(db, "select count(*) from Competitor_Sale_Man_List where Competitor_ID = 'C1'"),
             2);
    QCOMPARE(count(db, "select count(*) from Competitor_Sale_Man_List where User_Sale_Man_ID = "
                       "'U3'"),
             1);
}

KESTREL_CLIENT_TEST_MAIN(TestCompetitorEditors)
#include "tst_CompetitorEditors.moc"
