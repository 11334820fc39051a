/*
 * Gathers PostgreSQL server names from socket files and service files into one list without
 * duplicates. ListSqlServers() works out the places from the environment and passes them to
 * ListSqlServersIn(), which scans the sockets first and the service files after them, so local
 * clusters lead the list. Nothing is connected to: a name only shows that a socket file or a
 * service entry exists.
 */
#include "SqlServerList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace kestrel {

namespace {

constexpr int kDefaultPort = 5432;

QString serverName(const QString& host, int port)
{
    // Port 5432 gives "localhost" and 5433 gives "localhost:5433". Zero stands for a port that was
    // absent or not a number, and is treated as the default.
    return port == kDefaultPort || port <= 0 ? host : QStringLiteral("%1:%2").arg(host).arg(port);
}

void addUnique(QStringList& items, const QString& name)
{
    if (!name.isEmpty() && !items.contains(name))
        items.append(name);
}

void scanSockets(const QString& directory, QStringList& items)
{
    // The wildcard below also matches lock files such as ".s.PGSQL.5432.lock"; this pattern keeps
    // only names that end in the port number.
    static const QRegularExpression socketName(QStringLiteral("^\\.s\\.PGSQL\\.(\\d+)$"));
    const QDir dir(directory);
    // Qt lists sockets as system files, and the leading dot makes them hidden, so both flags are
    // needed.
    const QStringList entries = dir.entryList(
        {QStringLiteral(".s.PGSQL.*")}, QDir::System | QDir::Hidden | QDir::Files, QDir::Name);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = socketName.match(entry);
        if (match.hasMatch())
            addUnique(items, serverName(QStringLiteral("localhost"), match.captured(1).toInt()));
    }
}

// Closes one service section. Host and port are reset so that the next section does not inherit
// them; a section without a host adds nothing.
void flushService(QString& host, int& port, QStringList& items)
{
    if (!host.isEmpty())
        addUnique(items, serverName(host, port));
    host.clear();
    port = 0;
}

void scanServiceFile(const QString& path, QStringList& items)
{
    QFile file(path);
    // A file that is absent or unreadable adds nothing and does not stop the scan.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QString host;
    int port = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A header ends the section before it. At the first header the host is normally still
            // empty, so nothing is added.
            flushService(host, port, items);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        // Both keys fill the same variable, so the later line in a section wins.
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value.toInt();
    }
    // The last section has no header after it to close it.
    flushService(host, port, items);
}

} // namespace

bool ListSqlServersIn(const QStringList& socketDirectories, const QStringList& serviceFiles,
                      QStringList& items)
{
    items.clear();
    for (const QString& directory : socketDirectories)
        scanSockets(directory, items);
    for (const QString& path : serviceFiles)
        scanServiceFile(path, items);
    return !items.isEmpty();
}

bool ListSqlServers(QStringList& items)
{
    QStringList serviceFiles;
    const QString explicitFile = qEnvironmentVariable("PGSERVICEFILE");
    // PGSERVICEFILE replaces the file in the home directory, while the system-wide file is scanned
    // in either case.
    if (!explicitFile.isEmpty())
        serviceFiles << explicitFile;
    else
        serviceFiles << QDir::home().filePath(QStringLiteral(".pg_service.conf"));
    const QString sysconf = qEnvironmentVariable("PGSYSCONFDIR");
    serviceFiles << (sysconf.isEmpty() ? QStringLiteral("/etc/postgresql-common/pg_service.conf")
                                       : QDir(sysconf).filePath(QStringLiteral("pg_service.conf")));
    return ListSqlServersIn({QStringLiteral("/var/run/postgresql"), QStringLiteral("/tmp")},
                            serviceFiles, items);
}

} // namespace kestrel
