/*
 * Creates a PostgreSQL role and a database for it, installs the schema under that role, and undoes
 * its own work when a step fails. run checks the options, then createObjects works over a
 * connection to the maintenance database and installSchema over one to the new database. The
 * madeRole and madeDatabase flags tell dropObjects how far creation got. Failure travels back as
 * false, with the text in error.
 */
#include "PgDatabaseSetup.h"

#include "DbLog.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <libpq-fe.h>

namespace {
// A QPSQL connection of its own, closed and removed when it goes out of scope.
class PgConnection
{
public:
    // Qt keeps connections in a global registry by name, and adding a name twice replaces the
    // first, so a UUID keeps each object's entry its own. A failed open does not throw; callers
    // must test isOpen before use.
    PgConnection(const PgDatabaseSetup::Options& o, const QString& user, const QString& password,
                 const QString& database)
        : m_name(QStringLiteral("kestrel-pg-setup-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(o.host);
        db.setPort(o.port);
        db.setUserName(user);
        db.setPassword(password);
        db.setDatabaseName(database);
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~PgConnection()
    {
        {
            // The inner block destroys this handle before removeDatabase, which must not run while
            // a QSqlDatabase for the name is alive. The false argument keeps the lookup from
            // reopening a closed connection.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool exec(const QString& statement, QString* error) const
    {
        QSqlQuery query(db());
        if (query.exec(statement))
            return true;
        *error = query.lastError().text();
        return false;
    }

    // True when the one-parameter catalogue query finds a row.
    bool exists(const QString& sql, const QString& name, bool* found, QString* error) const
    {
        QSqlQuery query(db());
        query.prepare(sql);
        query.addBindValue(name);
        // The return value tells only whether the query ran. No matching row is still true, with
        // *found false, so callers check both.
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
        *found = query.next();
        return true;
    }

    // The role password as the server stores it (a SCRAM verifier), made
    // here so the password itself never travels in a statement or a log.
    bool encryptPassword(const QString& password, const QString& role, QString* verifier,
                         QString* error) const
    {
        // The driver hands out its PGconn pointer inside a QVariant, so data() points at that
        // pointer and is dereferenced once. The type name is compared first because the cast
        // itself checks nothing. The connection still belongs to the driver and must not be closed
        // here.
        const QVariant handle = db().driver()->handle();
        PGconn* conn = handle.isValid() && (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                                            qstrcmp(handle.typeName(), "pg_conn*") == 0)
                           ? *static_cast<PGconn* const*>(handle.data())
                           : nullptr;
        if (!conn) {
            *error = QStringLiteral("no libpq connection to encrypt the role password with");
            return false;
        }
        QByteArray clear = password.toUtf8();
        // A null algorithm makes libpq ask the server for its password_encryption setting, so this
        // needs a live connection. The result is libpq's memory and goes back through PQfreemem.
        char* out =
            PQencryptPasswordConn(conn, clear.constData(), role.toUtf8().constData(), nullptr);
        explicit_bzero(clear.data(), size_t(clear.size()));
        if (!out) {
            *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
            return false;
        }
        *verifier = QString::fromLatin1(out);
        PQfreemem(out);
        return true;
    }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// CREATE ROLE takes no bound parameters, so the value has to be written into the statement. Quotes
// are doubled: o'neil becomes 'o''neil'.
QString literal(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}
} // namespace

PgDatabaseSetup::PgDatabaseSetup(SchemaInstaller installer) : m_installer(std::move(installer)) {}

bool PgDatabaseSetup::isValidName(const QString& name)
{
    // Names go unquoted into the statements below, where the server folds capitals: Sales would be
    // created as sales, and the exact lookup in pg_roles would miss it. One leading character plus
    // up to 62 more makes 63, the longest identifier a standard build keeps.
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

bool PgDatabaseSetup::run(const Options& o, QString* error) const
{
    if (!isValidName(o.database) || !isValidName(o.role)) {
        *error = QStringLiteral("database and role names must be lower-case letters, digits "
                                "and underscores, starting with a letter, at most 63");
        return false;
    }
    if (o.role == o.adminUser) {
        *error = QStringLiteral("the application role must not be the administrator %1")
                     .arg(o.adminUser);
        return false;
    }
    if (o.rolePassword.isEmpty()) {
        *error = QStringLiteral("the application role needs a password");
        return false;
    }
    // Each flag turns true only after its CREATE statement succeeded, so cleanup never drops
    // something this run did not make.
    bool madeRole = false;
    bool madeDatabase = false;
    if (createObjects(o, &madeRole, &madeDatabase, error) && installSchema(o, error))
        return true;
    // Kept apart from error so that the first failure stays at the front of the message.
    QString cleanupError;
    dropObjects(o, madeRole, madeDatabase, &cleanupError);
    if (!cleanupError.isEmpty())
        *error += QStringLiteral("\nCleaning up failed as well: ") + cleanupError;
    return false;
}

bool PgDatabaseSetup::createObjects(const Options& o, bool* madeRole, bool* madeDatabase,
                                    QString* error) const
{
    const PgConnection admin(o, o.adminUser, o.adminPassword, o.maintenanceDatabase);
    if (!admin.isOpen()) {
        *error = QStringLiteral("cannot connect as %1: %2").arg(o.adminUser, admin.error());
        return false;
    }
    bool found = false;
    if (!admin.exists(QStringLiteral("select 1 from pg_roles where rolname = ?"), o.role, &found,
                      error))
        return false;
    // Both flags are still false here, so run's call to dropObjects leaves the existing role
    // alone.
    if (found) {
        *error = QStringLiteral("the role %1 exists already").arg(o.role);
        return false;
    }
    if (!admin.exists(QStringLiteral("select 1 from pg_database where datname = ?"), o.database,
                      &found, error))
        return false;
    if (found) {
        *error = QStringLiteral("the database %1 exists already").arg(o.database);
        return false;
    }
    QString verifier;
    if (!admin.encryptPassword(o.rolePassword, o.role, &verifier, error))
        return false;
    if (!admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE "
                                   "NOREPLICATION NOBYPASSRLS NOINHERIT PASSWORD %2")
                        .arg(o.role, literal(verifier)),
                    error))
        return false;
    *madeRole = true;
    // template0 may be copied with an encoding other than its own, which PostgreSQL refuses for
    // template1. If this fails, only madeRole is set and cleanup drops just the role.
    if (!admin.exec(
            QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(o.database),
            error))
        return false;
    *madeDatabase = true;
    // A new database lets PUBLIC connect and create temporary tables by default. That is taken
    // away first, then granted to the role alone.
    return admin.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(o.database),
                      error) &&
           admin.exec(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2")
                          .arg(o.database, o.role),
                      error);
}

bool PgDatabaseSetup::installSchema(const Options& o, QString* error) const
{
    // A PostgreSQL session is bound to one database, hence the second connection. The order below
    // matters: the schema is created before SET ROLE because the role has no CREATE right on the
    // database. The ALTER ROLE setting applies only to later logins, so this session sets its
    // search_path itself.
    const PgConnection admin(o, o.adminUser, o.adminPassword, o.database);
    if (!admin.isOpen()) {
        *error = QStringLiteral("cannot connect to %1: %2").arg(o.database, admin.error());
        return false;
    }
    // The role gets a schema of its own and nothing in public; the tables are
    // made under the role, so it owns them and nothing else.
    if (!admin.exec(QStringLiteral("REVOKE ALL ON SCHEMA public FROM PUBLIC"), error) ||
        !admin.exec(QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(o.role), error) ||
        !admin.exec(QStringLiteral("ALTER ROLE %1 IN DATABASE %2 SET search_path = %1")
                        .arg(o.role, o.database),
                    error) ||
        !admin.exec(QStringLiteral("SET ROLE %1").arg(o.role), error) ||
        !admin.exec(QStringLiteral("SET search_path = %1").arg(o.role), error))
        return false;
    // The installer must use this same connection, as the role and search_path set above hold only
    // for its session. Declared after admin, the handle is also destroyed before admin removes the
    // connection.
    QSqlDatabase db = admin.db();
    if (!m_installer.install(db, error))
        return false;
    return admin.exec(QStringLiteral("RESET ROLE"), error);
}

void PgDatabaseSetup::dropObjects(const Options& o, bool madeRole, bool madeDatabase,
                                  QString* error)
{
    if (!madeRole && !madeDatabase)
        return;
    // The server refuses to drop the database a session is connected to, so this goes through the
    // maintenance database.
    const PgConnection admin(o, o.adminUser, o.adminPassword, o.maintenanceDatabase);
    if (!admin.isOpen()) {
        *error = admin.error();
        return;
    }
    // The database goes first: the role owns the schema and tables in it, and PostgreSQL will not
    // drop a role that objects still depend on. FORCE ends sessions still connected to it.
    if (madeDatabase &&
        !admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(o.database),
                    error))
        return;
    if (madeRole)
        admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(o.role), error);
    qCInfo(lcKestrelDb) << "removed the partly set-up database" << o.database << "and role"
                        << o.role;
}
