#pragma once

#include <QAbstractItemModel>
#include <QString>

namespace kestrel {

enum class LocateMode
{
    Exact = 0,             // equal, case-sensitive
    ExactIgnoreCase = 1,   // equal ignoring case
    Contains = 2,          // contains, case-sensitive
    ContainsIgnoreCase = 3 // contains ignoring case
};

// The comparison of a field's text with the value sought.
bool LocateMatches(const QString& fieldText, const QString& value, LocateMode mode);

// The first row, from the top, whose cell in column (its text under role; a null cell is
// the empty text) matches value; -1 when no row does. The caller keeps its current row on
// -1, which is how a failed locate leaves the record where it was.
int LocateRecord(const QAbstractItemModel& model, int column, const QString& value, LocateMode mode,
                 int role = Qt::EditRole);

} // namespace kestrel
