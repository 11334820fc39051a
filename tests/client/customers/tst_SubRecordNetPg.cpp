// A salesman's sub-records through the application server on PostgreSQL, as a member of an
// ordinary rights group (every 资料编辑 box, no review box): a contact record with its
// numbered expense sheet and the customer's last contact in one update call; an
// opportunity with a quote and its lines, and its delete taking them all.
#include "BaseDataFixture.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TestInstallation.h"
#include "TestPgCluster.h"

#include <CustomersWindows.h>
#include <DM_Client.h>
#include <DM_CustManage.h>
#include <DataSet.h>
#include <LQDateEdit.h>
#include <Set_Cust_Keep.h>
#include <Set_Cust_SaleWren.h>
#include <Set_Cust_SaleWren_QuoteMe.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <QUuid>

using kestrel::DataSet;

// Drives the contact record editor and the opportunity editor as a logged-in salesman, then reads
// the tables by SQL to see what arrived. The set-up builds one installation in server mode and
// seeds a customer, lookup rows and a product that both tests share. Each test logs in anew, opens
// the module's data sets, places the customer set on N1, hands the sets to an editor and clicks
// its buttons. An editor that closes counts as a successful save; one that stays open fails the
// test with the recorded dialog texts.
class TestSubRecordNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void contactRecordWithSheet();
    void opportunityWithQuote();

private:
    QSqlDatabase db() const { return m_site->db(); }
    // Every call makes a new login that the caller owns. The tests declare their editors after it,
    // so the editors are destroyed before the client whose module they refer to.
    std::unique_ptr<TDM_ClientForm> salesman() { return m_site->login(rightsprofiles::salesman()); }
    int rows(const QString& sql) { return basedatafixture::value(db(), sql).toInt(); }

    // Null until initTestCase has run, so the helpers above cannot be used earlier. It has to
    // outlive every client made from it.
    std::unique_ptr<TestInstallation> m_site;
    // The salesman's user id in this installation. It owns the seeded customer and is expected
    // again as the owner of the saved expense sheet.
    QString kSales;
};

void TestSubRecordNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    RegisterCustomersWindows();
    m_site = TestInstallation::make(TestInstallation::Mode::Server);
    // The && order matters: profiles are made only in an installation that came up, and either
    // failure prints the installation's error. The user id below is looked up after this step.
    QVERIFY2(m_site->ok() && m_site->makeProfiles(), qPrintable(m_site->error()));
    kSales = m_site->userId(rightsprofiles::salesman().user);
    QSqlDatabase d = db();
    // The customer belongs to the salesman who logs in later. Its last contact is set to a fixed
    // early time so that a newly saved contact record has something to move forward.
    QVERIFY(basedatafixture::exec(d,
                                  "insert into Customers (Cust_ID, Cust_Name, "
                                  "User_Sale_Man_ID, Cust_LastTime) values ('N1', 'N1公司', ?, "
                                  "'2026-01-01 08:00:00')",
                                  {kSales}));
    // The tests pick these lookup rows by their exact names. QComboBox::findText returns -1 for a
    // name that is not listed, and index -1 clears the choice, so a changed name here must be
    // changed in the tests too.
    QVERIFY(basedatafixture::exec(d, "insert into Cust_Expenses_Type (Cust_Expenses_Type_ID, "
                                     "Cust_Expenses_Type_Name) values ('TX1', '测试交通费')"));
    QVERIFY(basedatafixture::exec(d, "insert into Cust_Fashion (Cust_Fashion_ID, "
                                     "Cust_Fashion_Name) values ('FX1', '测试上门')"));
    QVERIFY(basedatafixture::exec(d, "insert into Cust_FashNature (Cust_FashNature_ID, "
                                     "Cust_FashNature_Name) values ('NX1', '测试对方联系')"));
    QVERIFY(basedatafixture::exec(d, "insert into Cust_SaleWren_Rate (Cust_SaleWren_Rate_ID, "
                                     "Cust_SaleWren_Rate_Name) values ('RT1', '测试高')"));
    QVERIFY(basedatafixture::exec(d, "insert into Cust_SaleWren_State (Cust_SaleWren_State_ID, "
                                     "Cust_SaleWren_State_Name) values ('ST1', '测试洽谈')"));
    QVERIFY(basedatafixture::exec(d, "insert into Product_Type (Product_Type_ID, "
                                     "Product_Type_ParentID, Product_Type_Name) values ('PT1', '', "
                                     "'测试类')"));
    // The price feeds the expected quote amount: 2 pieces at 1200 give 2400. The product type it
    // refers to is inserted first.
    QVERIFY(basedatafixture::exec(d, "insert into Product (Product_ID, Product_Type_ID, "
                                     "Product_Name, Product_Unit, Sale_Standard_Price) values "
                                     "('P1', 'PT1', '测试打印机', '台', 1200)"));
}

