#pragma once

#include <QString>

class QComboBox;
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

} // namespace LookupChoice
