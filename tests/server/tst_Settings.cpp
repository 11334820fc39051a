/*
 * Checks how the server turns its settings file into values, how the activity log and the instance
 * lock behave on disk, and how the server program answers its command line. The settings tests
 * write ConfigServer.ini into a temporary folder, load that folder and compare what the accessors
 * give. A slot whose name ends in _data fills the rows, and the slot of the same name without that
 * ending runs once for each row. The last two tests start the real program while this process
 * holds its lock, and judge it by exit code and output.
 */
#include <ActivityLog.h>
#include <InstanceLock.h>
#include <ServerSettings.h>
#include <TextScrambler.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;

class TestServerSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void chineseKeysAndScrambledPassword();
    void sqliteSetup();
    void activityLogLines();
    void secondInstanceIsRefused();
    void connectionLimits_data();
    void connectionLimits();
    void activityLogIsPrivateAndRotates();
    void secondServerSaysSoAndFails();
    void helpAndUnknownArgumentsStartNothing_data();
    void helpAndUnknownArgumentsStartNothing();
};

// The folder is empty, so a load without ConfigServer.ini must succeed and leave the built-in
// values in place.
void TestServerSettings::defaults()
{
    QTemporaryDir dir;
    ServerSettings s;
    QVERIFY(s.load(dir.path()));
    QCOMPARE(s.database().driver, QStringLiteral("QPSQL"));
    QCOMPARE(s.database().host, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.database().database, QStringLiteral("corvid"));
    QCOMPARE(s.database().user, QStringLiteral("sa"));
    QCOMPARE(s.listenPort(), 13008);
    QVERIFY(!s.switchConfigured());
    QVERIFY(!s.relayEnabled());
    // Counted from the left, the second digit is telephony, the third the finance link, the fourth
    // the database kind and the sixth the client type. The kind is 1 for PostgreSQL, the default
    // driver, and 0 for a SQLite file.
    QCOMPARE(FeatureValues::from(s, false).digits(), QStringLiteral("100110"));
}

void TestServerSettings::chineseKeysAndScrambledPassword()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("ConfigServer.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The plain password holds a semicolon and an equals sign, which can have a meaning of their
    // own in an ini file. Writing it scrambled and comparing the plain text afterwards shows that
    // load undoes the scrambling.
    const QString scrambled = ScrambleText("s3cret;=", ScrambleKeys::settingsKey());
    // The text starts with a byte order mark, so the section on the first line is found only if
    // load gets past the mark. The lines end in CRLF, which must not become part of the values.
    file.write(
        QStringLiteral("\xFEFF[服务器配置]\r\n数据库服务器IP=10.0.0.5\r\n数据库名=kestrel\r\n"
                       "用户名=kestrel_app\r\n密码=%1\r\n端口=14000\r\n客户类型=1\r\n"
                       "财务接口版本=2\r\n[IP服务]\r\n是否使用中转=1\r\n"
                       "[Ordx交换机配置]\r\nIP=127.0.0.1\r\n")
            .arg(scrambled)
            .toUtf8());
    file.close();
    ServerSettings s;
    QVERIFY(s.load(dir.path()));
    QCOMPARE(s.database().host, QStringLiteral("10.0.0.5"));
    QCOMPARE(s.database().database, QStringLiteral("kestrel"));
    QCOMPARE(s.database().user, QStringLiteral("kestrel_app"));
    QCOMPARE(s.database().password, QStringLiteral("s3cret;="));
    QCOMPARE(s.listenPort(), 14000);
    QVERIFY(s.relayEnabled());
    QVERIFY(s.switchConfigured());
    // Telephony is not run by this server yet, so its digit stays 0.
    QCOMPARE(FeatureValues::from(s, false).digits(), QStringLiteral("102111"));
}

void TestServerSettings::sqliteSetup()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("ConfigServer.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[服务器配置]\n数据库类型=SQLite\n数据库名=data/app.db\n").toUtf8());
    file.close();
    ServerSettings s;
    QVERIFY(s.load(dir.path()));
    QCOMPARE(s.database().driver, QStringLiteral("QSQLITE"));
    // A relative database name counts from the folder given to load, not from the working
    // directory of the process.
    QCOMPARE(s.database().database, dir.filePath("data/app.db"));
}

