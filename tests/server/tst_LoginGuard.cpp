// The waits after failed logins, on a clock moved by hand, and their lines in the
// activity log.
#include <ActivityLog.h>
#include <LoginGuard.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrel;

class TestLoginGuard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void waitsGrowPerAddressAndAccount();
    void othersWaitOnlyTheShortTime_data();
    void othersWaitOnlyTheShortTime();
    void successEndsTheWaitsAndOldFailuresAreForgotten();
    void failuresAreLoggedSafely();

private:
    void fail(const QString& address, const QString& account, int times = 1);
    qint64 m_now = 1;
    std::unique_ptr<LoginGuard> m_guard;
};

void TestLoginGuard::init()
{
    m_now = 1;
    m_guard = std::make_unique<LoginGuard>(nullptr, LoginGuard::Waits{}, [this] { return m_now; });
}

void TestLoginGuard::fail(const QString& address, const QString& account, int times)
{
    for (int i = 0; i < times; ++i) {
        m_now += m_guard->remainingWait(address, account);
        m_guard->failed(address, account, QStringLiteral("张三"), QStringLiteral("密码错误"));
    }
}

void TestLoginGuard::waitsGrowPerAddressAndAccount()
{
    // 2,000 ms after each of the first three failures in a row, then 100 minutes.
    const QList<qint64> expected{2000, 2000, 2000, 6'000'000, 6'000'000};
    for (qint64 wait : expected) {
        fail("10.0.0.1", "u2");
        QCOMPARE(m_guard->remainingWait("10.0.0.1", "u2"), wait);
    }
    m_now += 1'000'000;
    QCOMPARE(m_guard->remainingWait("10.0.0.1", "u2"), 5'000'000);
    QCOMPARE(LoginGuard::waitMessage(5'000'000),
             QStringLiteral("登录失败次数过多，请在 5000 秒后再试"));
}

void TestLoginGuard::othersWaitOnlyTheShortTime_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("account");
    QTest::addColumn<qint64>("wait");
    // After five failures for u2 from 10.0.0.1, the last one just now.
    QTest::newRow("the owner at another address") << "10.0.0.2"
                                                  << "u2" << qint64(2000);
    QTest::newRow("another account at the address") << "10.0.0.1"
                                                    << "u3" << qint64(2000);
    QTest::newRow("anybody else") << "10.0.0.2"
                                  << "u3" << qint64(0);
}

void TestLoginGuard::othersWaitOnlyTheShortTime()
{
    QFETCH(QString, address);
    QFETCH(QString, account);
    QFETCH(qint64, wait);
    fail("10.0.0.1", "u2", 5);
    QCOMPARE(m_guard->remainingWait(address, account), wait);
    // Many addresses hammering one account still leave it at the short wait.
    for (int i = 0; i < 50; ++i)
        fail(QStringLiteral("10.1.0.%1").arg(i), "u2", 4);
    QVERIFY(m_guard->remainingWait("10.0.0.2", "u2") <= 2000);
}

void TestLoginGuard::successEndsTheWaitsAndOldFailuresAreForgotten()
{
    fail("10.0.0.1", "u2", 3);
    m_now += 2000;
    m_guard->succeeded("10.0.0.1", "u2");
    fail("10.0.0.1", "u2");
    QCOMPARE(m_guard->remainingWait("10.0.0.1", "u2"), 2000);
    // Failures more than 100 minutes back no longer count towards the long wait.
    fail("10.0.0.1", "u2", 2);
    m_now += 6'000'001;
    fail("10.0.0.1", "u2");
    QCOMPARE(m_guard->remainingWait("10.0.0.1", "u2"), 2000);
}

void TestLoginGuard::failuresAreLoggedSafely()
{
    QTemporaryDir dir;
    ActivityLog log;
    QVERIFY(log.open(dir.filePath("ActiveLog.log")));
    LoginGuard guard(&log);
    // A name made to look like a second log line stays on one line.
    guard.failed("10.0.0.7", "u2", QStringLiteral("张三\r\n2026-01-01 00:00:00,1.2.3.4,x,已登陆"),
                 QStringLiteral("密码错误，登录被拒绝"));
    log.close();
    QFile file(dir.filePath("ActiveLog.log"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    const QStringList fields = lines[0].split(',');
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields[1], QStringLiteral("10.0.0.7"));
    QVERIFY2(fields[2].startsWith(QStringLiteral("张三")) && fields[2].endsWith("(u2)"),
             qPrintable(fields[2]));
    QCOMPARE(fields[3], QStringLiteral("登录失败: 密码错误，登录被拒绝"));
}

QTEST_GUILESS_MAIN(TestLoginGuard)
#include "tst_LoginGuard.moc"
