/*
 * Fills drop-downs and check lists from data sets and reads the choice back. An editor gets an
 * open set from lookupSet(), passes it to fill(), selects the stored name with choose() and on
 * saving takes the key from chosenId(). The filling and choosing functions block the widget's
 * signals, so that loading is not mistaken for a user's choice.
 */
#include "LookupChoice.h"

#include <CustomCaptions.h>
#include <DM_Client.h>
#include <DM_User.h>
#include <DataSet.h>

#include <QComboBox>
#include <QListWidget>

using kestrel::DataSet;

namespace LookupChoice {

DataSet* lookupSet(TDM_ClientForm& client, const QString& setName)
{
    TDM_UserForm* base = client.baseData();
    if (!base)
        return nullptr;
    // A set that is already active is handed out as it is, so editors sharing a lookup do not load
    // it again.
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
    // Without a key field the items carry no data, and chosenId() gives an empty text for them.
    const int id = idField.isEmpty() || !set->hasField(idField) ? -1 : set->indexOf(idField);
    for (int row = 0; row < set->recordCount(); ++row)
        combo->addItem(set->textAt(row, name), id < 0 ? QVariant() : QVariant(set->textAt(row, id)));
    // Qt selects the first item added to an empty combo box, so the choice has to be cleared after
    // the loop.
    combo->setCurrentIndex(-1);
    return true;
}

void choose(QComboBox* combo, const QString& name)
{
    const QSignalBlocker block(combo);
    // findText() gives -1 for an absent name, which clears the choice as an empty name does.
    combo->setCurrentIndex(name.isEmpty() ? -1 : combo->findText(name));
}

QString chosenId(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

QString captionOf(TDM_ClientForm& client, const QString& key)
{
    if (const auto field = CustomCaptions::find(client.CustomFieldName(), key))
        return *field;
    // The key is passed a second time as the fallback text, so a key with no caption shows as
    // itself.
    return CustomCaptions::caption(client.CustomTableName(), key, key);
}

void fillContacts(QComboBox* combo, const DataSet* contacts, const QString& custId)
{
    const QSignalBlocker block(combo);
    combo->clear();
    if (contacts && contacts->isActive()) {
        // The three columns are not tested for as in fill(), so contacts has to be a set that has
        // them.
        const int cust = contacts->indexOf(u"Cust_ID");
        const int name = contacts->indexOf(u"Cust_Bond_Man_Name");
        const int id = contacts->indexOf(u"Cust_Bond_Man_ID");
        for (int row = 0; row < contacts->recordCount(); ++row)
            if (contacts->textAt(row, cust) == custId)
                combo->addItem(contacts->textAt(row, name), contacts->textAt(row, id));
    }
    combo->setCurrentIndex(-1);
}

QListWidget* checkList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setToolTip(QStringLiteral("可以到基础数据中添加"));
    list->setMaximumWidth(150);
    return list;
}

void fillCheckList(QListWidget* list, const DataSet* set, const QString& nameField)
{
    const QSignalBlocker block(list);
    list->clear();
    if (!set || !set->isActive() || !set->hasField(nameField))
        return;
    const int name = set->indexOf(nameField);
    for (int row = 0; row < set->recordCount(); ++row) {
        auto* item = new QListWidgetItem(set->textAt(row, name), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws no check box until an item has a check state, so setting it to unchecked is
        // what makes the box appear.
        item->setCheckState(Qt::Unchecked);
    }
}

} // namespace LookupChoice
