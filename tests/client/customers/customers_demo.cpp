// The customer window, the customer editor and the sub-record editors as PNG files (run under Xvfb); not a test.

#include "DemoShots.h"
#include "RightsFixture.h"

#include <CustAssign.h>
#include <CustBandMan.h>
#include <ConditionRows.h>
#include <CustManage.h>
#include <CustQuery.h>
#include <CustomerTabs.h>
#include <CustomersWindows.h>
#include <DM_CustManage.h>
#include <KestrelApplication.h>
#include <Set_Cust_Keep.h>
#include <Set_Cust_SaleWren.h>
#include <Set_Cust_SaleWren_QuoteMe.h>
#include <Set_Cust_Service.h>
#include <Set_Cust_Share.h>
#include <Set_Customer.h>

#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>

// Takes the pictures one after another from a single sample database that grows along the way.
// Each form is opened after the rows it needs are written, so blocks cannot be moved freely. It
// returns 1 when the local client cannot be set up.
int main(int argc, char** argv)
{
    KestrelApplication app(argc, argv);
    const QDir out = demo::outputFolder(argc, argv);
    // Comes before the client is built, and the customer module is looked up by name further down.
    RegisterCustomersWindows();
    rightsfixture::LocalClient local;
    if (!local.ok())
        return 1;
    QSqlDatabase db = local.db();
    // Already a complete SQL literal with its quotes, so the placeholders that take it stand bare
    // in the statements below.
    const QString me = rightsfixture::quoted(local.form->CurrentUserID);
    QSqlQuery q(db);
    q.exec("insert into Base_Cust_Rate (Base_Cust_Rate_ID, Base_Cust_Rate_Name) values "
           "('R-A', '重点客户'), ('R-B', '一般客户')");
    const QStringList names{"杭州华联贸易有限公司", "宁波东方机电", "上海申达物流",
                            "苏州园林设计院"};
    // The number i + 1 goes into keys, phones and dates: C1 is dated 2026-12-01 and C4 2026-12-04.
    // The dates have a fixed zero before it, so the list must stay below ten names. The first arg
    // fills every %1, and the second fills %2 to %4 in one pass, so a percent sign in a name would
    // not be taken for a placeholder. Even values of i get R-A, odd ones R-B.
    for (int i = 0; i < names.size(); ++i) {
        q.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Phone, Cust_Mail, "
                              "User_Sale_Man_ID, Base_Cust_Rate_ID, Cust_LastTime, Cust_RegTime, "
                              "Cust_Address) values ('C%1', '%2', '0571-8888%1,1380000000%1', "
                              "'info%1@example.cn', %3, '%4', '2026-12-0%1 10:00:00', "
                              "'2026-01-0%1', '浙江省杭州市')")
                   .arg(i + 1)
                   .arg(names[i], me, i % 2 ? "R-B" : "R-A"));
        // All four contact records go to C1, dated 2026-12-11 to 2026-12-14, so one customer has
        // several lines in his tab while the others have none.
        q.exec(QStringLiteral("insert into Cust_Keep (Cust_Keep_ID, Cust_ID, User_Sale_Man_ID, "
                              "Cust_Keep_TrackDate, Cust_Keep_Content) values ('K%1', 'C1', %2, "
                              "'2026-12-1%1', '电话回访，确认第%1批货物到达')")
                   .arg(i + 1)
                   .arg(me));
    }
    local.form->LoadTableCaptions();
    local.form->LoadFieldCaptions();

    QMainWindow main;
    QMdiArea* area = demo::deskFrame(main);
    main.resize(1200, 800);
    // addSubWindow puts the form under the sub-window, so Qt deletes it together with the main
    // window. That one is declared after local and is therefore destroyed before the client the
    // form uses.
    auto* window = new TCustManageForm(local.form.get());
    QMdiSubWindow* sub = area->addSubWindow(window);
    sub->resize(1150, 700);
    window->show();
    main.show();
    // Lets the pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    demo::save(&main, out, QStringLiteral("customers_window"));
    // Products and orders are written only after the first picture, which therefore shows the
    // customers without any sales.
    q.exec("insert into Product_Type (Product_Type_ID, Product_Type_ParentID, Product_Type_Name) "
           "values ('PT', '0', '办公用品')");
    q.exec("insert into Product (Product_ID, Product_Type_ID, Product_Name) values "
           "('P1', 'PT', '办公桌'), ('P2', 'PT', '台灯')");
    // Both orders belong to C1 and to the signed-in user. The single arg fills both occurrences of
    // %1.
    q.exec(QStringLiteral("insert into Sale_Order (Sale_Order_ID, Cust_ID, User_Sale_Man_ID, "
                          "Sale_Order_Date, Sale_Order_Sum_Money, Sale_Order_MadeMan) values "
                          "('XS001', 'C1', %1, '2026-12-01', 1200, '张三'), "
                          "('XS002', 'C1', %1, '2026-12-05', 300, '张三')")
               .arg(me));
    q.exec("insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_ID, "
           "Product_Name) values ('D1', 'XS001', 'P1', '办公桌'), ('D2', 'XS001', 'P2', '台灯'), "
           "('D3', 'XS002', 'P2', '台灯')");
    // The window read its data before the orders were written, so it has to read again before its
    // sales tab is shown.
    window->RefreshData();
    window->tabs()->setCurrentIndex(3);
    QApplication::processEvents();
    demo::save(&main, out, QStringLiteral("customers_window_sales"));
    window->tabs()->setCurrentIndex(0);

    // The dialogs below work on this module, and the data sets taken from it by name are shared
    // among them.
    auto* module = local.form->findAreaModule<TDM_CustManageForm>("DM_CustManageForm");
    // The window is the parent, but the editor lives on the stack. It is declared later and so
    // destroyed first, which keeps the parent from deleting it. The other dialogs below depend on
    // the same order.
    TSet_CustomerForm editor(*module, window);
    // The editor gets a pointer to the window's own data set, not a copy, so it stands on the
    // customer that is current in the window.
    editor.CustomerData = &window->Customers();
    editor.ActionCode = 1;
    editor.CustManageForm = window;
    demo::save(&editor, out, QStringLiteral("customers_editor"));
    // The dialog is left through its own Cancel button before the next one is opened on the same
    // customers.
    editor.cancelButton()->click();

    const QString group = local.form->CurrentRightGroupID;
    // Here the group is a plain string and needs the quotes in the statement, while the user
    // already has his. The row is written before the wizard is built.
    q.exec(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, Right_Module_ID, "
                          "User_Sale_Man_ID) values ('QR-ME', '%1', %2)")
               .arg(group, me));
    TCustAssignForm wizard(local.form.get());
    // A maximized window would not take the size set on the next line.
    wizard.setWindowState(Qt::WindowNoState);
    wizard.resize(1000, 700);
    wizard.sourceUserBox()->setCurrentText(local.form->CurrentUserName);
    for (int page = 0; page < 3; ++page) {
        // The pages are turned directly, without the wizard's own buttons. Page 1 needs its button
        // handler called first, so that its picture is taken after that step and not before it.
        wizard.pages()->setCurrentIndex(page);
        if (page == 1)
            wizard.SpeedButton2Click();
        demo::save(&wizard, out, QStringLiteral("customers_assign_page%1").arg(page));
    }

    q.exec(
        QStringLiteral("insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, User_Sale_Man_ID, "
                       "Cust_Bond_Man_Name, Cust_Bond_Man_Mobile, Cust_Bond_Man_Birthday) values "
                       "('B1', 'C1', %1, '王建国', '13800000001', '1978-12-18'), "
                       "('B2', 'C2', %1, '李秀英', '13900000002', '1985-03-02')")
            .arg(me));
    local.form->OpenLookupDataSets();
    // Fixed here, before the form is built, so that the picture does not depend on the screen of
    // the machine it runs on.
    local.form->ScreenWidth = 1280;
    TCustBandManForm finder(local.form.get());
    finder.resize(1150, 500);
    finder.show();
    finder.periodChoice()->setCurrentText(QStringLiteral("本周"));
    demo::save(&finder, out, QStringLiteral("customers_contacts"));
    // Opened once here and then handed to the contact record, opportunity and service dialogs, so
    // this must stay ahead of all three.
    kestrel::DataSet& contacts = module->set(QStringLiteral("pmx_Cust_Bond_Man"));
    local.form->OpenDataSetForUser(contacts, true);
    TSet_Cust_KeepForm keep(*module, window);
    keep.ActionCode = 0;
    keep.CustomerData = &window->Customers();
    keep.KeepData = &module->set(QStringLiteral("pmx_Cust_Keep"));
    keep.ContactData = &contacts;
    demo::save(&keep, out, QStringLiteral("customers_contact_record"));
    keep.cancelButton()->click();

    // The query window, wide and narrow, after a run on a name.
    for (const int width : {1280, 1000}) {
        // The width is set before the form is built, as it is meant to lay itself out for that
        // screen: 1280 goes with a window of 1150, and 1000 with one of 980. The form is local to
        // the loop, so the first is gone before the second is built. ScreenWidth stays at 1000 for
        // the dialogs that follow.
        local.form->ScreenWidth = width;
        TCustQueryForm query(local.form.get());
        query.resize(width == 1000 ? 980 : 1150, 620);
        query.show();
        // Of the four sample names only that of C1 contains this text.
        query.conditionRows()->valueBox(0)->setEditText(QStringLiteral("杭州"));
        query.QueryClick();
        demo::save(&query, out, QStringLiteral("customers_query_%1").arg(width));
    }

    // This dialog is told its customer by key and needs no data set from the window.
    TSet_Cust_ShareForm share(*module, window);
    share.CustID = QStringLiteral("C1");
    demo::save(&share, out, QStringLiteral("customers_share"));
    share.cancelButton()->click();

    // The start of a chain of keys: opportunity W1 belongs to C1, quote Q1 belongs to W1, and the
    // goods lines G1 and G2 carry both Q1 and W1.
    q.exec(QStringLiteral("insert into Cust_SaleWren (Cust_SaleWren_ID, Cust_ID, User_Sale_Man_ID, "
                          "Cust_SaleWren_Name, Cust_SaleWren_Date, Cust_SaleWren_Odds) values "
                          "('W1', 'C1', %1, '仓储系统升级', '2026-12-01', 60)")
               .arg(me));
    q.exec("insert into Cust_SaleWren_QuoteMe (Cust_SaleWren_QuoteMe_ID, Cust_SaleWren_ID, "
           "Cust_SaleWren_QuoteMe_Name, Cust_SaleWren_QuoteMe_Date) values "
           "('Q1', 'W1', '首次报价', '2026-12-05')");
    q.exec("insert into Product_Type (Product_Type_ID, Product_Type_ParentID, Product_Type_Name) "
           "values ('PT1', '', '办公设备')");
    q.exec("insert into Product (Product_ID, Product_Type_ID, Product_Name, Product_Unit, "
           "Sale_Standard_Price) values ('P1', 'PT1', '激光打印机', '台', 2680), "
           "('P2', 'PT1', '扫描仪', '台', 1350)");
    // The amounts are price times quantity times discount in percent: 2680 × 4 × 95 / 100 = 10184
    // and 1350 × 2 × 100 / 100 = 2700. Whoever changes one figure has to change the amount as
    // well.
    q.exec("insert into Cust_SaleWren_QuoteMeGoods (Cust_SaleWren_QuoteMeGoods_ID, "
           "Cust_SaleWren_QuoteMe_ID, Cust_SaleWren_ID, Product_ID, Product_Price, "
           "Cust_SaleWren_QuoteMe_Agio, Cust_SaleWren_QuoteMe_Num, Cust_SaleWren_QuoteMe_Money) "
           "values ('G1', 'Q1', 'W1', 'P1', 2680, 95, 4, 10184), "
           "('G2', 'Q1', 'W1', 'P2', 1350, 100, 2, 2700)");
    kestrel::DataSet& opportunities = module->set(QStringLiteral("pmx_Cust_SaleWren"));
    // The opportunity was inserted by a separate query, so the set must be read again before W1
    // can be found in it.
    local.form->ReopenDataSet(opportunities);
    // The window shows the current customer's opportunities only.
    window->Customers().locate(u"Cust_ID", QStringLiteral("C1"));
    // Events raised by the change of customer are handled before W1 is located, so that nothing
    // they reload moves the set off that record afterwards.
    QApplication::processEvents();
    opportunities.locate(u"Cust_SaleWren_ID", QStringLiteral("W1"));
    TSet_Cust_SaleWrenForm opportunity(*module, window);
    opportunity.ActionCode = 1;
    opportunity.OpportunityData = &opportunities;
    opportunity.CustomerData = &window->Customers();
    opportunity.KeepData = &module->set(QStringLiteral("pmx_Cust_Keep"));
    opportunity.ContactData = &contacts;
    // The quote sets, own and other, each come as a pair of heads and goods lines. The quote
    // dialog below borrows the first pair.
    opportunity.QuoteMeData = module->addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteMe"));
    opportunity.QuoteMeGoodsData = module->addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteMeGoods"));
    opportunity.QuoteOtherData = module->addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteOther"));
    opportunity.QuoteOtherGoodsData =
        module->addDataSet(QStringLiteral("pmx_Cust_SaleWren_QuoteOtherGoods"));
    demo::save(&opportunity, out, QStringLiteral("customers_opportunity"));
    TSet_Cust_SaleWren_QuoteMeForm quote(*module, &opportunity);
    quote.ActionCode = 1;
    quote.OpportunityData = &opportunities;
    quote.CustomerData = &window->Customers();
    // Quote and lines are the very sets the opportunity dialog holds, so that dialog has to stay
    // open until the quote has been cancelled.
    quote.QuoteData = opportunity.QuoteMeData;
    quote.LinesData = opportunity.QuoteMeGoodsData;
    demo::save(&quote, out, QStringLiteral("customers_quote"));
    // The inner dialog is closed first, then the one it was opened from.
    quote.cancelButton()->click();
    opportunity.cancelButton()->click();

    kestrel::DataSet& services = module->set(QStringLiteral("pmx_Cust_Service"));
    // Filled before the dialog receives it, in the same way as the contacts above.
    local.form->OpenDataSetForUser(services, true);
    TSet_Cust_ServiceForm service(*module, window);
    service.ActionCode = 0;
    service.CustomerData = &window->Customers();
    service.ServiceData = &services;
    service.ContactData = &contacts;
    service.FilesData = module->addDataSet(QStringLiteral("pmx_Cust_Service_Files"));
    demo::save(&service, out, QStringLiteral("customers_service"));
    service.cancelButton()->click();
    return 0;
}
