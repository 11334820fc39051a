/*
 * Opens the data source chosen in the import wizard and offers the ODBC drivers and data sources
 * installed on the machine. open picks the implementation by kind: Excel files are loaded
 * directly, while the other kinds become an SqlImportSource whose connection is described first
 * and opened at the end.
 */
#include "ImportSource.h"

#include "ClientError.h"
#include "SqlImportSource.h"
#include "XlsImportSource.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>

QString ImportSource::oracleDriver()
{
    return QSettings()
        .value(QStringLiteral("Import/OracleDriver"), QStringLiteral("Oracle"))
        .toString();
}

QString ImportSource::sqlServerDriver()
{
    return QSettings()
        .value(QStringLiteral("Import/SqlServerDriver"), QStringLiteral("FreeTDS"))
        .toString();
}

QStringList ImportSource::odbcChoices()
{
    // QSettings reports the sections of an ini file as child groups, and a missing file simply has
    // none. The ODBC section holds general settings rather than a driver or data source, so it is
    // dropped.
    const auto sections = [](const QString& file) {
        QStringList names = QSettings(file, QSettings::IniFormat).childGroups();
        names.removeAll(QStringLiteral("ODBC"));
        return names;
    };
    QStringList choices;
    // A closing brace inside a braced ODBC value is written twice: a driver called A}B becomes
    // DRIVER={A}}B};. The copy is needed because replace() changes the string it is called on.
    for (const QString& driver : sections(QStringLiteral("/etc/odbcinst.ini")))
        choices << QStringLiteral("DRIVER={%1};").arg(QString(driver).replace(u'}', QStringLiteral("}}")));
    for (const QString& file :
         {QStringLiteral("/etc/odbc.ini"), QDir::homePath() + QStringLiteral("/.odbc.ini")}) {
        for (const QString& dsn : sections(file))
            choices << QStringLiteral("DSN=%1;").arg(LoadDataRules::odbcValue(dsn));
    }
    return choices;
}

// The comparison is exact, including case.
void ImportSource::requireListed(const QString& table) const
{
    if (!tables().contains(table))
        throw ClientError(QStringLiteral("数据源中没有数据表“%1”").arg(table));
}

std::unique_ptr<ImportSource> ImportSource::open(const LoadDataRules::SourceInput& in,
                                                 QString* error)
{
    using Rules = LoadDataRules;
    if (in.kind == Rules::Excel) {
        auto xls = std::make_unique<XlsImportSource>();
        if (!xls->load(in.file, error))
            return nullptr;
        return xls;
    }
    // Each case that goes on must create sql and set its database name, because the shared connect
    // call below relies on both.
    std::unique_ptr<SqlImportSource> sql;
    switch (in.kind) {
    case Rules::SqlServer:
        // Refused before any connection is set up; the caller may pass no error pointer here.
        if (in.systemLogin) {
            if (error)
                *error = Rules::windowsLoginNote();
            return nullptr;
        }
        sql = std::make_unique<SqlImportSource>(QStringLiteral("QODBC"), in.owner);
        sql->database().setDatabaseName(Rules::sqlServerConnection(
            sqlServerDriver(), in.server, in.database, in.user, in.password));
        break;
    case Rules::Access:
        // The ending decides, in upper or lower case: an .mdb file goes through ODBC, and any
        // other file is opened as an SQLite database, for which the password is not used.
        if (in.file.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) {
            sql = std::make_unique<SqlImportSource>(QStringLiteral("QODBC"), QString());
            sql->database().setDatabaseName(
                Rules::accessConnection(accessDriver(), in.file, in.password));
        } else {
            sql = std::make_unique<SqlImportSource>(QStringLiteral("QSQLITE"), QString());
            sql->database().setDatabaseName(in.file);
            // Without this option SQLite would create an empty database when the file does not
            // exist, and the import could write to the source.
            sql->database().setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        break;
    case Rules::Oracle:
        sql = std::make_unique<SqlImportSource>(QStringLiteral("QODBC"), in.owner);
        sql->database().setDatabaseName(
            Rules::oracleConnection(oracleDriver(), in.user, in.password, in.service));
        break;
    case Rules::Other:
        sql = std::make_unique<SqlImportSource>(QStringLiteral("QODBC"), QString());
        sql->database().setDatabaseName(in.connection);
        break;
    default:
        return nullptr;
    }
    if (!sql->connect(error))
        return nullptr;
    return sql;
}
