/*
 * Compares the SQL sources with the catalog of a live database and adds what is lacking. upgrade()
 * returns early when the fingerprint of the sources is recorded already; otherwise runSteps() adds
 * tables and columns, then indexes, seed rows and captions, and recordVersion() stores the
 * fingerprint before the commit. The order matters, as indexes need their columns and rows their
 * tables. Names are compared in lower case, and by name alone, so a changed definition under an
 * old name is not noticed. Steps report through *error, while upgrade() alone rolls back.
 */
#include "SchemaUpgrader.h"

#include "DbLog.h"
#include "SchemaInstaller.h"
#include "SchemaModel.h"
#include "SeedKeys.h"
#include "SqlScript.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Must be called before the query runs anything else, since lastError() belongs to its latest
// statement. Long statements are cut to 200 characters.
QString failed(const QSqlQuery& query, const QString& statement)
{
    return QStringLiteral("%1\n(in: %2)").arg(query.lastError().text(), statement.left(200));
}

// Lower-case names the first column of sql returns (one bound value, when given).
bool names(QSqlDatabase& db, const QString& sql, const QString& bound, QSet<QString>* out,
           QString* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    // A null string means that sql has no placeholder; an empty but non-null one would still be
    // bound.
    if (!bound.isNull())
        query.addBindValue(bound);
    if (!query.exec()) {
        *error = failed(query, sql);
        return false;
    }
    out->clear();
    while (query.next())
        out->insert(query.value(0).toString().toLower());
    return true;
}

// PostgreSQL is asked about the current schema only, which is where a CREATE TABLE without a
// schema name puts its table. A table of the same name in another schema does not count.
bool existingTables(QSqlDatabase& db, SqlDialect dialect, QSet<QString>* out, QString* error)
{
    return names(db,
                 dialect == SqlDialect::Sqlite
                     ? QStringLiteral("select name from sqlite_master where type = 'table'")
                     : QStringLiteral("select table_name from information_schema.tables where "
                                      "table_schema = current_schema()"),
                 QString(), out, error);
}

bool existingColumns(QSqlDatabase& db, SqlDialect dialect, const QString& table, QSet<QString>* out,
                     QString* error)
{
    // The name is passed in lower case because PostgreSQL stores unquoted names that way and
    // compares table_name exactly; SQLite ignores the case here.
    return names(db,
                 dialect == SqlDialect::Sqlite
                     ? QStringLiteral("select name from pragma_table_info(?)")
                     : QStringLiteral("select column_name from information_schema.columns where "
                                      "table_schema = current_schema() and table_name = ?"),
                 table.toLower(), out, error);
}

// SQLite also lists the indexes it makes itself for unique and primary keys. They do no harm, as
// the result is only searched for index names from the sources.
bool existingIndexes(QSqlDatabase& db, SqlDialect dialect, QSet<QString>* out, QString* error)
{
    return names(db,
                 dialect == SqlDialect::Sqlite
                     ? QStringLiteral("select name from sqlite_master where type = 'index'")
                     : QStringLiteral("select indexname from pg_indexes where schemaname = "
                                      "current_schema()"),
                 QString(), out, error);
}

// The items of a CREATE TABLE body, split at the commas outside brackets and quotes.
QStringList tableItems(const QString& statement)
{
    // The body runs from the first opening to the last closing bracket. "CREATE TABLE t (a INT, b
    // NUMERIC(10,2), c TEXT DEFAULT 'x,y')" gives three items: the comma in (10,2) is at depth 1
    // and the one in 'x,y' is quoted, so neither splits.
    const qsizetype open = statement.indexOf(QLatin1Char('('));
    const qsizetype close = statement.lastIndexOf(QLatin1Char(')'));
    QStringList items;
    if (open < 0 || close <= open)
        return items;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (const QChar c : statement.mid(open + 1, close - open - 1)) {
        // A doubled quote inside a literal flips the flag twice and so leaves it as it was.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        if (!quoted && depth == 0 && c == QLatin1Char(',')) {
            // simplified() turns line breaks and runs of blanks into single spaces, which lets the
            // caller take the column name as the text up to the first space.
            items.append(current.simplified());
            current.clear();
            continue;
        }
        current.append(c);
    }
    items.append(current.simplified());
    return items;
}

