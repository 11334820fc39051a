// The dialling, dial-pad, quick-dial and call-transfer dialogs against a stand-in for the
// server's command service on loopback: the requests' bytes, the countdown with and without
// the server's answer, the number checks, the shared user list's filters, and the openers
// the main window and the editors wait on.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TelephonyFixture.h"

#include <AreaOpeners.h>
#include <CommWindows.h>
#include <DM_Client.h>
#include <Set_CallOtherPhone.h>
#include <Set_DialNumber.h>
#include <Set_DialPhone.h>
#include <Set_FastDail.h>
#include <TelephonyDatagram.h>
#include <WindowRegistry.h>

#include <DataSet.h>
#include <LQDBGrid.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace tel = kestrel::telephony;
using kestrel::DataSet;

// The dialogs under test send real UDP datagrams to m_server and read the server's answer from
// DialState in the client. The tests play the server by reading the socket and writing DialState,
// and they call Timer1Timer() by hand instead of waiting for the timer.
class TestDialWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialRequestBytes_data();
    void dialRequestBytes();
    void unansweredDialClosesAfterFourTicks();
    void refusedDialIsSentAgain();
    void startedDialCloses();
    void padKeys();
    void padDialChecks_data();
    void padDialChecks();
    void quickDialFiltersBySpeedCode();
    void quickDialChecks_data();
    void quickDialChecks();
    void transferStaysOpen();
    void transferChecks_data();
    void transferChecks();
    void transferDepartments();
    void openersSetAtStart();

private:
    void addUsers();
    TDM_ClientForm& client() { return *m_desk.client; }
    QByteArray nextRequest();
    static QByteArray request(const QString& number, const QString& extension,
                              std::uint8_t type = tel::DialRequest);

    // Holds the client and its database; client() may be used only between start() and stop().
    TelephonyFixture m_desk;
    // Plays the command service; a new socket for each test keeps late datagrams of one test out
    // of the next.
    std::unique_ptr<QUdpSocket> m_server;
};

// Port 0 lets the system pick a free port, which must be copied to CommandPort before a dialog
// sends anything. The desk is started first because client() dereferences what it creates.
void TestDialWindows::init()
{
    QVERIFY(m_desk.start());
    m_server = std::make_unique<QUdpSocket>();
    QVERIFY(m_server->bind(QHostAddress::LocalHost, 0));
    client().CommandPort = m_server->localPort();
    client().OwnExtension = QStringLiteral("8001");
}

void TestDialWindows::cleanup()
{
    m_server.reset();
    m_desk.stop();
}

// Runs the event loop until a datagram arrives. On a timeout it returns empty bytes, so a missing
// request shows up as a failed comparison or a failed isEmpty() check in the caller.
QByteArray TestDialWindows::nextRequest()
{
    if (!QTest::qWaitFor([this] { return m_server->hasPendingDatagrams(); }))
        return {};
    return m_server->receiveDatagram().data();
}

// Builds the expected datagram by hand: one type byte, then a call record filled with zeros. The
// number starts at byte 107 and the extension at byte 208. A number cut to 100 bytes ends at byte
// 206, so byte 207 stays zero and ends the text.
QByteArray TestDialWindows::request(const QString& number, const QString& extension,
                                    std::uint8_t type)
{
    // Whole datagrams are compared, so the dialog must also send zeros in the bytes it does not
    // use.
    QByteArray bytes(1 + tel::kCallRecordSize, '\0');
    bytes[0] = char(type);
    const QByteArray n = number.toUtf8().left(100);
    const QByteArray e = extension.toUtf8().left(16);
    memcpy(bytes.data() + 107, n.constData(), n.size());
    memcpy(bytes.data() + 208, e.constData(), e.size());
    return bytes;
}

void TestDialWindows::dialRequestBytes_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("sent");
    QTest::newRow("eight digits, outside line") << "12345678"
                                                << "8001"
                                                << "912345678";
    QTest::newRow("long distance") << "01012345678"
                                   << "8001"
                                   << "01012345678";
    QTest::newRow("seven digits") << "1234567"
                                  << "8001"
                                  << "1234567";
    QTest::newRow("extension") << "8002"
                               << "8001"
                               << "8002";
    // The 120 zeros are cut to 100 and the twenty-digit extension to its first sixteen,
    // 1234567890123456, so neither runs into the bytes after its field.
    QTest::newRow("cut to the fields") << QString(120, QLatin1Char('0')) << "12345678901234567890"
                                       << QString(100, QLatin1Char('0'));
}

