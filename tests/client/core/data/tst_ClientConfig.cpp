/*
 * Checks how the client chooses its run mode from the files beside the program, how it reads the
 * server's parameter string, and how its settings pass through ini files. The settings types write
 * into an IniFile and read from one, so the round trips save with one IniFile and load with a
 * fresh one, leaving the disk as the only link between them. Tests that need files make them in a
 * temporary directory of their own.
 */
#include "ClientConfig.h"
#include "ClientTestMain.h"
#include "IniFile.h"
#include "RunModeChoice.h"

#include <TextScrambler.h>

#include <QFile>
#include <QTemporaryDir>

class TestClientConfig : public QObject
{
    Q_OBJECT

private slots:
    void runModeByFilesBeside_data();
    void runModeByFilesBeside();
    void scanSeesTheFiles();
    void serverParams_data();
    void serverParams();
    void clientSettingsRoundTripWithChineseKeys();
    void missingKeysReadAsDefaults();
    void handWrittenFileKeepsCommentsAndOrder();
    void localServerAndUserSettingsRoundTrip();
};

// The first five columns are the input: which of the four files exist and the connection kind from
// the client ini. The others are the expected decision.
void TestClientConfig::runModeByFilesBeside_data()
{
    QTest::addColumn<bool>("clientCtrl");
    QTest::addColumn<bool>("userData");
    QTest::addColumn<bool>("configServer");
    QTest::addColumn<bool>("configClient");
    QTest::addColumn<QString>("connectionKind");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("runMode");
    QTest::addColumn<int>("dbKind");
    QTest::addColumn<QString>("message");

    const QString none;
    const QString local = RunModeChoice::missingLocalFilesMessage();
    const QString all = RunModeChoice::missingFilesMessage();
    // With the catalogue present the run mode is 0. The database file then gives kind 0, and the
    // server ini alone gives kind 1.
    QTest::newRow("catalogue+file")
        << true << true << false << false << none << true << 0 << 0 << none;
    QTest::newRow("catalogue+server ini")
        << true << false << true << false << none << true << 0 << 1 << none;
    QTest::newRow("file wins over server ini")
        << true << true << true << false << none << true << 0 << 0 << none;
    // The client ini counts for nothing beside a catalogue: its kind "2" would otherwise give run
    // mode 2.
    QTest::newRow("catalogue beats client ini")
        << true << true << false << true << "2" << true << 0 << 0 << none;
    QTest::newRow("catalogue alone")
        << true << false << false << false << none << false << 0 << 1 << local;
    // A client ini does not make up for the missing database file or server ini, so the message is
    // the one about local files.
    QTest::newRow("catalogue with client ini only")
        << true << false << false << true << none << false << 0 << 1 << local;
    // Connection kind 0 still gives run mode 1, because 0 is the mode of a client with its own
    // catalogue.
    QTest::newRow("client ini kind 0")
        << false << false << false << true << "0" << true << 1 << 1 << none;
    QTest::newRow("client ini kind 2")
        << false << false << false << true << "2" << true << 2 << 1 << none;
    // Without the catalogue the other two local files are ignored: the database kind stays 1
    // although the database file exists.
    QTest::newRow("client ini kind 1")
        << false << true << true << true << "1" << true << 1 << 1 << none;
    QTest::newRow("nothing") << false << false << false << false << none << false << 1 << 1 << all;
    QTest::newRow("database file alone")
        << false << true << true << false << none << false << 1 << 1 << all;
}

