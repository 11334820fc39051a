/*
 * Runs statements on a connection leased from the pool for the length of one call. Both public
 * methods prepare and bind through one helper, and a failed step is raised as an ELQError with the
 * driver's text. A batch shares one connection and one transaction, while a query copies its rows
 * out before the lease ends.
 */
#include "TLQDBAdapter.h"

#include "ObjectServiceLog.h"

#include <ELQError.h>
#include <SqlStatement.h>

#include <QSqlError>
#include <QSqlRecord>

using kestrel::SqlStatement;

namespace {

void prepare(SqlStatement& query, const TLQStatement& statement)
{
    // Preparing comes first because the values are then attached by position, first value to first
    // mark.
    if (!query.prepare(statement.Sql))
        throw ELQError(query.lastError().text());
    for (const QVariant& value : statement.Params)
        query.addBindValue(value);
}

} // namespace

void TLQDBAdapter::ExecuteBatch(const QList<TLQStatement>& statements)
{
    const TLQConnectionPool::Lease lease = m_pool.GetConnection();
    QSqlDatabase db = lease.Database();
    if (!db.transaction())
        throw ELQError(db.lastError().text());
    try {
        for (const TLQStatement& statement : statements) {
            // A fresh statement per round is gone before the commit or rollback below runs.
            SqlStatement query(db);
            prepare(query, statement);
            if (!query.exec())
                throw ELQError(query.lastError().text());
        }
    } catch (const ELQError& error) {
        db.rollback();
        qCWarning(lcObjectService).noquote() << "batch rolled back:" << error.Message();
        throw;
    }
    if (!db.commit()) {
        // Read before the rollback, which could overwrite the connection's last error.
        const QString message = db.lastError().text();
        db.rollback();
        throw ELQError(message);
    }
}

QList<QVariantList> TLQDBAdapter::OpenQuery(const TLQStatement& statement)
{
    const TLQConnectionPool::Lease lease = m_pool.GetConnection();
    SqlStatement query(lease.Database());
    query.setForwardOnly(true);
    prepare(query, statement);
    if (!query.exec())
        throw ELQError(query.lastError().text());
    QList<QVariantList> rows;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(query.value(c));
        rows.append(row);
    }
    return rows;
}
