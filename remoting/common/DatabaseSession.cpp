/*
 * Checks a database connection with a trivial query and reopens it when the session is gone. After
 * a failed statement, recover probes, closes and goes through ensureOpen; before a call,
 * ensureOpen alone is enough. Both use the caller's opener, or a plain open when it is empty, and
 * both need a non-null error.
 */
#include "DatabaseSession.h"

#include "CommonLog.h"

#include <QSqlError>
#include <QSqlQuery>

namespace kestrel {

namespace {
bool openWith(QSqlDatabase& db, const DatabaseSession::Opener& opener, QString* error)
{
    if (opener)
        return opener(db, error);
    if (db.open())
        return true;
    *error = db.lastError().text();
    return false;
}
} // namespace

namespace {
bool probe(QSqlDatabase& db, QString* error)
{
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("select 1")) && query.next())
        return true;
    *error = query.lastError().text();
    return false;
}
} // namespace

bool DatabaseSession::isAlive(QSqlDatabase& db)
{
    QString ignored;
    return probe(db, &ignored);
}

bool DatabaseSession::ensureOpen(QSqlDatabase& db, const Opener& opener, QString* error)
{
    if (db.isOpen())
        return true;
    if (!openWith(db, opener, error)) {
        *error = nonEmpty(*error, QStringLiteral("无法连接数据库"));
        // The opener may have opened the connection and failed later; closing it makes the next
        // ensureOpen try again instead of accepting a half-prepared session.
        db.close();
        return false;
    }
    qCInfo(lcCommon) << "database session" << db.connectionName() << "opened again";
    return true;
}

DatabaseSession::State DatabaseSession::recover(QSqlDatabase& db, const Opener& opener,
                                                QString* error)
{
    QString lost;
    if (probe(db, &lost))
        return State::Alive;
    qCWarning(lcCommon) << "database session" << db.connectionName()
                        << "lost:" << lost.simplified();
    // A lost session can still report isOpen(), and ensureOpen would then return true without
    // reconnecting.
    db.close();
    if (!ensureOpen(db, opener, error))
        return State::Down;
    return State::Reopened;
}

QString DatabaseSession::nonEmpty(const QString& message, const QString& fallback)
{
    const QString trimmed = message.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace kestrel
