/*
 * Loads SQL files as name and text pairs, from the library's built-in resources or from a folder.
 * Both use one directory reader, because Qt opens ":/" paths like ordinary folders.
 */
#include "DbSources.h"

#include <QDir>
#include <QFile>

// Kept outside any namespace, because Q_INIT_RESOURCE does not work inside one. The static local
// makes the registration run once.
static void initDbResources()
{
    // Resources of a static library are only registered when named once.
    static const bool done = [] {
        Q_INIT_RESOURCE(kestrel_db_sql);
        return true;
    }();
    Q_UNUSED(done);
}

QList<SqlSourceFile> DbSources::schema()
{
    return fromResource(QStringLiteral("schema"));
}
QList<SqlSourceFile> DbSources::seed()
{
    return fromResource(QStringLiteral("seed"));
}
QList<SqlSourceFile> DbSources::queries()
{
    return fromResource(QStringLiteral("queries"));
}

QList<SqlSourceFile> DbSources::fromResource(const QString& folder)
{
    // Must come before the folder is listed, or the resource path could appear empty.
    initDbResources();
    return fromDirectory(QStringLiteral(":/kestrel/db/") + folder);
}

QList<SqlSourceFile> DbSources::fromDirectory(const QString& path)
{
    QList<SqlSourceFile> files;
    const QDir dir(path);
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        files.append({name, QString::fromUtf8(file.readAll())});
    }
    return files;
}
