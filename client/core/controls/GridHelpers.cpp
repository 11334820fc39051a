/*
 * Lets callers address grid columns and record fields by name. Failures a user should see leave as
 * ClientError: requireColumn throws it for an unknown column, and CheckListToField turns a
 * DataError into it.
 */
#include "GridHelpers.h"

#include "ClientError.h"
#include "FieldDisplay.h"
#include "LQDBGrid.h"

#include "DataError.h"
#include "DataSet.h"

using kestrel::DataSet;

namespace {

int requireColumn(const TLQDBGrid* grid, const QString& fieldName)
{
    const int column = grid->findColumn(fieldName);
    if (column < 0) {
        throw ClientError(grid->objectName() + QStringLiteral("没有找到") + fieldName);
    }
    return column;
}

} // namespace

void GridHelpers::SortGridByField(TLQDBGrid* grid, const QString& fieldName)
{
    // The column is looked up before the click, so an unknown name throws with the sort order
    // unchanged.
    grid->TitleClick(requireColumn(grid, fieldName));
    DataSet* ds = grid->dataSet();
    if (ds && ds->isActive() && !ds->isEmpty()) {
        ds->first();
    }
}

void GridHelpers::SetGridColumnTitle(TLQDBGrid* grid, const QString& fieldName,
                                     const QString& caption)
{
    grid->setColumnTitle(requireColumn(grid, fieldName), caption);
}

void GridHelpers::CheckListToField(const QListWidgetItem* clickedItem, DataSet* dataSet,
                                   const QString& fieldName)
{
    try {
        FieldDisplay::CheckListToField(
            clickedItem, [&] { return dataSet->text(fieldName); },
            [&](const QString& text) {
                // Only a browsing data set is put into edit mode; an edit or insert under way goes
                // on. The change is not posted here.
                if (dataSet->state() == DataSet::State::Browse) {
                    dataSet->edit();
                }
                dataSet->setValue(fieldName, text);
            });
    } catch (const kestrel::DataError& e) {
        throw ClientError(e.message());
    }
}

QString GridHelpers::totalText(double sum, bool wholeNumbers)
{
    // Halves round away from zero, so 2.5 shows as 3.
    return wholeNumbers ? QString::number(qRound64(sum)) : QString::number(sum, 'f', 2);
}
