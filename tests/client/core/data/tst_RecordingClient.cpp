#include "ActiveRecordClient.h"
#include "ClientTestMain.h"
#include "FakeRecordServer.h"
#include "TelephonyRules.h"

#include <QSignalSpy>

// The recording search as the call-record windows build it, the answers they read, and
// the recording client against the fake recording server.
class TestRecordingClient : public QObject
{
    Q_OBJECT

private slots:
    void searchText_data();
    void searchText();
    void answerLines_data();
    void answerLines();
    void login_data();
    void login();
    void searchFindsTheRecording();

private:
    static QDateTime at(const QString& text) { return TelephonyRules::callRecordTime(text); }
};

void TestRecordingClient::searchText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");

    const QString head = "select shortDir + '/' + voiceFileName from Record_Table where ";
    // The rows search around a call at 10:00:30, so the window runs from 60 seconds before it,
    // 09:59:30, to 60 seconds after it, 10:01:30, with both ends included.
    const QString window =
        " and starttime >= #2026-12-17 09:59:30# and starttime <= #2026-12-17 10:01:30#";
    QTest::newRow("incoming") << "已接电话"
                              << "01062345678"
                              << head + "caller = '01062345678' and called = '8001'" + window;
    QTest::newRow("missed") << "未接电话"
                            << "139" << head + "caller = '139' and called = '8001'" + window;
    // For a dialled call the two numbers change places: the extension 8001 becomes the caller and
    // the other party the called number.
    QTest::newRow("dialled out") << "已拔电话"
                                 << "0755" << head + "caller = '8001' and called = '0755'" + window;
    // Each of the four quotes in the number comes out twice, so the whole input stays inside one
    // SQL literal and cannot add a condition of its own.
    QTest::newRow("quote doubled")
        << "已拔电话"
        << "1' or '1'='1" << head + "caller = '8001' and called = '1'' or ''1''=''1'" + window;
}

void TestRecordingClient::searchText()
{
    QFETCH(QString, type);
    QFETCH(QString, number);
    QTEST(TelephonyRules::recordingQuery(type, "8001", number, at("2026-12-17 10:00:30")),
          "expected");
}

void TestRecordingClient::answerLines_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("path");

    QTest::newRow("three lines") << "0\nc\nEND\n" << false << "";
    QTest::newRow("empty") << "" << false << "";
    // A path is expected only when a line stands between the second line and END. The tab or comma
    // that closes it is cut off, and where several paths follow, the first one counts.
    QTest::newRow("four lines") << "1\nc\n2026/12/a.wav\t\nEND\n" << true << "2026/12/a.wav";
    QTest::newRow("crlf") << "1\r\nc\r\n2026/b.wav,\r\nEND" << true << "2026/b.wav";
    QTest::newRow("more lines") << "2\nc\nx/1.wav\t\nx/2.wav\t\nEND\n" << true << "x/1.wav";
}

void TestRecordingClient::answerLines()
{
    QFETCH(QString, answer);
    QFETCH(bool, found);
    const std::optional<QString> path = TelephonyRules::recordingPath(answer);
    QCOMPARE(path.has_value(), found);
    if (found) {
        QTEST(*path, "path");
        QCOMPARE(TelephonyRules::recordingUrl("10.1.2.3", *path), "http://10.1.2.3:8097/" + *path);
    }
}

void TestRecordingClient::login_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<bool>("connects");

    QTest::newRow("accepted") << "s3cret-pw" << false << false << true;
    QTest::newRow("wrong password") << "wrong-pw" << false << false << false;
    QTest::newRow("refused") << "s3cret-pw" << true << false << false;
    // Here the login succeeds before the link goes, so one OnConnect and one Ononclose are both
    // expected.
    QTest::newRow("dropped") << "s3cret-pw" << false << true << true;
}