void TestDialWindows::dialRequestBytes()
{
    QFETCH(QString, number);
    QFETCH(QString, extension);
    QFETCH(QString, sent);
    client().OwnExtension = extension;
    // Left over on purpose: a stale 2 would make the first tick close the new dialog, so opening
    // it has to clear the state.
    client().DialState = 2;
    TSet_DialPhoneForm dialog(client());
    // The number and ActionCode are set before show(), after which the request goes out without a
    // click.
    dialog.PhoneNumber = number;
    dialog.ActionCode = 1;
    dialog.show();
    QCOMPARE(nextRequest(), request(sent, extension.left(16)));
    // The caption keeps the number as given; the state of an earlier answer is cleared.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("正在呼叫") + number + QStringLiteral("....."));
    QCOMPARE(dialog.countdownLabel()->text(), QStringLiteral("请在5秒内摘机..."));
    QCOMPARE(client().DialState, 0);
    QVERIFY(dialog.timer()->isActive());
    // Two seconds per tick matches the label, which drops by two each time: 5, 3, 1.
    QCOMPARE(dialog.timer()->interval(), 2000);
    QVERIFY(!dialog.okButton()->isVisibleTo(&dialog));
}

void TestDialWindows::unansweredDialClosesAfterFourTicks()
{
    TSet_DialPhoneForm dialog(client());
    dialog.PhoneNumber = QStringLiteral("8002");
    dialog.ActionCode = 1;
    dialog.show();
    // Takes the first request off the socket, so that the empty socket at the end proves that no
    // tick sent another.
    QVERIFY(!nextRequest().isEmpty());
    QStringList labels;
    for (int i = 0; i < 3; ++i) {
        dialog.Timer1Timer();
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.timer()->isActive());
        labels << dialog.countdownLabel()->text();
    }
    // A tick shows the count as it was before that tick, so the first one repeats the 5 seen at
    // opening.
    QCOMPARE(labels, (QStringList{"请在5秒内摘机...", "请在3秒内摘机...", "请在1秒内摘机..."}));
    // The fourth tick finds the count below zero; it closes the dialog and stops the timer.
    dialog.Timer1Timer();
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.timer()->isActive());
    QVERIFY(!m_server->hasPendingDatagrams());
}

// State 1 makes the next tick send the request again. The bytes must equal the first ones, so the
// 9 for the outside line is not added a second time.
void TestDialWindows::refusedDialIsSentAgain()
{
    TSet_DialPhoneForm dialog(client());
    dialog.PhoneNumber = QStringLiteral("12345678");
    dialog.ActionCode = 1;
    dialog.show();
    const QByteArray first = nextRequest();
    QCOMPARE(first, request(QStringLiteral("912345678"), QStringLiteral("8001")));
    // The server's answer 0 (handset still down), as the listener records it.
    client().DialState = 1;
    dialog.Timer1Timer();
    QCOMPARE(nextRequest(), first);
    // Cleared by the tick; otherwise the following tick would send once more.
    QCOMPARE(client().DialState, 0);
    QVERIFY(dialog.isVisible());
    // A tick without a new answer sends nothing.
    dialog.Timer1Timer();
    // Gives a wrongly sent datagram time to arrive; without the wait the check below could pass
    // too early.
    QTest::qWait(50);
    QVERIFY(!m_server->hasPendingDatagrams());
    QVERIFY(dialog.isVisible());
}

// State 2 closes the dialog on the very next tick, though the count still stands at 5, and leaves
// the state at 0 for the next call.
void TestDialWindows::startedDialCloses()
{
    TSet_DialPhoneForm dialog(client());
    dialog.PhoneNumber = QStringLiteral("8002");
    dialog.ActionCode = 1;
    dialog.show();
    QVERIFY(!nextRequest().isEmpty());
    client().DialState = 2;
    dialog.Timer1Timer();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(client().DialState, 0);
    QVERIFY(!dialog.timer()->isActive());
}

void TestDialWindows::padKeys()
{
    TSet_DialNumberForm pad;
    pad.ActionCode = 0;
    pad.show();
    QVERIFY(!pad.bottomPanel()->isVisibleTo(&pad));
    // Back on an empty box must change nothing.
    pad.key(QStringLiteral("Back"))->click();
    QCOMPARE(pad.numberBox()->text(), QString());
    // The box goes "1", "10", "109", "10", "108".
    for (const char* key : {"1", "0", "9", "Back", "8"})
        pad.key(QString::fromLatin1(key))->click();
    QCOMPARE(pad.numberBox()->text(), QStringLiteral("108"));
    pad.key(QStringLiteral("CE"))->click();
    QCOMPARE(pad.numberBox()->text(), QString());
}

