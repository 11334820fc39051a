/*
 * Answers what the telephony service asks of the server and passes on what it reports. Clients are
 * read from the core's connection list and the database is looked up by connection name, both anew
 * on each call, so no copy here can go stale. Reports go to the activity log, and log lines and
 * status texts are also emitted as signals.
 */
#include "ServerTelephonyHost.h"

#include "ServerLog.h"
#include "TDataModule2.h"

#include <DatabaseSession.h>
#include <TelephonyService.h>

namespace kestrel {

// Core and log are kept as references, so both must outlive this host.
ServerTelephonyHost::ServerTelephonyHost(ServerCore& core, ActivityLog& log,
                                         QString databaseConnection, int financeLink,
                                         QObject* parent)
    : QObject(parent), m_core(core), m_log(log), m_connection(std::move(databaseConnection)),
      m_financeLink(financeLink)
{
}

ServerTelephonyHost::~ServerTelephonyHost()
{
    // The service calls back into this host while it winds down.
    m_service.reset();
}

bool ServerTelephonyHost::start(const telephony::TelephonySettings& settings)
{
    // The service is kept even when its start fails, so service() is not null after a false
    // result.
    m_service = std::make_unique<telephony::TelephonyService>(this, settings);
    return m_service->start();
}

void ServerTelephonyHost::stop()
{
    if (m_service)
        m_service->stop();
}

QList<telephony::TelephonyClient> ServerTelephonyHost::telephonyClients() const
{
    QList<telephony::TelephonyClient> clients;
    for (const ConnectionList::Row& row : m_core.connections().rows()) {
        if (row.status == ConnectionList::kLoggedIn)
            clients.append({row.clientId, row.userName, row.userId, row.extension, row.address});
    }
    return clients;
}

int ServerTelephonyHost::databaseKind() const
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    return db.driverName() == QLatin1String("QSQLITE") ? 0 : 1;
}

namespace {
bool openMain(QSqlDatabase& db, QString* error)
{
    return OpenApplicationDatabase(db, error);
}
} // namespace

QSqlDatabase ServerTelephonyHost::telephonyDatabase()
{
    // false leaves the opening to ensureOpen(), which goes through openMain(). If that fails, the
    // handle is still returned, so callers must expect their queries to fail.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QString error;
    if (!DatabaseSession::ensureOpen(db, openMain, &error))
        qCWarning(lcServer) << "main database still unreachable:" << error;
    return db;
}

bool ServerTelephonyHost::recoverTelephonyDatabase()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QString error;
    const DatabaseSession::State state = DatabaseSession::recover(db, openMain, &error);
    if (state == DatabaseSession::State::Down)
        qCWarning(lcServer) << "main database session lost and not reopened:" << error;
    // True only when a lost session was replaced. A session that was alive all along gives false,
    // just as one that stayed down does.
    return state == DatabaseSession::State::Reopened;
}

void ServerTelephonyHost::telephonyLog(const QString& line)
{
    m_log.note(line);
    emit logLine(line);
}

void ServerTelephonyHost::telephonyStatus(const QString& text, bool error)
{
    // The error flag travels only with the signal; the activity log gets the bare text.
    m_log.note(text);
    emit statusChanged(text, error);
}

void ServerTelephonyHost::telephonyActivity(const QDateTime& time, const QString& address,
                                            const QString& userName, const QString& text)
{
    // write() takes the text before the user name, the reverse of this method's parameters.
    m_log.write(time, address, text, userName);
}

} // namespace kestrel
