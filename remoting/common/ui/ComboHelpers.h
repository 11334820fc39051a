#pragma once

#include <QAbstractItemModel>
#include <QComboBox>
#include <QString>

namespace kestrel {

// Selects the first item equal to text (case-sensitive), else no item.
void SelectComboItem(const QString& text, QComboBox* combo);

// Replaces the combo's items with the text of column in every row of model (a data set's
// model), then selects item index, or no item when the model has no rows or index is out
// of range. A null model just clears the combo.
void FillComboFromDataSet(const QAbstractItemModel* model, QComboBox* combo, int column, int index);

} // namespace kestrel
