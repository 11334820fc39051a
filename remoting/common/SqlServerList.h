#pragma once

#include <QStringList>

namespace kestrel {

// The database servers this machine knows of, for the server drop-down of the import
// wizard: the PostgreSQL clusters listening on a local socket ("localhost", or
// "localhost:port" off the default port) and the hosts of the PostgreSQL service files
// (PGSERVICEFILE, ~/.pg_service.conf, PGSYSCONFDIR or /etc/postgresql-common). The list is
// cleared first; false when it stays empty.
bool ListSqlServers(QStringList& items);

// The same over given places, for tests and for other setups.
bool ListSqlServersIn(const QStringList& socketDirectories, const QStringList& serviceFiles,
                      QStringList& items);

} // namespace kestrel
