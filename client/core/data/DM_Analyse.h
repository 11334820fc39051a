#pragma once

#include "AnalyseConditions.h"
#include "DM_User.h"

class TDM_ClientForm;

// The analysis module: the users the current user's rights group may see and the result
// data sets of the analysis windows of every area; it also reaches the shared filter lists
// of the base-data and customer modules, which stay open once loaded.
class TDM_AnalyseForm : public TDM_UserForm
{
    Q_OBJECT

public:
    TDM_AnalyseForm(TDM_ClientForm& client, QObject* parent = nullptr);

    TDM_ClientForm& client() const { return m_client; }

    kestrel::DataSet* visibleUsers();                    // pmx_User_QueryRight
    kestrel::DataSet* countries();                       // pmx_SelectCountry
    kestrel::DataSet* regions();                         // pmx_Cust_Region
    kestrel::DataSet* departments();                     // pmx_User_Department
    kestrel::DataSet* areas();                           // pmx_Cust_Area
    kestrel::DataSet* provinces(const QString& country); // pmx_SelectProvince, reopened

    // A lookup list of the base-data module, opened when closed.
    kestrel::DataSet* baseList(const QString& name);

    // Opens the four shared lists that are still closed.
    void openFilterLists();

    // The visible users, the departments and the current user as the condition rules take
    // them.
    AnalyseRules::People people();

    // Runs a named query with the condition list (all slots) and the parameters into
    // target, replacing its rows; the target keeps its rows when the query fails.
    void runAnalysis(kestrel::DataSet& target, const QString& queryName,
                     const QString& conditionFields, const QVariantList& conditionValues,
                     const QString& paramNames = QString(),
                     const QVariantList& paramValues = QVariantList());

    // A result data set named after its query, owned here.
    kestrel::DataSet* result(const QString& queryName);

    // moduleName's data set of that name (this module's when no such module is loaded),
    // opened when closed.
    kestrel::DataSet* listIn(const QString& moduleName, const QString& name);

private:
    TDM_ClientForm& m_client;
};
