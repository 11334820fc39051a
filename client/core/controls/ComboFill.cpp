/*
 * Rebuilds a combo box from one column of a data set, in row order, around an optional extra item.
 */
#include "ComboFill.h"

#include <DataSet.h>

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

namespace kestrel {

void FillComboFromDataSet(const DataSet* dataSet, QComboBox* combo, const QString& field,
                          const ComboExtra& extra, int select, bool distinct)
{
    // The block lasts until the function returns, so the final choice emits no signal either.
    const QSignalBlocker block(combo);
    combo->clear();
    if (!extra.text.isEmpty() && !extra.last)
        combo->addItem(extra.text);
    // Column -1 stops the loop before dataSet is used, which covers a null pointer.
    const int column = dataSet && dataSet->isActive() ? dataSet->fieldIndex(field) : -1;
    QStringList seen;
    for (int row = 0; column >= 0 && row < dataSet->recordCount(); ++row) {
        const QString text = dataSet->textAt(row, column);
        if (distinct) {
            if (text.isEmpty() || seen.contains(text))
                continue;
            seen << text;
        }
        combo->addItem(text);
    }
    if (!extra.text.isEmpty() && extra.last)
        combo->addItem(extra.text);
    // In an empty combo the last item works out as -1, no selection.
    combo->setCurrentIndex(select == kComboLastItem ? combo->count() - 1 : select);
}

} // namespace kestrel
