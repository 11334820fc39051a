/*
 * Runs the SMS client against a fake HTTP server on this machine. A test queues raw replies in the
 * server, calls the client, and then compares the recorded requests, the return value and the
 * dialogs caught by a recorder. Numeric replies decide the outcome: 1 is success, and the listed
 * negative codes each bring up a warning. Input that is refused early must leave the request list
 * empty, while unreadable replies and failed connections raise ClientError.
 */
#include "ClientError.h"
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "FakeSmsServer.h"
#include "SmsService.h"

#include <QTcpServer>

class TestSmsService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cutPieces_data();
    void cutPieces();
    void sendPostsTheFormFieldsInOrder();
    void longMessageGoesOutInPieces();
    void refusalStopsTheRemainingPieces();
    void sendReplyCodes_data();
    void sendReplyCodes();
    void balanceReplies_data();
    void balanceReplies();
    void changePassword();
    void emptyEnterpriseCodeNeverContactsTheService();
    void emptyContentIsRefused();
    void replyThatIsNoNumberRaises();
    void unreachableServiceRaises();

private:
    FakeSmsServer* m_server = nullptr;
    SmsService* m_sms = nullptr;
};

namespace {

QString text(int length, QChar c)
{
    return QString(length, c);
}

// Shared by the send and balance tests, which must give the same warning for the same code. It
// adds the columns too, so a caller has to run it before adding its own row.
void addReplyCodeRows()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("warning");
    const QList<QPair<int, QString>> codes{
        {-1, "不能初始化SO!"},       {-2, "网络不通!"},         {-3, "一次发送的手机号码过多!"},
        {-4, "内容包含不合法文字!"}, {-5, "登录账户错误!"},     {-6, "通信数据传送!"},
        {-7, "没有进行参数初始化!"}, {-8, "扩展号码长度不对!"}, {-9, "手机号码不合!"},
        {-10, "号码太长!"},          {-11, "内容太长!"},        {-12, "内部错误!"},
        {-13, "余额不足!"},          {-14, "扩展号不正确!"},    {-50, "配置参数错误!"},
    };
    for (const auto& [code, warning] : codes) {
        QTest::newRow(qPrintable(QString::number(code))) << QByteArray::number(code) << warning;
    }
    // -15 falls in the gap between -14 and -50, and 0 is not negative. Neither has a text, so the
    // call fails or yields 0 without a dialog.
    QTest::newRow("unlisted -15") << QByteArray("-15") << QString();
    QTest::newRow("unlisted 0") << QByteArray("0") << QString();
}

} // namespace

// A new server and client for each data row keep requests and queued replies from leaking into the
// next one.
void TestSmsService::init()
{
    m_server = new FakeSmsServer(this);
    QVERIFY(m_server->start());
    m_sms = new SmsService(m_server->baseUrl(), this);
}

void TestSmsService::cleanup()
{
    delete m_sms;
    delete m_server;
}

// Pieces hold at most 128 UTF-16 units, and only the last may be shorter: 300 gives 128, 128 and
// 44. Exactly 128 must not leave an empty second piece, and empty text gives no pieces at all.
void TestSmsService::cutPieces_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QList<int>>("lengths");
    QTest::newRow("empty") << QString() << QList<int>{};
    QTest::newRow("short") << text(5, u'a') << QList<int>{5};
    QTest::newRow("exactly 128") << text(128, u'短') << QList<int>{128};
    QTest::newRow("129") << text(129, u'短') << QList<int>{128, 1};
    QTest::newRow("300") << text(300, u'信') << QList<int>{128, 128, 44};
}

void TestSmsService::cutPieces()
{
    QFETCH(QString, content);
    QFETCH(QList<int>, lengths);
    const QStringList pieces = SmsService::cutPieces(content);
    QList<int> got;
    for (const QString& piece : pieces) {
        got << int(piece.size());
    }
    QCOMPARE(got, lengths);
    // Joining the pieces must give back the text, which catches lost or reordered characters that
    // the lengths alone would miss.
    QCOMPARE(pieces.join(QString()), content);
}

