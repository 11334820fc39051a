/*
 * Opens the expense sheets, their lines and the lists they need on first use, and writes new,
 * changed, reviewed and deleted sheets back through the client. The accessors find a module by
 * name, add the data set there and open it only when it is closed, so callers must expect null
 * while the module is absent. The writing methods take the sheet list as a parameter and act on
 * its current row, which the caller has to position first.
 */
#include "ExpenseSheets.h"

#include "ExpenseRules.h"

#include <ClientDialogs.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

using kestrel::DataSet;

namespace {

const QString kTable = QStringLiteral("Cust_Expenses");
const QString kKey = QStringLiteral("Cust_Expenses_ID");

} // namespace

ExpenseSheets::ExpenseSheets(TDM_ClientForm& client) : m_client(client) {}

ExpenseSheets::~ExpenseSheets() = default;

DataSet* ExpenseSheets::customerSet(const QString& name)
{
    TDM_UserForm* module = m_client.module(QStringLiteral("DM_CustManageForm"));
    if (!module)
        return nullptr;
    // The condition limits the rows to the users the current user may query. It is applied only on
    // opening, so an already open set keeps the rows it has.
    DataSet* set = module->addDataSet(name);
    if (!set->isActive())
        m_client.OpenNamedQuery(*set, name, QStringLiteral("Cust_Expenses.User_Sale_Man_IDin"),
                                {m_client.GetQueryRightUserList(m_client.CurrentUserID)});
    return set;
}

DataSet* ExpenseSheets::sheets()
{
    DataSet* all = customerSet(QStringLiteral("pmx_Cust_Expenses"));
    // The view is made once and then kept, so a window's filter and position survive later calls.
    // The underlying set is still opened by customerSet each time it is found closed.
    if (all && !m_sheets)
        m_sheets.reset(all->createView());
    return all ? m_sheets.get() : nullptr;
}

DataSet* ExpenseSheets::sheetLines()
{
    return customerSet(QStringLiteral("pmx_Cust_Expenses_Detail"));
}

DataSet* ExpenseSheets::lookup(const QString& name)
{
    TDM_UserForm* base = m_client.baseData();
    if (!base)
        return nullptr;
    DataSet* set = base->addDataSet(name);
    if (!set->isActive())
        m_client.OpenDataSetForUser(*set, false);
    return set;
}

DataSet* ExpenseSheets::types()
{
    return lookup(QStringLiteral("pmx_Cust_Expenses_Type"));
}

DataSet* ExpenseSheets::departments()
{
    return lookup(QStringLiteral("pmx_User_Department"));
}

QString ExpenseSheets::departmentId(const QString& departmentName)
{
    const DataSet* set = departments();
    if (!set || !set->isActive())
        return {};
    const int name = set->indexOf(u"User_Department_Name");
    const int id = set->indexOf(u"User_Department_ID");
    // The name must match exactly, and the first match wins; an unknown name gives an empty id,
    // the same as a closed list.
    for (int row = 0; row < set->recordCount(); ++row)
        if (set->textAt(row, name) == departmentName)
            return set->textAt(row, id);
    return {};
}

DataSet* ExpenseSheets::visibleUsers()
{
    TDM_UserForm* module = m_client.module(QStringLiteral("DM_AnalyseForm"));
    if (!module)
        module = m_client.module(QStringLiteral("DM_CustManageForm"));
    if (!module)
        return nullptr;
    DataSet* set = module->addDataSet(QStringLiteral("pmx_User_QueryRight"));
    if (!set->isActive())
        m_client.OpenNamedQueryWithParams(*set, QStringLiteral("pmx_User_QueryRight"),
                                          QStringLiteral("@Right_Module_ID"),
                                          {m_client.RightModuleID()});
    return set;
}

void ExpenseSheets::RefreshData()
{
    // Building this list already opens a closed set, and the loop then reopens both; a set is null
    // when the customer module is absent.
    for (DataSet* set : {sheets(), sheetLines()})
        if (set)
            m_client.ReopenDataSet(*set);
}