void TestClientConfig::runModeByFilesBeside()
{
    QFETCH(bool, clientCtrl);
    QFETCH(bool, userData);
    QFETCH(bool, configServer);
    QFETCH(bool, configClient);
    QFETCH(QString, connectionKind);
    // The braces fill the four flags by position, so their order must match the members of
    // FilesBesideProgram.
    const RunModeDecision d = RunModeChoice::DetermineRunMode(
        {clientCtrl, userData, configServer, configClient}, connectionKind);
    QTEST(d.ok, "ok");
    QTEST(d.failureMessage, "message");
    // A failed decision is judged by its flag and message alone; the mode and kind in those rows
    // are not compared.
    if (d.ok) {
        QTEST(d.runMode, "runMode");
        QTEST(d.dbKind, "dbKind");
        // The client's connection settings are wanted exactly when there is no catalogue.
        QCOMPARE(d.readClientSettings, !clientCtrl);
    }
}

void TestClientConfig::scanSeesTheFiles()
{
    QTemporaryDir dir;
    // Empty files are enough, since the scan goes by their presence. Two exist and two do not, so
    // each flag is checked for the right answer.
    for (const char* name : {"ClientCtrl.dll", "Configserver.ini"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const FilesBesideProgram files = FilesBesideProgram::scan(dir.path());
    QVERIFY(files.clientCtrl);
    QVERIFY(!files.userData);
    QVERIFY(files.configServer);
    QVERIFY(!files.configClient);
}

// Counted from 1, the digits used are 2 for telephony (on when not 0), 3 for the finance link, 4
// for the database kind and 6 for the client type. "1230010" thus gives telephony on, finance 3,
// database kind 0 and client type 1.
void TestClientConfig::serverParams_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("runMode");
    QTest::addColumn<int>("localDbKind");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("telephony");
    QTest::addColumn<int>("finance");
    QTest::addColumn<int>("dbKind");
    QTest::addColumn<int>("clientType");

    // Only two digits are given, and the values whose digits are absent come out as 1.
    QTest::newRow("short string") << "11" << 1 << 1 << true << true << 1 << 1 << 1;
    // In run mode 0 the database kind was already settled by the local files: the 0 passed in
    // stays, although digit 4 is 1.
    QTest::newRow("local keeps file kind") << "111111111" << 0 << 0 << true << true << 1 << 0 << 1;
    QTest::newRow("networked takes digit 4") << "100000" << 1 << 1 << true << false << 0 << 0 << 0;
    QTest::newRow("finance kind 3, telephony 2")
        << "1230010" << 2 << 1 << true << true << 3 << 0 << 1;
    QTest::newRow("not a digit") << "1x1111" << 1 << 1 << false << false << 0 << 1 << 1;
    // The sixth position must be a digit, so the x refuses the whole string; the same x in the
    // fifth position is passed over in the next row.
    QTest::newRow("unused position free") << "11110x" << 1 << 1 << false << false << 0 << 1 << 1;
    QTest::newRow("position 5 ignored") << "1111x1" << 1 << 1 << true << true << 1 << 1 << 1;
}

void TestClientConfig::serverParams()
{
    QFETCH(QString, text);
    QFETCH(int, runMode);
    QFETCH(int, localDbKind);
    const ServerParams p = ServerParams::parse(text, runMode, localDbKind);
    QTEST(p.ok, "ok");
    if (p.ok) {
        QTEST(p.telephonyOn, "telephony");
        QTEST(p.financeLinkKind, "finance");
        QTEST(p.dbKind, "dbKind");
        QTEST(p.clientType, "clientType");
    } else {
        // A refused string must come with a reason; its other values are not compared.
        QVERIFY(!p.error.isEmpty());
    }
}

void TestClientConfig::clientSettingsRoundTripWithChineseKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(ClientConnectionSettings::fileName());
    ClientConnectionSettings s;
    s.server = QStringLiteral("192.168.1.20");
    s.port = 14000;
    s.connectionKind = QStringLiteral("2");
    s.useRelay = true;
    s.relayUser = QStringLiteral("中转用户");
    s.relayPort = 18080;
    s.relayPassword = QStringLiteral("密码 p@ss");
    s.useProxy = true;
    s.proxyServer = QStringLiteral("proxy.local");
    s.proxyPassword = QStringLiteral("proxy-secret");
    s.ownExtension = QStringLiteral("208");
    {
        // The writing IniFile lives only in this block, so the later load has nothing but the
        // saved file to work from.
        IniFile ini(path);
        s.write(ini);
        QVERIFY(ini.save());
    }
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(raw.readAll());
    // Section and key names stand in the file as they are, not percent-encoded.
    QVERIFY(text.contains(QStringLiteral("[客户端配置]")));
    QVERIFY(text.contains(QStringLiteral("[Ordx交换机配置]")));
    QVERIFY(text.contains(QStringLiteral("服务器=192.168.1.20")));
    QVERIFY(text.contains(QStringLiteral("分机号码=208")));
    QVERIFY(text.contains(QStringLiteral("用户名=中转用户")));
    // Passwords are stored scrambled with the settings key, never in the clear.
    QVERIFY(!text.contains(QStringLiteral("proxy-secret")));
    // The expected line is built with the same scrambling function, which ties the stored form to
    // it: a change there would make passwords in existing files unreadable.
    QVERIFY(
        text.contains(QStringLiteral("代理密码=") + kestrel::ScrambleSettingText(s.proxyPassword)));

    IniFile again(path);
    QVERIFY(again.load());
    const ClientConnectionSettings read = ClientConnectionSettings::read(again);
    QCOMPARE(read.server, s.server);
    QCOMPARE(read.port, 14000);
    // The connection kind is kept as text, and runMode turns "2" into the number 2.
    QCOMPARE(read.runMode(), 2);
    QVERIFY(read.useRelay);
    QCOMPARE(read.relayUser, s.relayUser);
    QCOMPARE(read.relayPort, 18080);
    // Reading undoes the scrambling, so callers get the password as it was entered, Chinese
    // characters included.
    QCOMPARE(read.relayPassword, s.relayPassword);
    QVERIFY(read.useProxy);
    QCOMPARE(read.proxyPassword, s.proxyPassword);
    QCOMPARE(read.ownExtension, QStringLiteral("208"));
}