void TestSubRecordNet::cleanupTestCase()
{
    m_site.reset();
}

void TestSubRecordNet::contactRecordWithSheet()
{
    // Declared before the client, so it is still recording while the client is being destroyed.
    DialogRecorder dialogs;
    auto client = salesman();
    QVERIFY(client);
    auto* module = client->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    QVERIFY(module);
    DataSet& customers = module->set(TDM_CustManageForm::customerListName());
    client->OpenDataSetForUser(customers, true);
    // The editor receives the customer set and no customer id, so the set's current row has to be
    // N1 before the editor is shown.
    QVERIFY(customers.locate(u"Cust_ID", "N1"));
    DataSet& records = module->set("pmx_Cust_Keep");
    client->OpenDataSetForUser(records, true);
    DataSet& contacts = module->set("pmx_Cust_Bond_Man");
    client->OpenDataSetForUser(contacts, true);

    TSet_Cust_KeepForm editor(*module);
    editor.ActionCode = 0;
    // The editor gets only addresses of sets reached through the module. They are all assigned
    // before show().
    editor.CustomerData = &customers;
    editor.KeepData = &records;
    editor.ContactData = &contacts;
    editor.show();
    editor.fashionChoice()->setCurrentIndex(editor.fashionChoice()->findText("测试上门"));
    editor.natureChoice()->setCurrentIndex(editor.natureChoice()->findText("测试对方联系"));
    editor.contentEdit()->setPlainText("拜访");
    // Amount and type go together: for a new record expenseSheetAction gives Create for a positive
    // amount with a type, but None for amount 0 or an empty type.
    editor.moneyEdit()->setText("12");
    editor.typeChoice()->setCurrentIndex(editor.typeChoice()->findText("测试交通费"));
    editor.okButton()->click();
    QVERIFY2(!editor.isVisible(), qPrintable(dialogs.allTexts().join('|')));

    // The sheet number is read from the saved contact record, not from the editor, so the check
    // also covers the link between the record and its sheet.
    const QString number =
        basedatafixture::value(db(),
                               "select Cust_Expenses_ID from Cust_Keep where Cust_Keep_ID = ?",
                               {editor.SavedKeepID})
            .toString();
    // A record saved without a sheet would give an empty text here and fail as well.
    QVERIFY2(number.startsWith("FY"), qPrintable(number));
    QCOMPARE(rows("select count(*) from Cust_Expenses where Cust_Expenses_ID = '" + number +
                  "' and Cust_Expenses_Sum_Money = 12 and User_Sale_Man_ID = '" + kSales + "'"),
             1);
    // This compares texts. Year-first dates with zero-padded parts sort in time order, so a
    // greater text means a later contact.
    QVERIFY(basedatafixture::value(db(), "select Cust_LastTime from Customers where Cust_ID = 'N1'")
                .toString() > QString("2026-01-01 08:00:00"));
}

