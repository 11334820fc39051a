#pragma once

#include <NamedQuerySource.h>

#include <QSqlDatabase>
#include <QStringList>

// Opens every named query of the catalogue sources on a database, with no
// conditions and sample parameter values, and reports the ones that fail or
// that return a password column.
namespace CatalogueChecks {

// The SQL text of a query with " where 1=1 " in its "@where" slot and its
// parameter slots filled with their samples: a sample given in the source,
// else the first identifier allowed for an "&" slot, else the text '1'.
QString sampleText(const NamedQuery& query, bool sqlite);

QStringList openProblems(QSqlDatabase& db, const QList<NamedQuery>& queries);

} // namespace CatalogueChecks
