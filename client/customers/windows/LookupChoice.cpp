#include "LookupChoice.h"

#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

#include <QComboBox>

using kestrel::DataSet;

namespace LookupChoice {

DataSet* lookupSet(TDM_ClientForm& client, const QString& setName)
{
    TDM_UserForm* base = client.baseData();
    if (!base)
        return nullptr;
    DataSet* set = base->addDataSet(setName);
    if (!set->isActive())
        client.OpenDataSetForUser(*set, false);
    return set;
}

bool fill(QComboBox* combo, const DataSet* set, const QString& nameField, const QString& idField)
{
    const QSignalBlocker block(combo);
    combo->clear();
    if (!set || !set->isActive() || !set->hasField(nameField))
        return false;
    const int name = set->indexOf(nameField);
    const int id = idField.isEmpty() || !set->hasField(idField) ? -1 : set->indexOf(idField);
    for (int row = 0; row < set->recordCount(); ++row)
        combo->addItem(set->textAt(row, name), id < 0 ? QVariant() : QVariant(set->textAt(row, id)));
    combo->setCurrentIndex(-1);
    return true;
}

void choose(QComboBox* combo, const QString& name)
{
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(name.isEmpty() ? -1 : combo->findText(name));
}

QString chosenId(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

} // namespace LookupChoice
