/*
 * Builds one ordered list of statements from the schema and seed sources and runs it against a
 * database inside a single transaction. install() checks the dialect and the connection, prepares
 * the connection, opens the transaction and hands over to runAll(), which runs the statements,
 * writes the caption rows and records the version. A failing step returns false with its text in
 * *error, and install() alone commits or rolls back.
 */
#include "SchemaInstaller.h"

#include "DbLog.h"
#include "SchemaUpgrader.h"
#include "SeedKeys.h"
#include "SqlScript.h"

#include <QSqlError>
#include <QSqlQuery>

SchemaInstaller::SchemaInstaller() : SchemaInstaller(DbSources::schema(), DbSources::seed()) {}

SchemaInstaller::SchemaInstaller(QList<SqlSourceFile> schema, QList<SqlSourceFile> seed)
    : m_schema(std::move(schema)), m_seed(std::move(seed))
{
}

bool SchemaInstaller::configureConnection(QSqlDatabase& db, QString* error)
{
    // Other dialects, the unknown one included, pass here without any setting, so a caller that
    // must refuse them has to check the dialect itself.
    if (sqlDialectOf(db) != SqlDialect::Sqlite)
        return true;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

bool SchemaInstaller::statements(SqlDialect dialect, QStringList* result, QString* error) const
{
    result->clear();
    for (const SqlSourceFile& file : m_schema)
        for (const QString& statement : SqlScript::statements(file.text))
            result->append(SqlScript::forDialect(statement, dialect));
    // Seed statements follow all schema statements, since their rows need the tables. The key
    // tokens are resolved on the whole file text before it is split into statements.
    for (const SqlSourceFile& file : m_seed) {
        QString resolved;
        if (!SeedKeys::resolve(file.text, &resolved, error)) {
            *error = file.name + QLatin1String(": ") + *error;
            return false;
        }
        for (const QString& statement : SqlScript::statements(resolved))
            result->append(SqlScript::forDialect(statement, dialect));
    }
    return true;
}

bool SchemaInstaller::install(QSqlDatabase& db, QString* error) const
{
    const SqlDialect dialect = sqlDialectOf(db);
    if (dialect == SqlDialect::Unknown) {
        *error = QStringLiteral("unsupported database driver %1").arg(db.driverName());
        return false;
    }
    if (!db.isOpen()) {
        *error = QStringLiteral("the database connection is not open");
        return false;
    }
    if (!configureConnection(db, error))
        return false;
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    // commit() runs only when runAll() succeeded. An error text that is still empty therefore
    // points to the commit, and the driver's text is fetched before rollback() can replace it.
    // This relies on the caller passing in an empty *error.
    if (!runAll(db, dialect, error) || !db.commit()) {
        if (error->isEmpty())
            *error = db.lastError().text();
        db.rollback();
        qCWarning(lcKestrelDb) << "schema installation rolled back:" << *error;
        return false;
    }
    return true;
}

bool SchemaInstaller::runAll(QSqlDatabase& db, SqlDialect dialect, QString* error) const
{
    // Parsing and the caption check come before the first statement, so a mistake in the sources
    // is reported without touching the database.
    QList<SchemaTable> tables;
    if (!SchemaModel::parse(m_schema, &tables, error))
        return false;
    const QStringList missing = SchemaModel::uncaptionedColumns(tables);
    if (!missing.isEmpty()) {
        *error =
            QStringLiteral("fields without caption: %1").arg(missing.join(QLatin1String(", ")));
        return false;
    }
    QStringList all;
    if (!statements(dialect, &all, error))
        return false;
    QSqlQuery query(db);
    for (const QString& statement : all) {
        if (!query.exec(statement)) {
            *error =
                QStringLiteral("%1\n(in: %2)").arg(query.lastError().text(), statement.left(200));
            return false;
        }
    }
    int written = 0;
    // keepExisting is false because the database is expected to be empty: a caption key that is
    // there already makes the installation fail.
    if (!writeCaptions(db, tables, false, &written, error))
        return false;
    // Sources of a build before versions have no version table to record in.
    for (const SchemaTable& table : tables)
        if (table.name.compare(QLatin1String("DB_Version"), Qt::CaseInsensitive) == 0)
            return SchemaUpgrader(m_schema, m_seed).recordVersion(db, error);
    return true;
}

bool SchemaInstaller::writeCaptions(QSqlDatabase& db, const QList<SchemaTable>& tables,
                                    bool keepExisting, int* written, QString* error)
{
    QSqlQuery query(db);
    *written = 0;
    if (!query.prepare(
            QStringLiteral("insert into DB_Info (db_info_id, DB_Info_FieldName, "
                           "DB_Info_DefaultCaption, DB_Info_CurrentCaption, DB_Info_TableName, "
                           "DB_Info_TableCaption, DB_Info_TableCurCaption) values (?, ?, ?, ?, ?, "
                           "?, ?)") +
            (keepExisting ? QLatin1String(" on conflict do nothing") : QLatin1String()))) {
        *error = query.lastError().text();
        return false;
    }
    // A null that still has the string type. The row for a table itself carries it as field name
    // and as both field captions, which tells it apart from the rows of its fields.
    const QVariant nullText(QMetaType::fromType<QString>());
    const auto insert = [&](const SchemaTable& table, const QString& field,
                            const QString& caption) {
        // The key depends only on the two names as spelled in the sources, so a later run arrives
        // at the same key and can skip the row. For the table User_Action itself the text is
        // "DB_Info/User_Action/", with nothing after the last slash.
        const QString keyName = QStringLiteral("DB_Info/%1/%2").arg(table.name, field);
        query.addBindValue(SeedKeys::keyFor(keyName));
        query.addBindValue(field.isEmpty() ? nullText : QVariant(field));
        query.addBindValue(field.isEmpty() ? nullText : QVariant(caption));
        query.addBindValue(field.isEmpty() ? nullText : QVariant(caption));
        query.addBindValue(table.name);
        query.addBindValue(table.caption);
        query.addBindValue(table.caption);
        // A row skipped by the conflict clause adds 0 to the count, and qMax turns the -1 of an
        // unknown row count into 0.
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
        *written += qMax(0, query.numRowsAffected());
        return true;
    };
    for (const SchemaTable& table : tables) {
        if (!insert(table, QString(), QString()))
            return false;
        // Columns without a caption get no row here; theirs is written with the table or caption
        // entry that captions the field.
        for (const QList<SchemaColumn>* list : {&table.columns, &table.extraCaptions})
            for (const SchemaColumn& column : *list)
                if (!column.caption.isEmpty() && !insert(table, column.name, column.caption))
                    return false;
    }
    return true;
}
