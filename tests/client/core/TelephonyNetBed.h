#pragma once

// A salesman's client with telephony on against the application server on a new PostgreSQL
// database, the server working a fake switch with the salesman's extension on line 1 and a
// trunk on line 9: what the telephony tests that go end to end start from. Every port is a
// free one: the client's listener, the server's command service, the switch.
//
// makeDatabase, then the test's own rows (the salesman among them, see addSalesman), then
// start; stop undoes everything, whatever stage was reached.
#include "BaseDataFixture.h"
#include "LoopbackServer.h"
#include "NetClientFixture.h"
#include "PgAppDatabase.h"
#include "TestPgCluster.h"

#include <AccountPassword.h>
#include <DM_Client.h>
#include <FakeSwitch.h>
#include <MainTelephony.h>
#include <PgDatabaseSetup.h>
#include <ServerTelephonyHost.h>
#include <TelephonyService.h>

#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <memory>

class TelephonyNetBed
{
public:
    // The database (named after prefix) and two connections to it: dataConnection for the
    // test's own reads and writes, and one the server's telephony writes the calls through.
    bool makeDatabase(const QString& prefix, const QString& dataConnection, QString* error)
    {
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        const PgDatabaseSetup::Options o =
            pgapp::setupOptions(prefix + QLatin1Char('_') + suffix,
                                prefix + QStringLiteral("_app_") + suffix, kRolePassword);
        if (!PgDatabaseSetup().run(o, error))
            return false;
        name = o.database;
        role = o.role;
        m_connections = {dataConnection, dataConnection + QStringLiteral("_telephony")};
        for (const QString& connection : m_connections) {
            TestPgCluster::addConnection(connection, name);
            QSqlDatabase d = QSqlDatabase::database(connection, false);
            d.setUserName(role);
            d.setPassword(kRolePassword);
            if (!d.open()) {
                *error = d.lastError().text();
                return false;
            }
        }
        QString adminId;
        QSqlDatabase data = db();
        if (!AccountPassword::userIdByName(data, QStringLiteral("系统管理员"), &adminId, error))
            return false;
        group = basedatafixture::value(db(),
                                       "select Right_Module_ID from Right_UserRight where "
                                       "User_Sale_Man_ID = ?",
                                       {adminId})
                    .toString();
        return true;
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_connections.value(0)); }

    // A salesman in the administrator's rights group, logging in with password.
    bool addSalesman(const QString& userId, const QString& userName, const QString& password,
                     QString* error)
    {
        if (!basedatafixture::exec(db(),
                                   "insert into User_Sale_Man (User_Sale_Man_ID, "
                                   "User_Sale_Man_Name) values (?, ?)",
                                   {userId, userName}) ||
            !basedatafixture::exec(db(),
                                   "insert into Right_UserRight (Right_UserRight_ID, "
                                   "User_Sale_Man_ID, Right_Module_ID) values (?, ?, ?)",
                                   {QStringLiteral("UR-") + userId, userId, group})) {
            *error = QStringLiteral("the salesman's rows were refused");
            return false;
        }
        QSqlDatabase data = db();
        return AccountPassword::set(data, userId, password, error);
    }

    // The server, the salesman's client logged in at extension with its listener, and the
    // server's telephony on the fake switch, its channel table read.
    bool start(const QString& userId, const QString& userName, const QString& password,
               const QString& extension, QString* error)
    {
        server.usePostgres(TestPgCluster::host(), TestPgCluster::port(), name, role, kRolePassword);
        if (!basedatafixture::catalogue(kestrel::QueryCatalogue::TextChoice::Query,
                                        &server.context.catalogue, error) ||
            !server.start(m_dir.path(), error))
            return false;
        client = std::make_unique<TDM_ClientForm>();
        if (!netclient::connectTo(*client, server.port(), error))
            return false;
        client->OwnExtension = extension;
        client->CurrentUserName = userName;
        client->CurrentUserID = userId;
        client->ServerLogin(password);
        client->SetLoginState(userId, userName, QStringLiteral("男"), QString(), group);
        client->OpenRightDataSets();
        client->OpenLookupDataSets();
        client->TelephonyOn = true;
        client->NoticePort = 0;
        window = std::make_unique<QWidget>();
        telephony = new TMainTelephony(window.get());
        telephony->ApplyFeatureSwitches(client.get());
        if (!telephony->isListening()) {
            *error = QStringLiteral("the client's listener is not bound");
            return false;
        }

        fakeSwitch = std::make_unique<FakeSwitch>();
        fakeSwitch->addExtension(1, extension, QStringLiteral("分机1"));
        fakeSwitch->addTrunk(9);
        fakeSwitch->addAccount("ops", "switch-pw");
        if (!fakeSwitch->listen(0)) {
            *error = QStringLiteral("the fake switch does not listen");
            return false;
        }
        host = std::make_unique<kestrel::ServerTelephonyHost>(server.listener().core(), server.log,
                                                              m_connections.value(1), 0);
        kestrel::telephony::TelephonySettings settings;
        settings.enabled = true;
        settings.switchHost = "127.0.0.1";
        settings.switchPort = fakeSwitch->port();
        settings.userName = "ops";
        settings.password = "switch-pw";
        settings.noticePort = telephony->listenPort();
        settings.commandPort = 0;
        settings.commandBindAddress = QHostAddress::LocalHost;
        if (!host->start(settings)) {
            *error = QStringLiteral("the server's telephony did not start");
            return false;
        }
        // Rings are matched to the users through the channel table: it must be read first.
        if (!QTest::qWaitFor([this] {
                return host->service()->switchLoggedIn() && host->service()->channels().size() == 2;
            })) {
            *error = QStringLiteral("the server did not log in to the fake switch");
            return false;
        }
        client->CommandPort = host->service()->commandPort();
        return true;
    }

    void stop()
    {
        window.reset();
        if (host)
            host->stop();
        host.reset();
        fakeSwitch.reset();
        client.reset();
        server.stop();
        if (name.isEmpty())
            return;
        for (const QString& connection : m_connections) {
            QSqlDatabase::database(connection, false).close();
            QSqlDatabase::removeDatabase(connection);
        }
        pgapp::dropDatabaseAndRole(name, role);
        name.clear();
    }

    QString name;
    QString role;
    QString group; // the administrator's rights group
    LoopbackServer server;
    std::unique_ptr<FakeSwitch> fakeSwitch;
    std::unique_ptr<kestrel::ServerTelephonyHost> host;
    std::unique_ptr<TDM_ClientForm> client;
    std::unique_ptr<QWidget> window;
    TMainTelephony* telephony = nullptr;

private:
    static inline const QString kRolePassword = QStringLiteral("role-pw");
    QTemporaryDir m_dir;
    QStringList m_connections;
};
