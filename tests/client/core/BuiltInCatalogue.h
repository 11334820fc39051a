#pragma once

// The catalogue file (ClientCtrl.dll) written from the named queries built into kestrel_db,
// as the build writes it beside the programs, and a program folder's data files made from
// the built-in sources.

#include <DbSources.h>
#include <NamedQuerySource.h>
#include <QueryCatalogueFile.h>
#include <SqliteDatabaseCreator.h>

#include <QDebug>
#include <QDir>

namespace builtin {

inline bool writeCatalogue(const QString& path, QString* error)
{
    QList<NamedQuery> queries;
    return NamedQuerySource::parse(DbSources::queries(), &queries, error) &&
           QueryCatalogueFile::write(queries, path, error);
}

inline bool writeCatalogue(const QString& path)
{
    QString error;
    if (!writeCatalogue(path, &error)) {
        qWarning() << "catalogue:" << error;
        return false;
    }
    return true;
}

// A fresh SQLite application database (UserData.dll) and the catalogue in folder.
inline bool makeProgramFiles(const QString& folder, QString* error)
{
    const QDir dir(folder);
    return SqliteDatabaseCreator().create(dir.filePath(QStringLiteral("UserData.dll")), error) &&
           writeCatalogue(dir.filePath(QStringLiteral("ClientCtrl.dll")), error);
}

} // namespace builtin