void TestDialWindows::padDialChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("dialled");
    QTest::newRow("empty") << ""
                           << "请输入电话号码"
                           << "";
    QTest::newRow("not a number") << "12a4"
                                  << "电话号码只能为数字"
                                  << "";
    // The pad hands the number on as typed, without the 9; the dialling dialog adds that when it
    // builds the request.
    QTest::newRow("number") << "88001234"
                            << ""
                            << "88001234";
}

void TestDialWindows::padDialChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, dialled);
    QString opened;
    // Replaces the opener of the dialling dialog, so the number is recorded and nothing is sent.
    // If a check refuses the number, the opener is not called and the recorded text stays empty.
    AreaOpeners::dialNumber = [&opened](QWidget*, const QString& number) { opened = number; };
    DialogRecorder dialogs;
    TSet_DialNumberForm pad;
    pad.ActionCode = 0;
    pad.show();
    pad.numberBox()->setText(typed);
    // Enter in the box dials as the button does.
    QTest::keyClick(pad.numberBox(), Qt::Key_Return);
    // An empty message in the table stands for no information dialog at all, hence the empty list.
    QCOMPARE(dialogs.texts(DialogKind::Information),
             message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(opened, dialled);
}

// The rows are chosen for the checks: 李四 has no mobile number, 王五 has one with a dash, and the
// speed codes 101, 201, 310 and 4 can be told apart by short searches. Call it before creating the
// dialog that lists the users.
void TestDialWindows::addUsers()
{
    QSqlDatabase db = m_desk.db();
    for (const char* sql :
         {"insert into User_Department (User_Department_ID, User_Department_Name) values "
          "('D1', '技术部'), ('D2', 'O''Neil 服务部')",
          "insert into User_Sale_Man (User_Sale_Man_ID, User_Sale_Man_Name, User_Department_ID, "
          "User_Sale_Man_Mobile, User_Sale_Man_MobileCode, User_Sale_Man_PhoneWork) values "
          "('U1', '张三', 'D1', '13900001111', '101', '8101'), "
          "('U2', '李四', 'D2', '', '201', '8201'), "
          "('U3', '王五', 'D2', '139-0000', '310', '8301'), "
          "('U4', '赵六', 'D1', '13900004444', '4', '8401')"})
        QVERIFY2(usersfixture::exec(db, QString::fromUtf8(sql)), sql);
}

void TestDialWindows::quickDialFiltersBySpeedCode()
{
    addUsers();
    TSet_FastDailForm dialog(client());
    dialog.ActionCode = 1;
    dialog.show();
    // Walks the data set through the current filter and leaves its cursor at the end. Sorting
    // makes the result independent of row order, so expected lists must be in code point order, 张三
    // before 王五.
    const auto names = [&dialog] {
        QStringList list;
        DataSet& users = dialog.users();
        for (users.first(); !users.eof(); users.next())
            list << users.text(u"User_Sale_Man_Name");
        list.sort();
        return list;
    };
    // Taken before filtering as the yardstick for "whole again", so users the fixture may already
    // hold do not matter.
    const QStringList everyone = names();
    QTest::keyClicks(dialog.searchBox(), QStringLiteral("10"));
    // "310" holds "10" too; names are not searched.
    QCOMPARE(names(), (QStringList{"张三", "王五"}));
    // setText() does not emit textEdited as typing does, so the filter is run by calling
    // SearchChanged() directly.
    dialog.searchBox()->setText(QStringLiteral("张"));
    dialog.SearchChanged();
    QVERIFY(names().isEmpty());
    dialog.searchBox()->clear();
    dialog.SearchChanged();
    QCOMPARE(names(), everyone);
    QTest::keyClicks(dialog.searchBox(), QStringLiteral("4"));
    QCOMPARE(names(), QStringList{"赵六"});
    // The shared list is whole again once the dialog closes.
    dialog.reject();
    QCOMPARE(names(), everyone);
}

// Each code matches exactly one of the added users, who then supplies the mobile number or the
// reason for refusal.
void TestDialWindows::quickDialChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("dialled");
    QTest::newRow("mobile") << "101"
                            << ""
                            << "13900001111";
    QTest::newRow("no mobile") << "201"
                               << "用户李四没有手机号码"
                               << "";
    QTest::newRow("not a number") << "310"
                                  << "手机号码只能为数字"
                                  << "";
}

void TestDialWindows::quickDialChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, dialled);
    addUsers();
    QString opened;
    AreaOpeners::dialNumber = [&opened](QWidget*, const QString& number) { opened = number; };
    DialogRecorder dialogs;
    TSet_FastDailForm dialog(client());
    dialog.ActionCode = 1;
    dialog.show();
    QTest::keyClicks(dialog.searchBox(), code);
    // No row is clicked: Enter acts on the user the filter has left.
    QTest::keyClick(dialog.searchBox(), Qt::Key_Return);
    QCOMPARE(dialogs.texts(DialogKind::Information),
             message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(opened, dialled);
}

