#pragma once

#include <QList>
#include <QString>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// How the office area writes its changes.
namespace OfficeSave {

// A list window's change (a delete, a tick, a review): a refusal is shown and undone, so
// that the lists show what is stored and the change does not ride along with the next save.
bool applyOrRevert(TDM_ClientForm& client, const QString& tables, const QString& keys,
                   const QList<kestrel::DataSet*>& dataSets);

// An editor's save: a refusal is raised with the change logs kept, so that the editor
// keeps its dialog open with what the user typed and says why; OK may then be clicked
// again. True when stored.
bool saveForEditor(TDM_ClientForm& client, const QString& tables, const QString& keys,
                   const QList<kestrel::DataSet*>& dataSets);

// An editor's save that rebuilds rows (a list of readers or executors, a memo marked done):
// a refusal is undone, so that OK rebuilds them afresh, and raised, so that the editor keeps
// its dialog open with the user's choice and says why. True when stored.
bool saveOrRevert(TDM_ClientForm& client, const QString& tables, const QString& keys,
                  const QList<kestrel::DataSet*>& dataSets);

// Puts a row that an earlier, refused save posted back into edit mode.
void editAgain(kestrel::DataSet& dataSet);

} // namespace OfficeSave
