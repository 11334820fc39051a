#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kestrel {

// One statement with "?" placeholders and bound values on a database connection, with the
// part of QSqlQuery's interface the server's data operations use.
//
// On PostgreSQL it runs through libpq on the session's own connection (the one the Qt driver
// opened, so its transactions and settings hold): the values travel as protocol parameters,
// never inside the statement text, so neither the statement log nor an error's "STATEMENT:"
// line holds them. Text run a second time by the same object is prepared on the server once.
// Elsewhere (the local SQLite run mode) it is a QSqlQuery.
//
// Values both ways keep QPSQL's types: booleans, integers, doubles (numeric too), texts,
// bytea as QByteArray, date, time and timestamp (wall-clock, given as UTC like QPSQL).
class SqlStatement
{
public:
    explicit SqlStatement(const QSqlDatabase& db);
    ~SqlStatement();
    SqlStatement(SqlStatement&&) noexcept;
    SqlStatement& operator=(SqlStatement&&) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    // Whether this statement goes through libpq.
    bool isPostgres() const { return m_conn != nullptr; }

    void setForwardOnly(bool forwardOnly);
    bool prepare(const QString& sql);
    void bindValue(int position, const QVariant& value);
    // ":name" placeholders; every place a name appears takes the value.
    void bindValue(const QString& placeholder, const QVariant& value);
    void addBindValue(const QVariant& value);
    bool exec();
    bool exec(const QString& sql); // without binds

    bool isActive() const;
    bool isSelect() const;
    bool next();
    QVariant value(int column) const;
    bool isNull(int column) const;
    QSqlRecord record() const;
    int numRowsAffected() const;
    QSqlError lastError() const;
    void finish();

    // The libpq result of the last statement that ran through libpq, else nullptr. The
    // statement keeps it.
    const pg_result* pgResult() const { return m_result.get(); }
    // Rows read so far with next(); the next row starts at this index of pgResult().
    int pgRow() const { return m_row + 1; }
    // The query behind a statement that does not use libpq.
    QSqlQuery& qtQuery() { return *m_query; }

    // The values a libpq column of type oid reads as (QPSQL's choices).
    static QMetaType metaTypeOf(unsigned int oid);
    static QVariant fromPgText(unsigned int oid, const char* text, int length);
    // "?" and ":name" placeholders (outside quotes and comments) renumbered as $1, $2, ...;
    // names gets each ":name" once, in the order of their numbers.
    static QByteArray numberedPlaceholders(const QString& sql, QStringList* names = nullptr);

private:
    struct ResultFree
    {
        void operator()(pg_result* r) const;
    };
    bool runPg(const QByteArray& text, bool withBinds);
    void clearResult();

    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_query; // when not on PostgreSQL
    pg_conn* m_conn = nullptr;
    QByteArray m_text; // the prepared text, placeholders numbered
    QByteArray m_name; // the server-side statement name once prepared
    int m_runs = 0;    // times m_text ran
    QVariantList m_binds;
    int m_addAt = 0;     // where addBindValue puts its value
    QStringList m_names; // of ":name" placeholders, by number
    std::unique_ptr<pg_result, ResultFree> m_result;
    int m_row = -1;
    int m_rows = 0;
    QSqlError m_error;
};

} // namespace kestrel
