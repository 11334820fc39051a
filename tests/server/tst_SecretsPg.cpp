// Secrets through the server on PostgreSQL with the installed schema: each user's mail key
// opens his own stored passwords only (those an earlier server left under the installation's
// key are moved to their owners' keys at start), the company's service-account password is
// the server's to open, and a write, failing or not, tells nobody the secrets of its row: not
// the client, not the server's log, not PostgreSQL's statement log.
#include "LoopbackClient.h"
#include "LoopbackServer.h"
#include "PgAppDatabase.h"
#include "ServerFixture.h"
#include "WriteRuleCases.h"

#include <DataPacket.h>
#include <ELQSoapFault.h>
#include <KeyRingFile.h>
#include <MailPasswordCipher.h>
#include <SchemaInstaller.h>
#include <ServerStartup.h>
#include <TLQDataPacket.h>
#include <TestPgCluster.h>
#include <TextScrambler.h>

#include <QDir>
#include <QFile>
#include <QUuid>

using namespace kestrel;

namespace {

using loopback::Client;

// The user of an ordinary rights group (no right of the rights window or the user register).
writerules::User ordinaryUser()
{
    return writerules::user(QStringLiteral("zs"));
}

// Takes the text GetMailKey answers, so a test encrypts and decrypts with just the keys that
// user's client would hold.
MailPasswordCipher cipherOf(const QString& keyRingText)
{
    QList<QByteArray> keys;
    KeyRingFile::fromText(keyRingText, &keys);
    return MailPasswordCipher(keys);
}

// Encrypts a password into the form the tables hold. A failure shows as a warning in the test's
// output.
QString stored(const MailPasswordCipher& cipher, const QString& password)
{
    QString out;
    QString error;
    if (!cipher.encrypt(password, &out, &error))
        qWarning() << error;
    return out;
}

// The password a stored value opens to under cipher, or an empty text.
QString opened(const MailPasswordCipher& cipher, const QString& value)
{
    QString password;
    QString error;
    // A refused value and an empty password look the same to the caller, so the passwords used in
    // these tests are never empty.
    return cipher.decrypt(value, &password, &error) ? password : QString();
}

// Makes one packet per change. A change lists table, key column, fields, original values and new
// values; an empty list of originals makes it an insert.
QVariant deltas(const QList<writerules::Change>& changes)
{
    QVariantList out;
    for (const writerules::Change& c : changes)
        out.append(TLQDataPacket::ToVariant(DataPacket::encodeDelta(writerules::delta(c))));
    return out;
}

// Global because a Qt message handler is a plain function and cannot capture anything. The handler
// holds for the whole process, and the server runs in this one, so its messages arrive here too.
// Tests clear the list before each use.
QStringList g_logged;
void keepLogged(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_logged.append(text);
}

} // namespace

// The cases share one server and one database and run in the order declared, so a value written by
// one is what the next one finds. Writes go through logged-in clients under the application's
// role, while value() reads the tables directly over the "setup" connection, past the server, to
// see what was really kept.
class TestSecretsPg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachUsersKeyOpensHisOwnPasswordsOnly();
    void serviceAccountPasswordIsTheServers_data();
    void serviceAccountPasswordIsTheServers();
    void failingWriteKeepsItsSecrets_data();
    void failingWriteKeepsItsSecrets();
    void writtenPasswordStaysOutOfTheLogs_data();
    void writtenPasswordStaysOutOfTheLogs();

private:
    QSqlDatabase db() { return QSqlDatabase::database(QStringLiteral("setup")); }
    // Returns the first column of the first row, or the query's error text when there is none. A
    // caller that needs a real value has to check for it.
    QString value(const QString& sql);
    std::unique_ptr<Client> loggedIn(const writerules::User& user);
    QString pgLogPath();

    QTemporaryDir m_dir;
    QString m_database;
    QString m_role;
    // Kept for the cases, which check that this key no longer opens users' passwords but does open
    // the service account's.
    QByteArray m_installationKey;
    LoopbackServer m_server;
};

