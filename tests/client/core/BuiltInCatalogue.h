#pragma once

// The catalogue file (ClientCtrl.dll) written from the named queries built into kestrel_db,
// as the build writes it beside the programs.

#include <DbSources.h>
#include <NamedQuerySource.h>
#include <QueryCatalogueFile.h>

#include <QDebug>

namespace builtin {

inline bool writeCatalogue(const QString& path)
{
    QList<NamedQuery> queries;
    QString error;
    if (!NamedQuerySource::parse(DbSources::queries(), &queries, &error) ||
        !QueryCatalogueFile::write(queries, path, &error)) {
        qWarning() << "catalogue:" << error;
        return false;
    }
    return true;
}

} // namespace builtin
