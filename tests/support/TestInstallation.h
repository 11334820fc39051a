#pragma once

// Ordinary rights groups for tests, made the way 权限设置 makes them, and logins as their
// users in both run modes.
//
//   auto site = TestInstallation::make(TestInstallation::Mode::Server); // or Mode::Local
//   QVERIFY2(site->ok() && site->makeProfiles(), qPrintable(site->error()));
//   auto salesman = site->login(rightsprofiles::salesman());
//   QVERIFY2(salesman, qPrintable(site->error()));
//
// - Mode::Local: a program folder of the local run mode (UserData.dll on SQLite beside the
//   query catalogue); every login starts its own client on that folder.
// - Mode::Server: a throw-away PostgreSQL application database with the application role,
//   the application server listening on loopback inside the test, and a client folder per
//   login holding ConfigClient.ini. Without a cluster (run outside ./test.sh) ok() is false
//   and error() says so: skip with KESTREL_REQUIRE_PG() first.
// A login is the program's own start-up (TDM_ClientForm::DataModuleCreate) followed by the
// login window's OK with the department, user and password filled in, so the client holds
// what a real login gives: the login state, the rights data sets and the tools sets.
// Register the areas a test needs (Register<Area>Windows()) before the first login: the
// start-up makes their data modules.
//
// The profiles (RightsProfiles.h) are made by the built-in administrator through
// RightsGroupMaker; maker() gives it for groups of a test's own ("exactly the edit bit of
// rotCust_Keep"). The installation owns its temporary folder and points TMPDIR there while
// it lives, because the client's start-up empties its temporary folder.

#include "RightsGroupMaker.h"
#include "RightsProfiles.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class LoopbackServer;
class TDM_ClientForm;

class TestInstallation
{
public:
    enum class Mode
    {
        Local,
        Server,
    };
    static QString modeName(Mode mode);
    static std::unique_ptr<TestInstallation> make(Mode mode);
    virtual ~TestInstallation();
    TestInstallation(const TestInstallation&) = delete;
    TestInstallation& operator=(const TestInstallation&) = delete;

    static QString administratorName() { return QStringLiteral("系统管理员"); }
    static QString administratorPassword() { return QStringLiteral("admin-pw"); }

    Mode mode() const { return m_mode; }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    // A client started and logged in as the user (the department found from the database
    // when not given); null with the reason in error().
    std::unique_ptr<TDM_ClientForm> login(const QString& userName, const QString& password,
                                          const QString& departmentName = QString());
    std::unique_ptr<TDM_ClientForm> login(const RightsProfile& profile);
    std::unique_ptr<TDM_ClientForm> administrator();

    // Makes the departments, groups (boxes ticked), users and query rights of the profiles
    // through the administrator's client; false with the reason in error().
    bool makeProfiles(const QList<RightsProfile>& profiles = rightsprofiles::all());
    // The group maker on the installation's own administrator client (logged in on first
    // use); null with the reason in error().
    RightsGroupMaker* maker();

    // A connection of the test's own to the application database (the application role on
    // PostgreSQL), for setting up rows and checking what was written.
    QSqlDatabase db() const;
    QString userId(const QString& userName) const;
    QString folder() const { return m_dir.path(); }
    // The server inside the test (Mode::Server), else null.
    virtual LoopbackServer* server() { return nullptr; }

protected:
    explicit TestInstallation(Mode mode);
    // The folder a new client starts in, ready for its start-up.
    virtual QString clientFolder() = 0;
    bool fail(const QString& error);
    // Ends the installation's own administrator client (before its server goes).
    void releaseClients();

    Mode m_mode;
    bool m_ok = false;
    QString m_error;
    QTemporaryDir m_dir;
    QString m_connection;

private:
    QByteArray m_previousTmp;
    bool m_hadTmp = false;
    std::unique_ptr<TDM_ClientForm> m_admin;
    std::unique_ptr<RightsGroupMaker> m_maker;
};
