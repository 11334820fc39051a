#pragma once

#include <QString>

class QComboBox;
class QListWidget;
class QWidget;
class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// Drop-downs over the base data's lookup lists: the name shown, the key kept as item data,
// so that an editor stores the key its table holds and shows the name its list joins.
namespace LookupChoice {

// Opens the base data's set of that name when closed; null without base data.
kestrel::DataSet* lookupSet(TDM_ClientForm& client, const QString& setName);
// Fills combo from the set's rows (no item chosen); false when the set could not be opened.
bool fill(QComboBox* combo, const kestrel::DataSet* set, const QString& nameField,
          const QString& idField = QString());
// Chooses the item of that name (none when absent).
void choose(QComboBox* combo, const QString& name);
// The chosen item's key, empty when none is chosen.
QString chosenId(const QComboBox* combo);

// The custom caption of a caption key: the field's, else the table's (a lookup named by its
// table), else the key itself.
QString captionOf(TDM_ClientForm& client, const QString& key);

// The contact persons of one customer among contacts (name shown, key kept), none chosen.
void fillContacts(QComboBox* combo, const kestrel::DataSet* contacts, const QString& custId);

// A check list of base-data options whose ticks add lines to a memo.
QListWidget* checkList(QWidget* parent);
// Fills list with the set's names, none ticked.
void fillCheckList(QListWidget* list, const kestrel::DataSet* set, const QString& nameField);

} // namespace LookupChoice