void TestRecordingClient::login()
{
    QFETCH(QString, password);
    QFETCH(bool, refuse);
    QFETCH(bool, drop);
    QFETCH(bool, connects);

    FakeRecordServer server;
    server.addAccount("rec", "s3cret-pw");
    server.setRefuseLogins(refuse);
    server.setDropAfterLogin(drop);
    QVERIFY(server.listen());

    QStringList logged;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the local
    // list. It reaches the list through this static pointer, which each data row sets anew.
    static QStringList* sink;
    sink = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { *sink << text; });
    TActiveRecordClient client;
    QSignalSpy up(&client, &TActiveRecordClient::OnConnect);
    QSignalSpy down(&client, &TActiveRecordClient::Ononclose);
    client.HostIP = "127.0.0.1";
    client.HostPort = QString::number(server.port());
    client.login("rec", password);
    client.connectToServer();
    if (connects)
        QTRY_COMPARE(up.size(), 1);
    if (!connects || drop)
        QTRY_COMPARE(down.size(), 1);
    // The extra wait gives a surplus signal time to arrive, so that the exact counts below would
    // show it.
    QTest::qWait(50);
    qInstallMessageHandler(previous);

    QCOMPARE(up.size(), connects ? 1 : 0);
    QCOMPARE(down.size(), !connects || drop ? 1 : 0);
    QCOMPARE(client.isLoggedIn(), connects && !drop);
    QCOMPARE(client.query("select 1"), connects && !drop);
    // The user name reaches the server in every row, refused ones included, and only once: a
    // failed login is not repeated.
    QCOMPARE(server.loginUsers(), QStringList{"rec"});
    for (const QString& line : logged)
        QVERIFY2(!line.contains(password), qPrintable(line));
}

void TestRecordingClient::searchFindsTheRecording()
{
    FakeRecordServer server;
    server.addAccount("rec", "pw");
    // in.wav lies exactly on the upper bound of the window and out.wav exactly on the lower one,
    // so both are found only if the comparisons include the ends.
    server.addRecording("2026/12", "in.wav", "0755", "8001", at("2026-12-17 10:01:30"));
    server.addRecording("2026/12", "late.wav", "0755", "8001", at("2026-12-17 10:01:31"));
    server.addRecording("2026/12", "out.wav", "8001", "0755", at("2026-12-17 09:59:30"));
    QVERIFY(server.listen());

    TActiveRecordClient client;
    QSignalSpy up(&client, &TActiveRecordClient::OnConnect);
    QSignalSpy results(&client, &TActiveRecordClient::OnonSQLResult);
    client.HostIP = "127.0.0.1";
    client.HostPort = QString::number(server.port());
    client.login("rec", "pw");
    client.connectToServer();
    QTRY_COMPARE(up.size(), 1);

    const QDateTime call = at("2026-12-17 10:00:30");
    // The bounds hold one minute either side: the recording a second later is not found.
    QVERIFY(client.query(TelephonyRules::recordingQuery("已接电话", "8001", "0755", call)));
    // Answers arrive later, as signals. Waiting for each one before sending the next query keeps
    // results.at(n) matched to query n.
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(TelephonyRules::recordingPath(results.at(0).at(0).toString()),
             std::optional<QString>("2026/12/in.wav"));
    QVERIFY(client.query(TelephonyRules::recordingQuery("已拔电话", "8001", "0755", call)));
    QTRY_COMPARE(results.size(), 2);
    QCOMPARE(TelephonyRules::recordingPath(results.at(1).at(0).toString()),
             std::optional<QString>("2026/12/out.wav"));
    // "0" is only the beginning of 0755. Numbers are compared whole, so an answer still comes but
    // holds no path.
    QVERIFY(client.query(TelephonyRules::recordingQuery("已拔电话", "8001", "0", call)));
    QTRY_COMPARE(results.size(), 3);
    QVERIFY(!TelephonyRules::recordingPath(results.at(2).at(0).toString()));
}

KESTREL_CLIENT_TEST_MAIN(TestRecordingClient)
#include "tst_RecordingClient.moc"
