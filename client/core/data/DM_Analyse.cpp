/*
 * Supplies the analysis windows with filter lists, the people the user may see and the query
 * results. listIn opens a shared list once in the module that holds it, and later calls reuse the
 * open data set, while provinces loads its list again for the country asked. people gathers users
 * and departments for the condition rules, and runAnalysis fills a result page by way of a scratch
 * data set.
 */
#include "DM_Analyse.h"

#include "DM_Client.h"

#include <DataSet.h>

using kestrel::DataSet;

TDM_AnalyseForm::TDM_AnalyseForm(TDM_ClientForm& client, QObject* parent)
    : TDM_UserForm(QStringLiteral("DM_AnalyseForm"), parent), m_client(client)
{
    addDataSet(QStringLiteral("pmx_User_QueryRight"));
}

DataSet* TDM_AnalyseForm::listIn(const QString& moduleName, const QString& name)
{
    TDM_UserForm* owner = m_client.module(moduleName);
    // Without the named module the list is kept in this one under the same name, so the caller
    // gets a data set either way. An open list is returned as it stands and shows later changes
    // only after someone reopens it.
    DataSet* dataSet = (owner ? owner : this)->addDataSet(name);
    if (!dataSet->isActive())
        m_client.OpenNamedQuery(*dataSet, name);
    return dataSet;
}

DataSet* TDM_AnalyseForm::visibleUsers()
{
    DataSet* users = addDataSet(QStringLiteral("pmx_User_QueryRight"));
    // Loaded for the RightModuleID of the moment it is opened; close the data set first to load it
    // for another one.
    if (!users->isActive())
        m_client.OpenNamedQueryWithParams(*users, QStringLiteral("pmx_User_QueryRight"),
                                          QStringLiteral("@Right_Module_ID"),
                                          {m_client.RightModuleID()});
    return users;
}

DataSet* TDM_AnalyseForm::countries()
{
    return listIn(QStringLiteral("DM_CustManageForm"), QStringLiteral("pmx_SelectCountry"));
}

DataSet* TDM_AnalyseForm::regions()
{
    return listIn(QStringLiteral("DM_BaseDataForm"), QStringLiteral("pmx_Cust_Region"));
}

DataSet* TDM_AnalyseForm::departments()
{
    return listIn(QStringLiteral("DM_BaseDataForm"), QStringLiteral("pmx_User_Department"));
}

DataSet* TDM_AnalyseForm::areas()
{
    return listIn(QStringLiteral("DM_BaseDataForm"), QStringLiteral("pmx_Cust_Area"));
}

DataSet* TDM_AnalyseForm::provinces(const QString& country)
{
    TDM_UserForm* owner = m_client.module(QStringLiteral("DM_CustManageForm"));
    DataSet* dataSet = (owner ? owner : this)->addDataSet(QStringLiteral("pmx_SelectProvince"));
    // Closed first because the rows belong to one country. The data set is shared, so whoever else
    // shows it sees the new country's provinces too.
    dataSet->close();
    m_client.OpenNamedQuery(*dataSet, QStringLiteral("pmx_SelectProvince"),
                            QStringLiteral("Base_Cust_Area_Country"), {country});
    return dataSet;
}

DataSet* TDM_AnalyseForm::baseList(const QString& name)
{
    return listIn(QStringLiteral("DM_BaseDataForm"), name);
}

void TDM_AnalyseForm::openFilterLists()
{
    countries();
    visibleUsers();
    regions();
    departments();
}

AnalyseRules::People TDM_AnalyseForm::people()
{
    AnalyseRules::People people;
    // visibleUsers and departments open their list when needed, so the column lookups after them
    // work on an open data set.
    const DataSet* users = visibleUsers();
    const int userDept = users->indexOf(u"User_Department_ID");
    const int userName = users->indexOf(u"User_Sale_Man_Name");
    for (int row = 0; row < users->recordCount(); ++row)
        people.visible.append({users->textAt(row, userDept), users->textAt(row, userName)});
    const DataSet* depts = departments();
    const int deptId = depts->indexOf(u"User_Department_ID");
    const int deptName = depts->indexOf(u"User_Department_Name");
    for (int row = 0; row < depts->recordCount(); ++row)
        people.departments.append({depts->textAt(row, deptId), depts->textAt(row, deptName)});
    people.currentUser = m_client.CurrentUserName;
    return people;
}

void TDM_AnalyseForm::runAnalysis(DataSet& target, const QString& queryName,
                                  const QString& conditionFields,
                                  const QVariantList& conditionValues, const QString& paramNames,
                                  const QVariantList& paramValues)
{
    // The query fills a scratch set first, so a failing query leaves the page's rows.
    DataSet result;
    m_client.OpenNamedQueryEx(result, queryName, conditionFields, conditionValues, paramNames,
                              paramValues);
    target.copyFrom(result, false);
    target.first();
}

DataSet* TDM_AnalyseForm::result(const QString& queryName)
{
    // Not opened here: it has no rows until runAnalysis or another query fills it. A second call
    // with the same name reaches the same data set.
    return addDataSet(queryName);
}