// The & and = inside the values would split or cut the fields if they were not percent-encoded in
// the form body. EXTNO is empty but still has to be sent in its place.
void TestSmsService::sendPostsTheFormFieldsInOrder()
{
    DialogRecorder dialogs;
    QVERIFY(m_sms->SendSms(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("p&w=d"),
                           QStringLiteral("13800000000,13900000000"),
                           QStringLiteral("你好 & 再见")));
    QCOMPARE(m_server->requests.size(), 1);
    const FakeSmsServer::Request& request = m_server->requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/sms/"));
    QVERIFY(request.contentType.startsWith("application/x-www-form-urlencoded"));
    QCOMPARE(request.fieldNames(),
             (QStringList{"ECODE", "USERNAME", "PASSWORD", "EXTNO", "MOBILE", "CONTENT", "SEQ"}));
    QCOMPARE(request.field("USERNAME"), QStringLiteral("张三"));
    QCOMPARE(request.field("PASSWORD"), QStringLiteral("p&w=d"));
    QCOMPARE(request.field("EXTNO"), QString());
    QCOMPARE(request.field("CONTENT"), QStringLiteral("你好 & 再见"));
    QCOMPARE(request.field("SEQ"), QStringLiteral("1"));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestSmsService::longMessageGoesOutInPieces()
{
    DialogRecorder dialogs;
    // A different character for each piece shows that the pieces go out in order and are cut at
    // the right places.
    const QString content = text(128, u'一') + text(128, u'二') + text(44, u'三');
    QVERIFY(m_sms->SendSms("E01", "u", "p", "13800000000", content));
    QCOMPARE(m_server->requests.size(), 3);
    QCOMPARE(m_server->requests[0].field("CONTENT"), text(128, u'一'));
    QCOMPARE(m_server->requests[1].field("CONTENT"), text(128, u'二'));
    QCOMPARE(m_server->requests[2].field("CONTENT"), text(44, u'三'));
    for (const auto& request : m_server->requests) {
        QCOMPARE(request.field("MOBILE"), QStringLiteral("13800000000"));
        QCOMPARE(request.field("SEQ"), QStringLiteral("1"));
    }
}

// 300 characters need three requests. The second is answered with -13, so the third is never sent
// and its queued reply stays unused; the first piece has already gone out by then, although the
// call returns false.
void TestSmsService::refusalStopsTheRemainingPieces()
{
    DialogRecorder dialogs;
    m_server->replies = {"1", "-13", "1"};
    QVERIFY(!m_sms->SendSms("E01", "u", "p", "13800000000", text(300, u'x')));
    QCOMPARE(m_server->requests.size(), 2);
    QCOMPARE(dialogs.texts(DialogKind::Warning), QStringList{QStringLiteral("余额不足!")});
}

void TestSmsService::sendReplyCodes_data()
{
    addReplyCodeRows();
    // The line break after the 1 shows that the reply is trimmed before it is read as a number.
    QTest::newRow("success") << QByteArray("1\r\n") << QString();
}

void TestSmsService::sendReplyCodes()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, warning);
    DialogRecorder dialogs;
    m_server->replies = {reply};
    const bool sent = m_sms->SendSms("E01", "u", "p", "13800000000", QStringLiteral("测试"));
    QCOMPARE(sent, reply.trimmed() == "1");
    QCOMPARE(dialogs.texts(DialogKind::Warning),
             warning.isEmpty() ? QStringList() : QStringList{warning});
    // replyText gives an empty string for 1 and for codes without a text, which is why those rows
    // expect no warning.
    QCOMPARE(SmsService::replyText(reply.trimmed().toInt()), warning);
}

void TestSmsService::balanceReplies_data()
{
    addReplyCodeRows();
    QTest::newRow("balance") << QByteArray("2500") << QString();
}

