/*
 * Sets up a complete program environment in a temporary folder, either over a local SQLite file or
 * over a loopback server with PostgreSQL, and logs clients in to it. The constructors do the setup
 * step by step and set m_ok at the very end; until then login refuses. Each login asks the virtual
 * clientFolder() for its start folder, and that is where the two modes differ for a client. Rights
 * data is made through one administrator client, logged in on first use and shared by later calls.
 * Clients must be gone before the server, the connection and the folder they use.
 */
#include "TestInstallation.h"

#include "BuiltInCatalogue.h"
#include "DialogRecorder.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"

#include <AccountPassword.h>
#include <ClientConfig.h>
#include <DM_Client.h>
#include <DM_Server.h>
#include <Login.h>
#include <PgDatabaseSetup.h>
#include <TestPgCluster.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Twelve hex digits of a fresh UUID keep connection, database and role names of different
// installations apart.
QString uniqueSuffix()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// First column of the first row. A failed query and an empty result both give an empty string.
QString scalar(QSqlDatabase db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

// The local run mode: one program folder that every client starts in.
class LocalInstallation : public TestInstallation
{
public:
    // The program files come first, because the database opened next is one of them. Every early
    // return leaves m_ok false and the reason in m_error.
    LocalInstallation() : TestInstallation(Mode::Local)
    {
        m_program = QDir(m_dir.path()).filePath(QStringLiteral("program"));
        QString error;
        if (!QDir().mkpath(m_program) || !builtin::makeProgramFiles(m_program, &error)) {
            fail(QStringLiteral("程序目录：") + error);
            return;
        }
        m_connection = QStringLiteral("installation-") + uniqueSuffix();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(QDir(m_program).filePath(QStringLiteral("UserData.dll")));
        if (!db.open()) {
            fail(db.lastError().text());
            return;
        }
        QString admin;
        // Gives the administrator the password that administrator() later logs in with.
        if (!AccountPassword::userIdByName(db, administratorName(), &admin, &error) ||
            !AccountPassword::set(db, admin, administratorPassword(), &error)) {
            fail(error);
            return;
        }
        m_ok = true;
    }

protected:
    QString clientFolder() override { return m_program; }

private:
    QString m_program;
};

// The networked run mode: the application server on loopback over PostgreSQL, a client
// folder of its own (and an extension of its own) per login.
class ServerInstallation : public TestInstallation
{
public:
    // The database must exist before the server can open a connection to it, and the server must
    // run before clientFolder() can ask for its port.
    ServerInstallation() : TestInstallation(Mode::Server)
    {
        if (!TestPgCluster::available()) {
            fail(QStringLiteral("没有 PostgreSQL 测试集群（用 ./test.sh 运行）"));
            return;
        }
        // Lower case, because PostgreSQL folds unquoted names to lower case.
        const QString suffix = uniqueSuffix().toLower();
        const PgDatabaseSetup::Options options =
            pgapp::setupOptions(QStringLiteral("kestrel_rights_") + suffix,
                                QStringLiteral("kestrel_rights_app_") + suffix, suffix);
        QString error;
        if (!PgDatabaseSetup().run(options, &error)) {
            fail(error);
            return;
        }
        m_database = options.database;
        m_role = options.role;
        m_server.usePostgres(options.host, options.port, options.database, options.role,
                             options.rolePassword);
        m_connection = QStringLiteral("installation-") + suffix;
        QSqlDatabase db = m_server.context.database.addConnection(m_connection);
        if (!db.open()) {
            fail(db.lastError().text());
            return;
        }
        QString admin;
        if (!AccountPassword::userIdByName(db, administratorName(), &admin, &error) ||
            !AccountPassword::set(db, admin, administratorPassword(), &error)) {
            fail(error);
            return;
        }
        const QString catalogue = QDir(m_dir.path()).filePath(QStringLiteral("ClientCtrl.dll"));
        // The order counts: the catalogue is written, loaded by the server, and only then does the
        // server start. The first failure ends the chain, and its text is in error.
        if (!builtin::writeCatalogue(catalogue, &error) ||
            !m_server.context.catalogue.load(catalogue, &error) ||
            !m_server.start(m_dir.path(), &error, 100)) {
            fail(error);
            return;
        }
        TDM_ServerForm::install();
        m_ok = true;
    }
    ~ServerInstallation() override
    {
        // Done here and not left to the base destructor, which runs only after m_server has been
        // destroyed.
        releaseClients();
        m_server.stop();
        if (!m_connection.isEmpty()) {
            // Closed before the drop below, since PostgreSQL refuses to drop a database that still
            // has sessions.
            QSqlDatabase::database(m_connection, false).close();
            QSqlDatabase::removeDatabase(m_connection);
            // Emptied so that the base destructor does not remove the same connection again.
            m_connection.clear();
        }
        pgapp::dropDatabaseAndRole(m_database, m_role);
    }

    LoopbackServer* server() override { return &m_server; }

protected:
    // Each call makes a new folder and extension: the first login gets client1 with 8101, the
    // second client2 with 8102.
    QString clientFolder() override
    {
        const QString folder =
            QDir(m_dir.path()).filePath(QStringLiteral("client%1").arg(++m_clients));
        QDir().mkpath(folder);
        IniFile ini(QDir(folder).filePath(ClientConnectionSettings::fileName()));
        ClientConnectionSettings settings;
        settings.server = QStringLiteral("127.0.0.1");
        settings.port = m_server.port();
        settings.write(ini);
        ini.setValue(ClientConnectionSettings::switchSection(), QStringLiteral("分机号码"),
                     QString::number(8100 + m_clients));
        if (!ini.save())
            fail(QStringLiteral("无法写入 ") + ini.path());
        return folder;
    }

private:
    LoopbackServer m_server;
    QString m_database;
    QString m_role;
    int m_clients = 0;
};

} // namespace

