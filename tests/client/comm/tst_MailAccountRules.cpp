/*
 * Checks the rules for mail accounts and their proxy settings as plain functions, without windows,
 * database or network. The account test starts from a complete, valid account, spoils one field
 * per row and compares the message that check() returns for the chosen scope. The proxy tests
 * cover which inputs are enabled for a version and which missing entry is reported first. An empty
 * message means the input is accepted.
 */
#include "MailAccountRules.h"

#include <QtTest>

using MailAccountRules::Account;
using MailAccountRules::Scope;

class TestMailAccountRules : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void proxyEnabling_data();
    void proxyEnabling();
    void proxyChecks_data();
    void proxyChecks();
};

namespace {
// The values follow the order of Account's fields, so a field added or moved there has to be moved
// here too. With no value changed, this account passes the widest scope.
Account complete()
{
    return {"工作", "张三", "zs@example.com", "pop.example.com", "zs", "smtp.example.com",
            "25",   "110"};
}
} // namespace

void TestMailAccountRules::checks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // Scope travels as int and is cast back in checks(). Scopes 1, 2 and 3 look at the name, the
    // sender and the servers; 4 also checks the name but leaves out the ports, which 5 includes.
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("message");
    // Two blanks count as empty, as does the single blank in the POP port row.
    QTest::newRow("1 name") << "name"
                            << "  " << 1 << "请输入用户名！";
    QTest::newRow("2 taken") << "name"
                             << "已有" << 1 << "该用户名已被占用，请检查！";
    QTest::newRow("2 taken, all") << "name"
                                  << "已有" << 4 << "该用户名已被占用，请检查！";
    QTest::newRow("3 sender") << "senderName"
                              << "" << 2 << "请输入发送者姓名！";
    // There is an @ and a dot, but no name between them, so looking for both signs is not enough.
    QTest::newRow("4 address") << "email"
                               << "zs@.com" << 2 << "邮件地址格式有误！";
    QTest::newRow("5 pop3 host") << "pop3Host"
                                 << "" << 3 << "请输入POP3服务器！";
    QTest::newRow("6 pop3 account") << "pop3Account"
                                    << "" << 3 << "请输入POP3帐号名！";
    QTest::newRow("7 smtp host") << "smtpHost"
                                 << "" << 3 << "请输入SMTP服务器！";
    QTest::newRow("8 smtp port") << "smtpPort"
                                 << "" << 5 << "请输入SMTP端口！";
    QTest::newRow("9 pop port") << "pop3Port"
                                << " " << 5 << "请输入POP端口！";
    QTest::newRow("ports not asked by the wizard") << "smtpPort"
                                                   << "" << 4 << "";
    // The address "x" is wrong, yet scope 1 passes it because it looks at the name alone.
    QTest::newRow("other pages not checked") << "email"
                                             << "x" << 1 << "";
    QTest::newRow("all fine") << "name"
                              << "工作" << 5 << "";
}

void TestMailAccountRules::checks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, scope);
    QFETCH(QString, message);
    Account account = complete();
    // Maps the name in the table to the field of the local account. An unlisted name would give a
    // null pointer, which is written through below, so a new row needs an entry here.
    const QHash<QString, QString*> fields{{"name", &account.name},
                                          {"senderName", &account.senderName},
                                          {"email", &account.email},
                                          {"pop3Host", &account.pop3Host},
                                          {"pop3Account", &account.pop3Account},
                                          {"smtpHost", &account.smtpHost},
                                          {"smtpPort", &account.smtpPort},
                                          {"pop3Port", &account.pop3Port}};
    *fields.value(field) = value;
    // Stands in for the lookup of existing accounts: just this one name counts as taken, which
    // lets the "all fine" row pass.
    const auto taken = [](const QString& name) { return name == QStringLiteral("已有"); };
    QCOMPARE(MailAccountRules::check(account, Scope(scope), taken), message);
}

void TestMailAccountRules::proxyEnabling_data()
{
    QTest::addColumn<QString>("authentication");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("credentials");
    QTest::newRow("SOCKS 5") << "是"
                             << "Socket5" << true << true;
    // Socket4 has no user and password, so the credentials stay off though the proxy is on;
    // Socket4A does have them.
    QTest::newRow("SOCKS 4: no user") << "是"
                                      << "Socket4" << true << false;
    QTest::newRow("SOCKS 4A") << "是"
                              << "Socket4A" << true << true;
    // Authentication switched off wins over the version: Socket5 alone enables nothing.
    QTest::newRow("off") << "否"
                         << "Socket5" << false << false;
}

void TestMailAccountRules::proxyEnabling()
{
    QFETCH(QString, authentication);
    QFETCH(QString, version);
    QFETCH(bool, ticked);
    QFETCH(bool, credentials);
    const auto enabling = MailAccountRules::proxyEnabling(authentication, version);
    QCOMPARE(enabling.ticked, ticked);
    // The server inputs follow the tick in every row, so they have no column of their own.
    QCOMPARE(enabling.server, ticked);
    QCOMPARE(enabling.credentials, credentials);
}

void TestMailAccountRules::proxyChecks_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");
    // All three entries are missing here, and the type is the one reported.
    QTest::newRow("type") << ""
                          << ""
                          << ""
                          << "请选择类型！";
    // A blank host counts as missing, even with a valid port.
    QTest::newRow("host") << "Socket5"
                          << " "
                          << "1080"
                          << "服务器不能为空！";
    QTest::newRow("port") << "Socket4"
                          << "p"
                          << ""
                          << "端口不能为空！";
    QTest::newRow("fine") << "Socket4A"
                          << "p"
                          << "1080"
                          << "";
}

void TestMailAccountRules::proxyChecks()
{
    QFETCH(QString, version);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, message);
    QCOMPARE(MailAccountRules::checkProxy(version, host, port), message);
}

// Runs without any application object, so these rules must not come to depend on an event loop or
// widgets.
QTEST_APPLESS_MAIN(TestMailAccountRules)
#include "tst_MailAccountRules.moc"
