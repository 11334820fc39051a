/*
 * Finds the first row of a model whose cell in one column matches a text, scanning from row 0 and
 * leaving the comparison to LocateMatches().
 */
#include "ModelLocate.h"

namespace kestrel {

bool LocateMatches(const QString& fieldText, const QString& value, LocateMode mode)
{
    switch (mode) {
    case LocateMode::Exact:
        return fieldText.compare(value, Qt::CaseSensitive) == 0;
    case LocateMode::ExactIgnoreCase:
        return fieldText.compare(value, Qt::CaseInsensitive) == 0;
    case LocateMode::Contains:
        return fieldText.contains(value, Qt::CaseSensitive);
    case LocateMode::ContainsIgnoreCase:
        return fieldText.contains(value, Qt::CaseInsensitive);
    }
    return false;
}

int LocateRecord(const QAbstractItemModel& model, int column, const QString& value, LocateMode mode,
                 int role)
{
    // Columns run from 0 to columnCount() - 1; outside that nothing is found.
    if (column < 0 || column >= model.columnCount())
        return -1;
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant cell = model.data(model.index(row, column), role);
        // A null cell counts as empty text, so an empty value finds it in every mode; in the two
        // Contains modes an empty value matches any row.
        const QString text = (!cell.isValid() || cell.isNull()) ? QString() : cell.toString();
        if (LocateMatches(text, value, mode))
            return row;
    }
    return -1;
}

} // namespace kestrel