void TestSmsService::balanceReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, warning);
    DialogRecorder dialogs;
    m_server->replies = {reply};
    const int balance = m_sms->GetSmsBalance("E01", "u", "p");
    // A negative code is not passed on as a balance: 2500 stays 2500, while -13 becomes 0 and
    // shows its warning. A caller therefore can't tell an error from an empty account by the
    // number alone.
    QCOMPARE(balance, qMax(0, reply.toInt()));
    QCOMPARE(m_server->requests.size(), 1);
    QCOMPARE(m_server->requests.first().path, QByteArray("/sms/Account.asp"));
    QCOMPARE(m_server->requests.first().fieldNames(),
             (QStringList{"ECODE", "USERNAME", "PASSWORD"}));
    QCOMPARE(dialogs.texts(DialogKind::Warning),
             warning.isEmpty() ? QStringList() : QStringList{warning});
}

// Unlike a send, a successful change reports itself with an information dialog. The second reply,
// -5, goes through the same warning texts as the other calls.
void TestSmsService::changePassword()
{
    DialogRecorder dialogs;
    m_server->replies = {"1", "-5"};
    QVERIFY(m_sms->ChangeSmsPassword("E01", "u", "old", "new"));
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{QStringLiteral("修改密码成功")});
    QVERIFY(!m_sms->ChangeSmsPassword("E01", "u", "old", "new"));
    QCOMPARE(dialogs.texts(DialogKind::Warning), QStringList{QStringLiteral("登录账户错误!")});
    const FakeSmsServer::Request& request = m_server->requests.first();
    QCOMPARE(request.path, QByteArray("/sms/Updatepassword.asp"));
    QCOMPARE(request.fieldNames(), (QStringList{"ECODE", "USERNAME", "PASSWORD", "NEWPASSWORD"}));
    QCOMPARE(request.field("NEWPASSWORD"), QStringLiteral("new"));
}

void TestSmsService::emptyEnterpriseCodeNeverContactsTheService()
{
    DialogRecorder dialogs;
    QVERIFY(!m_sms->SendSms(QString(), "u", "p", "13800000000", "x"));
    QVERIFY(!m_sms->ChangeSmsPassword(QString(), "u", "p", "n"));
    QCOMPARE(m_sms->GetSmsBalance(QString(), "u", "p"), 0);
    QVERIFY(m_server->requests.isEmpty());
    // One dialog for each of the three calls above. This compares the whole list, so it has to
    // come before CheckFaxAccount adds a fourth with its own text.
    QCOMPARE(dialogs.texts(DialogKind::Information),
             QStringList(3, QStringLiteral("企业代码不能为空")));
    QVERIFY(!SmsService::CheckFaxAccount(QString()));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(), QStringLiteral("帐号不能为空"));
    QVERIFY(SmsService::CheckFaxAccount(QStringLiteral("fax01")));
}

// Empty text is cut into no pieces, so there would be nothing to post; the call raises an error
// and does not report a send that never happened.
void TestSmsService::emptyContentIsRefused()
{
    DialogRecorder dialogs;
    QVERIFY_THROWS_EXCEPTION(ClientError,
                             m_sms->SendSms("E01", "u", "p", "13800000000", QString()));
    QVERIFY(m_server->requests.isEmpty());
}

// QByteArray::toInt gives 0 for both of these replies, and 0 brings up no warning. Without the
// exception an error page would pass for a zero balance.
void TestSmsService::replyThatIsNoNumberRaises()
{
    DialogRecorder dialogs;
    m_server->replies = {"<html>error</html>"};
    QVERIFY_THROWS_EXCEPTION(ClientError, m_sms->GetSmsBalance("E01", "u", "p"));
    m_server->replies = {""};
    QVERIFY_THROWS_EXCEPTION(ClientError, m_sms->SendSms("E01", "u", "p", "1", "x"));
}

void TestSmsService::unreachableServiceRaises()
{
    // A port that was free a moment ago: nothing listens there now.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    // The port has to be read before close, because a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    SmsService sms(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    DialogRecorder dialogs;
    try {
        sms.GetSmsBalance("E01", "u", "p");
        // QFAIL returns from the test, so a call that does not throw is reported here. Only the
        // start of the message is compared below; the rest may vary.
        QFAIL("no error");
    } catch (const ClientError& e) {
        QVERIFY(e.message().startsWith(QStringLiteral("无法连接短信服务：")));
    }
}

KESTREL_CLIENT_TEST_MAIN(TestSmsService)
#include "tst_SmsService.moc"