void TestDialWindows::transferStaysOpen()
{
    addUsers();
    TSet_CallOtherPhoneForm dialog(client());
    dialog.ActionCode = 0;
    dialog.show();
    QCOMPARE(dialog.okButton()->text(), QStringLiteral("呼叫转移"));
    DataSet& users = dialog.users();
    // Makes U3 the current row, which the double click then reads. The number taken is the work
    // phone 8301, not the mobile 139-0000.
    QVERIFY(users.locate(u"User_Sale_Man_ID", QStringLiteral("U3")));
    dialog.UserDoubleClick();
    QCOMPARE(dialog.numberBox()->text(), QStringLiteral("8301"));
    dialog.okButton()->click();
    // The same record layout as a dial request with another type byte; the extension is the
    // client's own, set in init().
    QCOMPARE(nextRequest(), request("8301", "8001", tel::TransferRequest));
    QVERIFY(dialog.isVisible());
    // A second request may follow.
    dialog.numberBox()->setText(QStringLiteral("01088889999"));
    dialog.okButton()->click();
    QCOMPARE(nextRequest(), request("01088889999", "8001", tel::TransferRequest));
    QVERIFY(dialog.isVisible());
}

void TestDialWindows::transferChecks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "请双击要转移的用户或输入转移号码!";
    QTest::newRow("not a number") << "8a01"
                                  << "转移号码只能为数字!";
}

void TestDialWindows::transferChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    DialogRecorder dialogs;
    TSet_CallOtherPhoneForm dialog(client());
    dialog.ActionCode = 0;
    dialog.show();
    dialog.numberBox()->setText(typed);
    dialog.okButton()->click();
    // Exactly one message is expected, the dialog stays open for a correction, and nothing reaches
    // the server.
    QCOMPARE(dialogs.texts(DialogKind::Information), QStringList{message});
    QVERIFY(dialog.isVisible());
    QTest::qWait(50);
    QVERIFY(!m_server->hasPendingDatagrams());
}

void TestDialWindows::transferDepartments()
{
    addUsers();
    // Held by pointer so the test can destroy it midway and look at the user list afterwards.
    auto dialog = std::make_unique<TSet_CallOtherPhoneForm>(client());
    dialog->ActionCode = 0;
    dialog->show();
    QComboBox* departments = dialog->departmentBox();
    QCOMPARE(departments->currentText(), QStringLiteral("[全部]"));
    // The entry for all departments comes last and is the one selected at opening.
    QCOMPARE(departments->itemText(departments->count() - 1), QStringLiteral("[全部]"));
    // Still read after the dialog is destroyed, so the data set must not belong to the dialog.
    DataSet& users = dialog->users();
    const int everyone = users.recordCount();
    // A department name with a quote filters as it is.
    departments->setCurrentText(QStringLiteral("O'Neil 服务部"));
    // D2 holds 李四 and 王五. The name has to be escaped when it goes into a filter expression, or its
    // quote would end the text early.
    QCOMPARE(users.recordCount(), 2);
    for (users.first(); !users.eof(); users.next())
        QCOMPARE(users.text(u"User_Department_ID"), QStringLiteral("D2"));
    departments->setCurrentText(QStringLiteral("[全部]"));
    QCOMPARE(users.recordCount(), everyone);
    departments->setCurrentText(QStringLiteral("技术部"));
    QCOMPARE(users.recordCount(), 2);
    // Destroying the dialog while a department is chosen must lift the filter too; otherwise other
    // users of the list would see two people.
    dialog.reset();
    QCOMPARE(users.recordCount(), everyone);
}

void TestDialWindows::openersSetAtStart()
{
    // Registering merely queues startup steps. The four openers stay empty until those steps run
    // with a client.
    RegisterCommWindows();
    QVERIFY(!AreaOpeners::dialPad);
    QVERIFY(!AreaOpeners::dialNumber);
    QVERIFY(!AreaOpeners::quickDial);
    QVERIFY(!AreaOpeners::transferCall);
    for (const auto& step : WindowRegistry::startupSteps())
        step(client());
    QVERIFY(AreaOpeners::dialPad);
    QVERIFY(AreaOpeners::dialNumber);
    QVERIFY(AreaOpeners::quickDial);
    QVERIFY(AreaOpeners::transferCall);
}

KESTREL_CLIENT_TEST_MAIN(TestDialWindows)
#include "tst_DialWindows.moc"
