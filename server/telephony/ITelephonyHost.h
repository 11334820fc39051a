#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace kestrel::telephony {

// A client connection that has logged in, as the server's connection list shows it.
struct TelephonyClient
{
    int clientId = 0;
    QString userName;
    QString userId;
    QString extension;
    QString address; // the peer's IP address
};

// What the telephony needs of the application server. Every call comes on the main thread.
class ITelephonyHost
{
public:
    virtual ~ITelephonyHost() = default;

    // The logged-in connections, in list order.
    virtual QList<TelephonyClient> telephonyClients() const = 0;
    // The main-thread database connection for caller lookups and the call log.
    virtual QSqlDatabase telephonyDatabase() = 0;
    // After a failed statement: when the database session was lost, a new one is opened;
    // true when the statement may run again on it.
    virtual bool recoverTelephonyDatabase() { return false; }
    // The telephony command log of the server window.
    virtual void telephonyLog(const QString& line) = 0;
    // The switch status line of the server window; error shows it in red.
    virtual void telephonyStatus(const QString& text, bool error) = 0;
    // One line of the activity log for an incoming call noticed to a user.
    virtual void telephonyActivity(const QDateTime& time, const QString& address,
                                   const QString& userName, const QString& text) = 0;
    // The finance link kind the server reports to its clients.
    virtual int financeLinkKind() const = 0;
    // The database kind the server reports: 0 a database file, 1 a database server.
    virtual int databaseKind() const = 0;
};

} // namespace kestrel::telephony
