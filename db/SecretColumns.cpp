/*
 * Answers whether a column name is marked secret, from a set of lower-case names that is built out
 * of the schema sources on first use and kept for the life of the process.
 */
#include "SecretColumns.h"

#include "DbLog.h"
#include "DbSources.h"
#include "SchemaModel.h"

#include <QSet>

namespace {
const QSet<QString>& secretSet()
{
    static const QSet<QString> set = [] {
        QSet<QString> out;
        QList<SchemaTable> tables;
        QString error;
        if (!SchemaModel::parse(DbSources::schema(), &tables, &error)) {
            // The build's own test parses the same sources; a broken source never ships.
            qCCritical(lcKestrelDb) << "schema sources do not parse:" << error;
            return out;
        }
        for (const SchemaTable& table : tables) {
            for (const SchemaColumn& column : table.columns) {
                // Only the column name is kept, not its table, so a mark in one table covers
                // columns of that name in every table.
                if (column.secret)
                    out.insert(column.name.toLower());
            }
        }
        return out;
    }();
    return set;
}
} // namespace

bool SecretColumns::contains(QStringView column)
{
    return secretSet().contains(column.toString().toLower());
}

QStringList SecretColumns::names()
{
    QStringList out(secretSet().begin(), secretSet().end());
    // QSet has no fixed order; sorting makes the result the same on each call and run.
    out.sort();
    return out;
}