void ExpenseSheets::appendSheet(DataSet& sheets, const QString& custName)
{
    TDM_UserForm* module = m_client.module(QStringLiteral("DM_CustManageForm"));
    DataSet* highest =
        module ? module->addDataSet(QStringLiteral("pmx_GetMaxCust_Expenses_ID")) : nullptr;
    // The number is fetched before the row is appended. Without a customer module it stays empty,
    // and the sheet starts without a key.
    const QString number = highest ? m_client.NewDocumentNumber(*highest, kKey, kTable) : QString();
    sheets.append();
    sheets.setValue(kKey, number);
    sheets.setValue(u"Cust_Expenses_Date",
                    m_client.GetServerTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    sheets.setValue(u"User_Sale_Man_ID", m_client.CurrentUserID);
    sheets.setValue(u"User_Sale_Man_Name", m_client.CurrentUserName);
    sheets.setValue(u"Cust_Expenses_IsSubmit", 0);
    sheets.setValue(u"Cust_Expenses_IsReView", 0);
    sheets.setValue(u"Cust_Expenses_Sum_Money", 0);
    sheets.setValue(u"Cust_Expenses_Cust_Name", custName);
}

bool ExpenseSheets::numberTaken(const QString& number, const QString& keyAtOpen)
{
    // The number is itself the key, so an edited row may already carry the new one. The key from
    // when the editor opened is what keeps the sheet from matching itself.
    return m_client.CheckExists(kKey, keyAtOpen, kTable, kKey, {number}) > 0;
}

bool ExpenseSheets::storedReviewed(const QString& key)
{
    // A sheet without a key cannot be stored yet, so the server is not asked.
    return !key.isEmpty() &&
           m_client.IsRecordReviewed(
               kTable, QStringLiteral("Cust_Expenses_ID,Cust_Expenses_IsReView"), {key, 1});
}

void ExpenseSheets::saveSheet(DataSet& sheets)
{
    m_client.SaveUpdates(kTable, kKey, {&sheets});
}

bool ExpenseSheets::review(DataSet& sheets, int actionCode)
{
    if (actionCode != ExpenseRules::ReviewSheet && actionCode != ExpenseRules::CancelReview)
        return false;
    // The marks are worked out from the submit flag as it stands, before the lines below overwrite
    // it.
    const ExpenseRules::ReviewMarks marks =
        ExpenseRules::reviewMarks(actionCode, sheets.value(u"Cust_Expenses_IsSubmit").toInt() != 0,
                                  m_client.GetServerTime().date(), m_client.CurrentUserName);
    // A row already being edited or inserted keeps its pending values, and the marks join them in
    // the same update.
    if (sheets.state() == DataSet::State::Browse)
        sheets.edit();
    sheets.setValue(u"Cust_Expenses_IsSubmit", marks.submitted ? 1 : 0);
    sheets.setValue(u"Cust_Expenses_IsReView", marks.reviewed ? 1 : 0);
    sheets.setValue(u"Cust_Expenses_ReViewDate", marks.date);
    sheets.setValue(u"Cust_Expenses_ReViewMan", marks.reviewer);
    return m_client.ApplyUpdates(kTable, kKey, {&sheets});
}

bool ExpenseSheets::deleteSheet(DataSet& sheets)
{
    if (!sheets.isActive() || sheets.isEmpty())
        return false;
    if (sheets.value(u"Cust_Expenses_IsReView").toInt() != 0) {
        ClientDialogs::MessageDialog(QStringLiteral("已经审核，不能删除！"));
        return false;
    }
    if (!m_client.DeleteRowsByKey({QStringLiteral("Cust_Expenses_Detail,Cust_Expenses")}, {kKey},
                                  {sheets.text(kKey)}))
        return false;
    // The server has already deleted the sheet, so the local deletion is merged into the data;
    // left in the change log, it would be sent again by the next save.
    sheets.deleteRecord();
    sheets.mergeChangeLog();
    return true;
}

double ExpenseSheets::total(const DataSet& sheets)
{
    if (!sheets.isActive())
        return 0;
    const int money = sheets.indexOf(u"Cust_Expenses_Sum_Money");
    double sum = 0;
    // An empty amount converts to 0: rows of 120.5, null and 79.5 add up to 200.
    for (int row = 0; row < sheets.recordCount(); ++row)
        sum += sheets.valueAt(row, money).toDouble();
    return sum;
}