// The order matters: schema and seed, then the log settings, then passwords under the
// installation's key, then the key file and configuration, and only then the server's start, which
// has to find all of these in place.
void TestSecretsPg::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_database = TestPgCluster::createScratchDatabase(QStringLiteral("secrets"));
    QVERIFY(!m_database.isEmpty());
    TestPgCluster::addConnection(QStringLiteral("setup"), m_database);
    QVERIFY(db().open());
    QSqlDatabase setup = db();
    QString error;
    QVERIFY2(SchemaInstaller().install(setup, &error), qPrintable(error));
    QVERIFY(writerules::seed(setup));
    m_role = "kestrel_secrets_" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Settings made with "alter database" reach only sessions opened later. They must be in place
    // before the server connects, and they leave the "setup" session as it was.
    QSqlQuery logAll(setup);
    // Every statement of the server's sessions goes to PostgreSQL's log, the way an
    // administrator tracing the server sets it; parameters are left out there, which only a
    // superuser sets (the server's role cannot).
    QVERIFY(
        logAll.exec(QStringLiteral("alter database %1 set log_statement = 'all'").arg(m_database)));
    QVERIFY(logAll.exec(
        QStringLiteral("alter database %1 set log_parameter_max_length = 0").arg(m_database)));
    // Checked here so that a wrong path stops the run at once, before any case relies on the log.
    QVERIFY2(QFile::exists(pgLogPath()), qPrintable(pgLogPath()));
    m_installationKey = KeyRingFile::newKey();
    const MailPasswordCipher installation(m_installationKey);
    // 赵六's group manages the SMS accounts; 张三's and 李四's mail passwords were stored by
    // an earlier server's clients, under the installation's own key.
    QVERIFY(fixture::run(
        setup,
        {QStringLiteral("insert into Right_Group values ('rg-node', 'g-hr', '%1', 31)")
             .arg(SeedKeys::keyFor(QStringLiteral("Right_Class/rotNode"))),
         QStringLiteral("insert into Mail_ReceiveConfig (Mail_ReceiveConfig_ID, Mail_Config_ID, "
                        "Mail_ReceiveConfig_Password) values ('r-zs', 'mc-zs', '%1'), "
                        "('r-ls', 'mc-ls', '%2')")
             .arg(stored(installation, "zs-pop3"), stored(installation, "ls-pop3")),
         QStringLiteral("insert into Mail_ProxyConfig (Mail_ProxyConfig_ID, User_Sale_Man_ID, "
                        "Mail_ProxyConfig_Password) values ('p-zs', 'u-zs', '%1')")
             .arg(stored(installation, "zs-socks")),
         QStringLiteral("create role %1 login password 'role-pw'").arg(m_role),
         QStringLiteral("grant select, insert, update, delete on all tables in schema public "
                        "to %1")
             .arg(m_role)}));

    // The server's folder, and its start as KestrelServer makes it.
    QVERIFY2(
        KeyRingFile::create(m_dir.filePath(ServerStartup::kMailKeyFile), m_installationKey, &error),
        qPrintable(error));
    // Called for the file it leaves in the folder. Its result is not needed, as the server's whole
    // context is taken from the startup below.
    fixture::catalogue(m_dir); // ClientCtrl.dll
    QFile config(m_dir.filePath("ConfigServer.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The setting holds the password scrambled, not as plain text. The last arg call fills three
    // places at once, so a percent sign in one value cannot be taken for the place of another.
    config.write(QStringLiteral("[服务器配置]\n数据库类型=PostgreSQL\n数据库服务器IP=%1\n"
                                "数据库端口=%2\n数据库名=%3\n用户名=%4\n密码=%5\n")
                     .arg(TestPgCluster::host())
                     .arg(TestPgCluster::port())
                     .arg(m_database, m_role, ScrambleSettingText(QStringLiteral("role-pw")))
                     .toUtf8());
    // Closed before the startup runs, so that the whole text is on disk when it is read.
    config.close();
    // The file holds the role's password, so it is limited to its owner.
    QFile::setPermissions(config.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    {
        // The startup is needed only until its context has been copied into the server, which
        // keeps it for the rest of the run.
        ActivityLog log;
        ServerStartup startup(m_dir.path());
        QString message;
        QVERIFY2(startup.run(log, &message), qPrintable(message));
        m_server.context = startup.context();
    }
    QVERIFY2(m_server.start(m_dir.path(), &error), qPrintable(error));
}

void TestSecretsPg::cleanupTestCase()
{
    // The server goes first because PostgreSQL does not drop a database that still has sessions.
    m_server.stop();
    QSqlDatabase::database(QStringLiteral("setup"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    if (!m_database.isEmpty())
        TestPgCluster::dropDatabase(m_database);
    // The role goes last: PostgreSQL refuses to drop a role that still has rights on tables, and
    // the grants made in initTestCase disappear with the database.
    pgapp::dropRole(m_role);
}

// The throw-away cluster writes its log beside its data folder.
QString TestSecretsPg::pgLogPath()
{
    // Asks the running cluster for its folder, so no path is fixed here. If the query fails, the
    // error text makes a path that does not exist, which initTestCase notices.
    const QString dataDirectory = value(QStringLiteral("show data_directory"));
    return QDir(dataDirectory).absoluteFilePath(QStringLiteral("../server.log"));
}

QString TestSecretsPg::value(const QString& sql)
{
    QSqlQuery q(db());
    return q.exec(sql) && q.next() ? q.value(0).toString() : q.lastError().text();
}

// Opens a new connection and logs the user in. The seeded users share one password. A refused
// login throws out of here into the test, and the connection lasts as long as the returned
// pointer.
std::unique_ptr<Client> TestSecretsPg::loggedIn(const writerules::User& user)
{
    auto client = std::make_unique<Client>(m_server.port(), 20000);
    if (!QTest::qWaitFor([&] { return client->id() != u"0"; }, 10000))
        qWarning("no Client ID arrived");
    client->server().Login(user.name, client->id(), "8000", user.id, writerules::password());
    return client;
}

void TestSecretsPg::eachUsersKeyOpensHisOwnPasswordsOnly()
{
    auto zs = loggedIn(ordinaryUser());
    auto ls = loggedIn(writerules::user(QStringLiteral("ls")));
    // The key ring is fetched by each user's own connection; the server answers with keys made for
    // the user logged in there.
    const MailPasswordCipher mine = cipherOf(zs->server().GetMailKey(zs->id()).toString());
    const MailPasswordCipher his = cipherOf(ls->server().GetMailKey(ls->id()).toString());
    const MailPasswordCipher installation(m_installationKey);

    // What an earlier server's clients stored now opens under its owner's key alone.
    const QString pop3 = value("select Mail_ReceiveConfig_Password from Mail_ReceiveConfig "
                               "where Mail_ReceiveConfig_ID = 'r-zs'");
    const QString socks = value("select Mail_ProxyConfig_Password from Mail_ProxyConfig where "
                                "Mail_ProxyConfig_ID = 'p-zs'");
    QCOMPARE(opened(mine, pop3), QStringLiteral("zs-pop3"));
    QCOMPARE(opened(mine, socks), QStringLiteral("zs-socks"));
    // Neither a colleague's key nor the installation's may open them. The latter did before the
    // start, so this also shows that the values were encrypted anew.
    for (const MailPasswordCipher* other : {&his, &installation}) {
        QCOMPARE(opened(*other, pop3), QString());
        QCOMPARE(opened(*other, socks), QString());
    }
    // His cipher does open his own password, so the empty results above come from the wrong key
    // and not from a key ring that failed to load.
    QCOMPARE(opened(his, value("select Mail_ReceiveConfig_Password from Mail_ReceiveConfig "
                               "where Mail_ReceiveConfig_ID = 'r-ls'")),
             QStringLiteral("ls-pop3"));

    // A password he stores now, the way the mail window does, is his alone as well.
    zs->server().UpdateDataTables(
        "Mail_ReceiveConfig", "Mail_ReceiveConfig_ID",
        deltas({{"Mail_ReceiveConfig",
                 "Mail_ReceiveConfig_ID",
                 {"Mail_ReceiveConfig_ID", "Mail_Config_ID", "Mail_ReceiveConfig_Password"},
                 {"r-zs", "mc-zs", pop3},
                 {"r-zs", "mc-zs", stored(mine, "new-pop3")}}}),
        zs->id());
    // Read from the table itself, so the check is on what the server kept. The new password stays
    // there for the later cases.
    const QString now = value("select Mail_ReceiveConfig_Password from Mail_ReceiveConfig "
                              "where Mail_ReceiveConfig_ID = 'r-zs'");
    QCOMPARE(opened(mine, now), QStringLiteral("new-pop3"));
    QCOMPARE(opened(his, now), QString());
}

void TestSecretsPg::serviceAccountPasswordIsTheServers_data()
{
    // However it is sent, an accepted password must end up under the installation's key. The rows
    // differ only in what the server has to open first.
    QTest::addColumn<QString>("sent"); // how the writer's client sends the password
    QTest::addColumn<bool>("accepted");
    QTest::newRow("under the writer's own key") << "own" << true;
    QTest::newRow("in the clear") << "clear" << true;
    // The writer's connection does not account for a key that belongs to someone else, so the
    // write must be refused and not stored as a value nobody can open.
    QTest::newRow("under another user's key") << "other" << false;
}

void TestSecretsPg::serviceAccountPasswordIsTheServers()
{
    QFETCH(QString, sent);
    QFETCH(bool, accepted);
    auto manager = loggedIn(writerules::user(QStringLiteral("zl")));
    auto other = loggedIn(ordinaryUser());
    const MailPasswordCipher mine =
        cipherOf(manager->server().GetMailKey(manager->id()).toString());
    const MailPasswordCipher his = cipherOf(other->server().GetMailKey(other->id()).toString());
    // Contains the row's name, so a value left by another row cannot satisfy the comparison.
    const QString password = QStringLiteral("sms-") + QString::fromLatin1(QTest::currentDataTag());
    // "clear" sends the password as it is; "own" encrypts it with the manager's key and "other"
    // with the key of the ordinary user.
    const QString given =
        sent == u"clear" ? password : stored(sent == u"own" ? mine : his, password);
    // A new account name for every row, so the inserts never collide and the select below finds
    // only this row's account.
    const QString account = QUuid::createUuid().toString(QUuid::Id128).left(12);
    QString fault;
    try {
        // The original values are empty, which makes this an insert.
        manager->server().UpdateDataTables(
            "Node_Users", "Node_User",
            deltas({{"Node_Users",
                     "Node_User",
                     {"Node_User", "Node_Password", "Node_Code", "Node_Type"},
                     {},
                     {account, given, "c1", "Node"}}}),
            manager->id());
    } catch (const ELQSoapFault& e) {
        fault = e.Message();
    }
    // A fault must come exactly when the row expects a refusal; otherwise its text is printed.
    QVERIFY2(fault.isEmpty() == accepted, qPrintable(fault));
    const QString kept = value(
        QStringLiteral("select Node_Password from Node_Users where Node_User = '%1'").arg(account));
    if (!accepted) {
        // After a refusal there is no such account, and value() then gives the query's error text,
        // not a stored password.
        QVERIFY(!kept.startsWith(u"ks"));
        return;
    }
    // The server's relays open it under the installation's key; no user's key does.
    QCOMPARE(opened(MailPasswordCipher(m_installationKey), kept), password);
    QCOMPARE(opened(mine, kept), QString());
}

void TestSecretsPg::failingWriteKeepsItsSecrets_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("fields");
    // The last field is the one the test clears, so each row must put its required column at the
    // end.
    QTest::addColumn<QStringList>("original");
    QTest::addColumn<QString>("secret"); // the stored value the row holds
    // Each clears a column that must hold a value: the database refuses the row.
    QTest::newRow("a user's own mail password")
        << "zs"
        << "Mail_ReceiveConfig"
        << "Mail_ReceiveConfig_ID"
        << QStringList{"Mail_ReceiveConfig_ID", "Mail_Config_ID", "Mail_ReceiveConfigKeepBackup"}
        << QStringList{"r-zs", "mc-zs", "1"}
        << "select Mail_ReceiveConfig_Password from Mail_ReceiveConfig where "
           "Mail_ReceiveConfig_ID = 'r-zs'";
    QTest::newRow("an account's password hash")
        << "admin"
        << "Right_UserRight"
        << "Right_UserRight_ID"
        << QStringList{"Right_UserRight_ID", "User_Sale_Man_ID", "Right_UserRight_IsForbid"}
        << QStringList{"a-zs", "u-zs", "0"}
        << "select Right_UserRight_PassWord from Right_UserRight where Right_UserRight_ID = "
           "'a-zs'";
}

// PostgreSQL can add the values of the failing row to its error detail, including columns the
// statement never named. The changes here leave the secret column out, so the database's own
// message is the way by which the secret could reach the client or the log.
void TestSecretsPg::failingWriteKeepsItsSecrets()
{
    QFETCH(QString, who);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, original);
    QFETCH(QString, secret);
    const QString secretValue = value(secret);
    // An empty or short result means that no stored secret was found, and searching the messages
    // for it would prove nothing.
    QVERIFY(secretValue.size() > 20);
    auto client = loggedIn(writerules::user(who));
    QStringList cleared = original;
    // For the mail row, {"r-zs", "mc-zs", "1"} becomes {"r-zs", "mc-zs", ""}; the key stays the
    // same, so the update does find its row.
    cleared.last().clear();
    g_logged.clear();
    // Installed after the login, so only messages from the write are kept. The fault is caught
    // before the previous handler is put back, so a refusal does not leave this one in place.
    const QtMessageHandler previous = qInstallMessageHandler(keepLogged);
    QString fault;
    try {
        client->server().UpdateDataTables(
            table, key, deltas({{table, key, fields, original, cleared}}), client->id());
    } catch (const ELQSoapFault& e) {
        fault = e.Message();
    }
    qInstallMessageHandler(previous);
    // The refusal names the column; neither the client nor the log sees the secret.
    QVERIFY2(fault.contains(fields.last(), Qt::CaseInsensitive), qPrintable(fault));
    QVERIFY2(!fault.contains(secretValue), qPrintable(fault));
    // Joined into one text so that a failure prints all that was logged.
    const QString logged = g_logged.join(QLatin1Char('\n'));
    QVERIFY2(!logged.contains(secretValue), qPrintable(logged));
}

void TestSecretsPg::writtenPasswordStaysOutOfTheLogs_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("stored") << false;
    QTest::newRow("refused by the database") << true; // a column that must hold a value
}

void TestSecretsPg::writtenPasswordStaysOutOfTheLogs()
{
    QFETCH(bool, fails);
    auto zs = loggedIn(ordinaryUser());
    const MailPasswordCipher mine = cipherOf(zs->server().GetMailKey(zs->id()).toString());
    // Read afresh, as earlier cases and the previous row change it. It goes into the change as the
    // original value and is what must remain after a refusal.
    const QString before = value("select Mail_ReceiveConfig_Password from Mail_ReceiveConfig "
                                 "where Mail_ReceiveConfig_ID = 'r-zs'");
    // Random, so that it cannot be in a log already. What is searched for later is the encrypted
    // text, since that is what the client sends.
    const QString given = stored(mine, QStringLiteral("pw-") + QUuid::createUuid().toString());
    QFile pgLog(pgLogPath());
    QVERIFY2(pgLog.open(QIODevice::ReadOnly), qPrintable(pgLog.fileName()));
    // Moves to the end, so that only what PostgreSQL writes from here on is read later.
    pgLog.seek(pgLog.size());
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepLogged);
    QString fault;
    try {
        // One update carries both the new password and the required column. With fails set, that
        // column is sent empty and the database refuses the row, password and all; otherwise it
        // keeps its "1".
        zs->server().UpdateDataTables(
            "Mail_ReceiveConfig", "Mail_ReceiveConfig_ID",
            deltas({{"Mail_ReceiveConfig",
                     "Mail_ReceiveConfig_ID",
                     {"Mail_ReceiveConfig_ID", "Mail_Config_ID", "Mail_ReceiveConfigKeepBackup",
                      "Mail_ReceiveConfig_Password"},
                     {"r-zs", "mc-zs", "1", before},
                     {"r-zs", "mc-zs", fails ? "" : "1", given}}}),
            zs->id());
    } catch (const ELQSoapFault& e) {
        fault = e.Message();
    }
    qInstallMessageHandler(previous);
    QCOMPARE(fault.isEmpty(), !fails);
    // A refused update leaves the old value. An accepted one is kept just as the client sent it,
    // unlike a service account's password, which ends up under the installation's key.
    QCOMPARE(value("select Mail_ReceiveConfig_Password from Mail_ReceiveConfig where "
                   "Mail_ReceiveConfig_ID = 'r-zs'"),
             fails ? before : given);
    // PostgreSQL saw the statement (its log has it), never the password in it.
    QTRY_VERIFY_WITH_TIMEOUT(pgLog.size() > pgLog.pos(), 5000);
    const QString statements = QString::fromUtf8(pgLog.readAll());
    // Shows that the update really was logged, as the checks below would also pass on a log
    // without it. The "setup" session is older than the database's log settings, so they do not
    // make value()'s own selects appear here.
    QVERIFY2(statements.contains(QLatin1String("Mail_ReceiveConfig_Password"), Qt::CaseInsensitive),
             qPrintable(statements.right(2000)));
    QVERIFY2(!statements.contains(given), qPrintable(statements.right(2000)));
    // The old password travels in the change as the original value, so it has to stay out of the
    // log as well.
    QVERIFY2(!statements.contains(before), qPrintable(statements.right(2000)));
    // For the stored row the fault is empty, so this check matters only for the refused one.
    QVERIFY2(!fault.contains(given), qPrintable(fault));
    const QString logged = g_logged.join(QLatin1Char('\n'));
    QVERIFY2(!logged.contains(given), qPrintable(logged));
}

QTEST_MAIN(TestSecretsPg)
#include "tst_SecretsPg.moc"
