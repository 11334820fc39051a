#pragma once

#include "../../../tests/server/LoopbackServer.h"

#include <DM_Client.h>

#include <QProcess>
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
    // Where the application server runs: in the benchmark's process, or in a child process
    // of the same program (its memory then apart from the client's).
    enum class ServerPlace
    {
        InProcess,
        ChildProcess
    };

    // fill: the statements that load the benchmark's rows, given the administrator's key as
    // a quoted literal.
    bool setUp(const QString& name, const std::function<QStringList(const QString&)>& fill,
               ServerPlace place = ServerPlace::InProcess);
    void tearDown();

    // The child's side: when the program was started as the server of a parent's bed, it
    // serves until it is ended and returns its exit code; otherwise -1.
    static int serveIfAsked(int argc, char** argv);

    std::unique_ptr<TDM_ClientForm> client;
    QString adminId;
    // The bed's own connection to its database (as the application's role).
    QString connectionName() const { return m_connection; }

private:
    QTemporaryDir m_dir;
    LoopbackServer m_server;
    QProcess m_child;
    QString m_database;
    QString m_role;
    QString m_connection;
};