void TestClientConfig::missingKeysReadAsDefaults()
{
    IniFile ini;
    // One key is present, so the values below other than the run mode are defaults from read.
    ini.parse(QStringLiteral("[客户端配置]\n连接方式=1\n"));
    const ClientConnectionSettings s = ClientConnectionSettings::read(ini);
    QCOMPARE(s.server, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.port, 13008);
    QCOMPARE(s.runMode(), 1);
    QCOMPARE(s.relayServer, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.proxyPort, 808);
    QVERIFY(s.relayPassword.isEmpty());
    QCOMPARE(s.ownExtension, QStringLiteral("101"));
    // Absent recording keys give the recording server's delivered account; empty keys are
    // taken as written.
    QVERIFY(!s.useRecording);
    QCOMPARE(s.recordingServer, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.recordingUser, QStringLiteral("qelvo"));
    QCOMPARE(s.recordingPassword, QStringLiteral("qelvo"));
    IniFile emptied;
    emptied.parse(QStringLiteral("[Ordx交换机配置]\n录音用户名=\n录音密码=\n"));
    const ClientConnectionSettings e = ClientConnectionSettings::read(emptied);
    QVERIFY(e.recordingUser.isEmpty());
    QVERIFY(e.recordingPassword.isEmpty());

    // An IniFile that was never loaded stands for a missing file: reading from it gives usable
    // defaults and no error.
    const UserInterfaceSettings ui = UserInterfaceSettings::read(IniFile());
    QCOMPARE(ui.uiType, 1);
    const LocalServerSettings local = LocalServerSettings::read(IniFile());
    QCOMPARE(local.databaseName, QStringLiteral("sales"));
    QCOMPARE(local.userName, QStringLiteral("sa"));
    QVERIFY(local.usesPasswordLogin());
}

