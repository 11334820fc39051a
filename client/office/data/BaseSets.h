#pragma once

#include <QString>

class TDM_ClientForm;

namespace kestrel {
class DataSet;
}

// A data set of the base-data module, opened by the named query of its own name unless it
// is open; null when the client has no base-data module.
kestrel::DataSet* OpenBaseSet(TDM_ClientForm& client, const QString& name);
