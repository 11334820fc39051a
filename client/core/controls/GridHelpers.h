#pragma once

#include <QString>

class QListWidgetItem;
class TLQDBGrid;

namespace kestrel {
class DataSet;
}

// The grid services that windows call by field name.
class GridHelpers
{
public:
    // Sorts the grid on the column bound to fieldName as a click on its title does, then
    // goes to the first row. No such column: ClientError grid name + "没有找到" + field.
    static void SortGridByField(TLQDBGrid* grid, const QString& fieldName);
    // Titles the first column bound to fieldName (letter case ignored); none: ClientError
    // grid name + "没有找到" + field.
    static void SetGridColumnTitle(TLQDBGrid* grid, const QString& fieldName,
                                   const QString& caption);
    // Keeps a line-list field of the data set's current record in step with a check-list
    // box item that was just clicked.
    static void CheckListToField(const QListWidgetItem* clickedItem, kestrel::DataSet* dataSet,
                                 const QString& fieldName);
    // The text of a column's total: counts (whole-number fields) as whole numbers, amounts
    // with two decimals.
    static QString totalText(double sum, bool wholeNumbers);
};