// The word boundary keeps columns that merely begin with such a word: "Check_Time TEXT" is a
// column, because the underscore counts as a word character, while "CHECK (a > 0)" is a
// constraint.
bool isConstraintItem(const QString& item)
{
    static const QRegularExpression re(
        QStringLiteral("^(PRIMARY|UNIQUE|FOREIGN|CONSTRAINT|CHECK)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(item).hasMatch();
}

// Anchored at the start, so the statement must begin with CREATE. The word after TABLE is taken as
// the name, which means the sources have to use the plain form without IF NOT EXISTS.
const QRegularExpression& createTable()
{
    static const QRegularExpression re(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& createIndex()
{
    static const QRegularExpression re(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString SchemaUpgrader::Report::summary() const
{
    if (current)
        return QStringLiteral("the database is current");
    QStringList parts;
    if (!tables.isEmpty())
        parts << QStringLiteral("tables added: %1").arg(tables.join(QLatin1String(", ")));
    if (!columns.isEmpty())
        parts << QStringLiteral("columns added: %1").arg(columns.join(QLatin1String(", ")));
    if (!indexes.isEmpty())
        parts << QStringLiteral("indexes added: %1").arg(indexes.join(QLatin1String(", ")));
    if (captions > 0)
        parts << QStringLiteral("captions added: %1").arg(captions);
    if (seedRows > 0)
        parts << QStringLiteral("seed rows added: %1").arg(seedRows);
    // Nothing missing is a normal outcome: an edited comment in a source changes the fingerprint
    // but leaves nothing to add.
    return parts.isEmpty() ? QStringLiteral("nothing was missing")
                           : parts.join(QLatin1String("; "));
}

SchemaUpgrader::SchemaUpgrader() : SchemaUpgrader(DbSources::schema(), DbSources::seed()) {}

SchemaUpgrader::SchemaUpgrader(QList<SqlSourceFile> schema, QList<SqlSourceFile> seed)
    : m_schema(std::move(schema)), m_seed(std::move(seed))
{
}

QString SchemaUpgrader::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // File order, names and every character of the texts count, so moving a file or editing a
    // comment makes a new version too.
    for (const QList<SqlSourceFile>* files : {&m_schema, &m_seed}) {
        for (const SqlSourceFile& file : *files) {
            hash.addData(file.name.toUtf8());
            // The zero byte marks where a name or text ends; without it, name "ab" with text "c"
            // would hash like name "a" with text "bc". The length is given because a view made
            // from the bare literal would stop at the zero byte and be empty.
            hash.addData(QByteArrayView("\0", 1));
            hash.addData(file.text.toUtf8());
            hash.addData(QByteArrayView("\0", 1));
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool SchemaUpgrader::isCurrent(QSqlDatabase& db) const
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select count(*) from DB_Version where DB_Version_ID = ?"));
    query.addBindValue(fingerprint());
    // A failing query counts as not current, which is how a database without the version table
    // gets upgraded. Versions recorded earlier stay in the table, so a database also remains
    // current for the sources of any earlier version it records.
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

bool SchemaUpgrader::isApplicationDatabase(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select count(*) from User_Sale_Man where User_Sale_Man_ID = ? "
                                 "and User_Sale_Man_Name = ?"));
    // The key is derived again from the name, just as seed tokens are, and both key and name must
    // match. A database without this table makes the query fail and yields false.
    query.addBindValue(SeedKeys::keyFor(QStringLiteral("User_Sale_Man/系统管理员")));
    query.addBindValue(QStringLiteral("系统管理员"));
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

bool SchemaUpgrader::recordVersion(QSqlDatabase& db, QString* error) const
{
    QSqlQuery query(db);
    // When the fingerprint is recorded already, the old row and its time stay, and the call still
    // succeeds.
    const QString sql =
        QStringLiteral("insert into DB_Version (DB_Version_ID, DB_Version_Time) values (?, ?) "
                       "on conflict do nothing");
    query.prepare(sql);
    query.addBindValue(fingerprint());
    query.addBindValue(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!query.exec()) {
        *error = failed(query, sql);
        return false;
    }
    return true;
}

bool SchemaUpgrader::upgrade(QSqlDatabase& db, Report* report, QString* error) const
{
    *report = Report();
    if (sqlDialectOf(db) == SqlDialect::Unknown || !db.isOpen()) {
        *error = QStringLiteral("the database is not open or of an unsupported kind");
        return false;
    }
    // Done before the transaction opens, since SQLite does not switch foreign keys inside one.
    if (!SchemaInstaller::configureConnection(db, error))
        return false;
    // Also kept outside the transaction: on a database without DB_Version the query fails, and
    // PostgreSQL would then refuse every further statement of an open transaction.
    if (isCurrent(db)) {
        report->current = true;
        return true;
    }
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    // The version is recorded last and in the same transaction, so a fingerprint is never stored
    // for an upgrade that did not complete.
    if (!runSteps(db, report, error) || !recordVersion(db, error) || !db.commit()) {
        if (error->isEmpty())
            *error = db.lastError().text();
        // The report is emptied along with the rollback, because the additions it lists have been
        // undone.
        db.rollback();
        *report = Report();
        qCWarning(lcKestrelDb) << "schema upgrade rolled back:" << *error;
        return false;
    }
    qCInfo(lcKestrelDb).noquote() << "schema upgraded:" << report->summary();
    return true;
}

bool SchemaUpgrader::runSteps(QSqlDatabase& db, Report* report, QString* error) const
{
    QList<SchemaTable> tables;
    if (!SchemaModel::parse(m_schema, &tables, error))
        return false;
    QStringList statements;
    for (const SqlSourceFile& file : m_schema)
        for (const QString& statement : SqlScript::statements(file.text))
            statements.append(SqlScript::forDialect(statement, sqlDialectOf(db)));
    // Counted in a local variable and copied to the report only after every step has succeeded.
    // Existing caption rows are kept, as the call passes true for keepExisting.
    int captions = 0;
    if (!addTablesAndColumns(db, statements, report, error) ||
        !addIndexes(db, statements, report, error) || !addSeedRows(db, report, error) ||
        !SchemaInstaller::writeCaptions(db, tables, true, &captions, error))
        return false;
    report->captions = captions;
    return true;
}

bool SchemaUpgrader::addTablesAndColumns(QSqlDatabase& db, const QStringList& statements,
                                         Report* report, QString* error) const
{
    const SqlDialect dialect = sqlDialectOf(db);
    QSet<QString> tables;
    // Read once, before the loop. Tables created below need not join the set, as
    // SchemaModel::parse() has already refused a table defined twice.
    if (!existingTables(db, dialect, &tables, error))
        return false;
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        const auto m = createTable().match(statement);
        if (!m.hasMatch())
            continue;
        const QString table = m.captured(1);
        // A missing table is created whole from its statement, so its columns need no comparison.
        if (!tables.contains(table.toLower())) {
            if (!query.exec(statement)) {
                *error = failed(query, statement);
                return false;
            }
            report->tables.append(table);
            continue;
        }
        QSet<QString> columns;
        if (!existingColumns(db, dialect, table, &columns, error))
            return false;
        for (const QString& item : tableItems(statement)) {
            const QString column = item.section(QLatin1Char(' '), 0, 0);
            // Table constraints are skipped, so one added to the sources later does not reach a
            // table that exists already.
            if (item.isEmpty() || isConstraintItem(item) || columns.contains(column.toLower()))
                continue;
            // The item is used as it stands in the statement, which is in the database's dialect
            // already: "Note TEXT" for User_Action becomes "ALTER TABLE User_Action ADD COLUMN
            // Note TEXT".
            const QString alter = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, item);
            if (!query.exec(alter)) {
                *error = QStringLiteral("cannot add the column %1.%2 (a column added to an "
                                        "existing table must allow NULL or have a default): %3")
                             .arg(table, column, failed(query, alter));
                return false;
            }
            report->columns.append(table + QLatin1Char('.') + column);
        }
    }
    return true;
}

bool SchemaUpgrader::addIndexes(QSqlDatabase& db, const QStringList& statements, Report* report,
                                QString* error) const
{
    QSet<QString> indexes;
    if (!existingIndexes(db, sqlDialectOf(db), &indexes, error))
        return false;
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        const auto m = createIndex().match(statement);
        if (!m.hasMatch() || indexes.contains(m.captured(1).toLower()))
            continue;
        // Runs after the columns were added, as an index may cover a new one. A unique index fails
        // if existing rows hold duplicates, and that undoes the whole upgrade.
        if (!query.exec(statement)) {
            *error = failed(query, statement);
            return false;
        }
        report->indexes.append(m.captured(1));
    }
    return true;
}

bool SchemaUpgrader::addSeedRows(QSqlDatabase& db, Report* report, QString* error) const
{
    QSqlQuery query(db);
    // Seed keys come out the same on each run, so rows that are present conflict and are skipped.
    // A seed row that was deleted from the database comes back with the next upgrade that is not
    // already current.
    for (const SqlSourceFile& file : m_seed) {
        QString resolved;
        if (!SeedKeys::resolve(file.text, &resolved, error)) {
            *error = file.name + QLatin1String(": ") + *error;
            return false;
        }
        // The conflict clause is added at the very end, so each seed statement must be an insert
        // that can take it there.
        for (const QString& statement : SqlScript::statements(resolved)) {
            // A row whose key (or other unique value) is there already stays as it is.
            const QString insert = SqlScript::forDialect(statement, sqlDialectOf(db)) +
                                   QLatin1String(" ON CONFLICT DO NOTHING");
            if (!query.exec(insert)) {
                *error = failed(query, insert);
                return false;
            }
            // Counts only rows really added: an insert of five rows of which three exist adds 2.
            // An unknown count of -1 adds 0.
            report->seedRows += qMax(0, query.numRowsAffected());
        }
    }
    return true;
}
