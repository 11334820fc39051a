/*
 * Reads the tables of another database through a Qt SQL connection registered under its own name.
 * database() hands out the connection for its settings; connect() then opens it and stores the
 * table names, so it has to run before tables() has anything to return. columns() and rows() pass
 * the name to requireListed(), wrap qualified() in a select and turn a failed query into a
 * ClientError, while connect() reports failure by its return value and the text in error.
 */
#include "SqlImportSource.h"

#include "ClientError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

SqlImportSource::SqlImportSource(const QString& driver, const QString& owner)
    : m_name(QStringLiteral("import-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_owner(owner)
{
    // addDatabase() replaces a connection of the same name, so the UUID in m_name keeps two live
    // sources apart.
    m_db = QSqlDatabase::addDatabase(driver, m_name);
}

SqlImportSource::~SqlImportSource()
{
    m_db.close();
    // removeDatabase() expects that no QSqlDatabase still refers to the connection, so the member
    // is overwritten with an empty one first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

bool SqlImportSource::connect(QString* error)
{
    if (!m_db.isValid()) {
        *error = QStringLiteral("没有可用的数据库驱动程序");
        return false;
    }
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    if (m_db.driverName() == QLatin1String("QPSQL")) {
        // The owner's tables; Qt lists other schemas' tables qualified.
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("select table_name from information_schema.tables where "
                                 "table_schema = ? and table_type = 'BASE TABLE' order by 1"));
        q.addBindValue(m_owner);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            m_tables << q.value(0).toString();
    } else {
        m_tables = m_db.tables(QSql::Tables);
        m_tables.sort();
    }
    return true;
}

// Table names cannot be bound as query values, so they are escaped into the SQL text. Owner "shop"
// and table "orders" give "shop"."orders" on PostgreSQL; without an owner, or on SQLite, the table
// stands alone.
QString SqlImportSource::qualified(const QString& table) const
{
    const QSqlDriver* driver = m_db.driver();
    const QString name = driver->escapeIdentifier(table, QSqlDriver::TableName);
    const bool schemas = m_db.driverName() == QLatin1String("QPSQL") ||
                         m_db.driverName() == QLatin1String("QODBC");
    if (m_owner.isEmpty() || !schemas)
        return name;
    return driver->escapeIdentifier(m_owner, QSqlDriver::TableName) + u'.' + name;
}

QStringList SqlImportSource::columns(const QString& table)
{
    requireListed(table);
    QSqlQuery q(m_db);
    // The condition matches no row, yet the result still carries the field names.
    if (!q.exec(QStringLiteral("select * from ") + qualified(table) +
                QStringLiteral(" where 1=2")))
        throw ClientError(q.lastError().text());
    QStringList names;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

QList<QStringList> SqlImportSource::rows(const QString& table)
{
    requireListed(table);
    QSqlQuery q(m_db);
    // Set before exec(), this lets the driver drop rows already passed instead of caching them.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from ") + qualified(table)))
        throw ClientError(q.lastError().text());
    QList<QStringList> out;
    const int count = q.record().count();
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < count; ++i)
            row << q.value(i).toString();
        out << row;
    }
    return out;
}
