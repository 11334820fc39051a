/*
 * Fills and selects combo items by position, with index -1 standing for no selection.
 */
#include "ComboHelpers.h"

namespace kestrel {

void SelectComboItem(const QString& text, QComboBox* combo)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void FillComboFromDataSet(const QAbstractItemModel* model, QComboBox* combo, int column, int index)
{
    combo->clear();
    if (!model || model->rowCount() == 0) {
        combo->setCurrentIndex(-1);
        return;
    }
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QVariant cell = model->data(model->index(row, column), Qt::EditRole);
        // A null cell still adds an empty item, so item n stays model row n and index can be used
        // as a row number.
        texts.append((!cell.isValid() || cell.isNull()) ? QString() : cell.toString());
    }
    combo->addItems(texts);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace kestrel