void TestServerSettings::activityLogLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ActiveLog.log");
    {
        // The inner block closes the file, so the earlier line is on disk before the log opens the
        // same path. The log must add to it and not start afresh.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier\r\n");
    }
    ActivityLog log;
    QVERIFY(log.open(path));
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The call takes the text before the user, while the line on disk has the user before the
    // text: time, address, user, text, then CRLF.
    log.write(t, "127.0.0.1", QStringLiteral("已登陆"), QStringLiteral("张三"));
    log.close();
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(in.readAll()),
             QStringLiteral("earlier\r\n2026-03-04 05:06:07,127.0.0.1,张三,已登陆\r\n"));
}

void TestServerSettings::secondInstanceIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("server.lock");
    // Both locks live in one process, so the refusal must hold between two objects too, not just
    // between two programs. Releasing the first is enough to free the path; it need not be
    // destroyed.
    InstanceLock first, second;
    QVERIFY(first.acquire(path));
    QVERIFY(!second.acquire(path));
    first.release();
    QVERIFY(second.acquire(path));
}

void TestServerSettings::connectionLimits_data()
{
    QTest::addColumn<QString>("lines");
    // per address, in all, login ms, frame, read ms, sessions, first byte ms, waiting bytes,
    // shared sessions, session wait ms
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("defaults") << QString() << QList<int>{32, 256,   60000,    1048576, 30000,
                                                         4,  10000, 16777216, 16,      30000};
    // Time limits are written in seconds and kept in milliseconds: 20 becomes 20000, 7 becomes
    // 7000, 3 becomes 3000 and 5 becomes 5000. Counts and byte sizes are taken as they are.
    QTest::newRow("set") << QStringLiteral(
                                "登录前每地址连接数=5\n登录前连接总数=50\n登录时限=20\n"
                                "登录前最大帧字节数=65536\n读超时=7\n登录前数据库会话数=2\n"
                                "首字节时限=3\n每连接待发送字节数=1048576\n数据库会话数=40\n"
                                "数据库会话等待时限=5\n")
                         << QList<int>{5, 50, 20000, 65536, 7000, 2, 3000, 1048576, 40, 5000};
    // A zero or a slip of the pen must not lift a bound.
    QTest::newRow("zero and junk keep the defaults")
        << QStringLiteral("登录前每地址连接数=0\n登录前连接总数=-3\n登录时限=abc\n读超时=\n"
                          "首字节时限=0\n每连接待发送字节数=-1\n数据库会话数=0\n"
                          "数据库会话等待时限=x\n")
        << QList<int>{32, 256, 60000, 1048576, 30000, 4, 10000, 16777216, 16, 30000};
}