void TestSubRecordNet::opportunityWithQuote()
{
    DialogRecorder dialogs;
    auto client = salesman();
    QVERIFY(client);
    auto* module = client->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    QVERIFY(module);
    DataSet& customers = module->set(TDM_CustManageForm::customerListName());
    client->OpenDataSetForUser(customers, true);
    QVERIFY(customers.locate(u"Cust_ID", "N1"));
    DataSet& opportunities = module->set("pmx_Cust_SaleWren");
    client->OpenDataSetForUser(opportunities, true);
    DataSet& records = module->set("pmx_Cust_Keep");
    client->OpenDataSetForUser(records, true);

    TSet_Cust_SaleWrenForm editor(*module);
    editor.ActionCode = 0;
    editor.OpportunityData = &opportunities;
    editor.CustomerData = &customers;
    editor.KeepData = &records;
    editor.ContactData = &module->set("pmx_Cust_Bond_Man");
    // These two sets are used twice: the opportunity editor holds them, and the quote editor below
    // gets the same pointers, so both work on the same quote and lines.
    editor.QuoteMeData = module->addDataSet("pmx_Cust_SaleWren_QuoteMe");
    editor.QuoteMeGoodsData = module->addDataSet("pmx_Cust_SaleWren_QuoteMeGoods");
    editor.QuoteOtherData = module->addDataSet("pmx_Cust_SaleWren_QuoteOther");
    editor.QuoteOtherGoodsData = module->addDataSet("pmx_Cust_SaleWren_QuoteOtherGoods");
    editor.show();
    editor.rateChoice()->setCurrentIndex(editor.rateChoice()->findText("测试高"));
    editor.stateChoice()->setCurrentIndex(editor.stateChoice()->findText("测试洽谈"));
    editor.bargainDateEdit()->setDateValue(QDate(2027, 3, 1));
    editor.applyButton()->click();
    // Apply saves and leaves the editor open. The lower pages being enabled is taken as the sign
    // that the opportunity now exists, which the quote needs as its parent.
    QVERIFY2(editor.lowerPages()->isEnabled(), qPrintable(dialogs.allTexts().join('|')));
    // Read after Apply, when the set stands on the new opportunity. All later checks use this id.
    const QString id = opportunities.text(u"Cust_SaleWren_ID");

    // The quote's lines reach the server through their opportunity's owner.
    TSet_Cust_SaleWren_QuoteMeForm quote(*module);
    quote.ActionCode = 0;
    quote.OpportunityData = &opportunities;
    quote.CustomerData = &customers;
    quote.QuoteData = editor.QuoteMeData;
    quote.LinesData = editor.QuoteMeGoodsData;
    quote.show();
    DataSet products;
    client->OpenNamedQuery(products, "pmx_Product");
    QVERIFY(quote.addLine(products));
    // The quantity goes in through the data set, between edit() and post(). The test never writes
    // the amount, so the 2400 checked below has to come from the line calculation: 1200 x 2 at
    // full price.
    quote.LinesData->edit();
    quote.LinesData->setValue(quote.quantityField(), 2);
    quote.LinesData->post();
    quote.okButton()->click();
    QVERIFY2(!quote.isVisible(), qPrintable(dialogs.allTexts().join('|')));
    QCOMPARE(rows("select count(*) from Cust_SaleWren_QuoteMeGoods where Cust_SaleWren_ID = '" +
                  id + "' and Cust_SaleWren_QuoteMe_Money = 2400"),
             1);
    editor.okButton()->click();
    QVERIFY2(!editor.isVisible(), qPrintable(dialogs.allTexts().join('|')));

    // The row is located again before deleting because DeleteOpportunity is given only the set,
    // and the editors have worked with that set since the id was read.
    QVERIFY(opportunities.locate(u"Cust_SaleWren_ID", id));
    QVERIFY(module->DeleteOpportunity(opportunities));
    QCOMPARE(rows("select count(*) from Cust_SaleWren where Cust_SaleWren_ID = '" + id + "'"), 0);
    QCOMPARE(
        rows("select count(*) from Cust_SaleWren_QuoteMe where Cust_SaleWren_ID = '" + id + "'"),
        0);
    // The lines carry the opportunity's id themselves, so lines left behind without their quote
    // would still be counted here.
    QCOMPARE(rows("select count(*) from Cust_SaleWren_QuoteMeGoods where Cust_SaleWren_ID = '" +
                  id + "'"),
             0);
}

KESTREL_CLIENT_TEST_MAIN(TestSubRecordNet)
#include "tst_SubRecordNetPg.moc"
