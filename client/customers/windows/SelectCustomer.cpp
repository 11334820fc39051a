/*
 * Provides two ready-made pickers, for customers and for sales opportunities, on top of
 * TListPickerForm. Each constructor sets the search field and columns and copies the module's
 * rows; the static Select function runs the form and reads the picked values. Both run through
 * runPicker(), so one hook serves them both.
 */
#include "SelectCustomer.h"

#include "DM_CustManage.h"

#include <CustomCaptions.h>
#include <DM_Client.h>

namespace {

// The hook takes the place of exec() and gets the form unshown. It has to bring about SaveData()
// itself, or Picked stays false and the run counts as cancelled.
bool runPicker(TListPickerForm& picker)
{
    if (TSelectCustomerForm::runHook)
        TSelectCustomerForm::runHook(&picker);
    else
        picker.exec();
    return picker.Picked;
}

QList<GridColumn> opportunityColumns()
{
    const QList<QPair<const char*, const char*>> list{
        {"Cust_SaleWren_Name", "标题"},          {"Cust_SaleWren_Rate_Name", "机会等级"},
        {"Cust_SaleWren_State_Name", "机会状态"}, {"Cust_SaleWren_Date", "录入时间"},
        {"Cust_SaleWren_BargainDate", "预计成交时间"},
        {"Cust_SaleWren_BargainMoney", "预计成交金额"},
        {"User_Sale_Man_Name", "跟进人"},         {"Cust_SaleWren_Odds", "成交率"},
        {"Cust_SaleWren_Complete", "是否已完成"},  {"Cust_SaleWren_Bewrite", "机会描述"},
        {"Cust_SaleWren_Memo", "备注"}};
    QList<GridColumn> columns;
    // Field names are plain ASCII, but the titles are Chinese and have to be decoded as UTF-8.
    for (const auto& [field, title] : list)
        columns << GridColumn{QString::fromLatin1(field), QString::fromUtf8(title), 100, true};
    return columns;
}

} // namespace

TSelectCustomerForm::TSelectCustomerForm(TDM_CustManageForm& module, QWidget* parent)
    : TListPickerForm(module.client(), QStringLiteral("Cust_Name"),
                      {GridColumn{QStringLiteral("Cust_Name"), QStringLiteral("客户名称"), 360, true}},
                      parent)
{
    setObjectName(QStringLiteral("SelectCustomerForm"));
    setWindowTitle(QStringLiteral("选择客户"));
    // The base constructor has already made the list and the grid that copyFrom() fills.
    copyFrom(module.OpenSelectCustomer());
}

bool TSelectCustomerForm::SelectCustomer(TDM_CustManageForm& module, QWidget* parent,
                                         QString& custId, QString& custName)
{
    TSelectCustomerForm picker(module, parent);
    if (!runPicker(picker))
        return false;
    // Cust_ID has no grid column; it is available because SaveData() keeps all fields of the row.
    custId = picker.pickedValue(QStringLiteral("Cust_ID"));
    custName = picker.pickedValue(QStringLiteral("Cust_Name"));
    return true;
}

TSelectCust_SaleWrenForm::TSelectCust_SaleWrenForm(TDM_CustManageForm& module, QWidget* parent)
    : TListPickerForm(module.client(), QStringLiteral("Cust_SaleWren_Name"), opportunityColumns(),
                      parent)
{
    setObjectName(QStringLiteral("SelectCust_SaleWrenForm"));
    setWindowTitle(QStringLiteral("选择") +
                   CustomCaptions::caption(module.client().CustomTableName(),
                                           QStringLiteral("Cust_SaleWren"), QStringLiteral("项目管理")));
    // The rows come from the module as OpenOpportunities() delivers them; the picker narrows them
    // by title only.
    copyFrom(module.OpenOpportunities());
}

bool TSelectCust_SaleWrenForm::SelectOpportunity(TDM_CustManageForm& module, QWidget* parent,
                                                 QString& name)
{
    TSelectCust_SaleWrenForm picker(module, parent);
    if (!runPicker(picker))
        return false;
    name = picker.pickedValue(QStringLiteral("Cust_SaleWren_Name"));
    return true;
}
