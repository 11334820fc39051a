#pragma once

#include <NamedQuerySource.h>

#include <QSqlDatabase>
#include <QStringList>

// Opens every named query of the catalogue sources on a database, with no
// conditions and sample parameter values (as text and bound), and reports the
// ones that fail or that return a secret column without their own-secrets mark.
namespace CatalogueChecks {

// The SQL text of a query as the shared query-text builder makes it from an
// empty condition list and sample parameter values: the sample the source
// gives, else for an "&" slot the first identifier allowed, else '1'.
QString sampleText(const NamedQuery& query, bool sqlite);

QStringList openProblems(QSqlDatabase& db, const QList<NamedQuery>& queries);

} // namespace CatalogueChecks