void TestClientConfig::handWrittenFileKeepsCommentsAndOrder()
{
    IniFile ini;
    // The text mixes what people write by hand: both comment signs, blanks around the equals sign,
    // a blank line and a quoted value.
    ini.parse(QStringLiteral("; 由管理员填写\r\n[客户端配置]\r\n服务器 = 10.0.0.5 \r\n"
                             "# 端口保持默认\r\n\r\n[LoginForm]\r\nUIType=\"3\"\r\n"));
    QCOMPARE(ini.value(QStringLiteral("客户端配置"), QStringLiteral("服务器")),
             QStringLiteral("10.0.0.5"));
    // The quotes are not part of the value. If they were kept, the text would not be a number and
    // the 1 passed as the fallback would be expected here.
    QCOMPARE(ini.intValue(QStringLiteral("LoginForm"), QStringLiteral("UIType"), 1), 3);
    ini.setValue(QStringLiteral("客户端配置"), QStringLiteral("端口"), QStringLiteral("13010"));
    const QString text = ini.toText();
    // The new key goes to the end of its own section, after the comment and before the blank line
    // that parts it from the next section. Comments stay where they were, and the blanks around
    // the equals sign are dropped.
    QVERIFY(text.startsWith(QStringLiteral("; 由管理员填写\r\n[客户端配置]\r\n服务器=10.0.0.5\r\n"
                                           "# 端口保持默认\r\n端口=13010\r\n\r\n[LoginForm]")));
    // Sections are listed in file order, and setting a key in an existing section adds no second
    // one.
    QCOMPARE(ini.sections(),
             (QStringList{QStringLiteral("客户端配置"), QStringLiteral("LoginForm")}));
}

void TestClientConfig::localServerAndUserSettingsRoundTrip()
{
    QTemporaryDir dir;
    LocalServerSettings server;
    server.host = QStringLiteral("db.local");
    server.databaseName = QStringLiteral("销售库");
    server.password = QStringLiteral("秘密");
    // Authentication "1" turns password login off, while a file without the key leaves it on. The
    // password is stored and read back in either case.
    server.authentication = QStringLiteral("1");
    UserInterfaceSettings ui;
    ui.uiType = 5;
    ui.themeFile = QStringLiteral("themes/蓝色.qss");
    ui.lastUserName = QStringLiteral("张三");
    ui.hiddenCustomerFields = QStringLiteral("Cust_Fax,Cust_Mail");
    {
        IniFile a(dir.filePath(LocalServerSettings::fileName()));
        server.write(a);
        QVERIFY(a.save());
        IniFile b(dir.filePath(UserInterfaceSettings::fileName()));
        ui.write(b);
        QVERIFY(b.save());
    }
    IniFile a(dir.filePath(LocalServerSettings::fileName()));
    QVERIFY(a.load());
    // The text comes from the reloaded file, so this shows that the password did not reach the
    // disk in its plain form.
    QVERIFY(!a.toText().contains(QStringLiteral("秘密")));
    const LocalServerSettings s = LocalServerSettings::read(a);
    QCOMPARE(s.databaseName, server.databaseName);
    QCOMPARE(s.password, server.password);
    QVERIFY(!s.usesPasswordLogin());
    IniFile b(dir.filePath(UserInterfaceSettings::fileName()));
    QVERIFY(b.load());
    const UserInterfaceSettings u = UserInterfaceSettings::read(b);
    QCOMPARE(u.uiType, 5);
    QCOMPARE(u.themeFile, ui.themeFile);
    QCOMPARE(u.lastUserName, ui.lastUserName);
    QCOMPARE(u.hiddenCustomerFields, ui.hiddenCustomerFields);
    // The list of hidden fields is one value, so its comma must not split it or bring in quotes,
    // and it stands directly under its own section.
    QVERIFY(b.toText().contains(QStringLiteral("[客户管理]\r\n隐藏字段=Cust_Fax,Cust_Mail")));
}

KESTREL_CLIENT_TEST_MAIN(TestClientConfig)
#include "tst_ClientConfig.moc"
