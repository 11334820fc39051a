#pragma once

#include "ImportSource.h"

#include <QSqlDatabase>

// A table of another database reached by a Qt SQL driver: PostgreSQL, SQLite, or ODBC.
// The owner is the schema the tables are listed from and read in.
class SqlImportSource : public ImportSource
{
public:
    SqlImportSource(const QString& driver, const QString& owner);
    ~SqlImportSource() override;
    SqlImportSource(const SqlImportSource&) = delete;
    SqlImportSource& operator=(const SqlImportSource&) = delete;

    QSqlDatabase& database() { return m_db; }
    // Opens the connection and lists the tables; false with the driver's error text.
    bool connect(QString* error);

    QStringList tables() const override { return m_tables; }
    QStringList columns(const QString& table) override;
    QList<QStringList> rows(const QString& table) override;

private:
    QString qualified(const QString& table) const;

    QString m_name;
    QString m_owner;
    QSqlDatabase m_db;
    QStringList m_tables;
};
