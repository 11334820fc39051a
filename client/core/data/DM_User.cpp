#include "DM_User.h"

#include <DataSet.h>

using kestrel::DataSet;

TDM_UserForm::TDM_UserForm(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

DataSet* TDM_UserForm::dataSet(const QString& name) const
{
    return findChild<DataSet*>(name, Qt::FindDirectChildrenOnly);
}

DataSet* TDM_UserForm::addDataSet(const QString& name)
{
    if (DataSet* existing = dataSet(name)) {
        return existing;
    }
    auto* created = new DataSet(this);
    created->setObjectName(name);
    // Several windows show a module's data sets: each through a view of its own.
    created->setViewsOnly(true);
    return created;
}

QList<DataSet*> TDM_UserForm::dataSets() const
{
    return findChildren<DataSet*>(QString(), Qt::FindDirectChildrenOnly);
}
