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
    void failuresElsewhereNeverHoldARightPassword_data();
    void failuresElsewhereNeverHoldARightPassword();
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
    // 2 s after the first failure, doubling with every further one in a row, at most a minute.
    const QList<qint64> expected{2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (qint64 wait : expected) {
        fail("10.0.0.1", "u2");
        QCOMPARE(m_guard->remainingWait("10.0.0.1", "u2"), wait);
    }
    m_now += 25'000;
    QCOMPARE(m_guard->remainingWait("10.0.0.1", "u2"), 35'000);
    QCOMPARE(LoginGuard::waitMessage(35'000), QStringLiteral("登录失败次数过多，请在 35 秒后再试"));
}

void TestLoginGuard::failuresElsewhereNeverHoldARightPassword_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("account");
    // After an attacker failed for u2 from five addresses and for other accounts from the
    // owner's address (an office behind one address, or the relay tunnel's 127.0.0.1).
    QTest::newRow("the owner at his own address") << "10.0.0.1"
                                                  << "u2";
    QTest::newRow("another user at the attacked addresses") << "10.0.9.1"
                                                            << "u3";
}

void TestLoginGuard::failuresElsewhereNeverHoldARightPassword()
{
    QFETCH(QString, address);
    QFETCH(QString, account);
    for (int i = 1; i <= 5; ++i)
        fail(QStringLiteral("10.0.9.%1").arg(i), "u2", 10);
    for (int i = 0; i < 20; ++i)
        fail("10.0.0.1", QStringLiteral("u%1").arg(100 + i), 3);
    QCOMPARE(m_guard->remainingWait(address, account), 0);
    // The attacker's own tries go on waiting their longest.
    fail("10.0.9.1", "u2");
    QCOMPARE(m_guard->remainingWait("10.0.9.1", "u2"), 60'000);
}

void TestLoginGuard::successEndsTheWaitsAndOldFailuresAreForgotten()
{
    fail("10.0.0.1", "u2", 3);
    m_now += 8000;
    m_guard->succeeded("10.0.0.1", "u2");
    fail("10.0.0.1", "u2");
    QCOMPARE(m_guard->remainingWait("10.0.0.1", "u2"), 2000);
    // Failures more than 100 minutes back no longer count towards a longer wait.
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
