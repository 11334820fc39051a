#pragma once

#include <QString>

class QObject;

namespace kestrel {
class DataSet;
}

// An editor's own view of the rows its opener hands it, so that no other window's filter,
// cursor or reload moves the record being edited, and no check that looks at other rows
// moves it either.
namespace EditorView {

// The record under the opener's cursor alone, held by its key (which the editor must not
// change); the rows' every view sees what the editor posts.
kestrel::DataSet* ofKey(kestrel::DataSet& rows, const QString& keyField, QObject* owner);
// The record under the opener's cursor, held by the cursor of a view of its own: for records
// whose key the user may change (document numbers).
kestrel::DataSet* ofRow(kestrel::DataSet& rows, QObject* owner);
// A view for a new record: the editor appends to it and stays on what it appended.
kestrel::DataSet* forNew(kestrel::DataSet& rows, QObject* owner);
// The view for an action code: 0 a new record, anything else the opener's current one (by
// its key when keyField is given, else by its row).
kestrel::DataSet* forAction(kestrel::DataSet& rows, int actionCode, const QString& keyField,
                            QObject* owner);

// What an editor's show starts with for each data set its opener hands it: the view for
// the action code (see forAction), made once. A dialog shown again after a refused save
// keeps the view it made, and with it the row it was editing; null stays null.
kestrel::DataSet* held(kestrel::DataSet* rows, int actionCode, const QString& keyField,
                       QObject* owner);
// A view of rows that the editor loads and shows in a grid of its own (its lines, files,
// quotes), made once.
kestrel::DataSet* shown(kestrel::DataSet* rows, QObject* owner);

// The owner's one view of a shared data set, made the first time it is asked for (null for
// null): what a window binds its grid to, filters and moves through.
kestrel::DataSet* windowView(kestrel::DataSet* shared, QObject* owner);

} // namespace EditorView
