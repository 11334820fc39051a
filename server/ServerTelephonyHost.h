#pragma once

#include "ActivityLog.h"
#include "ServerCore.h"

#include <ITelephonyHost.h>
#include <TelephonySettings.h>

#include <QObject>
#include <QString>

#include <memory>

namespace kestrel {

namespace telephony {
class TelephonyService;
}

// The server's side of the telephony: the logged-in rows of the connection list, the
// main-thread database, the activity log, and the window's command log and status line
// (through signals, so that a headless server runs it as well). Owns the telephony
// service so that the service always goes before the host it was given.
class ServerTelephonyHost : public QObject, public telephony::ITelephonyHost
{
    Q_OBJECT
public:
    ServerTelephonyHost(ServerCore& core, ActivityLog& log, QString databaseConnection,
                        int financeLink, QObject* parent = nullptr);
    ~ServerTelephonyHost() override;

    // Creates and starts the service: the command service, then the switch login when the
    // settings turn telephony on. False when the command port cannot be bound.
    bool start(const telephony::TelephonySettings& settings);
    // Logs out of the switch; call before the main database closes.
    void stop();
    telephony::TelephonyService* service() const { return m_service.get(); }

    QList<telephony::TelephonyClient> telephonyClients() const override;
    QSqlDatabase telephonyDatabase() override;
    bool recoverTelephonyDatabase() override;
    void telephonyLog(const QString& line) override;
    void telephonyStatus(const QString& text, bool error) override;
    void telephonyActivity(const QDateTime& time, const QString& address, const QString& userName,
                           const QString& text) override;
    int financeLinkKind() const override { return m_financeLink; }
    int databaseKind() const override;

signals:
    void logLine(const QString& line);
    void statusChanged(const QString& text, bool error);

private:
    ServerCore& m_core;
    ActivityLog& m_log;
    QString m_connection;
    int m_financeLink;
    std::unique_ptr<telephony::TelephonyService> m_service;
};

} // namespace kestrel
