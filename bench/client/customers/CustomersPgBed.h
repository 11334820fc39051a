#pragma once

#include "../../../tests/server/LoopbackServer.h"

#include <DM_Client.h>

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A throw-away application database on the test cluster, filled by the benchmark's own
// statements, served by a loopback application server, and a client logged in through it
// as the administrator.
class CustomersPgBed
{
public:
    // fill: the statements that load the benchmark's rows, given the administrator's key as
    // a quoted literal.
    bool setUp(const QString& name, const std::function<QStringList(const QString&)>& fill);
    void tearDown();

    std::unique_ptr<TDM_ClientForm> client;
    QString adminId;
    // The bed's own connection to its database (as the application's role).
    QString connectionName() const { return m_connection; }

private:
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QString m_database;
    QString m_role;
    QString m_connection;
};
