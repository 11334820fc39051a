/*
 * Builds a query catalogue from compiled-in sources and prepares a database connection, with two
 * small SQL helpers for checking the outcome. The catalogue passes through a DataSet packet
 * instead of a file. The SQL helpers warn on failure and report it through their return value.
 */
#pragma once

// The application's own schema, seed rows and named queries for the base-data tests: a
// fresh database and the catalogue built from the sources compiled into kestrel_db.

#include <DataSet.h>
#include <DbSources.h>
#include <NamedQuerySource.h>
#include <QueryCatalogue.h>
#include <QueryCatalogueFile.h>
#include <SchemaInstaller.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace basedatafixture {

inline bool catalogue(kestrel::QueryCatalogue::TextChoice choice, kestrel::QueryCatalogue* result,
                      QString* error)
{
    QList<NamedQuery> queries;
    // A parse failure returns before result is assigned, so the caller's catalogue keeps its
    // former contents.
    if (!NamedQuerySource::parse(DbSources::queries(), &queries, error)) {
        return false;
    }
    kestrel::DataSet packet;
    QueryCatalogueFile::fill(queries, packet);
    *result = kestrel::QueryCatalogue(choice);
    return result->loadFromDataSet(packet, error);
}

inline bool install(QSqlDatabase& db, QString* error)
{
    // The connection is configured first; if that fails, the && skips the installation.
    return SchemaInstaller::configureConnection(db, error) && SchemaInstaller().install(db, error);
}

inline bool exec(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    // Values bind by position: the first list entry fills the first placeholder.
    for (const QVariant& v : binds) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}

inline QVariant value(QSqlDatabase db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds) {
        q.addBindValue(v);
    }
    // A failed statement and an empty result both give an invalid QVariant.
    if (!q.exec() || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return {};
    }
    return q.value(0);
}

} // namespace basedatafixture
