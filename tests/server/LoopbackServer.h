#pragma once

// The application server's listener inside the test process, on 127.0.0.1 and a port the
// system picks. The context and log live here as long as the listener that refers to them.

#include <ActivityLog.h>
#include <ServerListener.h>
#include <TDataModule2.h>

#include <QDir>

#include <atomic>
#include <memory>

class LoopbackServer
{
public:
    kestrel::ServerContext context;
    kestrel::ActivityLog log;
    // The clock of the waits after failed logins, moved on by hand (milliseconds).
    std::shared_ptr<std::atomic<qint64>> loginClock = std::make_shared<std::atomic<qint64>>(1);
    void passLoginWait(qint64 ms = 2000) { *loginClock += ms; }
    kestrel::ConnectionLimits limits;

    // The server's own database: a SQLite file, or a PostgreSQL database on host:port
    // reached as the given role.
    void useSqlite(const QString& path)
    {
        context.database.driver = QStringLiteral("QSQLITE");
        context.database.database = path;
    }
    void usePostgres(const QString& host, int port, const QString& database, const QString& user,
                     const QString& password)
    {
        context.database.driver = QStringLiteral("QPSQL");
        context.database.host = host;
        context.database.port = port;
        context.database.database = database;
        context.database.user = user;
        context.database.password = password;
    }

    // Opens ActiveLog.log in folder and starts listening; a broadcastDelay of 0 or more
    // replaces the core's own delay before change messages go out.
    bool start(const QString& folder, QString* error, int broadcastDelay = -1)
    {
        const QString logPath = QDir(folder).filePath(QStringLiteral("ActiveLog.log"));
        if (!log.open(logPath, error)) {
            if (error->isEmpty())
                *error = QStringLiteral("cannot open ") + logPath;
            return false;
        }
        context.loginGuard = std::make_shared<kestrel::LoginGuard>(
            &log, kestrel::LoginGuard::Waits{}, [clock = loginClock] { return clock->load(); });
        m_listener = std::make_unique<kestrel::ServerListener>(context, log);
        m_listener->setLimits(limits);
        if (broadcastDelay >= 0)
            m_listener->core().setBroadcastDelay(broadcastDelay);
        return m_listener->start(0, error, true);
    }
    void stop() { m_listener.reset(); }

    kestrel::ServerListener& listener() { return *m_listener; }
    quint16 port() const { return quint16(m_listener->port()); }

private:
    std::unique_ptr<kestrel::ServerListener> m_listener;
};
