#pragma once

#include "LoadDataRules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A source of the import wizard: its tables, a table's column names and its rows, each
// value as text. A table must be one of tables(); anything else is refused.
class ImportSource
{
public:
    virtual ~ImportSource() = default;

    virtual QStringList tables() const = 0;
    // Raise ClientError when the table cannot be read.
    virtual QStringList columns(const QString& table) = 0;
    virtual QList<QStringList> rows(const QString& table) = 0;

    // The source the page describes, connected; null with the error text when it cannot
    // be reached.
    static std::unique_ptr<ImportSource> open(const LoadDataRules::SourceInput& input,
                                              QString* error);
    // The ODBC driver the Oracle page uses (a setting of the client, "Oracle" when unset).
    static QString oracleDriver();
    // The ODBC driver the SQL Server page uses (a setting of the client, "FreeTDS" when
    // unset: Debian's tdsodbc registers it under that name).
    static QString sqlServerDriver();
    static QString accessDriver() { return QStringLiteral("MDBTools"); }
    // The installed ODBC drivers and data sources as the start of a connection string
    // ("DRIVER={..};", "DSN=..;"), from the ODBC set-up files.
    static QStringList odbcChoices();

protected:
    // ClientError unless table is one of tables().
    void requireListed(const QString& table) const;
};
