#pragma once

#include "FakeSwitch.h"
#include "ITelephonyHost.h"
#include "TelephonyService.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <QUdpSocket>

#include <memory>

// A server stand-in: its connection list, database and logs.
class FakeTelephonyHost : public kestrel::telephony::ITelephonyHost
{
public:
    QList<kestrel::telephony::TelephonyClient> clients;
    QSqlDatabase db;
    QStringList log;
    QStringList statuses;
    QStringList activity;
    int dbKind = 3; // not a kind the service could make up itself

    QList<kestrel::telephony::TelephonyClient> telephonyClients() const override { return clients; }
    QSqlDatabase telephonyDatabase() override { return db; }
    void telephonyLog(const QString& line) override { log << line; }
    void telephonyStatus(const QString& text, bool) override { statuses << text; }
    void telephonyActivity(const QDateTime&, const QString& address, const QString& user,
                           const QString& text) override
    {
        activity << address + "|" + user + "|" + text;
    }
    int financeLinkKind() const override { return 2; }
    int databaseKind() const override { return dbKind; }
};

// The server's telephony against the fake switch on loopback, over a database that the
// concrete test case supplies (SQLite or PostgreSQL).
class TelephonyServiceTests : public QObject
{
    Q_OBJECT

protected:
    // An open database holding the whole schema.
    virtual QSqlDatabase database() = 0;

private slots:
    void init();
    void cleanup();

    void callerLookup_data();
    void callerLookup();
    void answeredCallNoticedAndRecorded();
    void unansweredCallRecordedWithoutDuration();
    void unknownCallerOnUnusedExtension();
    void blacklistedCallersHungUpPerLine();
    void dialCommand_data();
    void dialCommand();
    void queriesAnswerOnlyClients();
    void failedCallRecordIsLogged();

private:
    QList<QByteArray> waitForDatagrams(QUdpSocket* socket, int count, int timeoutMs = 3000);
    int callRecordCount(const QString& where = {});
    void exec(const QString& sql);

    std::unique_ptr<FakeSwitch> m_switch;
    std::unique_ptr<FakeTelephonyHost> m_host;
    std::unique_ptr<kestrel::telephony::TelephonyService> m_service;
    std::unique_ptr<QUdpSocket> m_client;
    QList<QByteArray> m_received;
};
