#pragma once

#include "DeltaStatements.h"
#include "QueryCatalogue.h"
#include "SchemaCatalog.h"
#include "WriteRules.h"

#include <DataDelta.h>
#include <NamedQueryRequest.h>

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kestrel {

class DataSet;
class SqlStatement;

// Who is calling, as far as the data operations need it: the values that the session
// parameters of named queries take.
struct SessionValues
{
    QString userId;
    QString userName;
    QString rightGroupId;
    QString departmentId;

    QString value(SessionField field) const;
};

// The data operations of one database connection, with its own copy of the query
// catalogue: what the application server runs for each client connection and what the
// client's local run mode runs on its local database. PostgreSQL and SQLite.
//
// Everything a client names is checked before a statement runs: table, key and field
// names must be plain identifiers and tables and columns of the live schema (ignoring
// case); named-query requests must pass QueryRequestCheck. Failures raise DataOpsError.
class DataOperations
{
public:
    // One update call carries at most this many deltas (a delete across tables uses them
    // all; saving data sets uses at most six).
    static constexpr int kMaxDeltas = 36;

    DataOperations(QSqlDatabase db, QueryCatalogue catalogue);

    QSqlDatabase& database() { return m_db; }
    const QueryCatalogue& catalogue() const { return m_catalogue; }
    // The live schema, read on first use and again when a name is not found in it.
    SchemaCatalog& schema();

    enum class OpenStatus
    {
        Opened,      // result holds the rows
        UnknownName, // no such query in the catalogue; result untouched
        Failed,      // the text did not open (error holds the database's message); result closed
    };
    struct OpenResult
    {
        OpenStatus status = OpenStatus::UnknownName;
        QString sql;
        QString error;
    };

    // Builds the named query's text and opens it into result. With a session, the
    // parameters that the query declares as session values are filled from it (whatever
    // the request carries). A refused request raises DataOpsError and runs nothing.
    OpenResult openNamedQuery(const NamedQueryRequest& request, DataSet& result,
                              const SessionValues* session = nullptr);
    // The same, with the rows written straight into a data-set packet (no change log) in
    // *packet: no data set in between. What the server sends for a named query.
    OpenResult openNamedQueryPacket(const NamedQueryRequest& request, QByteArray* packet,
                                    const SessionValues* session = nullptr);
    // The request's own fields with the session's values put in; the session slots come
    // first, so that no name the client sent can cover one of them.
    static NamedQueryRequest withSessionValues(const NamedQueryRequest& request,
                                               const NamedQueryEntry& entry,
                                               const SessionValues& session);
    // Opens sql as it stands, with binds for its "?" placeholders. A result holding a
    // secret column is refused (DataOpsError) unless ownSecrets: the text is bound to the
    // caller's own rows.
    OpenResult openSql(const QString& sql, DataSet& result, bool ownSecrets = false,
                       const QVariantList& binds = {});
    OpenResult openSqlPacket(const QString& sql, QByteArray* packet, bool ownSecrets = false,
                             const QVariantList& binds = {});

    // The write rules every update is checked against from now on (the server and the
    // local run mode install the rules of the schema sources); without them nothing but
    // the names is checked.
    void setWriteRules(std::shared_ptr<const WriteRules> rules) { m_rules = std::move(rules); }
    const WriteRules* writeRules() const { return m_rules.get(); }

    // The text of a refused conditional write: the row was changed or deleted meanwhile.
    static QString conflictText();

    // Applies up to kMaxDeltas deltas in one transaction: delta i to table i with key field i
    // of the comma lists (blanks around names ignored); a missing delta is skipped. More
    // deltas are refused before anything runs. With write rules, every row is checked for
    // callerId (the logged-in user's key; empty before a login) before anything runs, and
    // the rules' signer columns are written as the caller's name. An
    // update or delete by the table's primary key that does not find its row (changed or
    // deleted meanwhile, or not the caller's) fails with conflictText() or a refusal. Any
    // failure rolls everything back and raises DataOpsError with the failure's message.
    void applyDeltas(const QString& tableNames, const QString& keyFields,
                     const QList<std::optional<DataDelta>>& deltas,
                     const QString& callerId = QString());

    // The number of rows of tableName, other than the one whose mainKey is mainKeyValue,
    // whose fields hold the given values (null: "is null"; numbers and texts: equal;
    // other kinds: no condition). With write rules, only the columns the table's lookup
    // line declares, counted over the rows callerId may see (LookupGuard).
    int isExist(const QString& mainKey, const QString& mainKeyValue, const QString& tableName,
                const QString& fieldsName, const QVariantList& fieldsValues,
                const QString& callerId = QString());

    // The similar-name report (plain text; the server scrambles it for the wire); with
    // write rules, as isExist.
    QString similarNames(const QString& findName, const QString& tableName,
                         const QString& fieldName, const QString& callerId = QString());

    // Raises DataOpsError unless table is a plain identifier naming a table of the schema.
    void requireTable(const QString& table);
    // Raises DataOpsError unless column is a plain identifier naming a column of table.
    void requireColumn(const QString& table, const QString& column);

private:
    // The named query's statement, or a result saying why there is none.
    std::optional<OpenResult> namedStatement(const NamedQueryRequest& request,
                                             const SessionValues* session, QString* sql,
                                             QVariantList* binds, bool* ownSecrets);
    // Runs sql and hands the open statement to read, once its columns passed the secret
    // check; read's DataError makes a Failed result.
    OpenResult runOpen(const QString& sql, bool ownSecrets, const QVariantList& binds,
                       const std::function<void(SqlStatement&)>& read);
    QStringList tableColumns(const QString& table);
    bool isPrimaryKey(const QString& table, const QString& keyColumn);
    void runStatement(std::map<QString, SqlStatement>& prepared, const DeltaStatement& st,
                      const QString& table, const StatementConditions& conditions);
    // Whether the row of the statement's key is in the table (in this transaction).
    bool rowExists(const QString& table, const DeltaStatement& st);

    QSqlDatabase m_db;
    QueryCatalogue m_catalogue;
    SchemaCatalog m_schema;
    std::shared_ptr<const WriteRules> m_rules;
    QHash<QString, QString> m_primaryKeys; // lower-case table -> its one key column (lower case)
};

} // namespace kestrel
