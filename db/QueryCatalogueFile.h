#pragma once

#include "NamedQuerySource.h"

#include <QList>
#include <QString>

namespace kestrel {
class DataSet;
}

// The query catalogue ClientCtrl.dll: a saved data set, one row per named
// query, with the fields functionname, query (PostgreSQL text) and memo
// (SQLite text, empty when query serves both), and the marks the server
// enforces: beforelogin (boolean), sessionparams ("@Name=user_id;..."),
// rawidents ("&Name=Ident1,Table.Ident2;..."), ownsecrets (boolean) and rawforms
// ("&Name=followUpRange,notContacted;..."); ownsecrets and rawforms came later, so a file
// may lack them.
class QueryCatalogueFile
{
public:
    // The catalogue as a data set (fields above, rows in the given order).
    static void fill(const QList<NamedQuery>& queries, kestrel::DataSet& dataSet);

    // Writes the catalogue to path, replacing it only once the new file is
    // complete. False (error set) when it cannot be written.
    static bool write(const QList<NamedQuery>& queries, const QString& path, QString* error);

    // Reads a catalogue file back. False (error set) when the file is missing,
    // not a catalogue, or carries marks that do not parse.
    static bool read(const QString& path, QList<NamedQuery>* queries, QString* error);
};