void TestServerSettings::connectionLimits()
{
    QFETCH(QString, lines);
    QFETCH(QList<int>, expected);
    QTemporaryDir dir;
    QFile file(dir.filePath("ConfigServer.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // In the defaults row lines is empty, so the file holds a bare section header, which must give
    // the built-in limits.
    file.write((QStringLiteral("[服务器配置]\n") + lines).toUtf8());
    file.close();
    ServerSettings s;
    QVERIFY(s.load(dir.path()));
    const ConnectionLimits& l = s.limits();
    // The list has parentheses of its own because the macro would otherwise split it at the
    // commas. The cast is there because braces allow no narrowing to int; the largest value
    // expected, 16777216, fits.
    QCOMPARE((QList<int>{l.maxAnonymousPerAddress, l.maxAnonymous, l.loginTimeoutMs,
                         l.anonymousMaxFrameBytes, l.readTimeoutMs, l.preLoginSessions,
                         l.firstByteTimeoutMs, int(l.maxWaitingBytes), l.databaseSessions,
                         l.sessionWaitMs}),
             expected);
}

void TestServerSettings::activityLogIsPrivateAndRotates()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ActiveLog.log");
    {
        QFile old(path); // left readable by all by an earlier run
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier\r\n");
        QVERIFY(old.setPermissions(old.permissions() | QFileDevice::ReadOther));
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ActivityLog log;
    // At most 300 bytes to a file, and two older files kept. A line takes 50 bytes with a
    // one-digit number and 51 with two digits, so the 40 lines come to 2030 bytes. Three files
    // hold at most 900, so the log must rotate several times and drop its oldest text.
    log.setRotation(300, 2);
    QVERIFY(log.open(path));
    // Qt reports the rights of the current user in the 0x0F00 bits, beside those of the owner.
    // They are masked out so that the comparison covers owner, group and others only.
    QCOMPARE(QFile(path).permissions() & ~QFileDevice::Permissions(0x0F00), ownerOnly);
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    for (int i = 0; i < 40; ++i)
        log.write(t, "127.0.0.1", QStringLiteral("已登陆 %1").arg(i), QStringLiteral("张三"));
    log.close();
    // Rotated files are checked like the current one: a file made during rotation must be just as
    // private, and none may be empty or pass 300 bytes.
    for (const QString& name : {path, path + ".1", path + ".2"}) {
        QFile f(name);
        QVERIFY2(f.exists(), qPrintable(name));
        QVERIFY2(f.size() > 0 && f.size() <= 300, qPrintable(name));
        QCOMPARE(f.permissions() & ~QFileDevice::Permissions(0x0F00), ownerOnly);
    }
    QVERIFY(!QFile::exists(path + ".3"));
    // The newest line is in the current file.
    QFile current(path);
    QVERIFY(current.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(current.readAll()).endsWith(QStringLiteral("已登陆 39\r\n")));
}

namespace {

// Gives the path of the server under the folder named by KESTREL_BINARY_DIR, or an empty string
// when no file is there. The callers then skip their test and do not fail it.
QString serverProgram()
{
    const QString program =
        qEnvironmentVariable("KESTREL_BINARY_DIR") + "/apps/kestrelserver/KestrelServer";
    return QFile::exists(program) ? program : QString();
}

// KestrelServer run while its instance lock is held already, as if a server ran; the lock
// lives in the user's runtime folder, a private one here.
struct ServerBesideLock
{
    // Members are destroyed in reverse order: first the process, then the lock, then the folder. A
    // child still running at that point is killed by the QProcess destructor while the lock is
    // still held.
    QTemporaryDir runtime;
    InstanceLock running;
    QProcess server;

    // Returns false when the lock cannot be taken, the program does not start, or it still runs
    // after 20 seconds. A server that really went into service would therefore show up as a failed
    // run.
    bool run(const QString& program, const QStringList& arguments)
    {
        // The name must be the one the server itself locks in its runtime folder, or the two would
        // never meet.
        if (!running.acquire(runtime.filePath("Plover_AppServer_V3.lock")))
            return false;
        // The child keeps the rest of the environment; replacing the runtime folder keeps it apart
        // from a server the same user may have running.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        server.setProcessEnvironment(env);
        server.start(program, arguments);
        return server.waitForFinished(20000);
    }
};

} // namespace

void TestServerSettings::secondServerSaysSoAndFails()
{
    const QString program = serverProgram();
    if (program.isEmpty())
        QSKIP("KestrelServer is not built");
    ServerBesideLock second;
    QVERIFY(second.run(program, {"--headless"}));
    QCOMPARE(second.server.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(second.server.readAllStandardError())
                 .contains(QStringLiteral("已经在运行")),
             "the second server must say that one already runs");
}

void TestServerSettings::helpAndUnknownArgumentsStartNothing_data()
{
    // An empty message stands for a request for help: exit code 0, usage on standard output and
    // nothing on standard error. Otherwise standard error must begin with the message and hold the
    // usage as well, with exit code 2.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "";
    QTest::newRow("-h with --headless") << QStringList{"--headless", "-h"} << 0 << "";
    QTest::newRow("unknown option")
        << QStringList{"--port=1"} << 2 << "KestrelServer: unknown argument \"--port=1\"";
    // --headless is a known argument, so the message must name the word after it.
    QTest::newRow("stray word") << QStringList{"--headless", "start"} << 2
                                << "KestrelServer: unknown argument \"start\"";
}

void TestServerSettings::helpAndUnknownArgumentsStartNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString program = serverProgram();
    if (program.isEmpty())
        QSKIP("KestrelServer is not built");
    // A server that went on to start would meet the lock and say so instead.
    ServerBesideLock run;
    QVERIFY(run.run(program, arguments));
    QProcess& server = run.server;
    // After a crash the exit code means nothing, so the way the process ended is checked first.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), exitCode);
    const QString out = QString::fromLocal8Bit(server.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(server.readAllStandardError());
    const QString usage = exitCode == 0 ? out : err;
    QVERIFY2(usage.contains("Usage: KestrelServer [--headless]"), qPrintable(out + err));
    if (message.isEmpty())
        QVERIFY2(err.isEmpty(), qPrintable(err));
    else
        QVERIFY2(err.startsWith(message), qPrintable(err));
    QVERIFY(!(out + err).contains(QStringLiteral("已经在运行")));
}

// No window system is needed, so this main makes a QCoreApplication. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_Settings.moc"
