#include <ActivityLog.h>
#include <InstanceLock.h>
#include <ServerSettings.h>
#include <TextScrambler.h>

#include <QFile>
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
};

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
    QCOMPARE(FeatureValues::from(s, false).digits(), QStringLiteral("100110"));
}

void TestServerSettings::chineseKeysAndScrambledPassword()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("ConfigServer.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString scrambled = ScrambleText("s3cret;=", ScrambleKeys::settingsKey());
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
    QCOMPARE(s.database().database, dir.filePath("data/app.db"));
}

void TestServerSettings::activityLogLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ActiveLog.log");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier\r\n");
    }
    ActivityLog log;
    QVERIFY(log.open(path));
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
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
    InstanceLock first, second;
    QVERIFY(first.acquire(path));
    QVERIFY(!second.acquire(path));
    first.release();
    QVERIFY(second.acquire(path));
}

QTEST_GUILESS_MAIN(TestServerSettings)
#include "tst_Settings.moc"