TestInstallation::TestInstallation(Mode mode) : m_mode(mode)
{
    // The client's start-up empties its temporary folder: give it one of this installation.
    m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    m_previousTmp = qgetenv("TMPDIR");
    const QString tmp = QDir(m_dir.path()).filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    qputenv("TMPDIR", QFile::encodeName(tmp));
}

TestInstallation::~TestInstallation()
{
    releaseClients();
    if (!m_connection.isEmpty()) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    if (m_hadTmp)
        qputenv("TMPDIR", m_previousTmp);
    else
        qunsetenv("TMPDIR");
}

// The maker goes first: it holds a reference to the administrator's client and uses it in its
// destructor. Calling this twice does no harm.
void TestInstallation::releaseClients()
{
    m_maker.reset();
    m_admin.reset();
}

QString TestInstallation::modeName(Mode mode)
{
    return mode == Mode::Local ? QStringLiteral("local") : QStringLiteral("server");
}

// A failed setup still returns an object, so the caller has to look at its state before using it.
std::unique_ptr<TestInstallation> TestInstallation::make(Mode mode)
{
    if (mode == Mode::Local)
        return std::make_unique<LocalInstallation>();
    return std::make_unique<ServerInstallation>();
}

bool TestInstallation::fail(const QString& error)
{
    m_error = error;
    return false;
}

QSqlDatabase TestInstallation::db() const
{
    // With false, Qt hands out the connection as it is instead of trying to open it.
    return QSqlDatabase::database(m_connection, false);
}

QString TestInstallation::userId(const QString& userName) const
{
    return scalar(db(),
                  QStringLiteral("select User_Sale_Man_ID from User_Sale_Man where "
                                 "User_Sale_Man_Name = ?"),
                  {userName});
}

// Goes through the real login form and returns a client only when it was accepted; otherwise the
// result is null and m_error holds the recorded dialog texts. Without a department name, the
// user's own is looked up in the database.
std::unique_ptr<TDM_ClientForm> TestInstallation::login(const QString& userName,
                                                        const QString& password,
                                                        const QString& departmentName)
{
    if (!m_ok)
        return nullptr;
    QString department = departmentName;
    if (department.isEmpty())
        department = scalar(db(),
                            QStringLiteral("select User_Department_Name from User_Department d "
                                           "join User_Sale_Man u on u.User_Department_ID = "
                                           "d.User_Department_ID where u.User_Sale_Man_Name = ?"),
                            {userName});
    DialogRecorder dialogs;
    auto client = std::make_unique<TDM_ClientForm>();
    const QString folder = clientFolder();
    if (!client->DataModuleCreate(folder)) {
        fail(QStringLiteral("启动失败：") + dialogs.allTexts().join(QStringLiteral(" | ")));
        return nullptr;
    }
    {
        // The form works on the unique_ptr itself, so client is tested again after the click. The
        // inner block ends the form before the client is handed to the caller.
        TLoginForm form(client);
        form.suiComboBox1->setCurrentText(department);
        form.suiComboBox2->setCurrentText(userName);
        form.suiEdit1->setText(password);
        form.suiButton1Click();
        if (form.result() != QDialog::Accepted || !client || client->Tag != 1) {
            fail(QStringLiteral("%1（%2）登录失败：%3")
                     .arg(userName, department, dialogs.allTexts().join(QStringLiteral(" | "))));
            return nullptr;
        }
    }
    return client;
}

std::unique_ptr<TDM_ClientForm> TestInstallation::login(const RightsProfile& profile)
{
    return login(profile.user, profile.password, profile.department);
}

std::unique_ptr<TDM_ClientForm> TestInstallation::administrator()
{
    return login(administratorName(), administratorPassword());
}

// The returned pointer stays owned here and is valid until releaseClients(). After a failed login
// m_maker is still empty, so the next call tries again.
RightsGroupMaker* TestInstallation::maker()
{
    if (!m_maker) {
        m_admin = administrator();
        if (!m_admin)
            return nullptr;
        m_maker = std::make_unique<RightsGroupMaker>(*m_admin);
    }
    return m_maker.get();
}

// Three passes, because later ones look up by name what earlier ones made. With all(), 李四 may see
// 钱七, so both users must exist before the third pass; 钱七 in turn needs the group 销售员, made in the
// first.
bool TestInstallation::makeProfiles(const QList<RightsProfile>& profiles)
{
    RightsGroupMaker* make = maker();
    if (!make)
        return false;
    for (const RightsProfile& p : profiles) {
        if (!make->groupId(p.group).isEmpty())
            continue; // a group shared by two profiles is ticked once
        if (make->group(p.group, p.boxes).isEmpty())
            return fail(make->error());
    }
    for (const RightsProfile& p : profiles) {
        // An existing user is left as he is, so calling this again with the same profiles adds no
        // second account.
        if (!make->userId(p.user).isEmpty())
            continue;
        if (make->user(p.user, p.department, p.group, p.password).isEmpty())
            return fail(make->error());
    }
    for (const RightsProfile& p : profiles) {
        if (!p.sees.isEmpty() && !make->letSee(p.group, p.sees))
            return fail(make->error());
    }
    return true;
}
