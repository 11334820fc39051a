#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace kestrel {
class DataSet;
}

// Base of the area data modules (TDM_AnalyseForm, TDM_BaseDataForm, TDM_CustManageForm,
// TDM_GoodsForm, TDM_MyOfficeForm, TDM_ToolsForm): holds the windows' shared data sets,
// each named after the named query that fills it, as its children. Every data set holds
// all its rows at once; nothing is fetched piecemeal. A window filters, sorts and moves
// through a view of a set (DataSet::createView), never the set itself, which refuses
// filters, sorts and grids.
class TDM_UserForm : public QObject
{
    Q_OBJECT

public:
    // name: the module's component name ("DM_BaseDataForm", ...).
    explicit TDM_UserForm(const QString& name, QObject* parent = nullptr);

    // The data set of that name, or null.
    kestrel::DataSet* dataSet(const QString& name) const;
    // The data set of that name, created (closed) when the module has none yet.
    kestrel::DataSet* addDataSet(const QString& name);
    QList<kestrel::DataSet*> dataSets() const;
};
