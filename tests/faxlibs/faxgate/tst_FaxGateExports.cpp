// The exports of FaxGate against the fake fax server on loopback: every export's main path
// and its result codes, packet cutting on the wire, the order of a job's steps, time-outs,
// split answers, malformed answers, file names from the server, the FTP channel and the
// connection log.
#include "FakeFaxServer.h"
#include "FaxGate.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>

using fakefax::FakeFaxServer;
using fakefax::Reply;

namespace {

// Picks the export a row of sendStepOrder calls. The rows carry it cast to int, because the data
// column is an int column, and the switch there turns it back into a call.
enum Export
{
    SendFax,
    SendFaxJob,
    SendPHFax,
    SendPHFaxJob
};

// Reads four bytes with the lowest one first. It starts at the highest byte and shifts each step,
// so 04 03 02 01 gives 0x01020304. The quint8 cast keeps a byte above 127 from being sign-extended
// into the upper bits. The caller must know that offset + 4 lies inside the array.
quint32 le32(const QByteArray& b, int offset)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[offset + i]);
    return v;
}

// Two-byte counterpart of le32 for the date and time fields of a job record; offset + 2 must lie
// inside the array.
quint16 le16(const QByteArray& b, int offset)
{
    return quint16(quint8(b[offset]) | (quint8(b[offset + 1]) << 8));
}

// Inverse of le32, used to build raw answers by hand: 113 becomes the bytes 71 00 00 00 in
// hexadecimal.
QByteArray le32Bytes(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// Makes content that can be recomputed at the receiving end. The values repeat every 253 bytes,
// which does not divide 8192, so the second block of a file starts with 166 and not with 0 again,
// and a swapped or doubled block shows up in a comparison. The seed is the first byte: pattern(48,
// 2) starts 2, 9, 16.
QByteArray pattern(int size, int seed = 0)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + seed) % 253);
    return b;
}

// Builds a caller's recipient list. Without a number the entries get 0571-1000, 0571-1001 and so
// on; with one, all entries share it. A count of zero or less gives an empty list.
std::vector<FaxRecipient> faxRecipients(int count, const char* number = nullptr)
{
    std::vector<FaxRecipient> list(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // Bytes behind the text must be known too, since tests compare the whole structures with
        // what the server received.
        std::memset(&list[size_t(i)], 0, sizeof(FaxRecipient));
        const QByteArray n = number ? QByteArray(number) : "0571-" + QByteArray::number(1000 + i);
        // qstrncpy cuts at the field size and puts the terminating zero inside it, so an overlong
        // number cannot run into the next field.
        qstrncpy(list[size_t(i)].faxNumber, n.constData(), sizeof list[0].faxNumber);
        // Marks the position in the list, so entries that share one number still differ; the mark
        // wraps after 256 entries.
        list[size_t(i)].passThrough[0] = quint8(i);
    }
    return list;
}

// Same scheme as faxRecipients for the PH record, with the numbers 88880, 88881 and so on, and a
// name in non-ASCII bytes.
std::vector<PhFaxRecipient> phRecipients(int count, const char* number = nullptr)
{
    std::vector<PhFaxRecipient> list(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        std::memset(&list[size_t(i)], 0, sizeof(PhFaxRecipient));
        const QByteArray n = number ? QByteArray(number) : "8888" + QByteArray::number(i);
        qstrncpy(list[size_t(i)].faxNumber, n.constData(), sizeof list[0].faxNumber);
        qstrncpy(list[size_t(i)].recipientName, "张三", sizeof list[0].recipientName);
    }
    return list;
}

// Renders packets as records/position/end flag, joined by blanks, so a whole sequence can be
// compared as one string. The integer division drops an incomplete record, so callers that care
// about content compare the bytes as well. A packet without data shows as 0, as in 0/2/1.
QString packetsOf(const QList<fakefax::Message>& packets, int recordSize)
{
    QStringList out;
    for (const auto& m : packets)
        out << QStringLiteral("%1/%2/%3")
                   .arg(m.data.size() / recordSize)
                   .arg(m.position)
                   .arg(m.endFlag);
    return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. init and cleanup run around every single row, so each row gets a new fake server,
// default settings and free connection slots. Files in the temporary folder, apart from the logs,
// stay for the whole run.
class tst_FaxGateExports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Handles are slot numbers: the lowest free one is given out, and closing makes it available
    // to the next open.
    void slotsAreNumberedAndReused();
    void openConnection_data();
    void openConnection();
    void alreadyConnectedAccountIsRefused();
    void openConnectionExUsesTheExtendedLogin();
    void requestsNeedALoggedInSlot();
    void splitAnswersAreAssembled();
    void silentServerIsBoundedByTheWait();
    void callerWaitIsCappedBySetting();
    // Follows one job from the local file to the server's job record and recipient list.
    void sendFaxMainPath();
    void sendStepOrder_data();
    void sendStepOrder();
    void fileUploadPackets_data();
    void fileUploadPackets();
    void recipientPacketsOnTheWire_data();
    void recipientPacketsOnTheWire();
    void recipientAnswers_data();
    void recipientAnswers();
    void serverRefusesTheJob();
    void jobOptionsReachTheJobRecord();
    void promptVoiceFile();
    void cancelSendJob();
    // The query fetches all pages into a list kept for the slot; the picks then hand the records
    // out one by one.
    void resultPages();
    void malformedResultPageFailsTheQuery();
    void droppedConnectionIsLost();
    void receivedFaxesAreFetched();
    void receivedFaxNamesStayInTheFolder_data();
    void receivedFaxNamesStayInTheFolder();
    void failedDownloadKeepsTheOlderCopy();
    void clientSoftware();
    void accountCalls();
    void malformedAnswers_data();
    void malformedAnswers();
    void loginAnswerWithoutValueIsNoSuccess();
    void ftpTransfers();
    void ftpFailures();
    void logRotatesThroughTheExports();

private:
    // Takes extra keys in the form Group/Key; they replace the defaults of the same name.
    void writeSettings(const QVariantMap& extra = {});
    // Logs in through OpenConnectionEx with logging on and returns its result code. The default
    // account is one that init registers.
    int open(int* handle, int waitSeconds = 5, const char* user = "alice",
             const char* password = "secret");
    QString logFolder() const { return m_dir.filePath(QStringLiteral("logs")); }
    QByteArray logText(int slot) const;
    QString writeFaxFile(int size, const QString& name = QStringLiteral("fax.tif"));
    QStringList leftoverTempDirs(const QString& folder) const;
    QList<quint32> typesAfterLogin() const;

    // Shared by all tests of the run, so a test that counts or lists files works in a subfolder of
    // its own.
    QTemporaryDir m_dir;
    // Replaced in init for each row, so hooks, jobs and recorded requests do not carry over.
    std::unique_ptr<FakeFaxServer> m_fake;
};

// Must run before the first export call. The variable names the same ini file that writeSettings
// writes; with a different path the tests' settings would have no effect.
void tst_FaxGateExports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("KESTREL_FAXGATE_CONFIG",
            QFile::encodeName(m_dir.filePath(QStringLiteral("FaxGate.ini"))));
}

// May be called again inside a test, but before the open that is to use the values.
void tst_FaxGateExports::writeSettings(const QVariantMap& extra)
{
    QSettings ini(m_dir.filePath(QStringLiteral("FaxGate.ini")), QSettings::IniFormat);
    // Drops what an earlier test wrote. Otherwise Transfer/Mode = ftp from an FTP test would stay
    // in force for the tests after it.
    ini.clear();
    ini.setValue(QStringLiteral("Log/Folder"), logFolder());
    ini.setValue(QStringLiteral("Network/WaitSeconds"), 5);
    // Written last, so a test can override the five-second wait set above.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        ini.setValue(it.key(), it.value());
    ini.sync();
}

// Registers the accounts anew for each row. The one with sixteen characters has the longest user
// name the extended login takes in these tests.
void tst_FaxGateExports::init()
{
    m_fake = std::make_unique<FakeFaxServer>();
    m_fake->addAccount("alice", "secret");
    m_fake->addAccount("bob", "pw");
    m_fake->addAccount("sixteen-chars-ab", "pw");
    QVERIFY(m_fake->start());
    writeSettings();
}

// Closes the slots before the server goes away and removes the logs last. Tests that expect handle
// 0, or count lines in a log, depend on both. Closing a slot that is already free returns 0, so
// the loop need not know which were used; no test holds more than a few.
void tst_FaxGateExports::cleanup()
{
    for (int handle = 0; handle < 16; ++handle)
        CloseConnection(handle);
    m_fake.reset();
    QDir(logFolder()).removeRecursively();
}

int tst_FaxGateExports::open(int* handle, int waitSeconds, const char* user, const char* password)
{
    return OpenConnectionEx(handle, "127.0.0.1", m_fake->port(), user, password, waitSeconds, 1);
}

// Returns the log of one slot, or an empty array if the file cannot be opened. Log texts are
// matched byte for byte in the tests, so their spelling and the CR LF end must stay the same as
// the library's.
QByteArray tst_FaxGateExports::logText(int slot) const
{
    QFile f(QDir(logFolder()).filePath(QStringLiteral("UApilog%1.txt").arg(slot)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes pattern(size) under the given name and returns the path, or an empty string if the file
// cannot be opened. The content is no real image or sound; only name, size and bytes matter to the
// tests.
QString tst_FaxGateExports::writeFaxFile(int size, const QString& name)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(pattern(size));
    return path;
}

// Lists the temporary folders a transfer may leave beside its target. The names start with a dot,
// so on Unix they only appear with QDir::Hidden.
QStringList tst_FaxGateExports::leftoverTempDirs(const QString& folder) const
{
    return QDir(folder).entryList({QStringLiteral(".faxgate-*")},
                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Strips the login requests, 1 from OpenConnection and 29 from OpenConnectionEx, from the front
// only. Whatever else the open sends stays in: with the FTP channel the list starts with 25.
QList<quint32> tst_FaxGateExports::typesAfterLogin() const
{
    QList<quint32> types = m_fake->requestTypes();
    while (!types.isEmpty() && (types.first() == 1 || types.first() == 29))
        types.removeFirst();
    return types;
}

// ---- connections ----

void tst_FaxGateExports::slotsAreNumberedAndReused()
{
    int first = -1, second = -1;
    QCOMPARE(OpenConnection(&first, "127.0.0.1", m_fake->port(), "alice", "", "secret"), 0);
    QCOMPARE(OpenConnection(&second, "127.0.0.1", m_fake->port(), "bob", "801", "pw"), 0);
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    QVERIFY(QFile::exists(QDir(logFolder()).filePath(QStringLiteral("UApilog0.txt"))));
    QVERIFY(QFile::exists(QDir(logFolder()).filePath(QStringLiteral("UApilog1.txt"))));

    QCOMPARE(CloseConnection(0), 0);
    QCOMPARE(CloseConnection(0), 0); // a free slot closes again harmlessly
    QTRY_VERIFY(!m_fake->isLoggedIn("alice")); // the fake refuses a second login until then
    int again = -1;
    QCOMPARE(OpenConnection(&again, "127.0.0.1", m_fake->port(), "alice", "", "secret"), 0);
    QCOMPARE(again, 0);
    // Both logins on slot 0 are counted, so reopening a slot has to append to its log and not
    // start it afresh.
    QCOMPARE(logText(0).count("Successfully to pass the Server authentication\r\n"), 2);

    // Values outside the slot range are an argument error, unlike a free slot inside it.
    QCOMPARE(CloseConnection(1000), int(FAXGATE_BAD_ARGUMENT));
    QCOMPARE(CloseConnection(-1), int(FAXGATE_BAD_ARGUMENT));
    QCOMPARE(m_fake->requests().first().type, 1u);
    // The length is the sum of the fields: 12 for the user, 5 for the extension and 21 for the
    // password. Each includes a terminating zero, which leaves 11, 4 and 20 characters.
    QCOMPARE(m_fake->requests().first().data.size(), 38);
    // The login record: user at 0, extension at 12, password at 17.
    const QByteArray bobLogin = m_fake->requests()[1].data;
    // This QByteArray constructor reads up to the first zero, so the text is compared without the
    // padding of its field.
    QCOMPARE(QByteArray(bobLogin.constData() + 12), QByteArray("801"));
    QCOMPARE(QByteArray(bobLogin.constData() + 17), QByteArray("pw"));
}

// The result tells where the open stopped: -3 for arguments refused locally, -4 for a connection
// or handshake that failed, -1 for a login the server turned down.
void tst_FaxGateExports::openConnection_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("extension");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("scenario"); // 0 normal, 1 no server, 2 handshake refused
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << QByteArray("alice") << QByteArray("") << QByteArray("secret") << 0
                              << 0;
    QTest::newRow("wrong password")
        << QByteArray("alice") << QByteArray("") << QByteArray("nope") << 0 << -1;
    QTest::newRow("unknown user") << QByteArray("carol") << QByteArray("") << QByteArray("x") << 0
                                  << -1;
    // Empty texts are valid arguments; the request goes out and the server refuses it.
    QTest::newRow("empty user and extension")
        << QByteArray("") << QByteArray("") << QByteArray("") << 0 << -1;
    QTest::newRow("no server") << QByteArray("alice") << QByteArray("") << QByteArray("secret") << 1
                               << -4;
    QTest::newRow("handshake not accepted")
        << QByteArray("alice") << QByteArray("") << QByteArray("secret") << 2 << -4;
    // This row and the next two are each one character over what the login record can hold.
    QTest::newRow("user of 12") << QByteArray("twelve-chars") << QByteArray("") << QByteArray("x")
                                << 0 << -3;
    QTest::newRow("extension of 5")
        << QByteArray("alice") << QByteArray("12345") << QByteArray("x") << 0 << -3;
    QTest::newRow("password of 21")
        << QByteArray("alice") << QByteArray("") << QByteArray(21, 'p') << 0 << -3;
    // Five characters would fit, but in UTF-8 they take 15 bytes and the field has room for 11.
    // The limit counts bytes.
    QTest::newRow("chinese user over its bytes")
        << QByteArray("传真用户甲") << QByteArray("") << QByteArray("x") << 0 << -3;
}

void tst_FaxGateExports::openConnection()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, extension);
    QFETCH(QByteArray, password);
    QFETCH(int, scenario);
    QFETCH(int, result);
    // Read before the server may be stopped, because both the first and the second open need it.
    quint16 port = m_fake->port();
    if (scenario == 1)
        m_fake->stop();
    // Any answer type other than the accepting one, which is 2 further down, would do here.
    if (scenario == 2)
        m_fake->setConnectAnswerType(5);
    // A value no open gives out, so it shows whether the export wrote to the handle.
    int handle = 4242;
    QCOMPARE(OpenConnection(&handle, "127.0.0.1", port, user.constData(), extension.constData(),
                            password.constData()),
             result);
    // Argument errors are found before anything is sent and before a slot is taken.
    if (result == FAXGATE_BAD_ARGUMENT) {
        QCOMPARE(handle, 4242); // untouched
        QVERIFY(m_fake->requests().isEmpty());
        return;
    }
    // Every other failure still reports its slot number, which is how a caller can tell which log
    // describes the failure.
    QCOMPARE(handle, 0);
    if (result != 0) {
        // A failed open leaves a free slot behind it.
        int next = -1;
        // Lets the handshake pass again, so the second open depends only on the slot and on
        // whether a server is there.
        m_fake->setConnectAnswerType(2);
        if (scenario != 1)
            QCOMPARE(OpenConnection(&next, "127.0.0.1", port, "alice", "", "secret"), 0);
        else
            QCOMPARE(OpenConnection(&next, "127.0.0.1", port, "alice", "", "secret"), -4);
        QCOMPARE(next, 0);
    }
    if (scenario == 1)
        QVERIFY(logText(0).contains("Failed to connect the server\r\n"));
    if (result == -1)
        QVERIFY(logText(0).contains("The Authentication to Server is failed\r\n"));
}

// The second login goes to slot 1 because slot 0 is still held, and its refusal has a log text of
// its own, different from the one for a wrong password.
void tst_FaxGateExports::alreadyConnectedAccountIsRefused()
{
    int first = -1, second = -1;
    QCOMPARE(open(&first), 0);
    QCOMPARE(open(&second), int(FAXGATE_LOGIN_REFUSED));
    QCOMPARE(second, 1);
    QVERIFY(logText(1).contains("The Connection to Server is already established\r\n"));
}

void tst_FaxGateExports::openConnectionExUsesTheExtendedLogin()
{
    int handle = -1;
    QCOMPARE(OpenConnectionEx(&handle, "localhost", m_fake->port(), "sixteen-chars-ab", "pw", 5, 0),
             0);
    // Type 29 is the extended login, where OpenConnection sends type 1.
    QCOMPARE(m_fake->requests().first().type, 29u);
    // The password follows a user field of 17 bytes, 16 characters and a zero. That is why a user
    // of 16 is accepted above and one of 17 is refused below.
    QCOMPARE(QByteArray(m_fake->requests().first().data.constData() + 17), QByteArray("pw"));
    // Log flag 0: no log at all.
    QVERIFY(!QFile::exists(QDir(logFolder()).filePath(QStringLiteral("UApilog0.txt"))));
    int other = 77;
    // The refusal is local, as with OpenConnection, and leaves the handle alone.
    QCOMPARE(OpenConnectionEx(&other, "127.0.0.1", m_fake->port(), "seventeen-chars-a", "pw", 5, 1),
             int(FAXGATE_BAD_ARGUMENT));
    QCOMPARE(other, 77);
}

// A slot whose login failed has a valid number but no session: requests answer -4, not the -3 of a
// handle that is out of range.
void tst_FaxGateExports::requestsNeedALoggedInSlot()
{
    int handle = -1;
    QCOMPARE(open(&handle, 5, "alice", "wrong"), -1);
    UserInfo info;
    int count = 0;
    char job[16] = {};
    char text[120] = {};
    QStringList names;
    UserSetting setting{};
    auto list = faxRecipients(1);
    QCOMPARE(GetUserInfo(handle, &info), -4);
    // The login state is checked ahead of the local file; a missing file would give -6.
    QCOMPARE(SendFaxToServer(handle, "x.tif", 0, list.data(), 1, job), -4);
    QCOMPARE(CancelSendJob(handle, "J1"), -4);
    QCOMPARE(QueryResultForNewTasks(handle, &count), -4);
    QCOMPARE(QueryResultForNewRecvTasks(handle, &count), -4);
    QCOMPARE(CheckNewClientSoftware(handle, "1.0", text), -4);
    QCOMPARE(QueryDownloadableNewClientFile(handle, &names), -4);
    QCOMPARE(DownloadNewClientFile(handle, "a.bin", qPrintable(m_dir.path())), -4);
    QCOMPARE(ModifyPassword(handle, "a", "b"), -4);
    QCOMPARE(ModifyUserSetting(handle, setting), -4);
    // The picks work on the stored lists only.
    ResultTask task;
    // -7 means that the list has no entry left to hand out, here because nothing was ever queried.
    QCOMPARE(PickResultTask(handle, &task), -7);
    // A handle no open ever gave.
    QCOMPARE(GetUserInfo(99, &info), -3);
    QCOMPARE(PickResultTask(99, &task), -3);
}

// With answers written five bytes at a time, even the 12-byte head arrives in three pieces, so the
// reader has to go on until it has the full length.
void tst_FaxGateExports::splitAnswersAreAssembled()
{
    m_fake->setSplitWrites(5);
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    UserInfo info;
    QCOMPARE(GetUserInfo(handle, &info), 0);
    QByteArray expected(336, '\0');
    // Repeats the content the fake server gives for the user information; accountCalls relies on
    // the same values.
    for (int i = 0; i < 336; ++i)
        expected[i] = char(i % 251);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(info.data), 336), expected);
    QVERIFY(!logText(handle).contains("recv uncomplete TcpMsgHead"));
}

void tst_FaxGateExports::silentServerIsBoundedByTheWait()
{
    int handle = -1;
    // The connection's own wait is one second, while the setting says five.
    QCOMPARE(open(&handle, 1), 0);
    m_fake->setSilentOn(112);
    UserInfo info;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(GetUserInfo(handle, &info), -4);
    // Four seconds leaves room for a slow machine and is still below the five of the setting, so
    // using the wrong one of the two waits fails here.
    QVERIFY2(clock.elapsed() < 4000, "the wait is the connection's one second");
    QVERIFY(logText(handle).contains("Meet select() for send timeout...\r\n"));
    QVERIFY(logText(handle).contains("Failed to send REQ_GET_USERINFO to Server\r\n"));
    // The socket was closed, so a late answer cannot pass for the next one.
    m_fake->setSilentOn(std::nullopt);
    QCOMPARE(CancelSendJob(handle, "J1"), -4);
}

void tst_FaxGateExports::callerWaitIsCappedBySetting()
{
    // OpenConnection waits as long as the setting says, OpenConnectionEx at most that long.
    writeSettings({{QStringLiteral("Network/WaitSeconds"), 1},
                   {QStringLiteral("Network/MaxWaitSeconds"), 1}});
    // Type 1 is the login of OpenConnection, which has no wait parameter and therefore depends on
    // the setting alone.
    m_fake->setSilentOn(1);
    int handle = -1;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(OpenConnection(&handle, "127.0.0.1", m_fake->port(), "alice", "", "secret"), -4);
    // The setting was five seconds until this test rewrote it, so this also requires that the
    // value is read again for an open and not kept from an earlier one.
    QVERIFY(clock.elapsed() < 4000);
    m_fake->setSilentOn(29);
    clock.restart();
    // The caller asks for 100000 seconds, and the maximum of one second has to win.
    QCOMPARE(open(&handle, 100000), -4);
    QVERIFY(clock.elapsed() < 4000);
    QVERIFY(logText(handle).contains("Failed tp Send REQ_SERVER_AUTHEX Msg to the Server\r\n"));
}

// ---- sending ----

void tst_FaxGateExports::sendFaxMainPath()
{
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    // 16389 bytes make three file packets of 8192, 8192 and 5 bytes, the three requests of type 50
    // expected below.
    const QString fax = writeFaxFile(2 * 8192 + 5);
    auto list = faxRecipients(2);
    char job[16];
    // No zero byte in the buffer beforehand, so the export itself must write the end of the job
    // number.
    std::memset(job, 'x', sizeof job);
    QCOMPARE(SendFaxToServer(handle, qPrintable(fax), 12345, list.data(), 2, job), 0);
    QCOMPARE(QByteArray(job), QByteArray("J000001"));
    // The name on the server is built from the job number and not from the local name fax.tif.
    QCOMPARE(m_fake->file("SendFax\\J000001.tif"), pattern(2 * 8192 + 5));
    // The order is job number (3), start of the upload (48), file packets (50), job record (5),
    // recipients (7). The file is complete on the server before the job that names it is
    // announced.
    QCOMPARE(typesAfterLogin(), (QList<quint32>{3, 48, 50, 50, 50, 5, 7}));

    const auto jobs = m_fake->jobs();
    QCOMPARE(jobs.size(), 1);
    const QByteArray record = jobs[0].record;
    // The offsets below are those of the record sent with request 5. Text fields are read up to
    // their zero, numbers with the lowest byte first.
    QCOMPARE(record.size(), 400);
    QCOMPARE(QByteArray(record.constData()), QByteArray("J000001"));
    QCOMPARE(QByteArray(record.constData() + 48), QByteArray("SendFax\\J000001.tif"));
    QCOMPARE(le32(record, 168), 1u); // job kind
    QCOMPARE(le32(record, 172), 0u); // fax recipients
    QCOMPARE(le32(record, 180), 1u); // send now
    QCOMPARE(le32(record, 196), 2u);
    QCOMPARE(le32(record, 200), 18u);
    // The recipient structures travel as they lie in the caller's memory, so their layout is part
    // of the protocol.
    QCOMPARE(jobs[0].recipients,
             QByteArray(reinterpret_cast<const char*>(list.data()), 2 * sizeof(FaxRecipient)));
}

// The last column lists the requests the server saw after the login. It shows how far a call got:
// an empty list means it stopped before sending anything, and a 3 alone means a job number was
// used up for a job that was not sent.
void tst_FaxGateExports::sendStepOrder_data()
{
    QTest::addColumn<int>("exportUsed");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<quint32>>("types");
    const QList<quint32> whole{3, 48, 50, 5, 7};
    // The blank is what makes the number invalid. The same number passes in the PH row below.
    QTest::newRow("job number before the number check")
        << int(SendFax) << QByteArray("0571 8888") << "fax.tif" << -8 << QList<quint32>{3};
    QTest::newRow("checks before the job number")
        << int(SendFaxJob) << QByteArray("0571 8888") << "fax.tif" << -8 << QList<quint32>{};
    QTest::newRow("not a tif, job number taken")
        << int(SendFax) << QByteArray("0571") << "fax.pdf" << -5 << QList<quint32>{3};
    QTest::newRow("not a tif, no job number")
        << int(SendFaxJob) << QByteArray("0571") << "fax.pdf" << -5 << QList<quint32>{};
    // The extension is compared without regard to case.
    QTest::newRow("upper-case TIF")
        << int(SendFaxJob) << QByteArray("0571-1") << "FAX.TIF" << 0 << whole;
    // A PH list goes out with request 35 in place of 7; the steps before it are the same.
    QTest::newRow("PH list has no number check")
        << int(SendPHFax) << QByteArray("0571 8888") << "fax.tif" << 0
        << QList<quint32>{3, 48, 50, 5, 35};
    // Unlike SendFaxJob, the PH job export takes its job number before it looks at the file name.
    QTest::newRow("PH job, not a tif")
        << int(SendPHFaxJob) << QByteArray("1") << "fax.doc" << -5 << QList<quint32>{3};
    // Only the extension is checked beforehand. That the file cannot be read comes out after the
    // upload was announced with 48, so no file packet follows.
    QTest::newRow("local file missing")
        << int(SendFax) << QByteArray("0571") << "missing.tif" << -6 << QList<quint32>{3, 48};
}

void tst_FaxGateExports::sendStepOrder()
{
    QFETCH(int, exportUsed);
    QFETCH(QByteArray, number);
    QFETCH(QString, fileName);
    QFETCH(int, result);
    QFETCH(QList<quint32>, types);
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    // The one row that needs a missing file gets a path that is not created; the others get a
    // small file with the row's name.
    const QString fax = fileName.startsWith(QLatin1String("missing")) ? m_dir.filePath(fileName)
                                                                      : writeFaxFile(100, fileName);
    auto fax1 = faxRecipients(1, number.constData());
    auto ph1 = phRecipients(1, number.constData());
    AdvancedJobInfo info;
    // The two job exports get the default options, so they differ from the plain ones only in
    // their order of steps.
    InitAdvancedJobInfo(&info);
    // Starts empty, so a call that fails its checks must leave it empty. The row with the missing
    // file fails later, with -6, and has its number by then.
    char job[16] = {};
    int got = 0;
    switch (exportUsed) {
    case SendFax:
        got = SendFaxToServer(handle, qPrintable(fax), 0, fax1.data(), 1, job);
        break;
    case SendFaxJob:
        got = SendFaxJobToServer(handle, qPrintable(fax), fax1.data(), 1, info, job);
        break;
    case SendPHFax:
        got = SendPHFaxToServer(handle, qPrintable(fax), 2, ph1.data(), 1, job);
        break;
    case SendPHFaxJob:
        got = SendPHFaxJobToServer(handle, qPrintable(fax), ph1.data(), 1, info, job);
        break;
    }
    QCOMPARE(got, result);
    QCOMPARE(typesAfterLogin(), types);
    // The job number reaches the caller once the checks passed.
    QCOMPARE(QByteArray(job).isEmpty(), result == -8 || result == -5);
    if (result == -8)
        QVERIFY(logText(handle).contains("The Fax Number is Wrong\r\n"));
    if (result == -5)
        QVERIFY(logText(handle).contains("The Fax File Format is invalid\r\n"));
    // The 2 passed to SendPHFaxToServer arrives at the offset where the main path finds 1.
    if (exportUsed == SendPHFax && result == 0)
        QCOMPARE(le32(m_fake->jobs().first().record, 168), 2u);
}

// Position 1 means more follows, 2 marks the last packet. Only a packet shorter than 8192 bytes
// can be the last, so a file that is an exact multiple is closed by an empty one: 16384 bytes give
// 8192/1 8192/1 0/2. An empty file is a single 0/2.
void tst_FaxGateExports::fileUploadPackets_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("packets"); // bytes/position of every file packet
    QTest::newRow("empty") << 0 << "0/2";
    QTest::newRow("one byte") << 1 << "1/2";
    QTest::newRow("one short of a block") << 8191 << "8191/2";
    QTest::newRow("exactly one block") << 8192 << "8192/1 0/2";
    QTest::newRow("one block and a byte") << 8193 << "8192/1 1/2";
    QTest::newRow("exactly two blocks") << 16384 << "8192/1 8192/1 0/2";
}

void tst_FaxGateExports::fileUploadPackets()
{
    QFETCH(int, size);
    QFETCH(QString, packets);
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    const QString fax = writeFaxFile(size);
    auto list = faxRecipients(1);
    char job[16];
    QCOMPARE(SendFaxToServer(handle, qPrintable(fax), 0, list.data(), 1, job), 0);
    QStringList got;
    for (const auto& m : m_fake->requests()) {
        if (m.type == 50) {
            // The end flag is 1 on each file packet; position alone tells the last one.
            QCOMPARE(int(m.endFlag), 1);
            got << QStringLiteral("%1/%2").arg(m.data.size()).arg(m.position);
        }
    }
    QCOMPARE(got.join(QLatin1Char(' ')), packets);
    QCOMPARE(m_fake->file("SendFax\\J000001.tif"), pattern(size));
}

// Position is 0 for the first packet, 1 for one in the middle, 2 for the last and 3 for one that
// is both first and last. Fax lists are cut after 40 records and carry end flag 0 until the last
// packet; PH lists are cut after 8 and carry 1 throughout.
void tst_FaxGateExports::recipientPacketsOnTheWire_data()
{
    QTest::addColumn<bool>("ph");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("packets"); // records/position/end flag
    QTest::newRow("40 recipients") << false << 40 << "40/3/1";
    QTest::newRow("41 recipients") << false << 41 << "40/0/0 1/2/1";
    // An exact multiple needs no empty closing packet here, unlike a file upload.
    QTest::newRow("80 recipients") << false << 80 << "40/0/0 40/2/1";
    QTest::newRow("8 records") << true << 8 << "8/3/1";
    QTest::newRow("9 records") << true << 9 << "8/0/1 1/2/1";
    QTest::newRow("16 records") << true << 16 << "8/0/1 8/2/1";
    // The only row with middle packets: 25 records are cut into 8, 8, 8 and 1.
    QTest::newRow("25 records") << true << 25 << "8/0/1 8/1/1 8/1/1 1/2/1";
}

void tst_FaxGateExports::recipientPacketsOnTheWire()
{
    QFETCH(bool, ph);
    QFETCH(int, count);
    QFETCH(QString, packets);
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    const QString fax = writeFaxFile(10);
    char job[16];
    QByteArray sent;
    if (ph) {
        auto list = phRecipients(count);
        QCOMPARE(SendPHFaxToServer(handle, qPrintable(fax), 1, list.data(), count, job), 0);
        // 136 bytes for a PH record and 32 for a fax record are the sizes on the wire. The
        // structures must have exactly these sizes, or the comparison below would not cover the
        // list.
        sent = QByteArray(reinterpret_cast<const char*>(list.data()), count * 136);
    } else {
        auto list = faxRecipients(count);
        QCOMPARE(SendFaxToServer(handle, qPrintable(fax), 0, list.data(), count, job), 0);
        sent = QByteArray(reinterpret_cast<const char*>(list.data()), count * 32);
    }
    const auto job0 = m_fake->jobs().first();
    QCOMPARE(packetsOf(job0.recipientPackets, ph ? 136 : 32), packets);
    QCOMPARE(job0.recipients, sent);
    // Offset 172 tells the server which kind of record follows, and offset 196 holds the number of
    // recipients over all packets.
    QCOMPARE(le32(job0.record, 172), ph ? 1u : 0u);
    QCOMPARE(le32(job0.record, 196), quint32(count));
}

// An acknowledgement alone does not settle the list. The client answers it with a packet without
// records, 0/2/1, and waits again. After three such packets without a final answer it gives up
// with -4.
void tst_FaxGateExports::recipientAnswers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("packets");
    QTest::newRow("all accepted") << int(FakeFaxServer::RecipientMode::Done) << 0 << "1/3/1";
    QTest::newRow("refused") << int(FakeFaxServer::RecipientMode::Nak) << -4 << "1/3/1";
    QTest::newRow("acknowledged, then accepted")
        << int(FakeFaxServer::RecipientMode::AckThenDone) << 0 << "1/3/1 0/2/1";
    QTest::newRow("acknowledged without end")
        << int(FakeFaxServer::RecipientMode::AckForever) << -4 << "1/3/1 0/2/1 0/2/1 0/2/1";
}

void tst_FaxGateExports::recipientAnswers()
{
    QFETCH(int, mode);
    QFETCH(int, result);
    QFETCH(QString, packets);
    m_fake->setRecipientMode(FakeFaxServer::RecipientMode(mode));
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    const QString fax = writeFaxFile(10);
    auto list = faxRecipients(1);
    char job[16];
    QCOMPARE(SendFaxToServer(handle, qPrintable(fax), 0, list.data(), 1, job), result);
    QCOMPARE(packetsOf(m_fake->jobs().first().recipientPackets, 32), packets);
    if (mode == int(FakeFaxServer::RecipientMode::Nak))
        QVERIFY(
            logText(handle).contains("Receive a NAK response for the Msg REQ_SEND_CLITASK\r\n"));
}

// The refusal comes in the answer to request 5, when the file is already on the server. The caller
// has the job number by then, but no recipients (7) are sent.
void tst_FaxGateExports::serverRefusesTheJob()
{
    m_fake->setBeginSendResult(3);
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    const QString fax = writeFaxFile(10);
    auto list = faxRecipients(1);
    char job[16] = {};
    QCOMPARE(SendFaxToServer(handle, qPrintable(fax), 0, list.data(), 1, job), -5);
    QCOMPARE(QByteArray(job), QByteArray("J000001"));
    QCOMPARE(typesAfterLogin(), (QList<quint32>{3, 48, 50, 5}));
    QVERIFY(logText(handle).contains("Failed to Print the submited File in Platform\r\n"));
}

void tst_FaxGateExports::jobOptionsReachTheJobRecord()
{
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    const QString fax = writeFaxFile(10);
    auto list = faxRecipients(1);
    AdvancedJobInfo info;
    InitAdvancedJobInfo(&info);
    // A time in the future makes this a delayed job: offset 180 then holds 0, where an immediate
    // job has 1.
    const time_t later = time(nullptr) + 3600;
    MakeUTime(later, &info.wantedSendTime);
    info.option36 = 2;
    qstrncpy(info.text8, "报价单", sizeof info.text8);
    char job[16];
    QCOMPARE(SendFaxJobToServer(handle, qPrintable(fax), list.data(), 1, info, job), 0);
    const QByteArray record = m_fake->jobs().first().record;
    QCOMPARE(le32(record, 180), 0u);
    // Compared with the converted structure and not with a fixed time, so the test does not depend
    // on the time zone.
    QCOMPARE(le16(record, 184), info.wantedSendTime.year);
    QCOMPARE(le16(record, 190), info.wantedSendTime.hour);
    QCOMPARE(le16(record, 192), info.wantedSendTime.minute);
    // This is option36 from above; its offset in the record is 176.
    QCOMPARE(le32(record, 176), 2u);
    QCOMPARE(QByteArray(record.constData() + 16), QByteArray("报价单"));
}

// Sends two jobs over one connection, the first with a voice file that does not exist, the second
// with one that does. Offset 312 of each record says whether the server has the file.
void tst_FaxGateExports::promptVoiceFile()
{
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    const QString fax = writeFaxFile(10);
    auto list = faxRecipients(1);
    AdvancedJobInfo info;
    InitAdvancedJobInfo(&info);
    info.promptVoice = 1;
    qstrncpy(info.promptVoiceFile, qPrintable(m_dir.filePath(QStringLiteral("none.wav"))),
             sizeof info.promptVoiceFile);
    char job[16];
    // An unreadable voice file does not stop the job; the record says it is missing.
    QCOMPARE(SendFaxJobToServer(handle, qPrintable(fax), list.data(), 1, info, job), 0);
    QCOMPARE(le32(m_fake->jobs().last().record, 312), 0u);
    QVERIFY(logText(handle).contains("Failed to transmit prompt file to server"));

    const QString voice = writeFaxFile(3000, QStringLiteral("hello.wav"));
    qstrncpy(info.promptVoiceFile, qPrintable(voice), sizeof info.promptVoiceFile);
    // The job buffer is written again, and the voice file's name on the server below contains this
    // second number.
    QCOMPARE(SendFaxJobToServer(handle, qPrintable(fax), list.data(), 1, info, job), 0);
    QCOMPARE(le32(m_fake->jobs().last().record, 312), 1u);
    QCOMPARE(m_fake->file("SendFax\\Prompt_" + QByteArray(job) + ".wav"), pattern(3000));
}

// The result is the number of cancelled tasks, so failures have to be negative to stay apart from
// a count of 0.
void tst_FaxGateExports::cancelSendJob()
{
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    m_fake->setCancelCount(4);
    QCOMPARE(CancelSendJob(handle, "J000009"), 4);
    QVERIFY(logText(handle).contains("Sucessfully to cancel 4 Tasks for JobNo J000009\r\n"));
    QCOMPARE(QByteArray(m_fake->requests().last().data.constData()), QByteArray("J000009"));
    QCOMPARE(m_fake->requests().last().data.size(), 16);
    // The request has 16 bytes for the job number including its zero, so 15 characters is the most
    // it takes.
    QCOMPARE(CancelSendJob(handle, "J12345678901234X"), -3); // 16 characters
    // A wrong answer is a failure, not "nothing cancelled".
    m_fake->setHook([](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type == 33)
            return Reply::message(99, {});
        return std::nullopt;
    });
    // The hook answers request 33 with a type that does not belong to it.
    QCOMPARE(CancelSendJob(handle, "J000009"), -4);
}

// ---- results and received faxes ----

void tst_FaxGateExports::resultPages()
{
    // Three records of 48 bytes in pages of two, so the query needs two page requests.
    m_fake->setResultTasks({pattern(48, 1), pattern(48, 2), pattern(48, 3)}, 2);
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    // A start value the server cannot report, so the count must have been written.
    int count = -1;
    QCOMPARE(QueryResultForNewTasks(handle, &count), 0);
    QCOMPARE(count, 3);
    // 19 asks for the count, each 21 fetches a page, here with 2 and 1 records, and 23 closes the
    // query.
    QCOMPARE(typesAfterLogin(), (QList<quint32>{19, 21, 21, 23}));
    for (int seed = 1; seed <= 3; ++seed) {
        ResultTask task;
        QCOMPARE(PickResultTask(handle, &task), 0);
        // Each seed gives different content, so this also checks that the records come out in the
        // server's order.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(task.data), 48), pattern(48, seed));
    }
    ResultTask task;
    QCOMPARE(PickResultTask(handle, &task), -7);
    QVERIFY(logText(handle).contains("Get Total 3 Query Result Tasks\r\n"));

    // Nothing new: a count of 0 ends the query at once.
    m_fake->clearRequests();
    QCOMPARE(QueryResultForNewTasks(handle, &count), 0);
    QCOMPARE(count, 0);
    QCOMPARE(typesAfterLogin(), (QList<quint32>{19}));
}

void tst_FaxGateExports::malformedResultPageFailsTheQuery()
{
    m_fake->setResultTasks({pattern(48, 1)}, 2);
    // A hook sees each request before the fake's own handling: a reply replaces the normal answer,
    // nullopt leaves it in place. Here the count still comes from the fake, and only the page is
    // replaced.
    m_fake->setHook([](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type == 21)
            return Reply::message(22, QByteArray(49, 'x'), 2);
        return std::nullopt;
    });
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    int count = 0;
    // 49 bytes are one record and one byte over; a page has to be a whole number of records.
    QCOMPARE(QueryResultForNewTasks(handle, &count), -4);
    ResultTask task;
    QCOMPARE(PickResultTask(handle, &task), -7);
    QVERIFY(logText(handle).contains("Meet Illegal Packet when process REQ_RESULT_TASK_ACK\r\n"));

    // More records in one answer than a page may hold is malformed as well.
    m_fake->setHook([](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type == 21)
            return Reply::message(22, QByteArray(51 * 48, 'x'), 2);
        return std::nullopt;
    });
    // 51 times 48 bytes is a whole number of records, so only the limit on the page size can
    // reject this answer.
    QCOMPARE(QueryResultForNewTasks(handle, &count), -4);
    QCOMPARE(PickResultTask(handle, &task), -7);
}

// The bare answer of kind 10 is the server's notice that the connection is gone. Afterwards the
// slot has no session but is not free either, so that its number cannot pass to another caller
// before the owner closes it.
void tst_FaxGateExports::droppedConnectionIsLost()
{
    m_fake->setHook([](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type == 64)
            return Reply::bare(10);
        return std::nullopt;
    });
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    int count = 0;
    QCOMPARE(QueryResultForNewRecvTasks(handle, &count), -4);
    QVERIFY(logText(handle).contains("Recv PHY_CONN_UNAVAILBLE,The Client will be closed\r\n"));
    UserInfo info;
    QCOMPARE(GetUserInfo(handle, &info), -4);
    // The lost slot stays taken until it is closed.
    int other = -1;
    // Uses another account, because the server may still count alice as logged in.
    QCOMPARE(open(&other, 5, "bob", "pw"), 0);
    QVERIFY(other != handle);
    QCOMPARE(CloseConnection(handle), 0);
    QTRY_VERIFY(!m_fake->isLoggedIn("alice"));
    int reused = -1;
    QCOMPARE(open(&reused), 0);
    QCOMPARE(reused, handle);
}

// The second name has no folder part, so both forms of a server name are covered.
void tst_FaxGateExports::receivedFaxesAreFetched()
{
    m_fake->addReceivedFax("RecvFax\\in1.tif", pattern(20000, 5));
    m_fake->addReceivedFax("in2.tif", pattern(10, 6));
    m_fake->setDownloadBlockSize(8192);
    const QString folder = m_dir.filePath(QStringLiteral("inbox"));
    QVERIFY(QDir().mkpath(folder));
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    int count = 0;
    QCOMPARE(QueryResultForNewRecvTasks(handle, &count), 0);
    QCOMPARE(count, 2);
    RecvTask task;
    QCOMPARE(PickResultRecvTask(handle, &task, qPrintable(folder)), 0);
    // The task keeps the full name from the server; only the local file is reduced to its last
    // part.
    QCOMPARE(QByteArray(task.fileName), QByteArray("RecvFax\\in1.tif"));
    QFile first(QDir(folder).filePath(QStringLiteral("in1.tif")));
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), pattern(20000, 5));
    // The server is told to remove its copy after the fax has been stored.
    QCOMPARE(m_fake->removedFiles(), (QList<QByteArray>{"RecvFax\\in1.tif"}));
    int blocks = 0;
    for (const auto& m : m_fake->requests())
        blocks += m.type == 82 ? 1 : 0;
    // 20000 bytes in blocks of 8192 take three requests: 8192, 8192 and 3616. Counted before the
    // second fax is picked, whose request would add to it.
    QCOMPARE(blocks, 3);

    QCOMPARE(PickResultRecvTask(handle, &task, qPrintable(folder)), 0);
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("in2.tif"))));
    QCOMPARE(PickResultRecvTask(handle, &task, qPrintable(folder)), -7);
    QVERIFY(leftoverTempDirs(folder).isEmpty());
    QVERIFY(logText(handle).contains("Tcp Transmit file costtime = "));
}

// Whatever the server sends, only the part behind the last slash or backslash becomes the local
// name. If that part is no usable file name, as with two dots, the result is -9.
void tst_FaxGateExports::receivedFaxNamesStayInTheFolder_data()
{
    QTest::addColumn<QByteArray>("serverName");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("written");
    QTest::newRow("climbing backslashes") << QByteArray("..\\..\\evil.tif") << 0 << "evil.tif";
    QTest::newRow("climbing slashes") << QByteArray("../../escape.tif") << 0 << "escape.tif";
    QTest::newRow("absolute") << QByteArray("/tmp/abs.tif") << 0 << "abs.tif";
    QTest::newRow("nothing but a climb") << QByteArray("RecvFax\\..") << -9 << QString();
}

void tst_FaxGateExports::receivedFaxNamesStayInTheFolder()
{
    QFETCH(QByteArray, serverName);
    QFETCH(int, result);
    QFETCH(QString, written);
    m_fake->addReceivedFax(serverName, "fax bytes");
    const QString folder = m_dir.filePath(QStringLiteral("deep/inbox"));
    QVERIFY(QDir().mkpath(folder));
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    int count = 0;
    QCOMPARE(QueryResultForNewRecvTasks(handle, &count), 0);
    RecvTask task;
    QCOMPARE(PickResultRecvTask(handle, &task, qPrintable(folder)), result);
    QStringList files;
    // Searches from the parent of the target folder, with hidden files included, so a file placed
    // beside the inbox would be listed as well.
    QDirIterator it(m_dir.filePath(QStringLiteral("deep")), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(m_dir.path()).relativeFilePath(it.next());
    if (result == 0) {
        QCOMPARE(files, QStringList{QStringLiteral("deep/inbox/") + written});
    } else {
        QVERIFY(files.isEmpty());
        QVERIFY(!m_fake->requestTypes().contains(80)); // nothing asked, nothing written
    }
    // The folder lies in the shared temporary directory, and the next row expects to find only its
    // own file.
    QDir(m_dir.filePath(QStringLiteral("deep"))).removeRecursively();
}

void tst_FaxGateExports::failedDownloadKeepsTheOlderCopy()
{
    m_fake->addReceivedFax("RecvFax\\in1.tif", pattern(20000));
    m_fake->setDownloadBlockSize(8192);
    // The hook refers to this local variable, so no further request of type 82 may come once the
    // function has ended.
    int packets = 0;
    m_fake->setHook([&packets](const fakefax::Message& m) -> std::optional<Reply> {
        // The first block is delivered and the connection closes at the second request, so 8192 of
        // 20000 bytes have arrived when the download fails.
        if (m.type == 82 && ++packets == 2)
            return Reply::close();
        return std::nullopt;
    });
    const QString folder = m_dir.filePath(QStringLiteral("keep"));
    QVERIFY(QDir().mkpath(folder));
    {
        // The braces close the file before the download starts, so the old content is on disk by
        // then.
        QFile old(QDir(folder).filePath(QStringLiteral("in1.tif")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the older copy");
    }
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    int count = 0;
    QCOMPARE(QueryResultForNewRecvTasks(handle, &count), 0);
    RecvTask task;
    QCOMPARE(PickResultRecvTask(handle, &task, qPrintable(folder)), -4);
    QFile kept(QDir(folder).filePath(QStringLiteral("in1.tif")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // New content may only take the place of the existing file once it is complete.
    QCOMPARE(kept.readAll(), QByteArray("the older copy"));
    QVERIFY(leftoverTempDirs(folder).isEmpty());
    QVERIFY(!m_fake->requestTypes().contains(27)); // the server keeps its file
}

// ---- account and client software ----

void tst_FaxGateExports::clientSoftware()
{
    // The second value is what CheckNewClientSoftware returns; the first is the version it puts
    // into the text.
    m_fake->setClientVersionAnswer("2.0.1", 1);
    m_fake->addClientFile("update.bin", pattern(9000, 3));
    m_fake->addClientFile("..\\..\\evil.so", "nasty");
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    char text[120];
    std::memset(text, 'x', sizeof text);
    QCOMPARE(CheckNewClientSoftware(handle, "1.0.0", text), 1);
    QCOMPARE(QByteArray(text), QByteArray("2.0.1"));
    // 120 characters leave no room for the terminating zero in a field of 120.
    QCOMPARE(CheckNewClientSoftware(handle, QByteArray(120, 'v').constData(), text), -3);

    // The export appends to the caller's list and returns how many names it added, so this entry
    // must survive.
    QStringList names{QStringLiteral("kept")};
    QCOMPARE(QueryDownloadableNewClientFile(handle, &names), 2);
    QCOMPARE(names, (QStringList{QStringLiteral("kept"), QStringLiteral("update.bin"),
                                 QStringLiteral("..\\..\\evil.so")}));

    const QString folder = m_dir.filePath(QStringLiteral("updates"));
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(DownloadNewClientFile(handle, "update.bin", qPrintable(folder)), 0);
    QFile update(QDir(folder).filePath(QStringLiteral("update.bin")));
    QVERIFY(update.open(QIODevice::ReadOnly));
    QCOMPARE(update.readAll(), pattern(9000, 3));
    // The query passes names on unchanged. The download asks the server for the full name and cuts
    // it to its last part only for the local file.
    QCOMPARE(DownloadNewClientFile(handle, "..\\..\\evil.so", qPrintable(folder)), 0);
    // entryList sorts by name, so the order does not depend on which file was fetched first.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("evil.so"), QStringLiteral("update.bin")}));
    QVERIFY(leftoverTempDirs(folder).isEmpty());
    QCOMPARE(DownloadNewClientFile(handle, "absent.bin", qPrintable(folder)), -4);
    QVERIFY(logText(handle).contains(
        "Failed to download the new client file, filename = absent.bin\r\n"));
}

void tst_FaxGateExports::accountCalls()
{
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    UserInfo info;
    QCOMPARE(GetUserInfo(handle, &info), 0);
    QCOMPARE(info.data[250], quint8(250));

    // -10 is the server's refusal. The session stays usable, as the next call shows.
    QCOMPARE(ModifyPassword(handle, "wrong", "newpw"), -10);
    QCOMPARE(ModifyPassword(handle, "secret", "newpw"), 0);
    QCOMPARE(m_fake->passwordOf("alice"), QByteArray("newpw"));
    // An unchanged number of requests shows that the overlong password was refused before anything
    // was sent.
    const int before = int(m_fake->requests().size());
    QCOMPARE(ModifyPassword(handle, "newpw", QByteArray(21, 'n').constData()), -3);
    QCOMPARE(int(m_fake->requests().size()), before);

    UserSetting setting;
    std::memset(&setting, 0, sizeof setting);
    // Four different bytes, so a wrong byte order would show.
    setting.value0 = 0x01020304;
    setting.value4 = 7;
    qstrncpy(setting.text, "转发到 0571-1", sizeof setting.text);
    QCOMPARE(ModifyUserSetting(handle, setting), 0);
    const QByteArray stored = m_fake->lastUserSetting();
    // Two numbers of 4 bytes and a text of 100.
    QCOMPARE(stored.size(), 108);
    QCOMPARE(le32(stored, 0), 0x01020304u);
    QCOMPARE(le32(stored, 4), 7u);
    QCOMPARE(QByteArray(stored.constData() + 8), QByteArray("转发到 0571-1"));
    std::memset(setting.text, 'y', sizeof setting.text); // no room for its end
    QCOMPARE(ModifyUserSetting(handle, setting), -3);

    m_fake->setHook([](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type == 116)
            return Reply::value(117, 0);
        if (m.type == 112)
            return Reply::message(113, QByteArray(300, 'u'));
        return std::nullopt;
    });
    // Puts the terminating zero back, so that -10 below comes from the server and not from the
    // local check.
    setting.text[99] = '\0';
    QCOMPARE(ModifyUserSetting(handle, setting), -10);
    // The hook gives 300 bytes where the structure needs 336, and a short answer is refused as a
    // whole.
    QCOMPARE(GetUserInfo(handle, &info), -4);
    QCOMPARE(info.data[0], quint8(0)); // zero-filled, nothing of the wrong answer
    QVERIFY(logText(handle).contains("Receive a wrong REQ_GET_USERINFO_ACK Msg\r\n"));
}

// ---- malformed answers ----

void tst_FaxGateExports::malformedAnswers_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("logged");
    // The outer head is 12 bytes: a leading number, the kind of message and the length of all that
    // follows. Kind 3 carries a logic head and data; 10 is the drop notice.
    const auto head = [](quint32 phy, quint32 length) {
        return le32Bytes(7) + le32Bytes(phy) + le32Bytes(length);
    };
    // The logic head is 16 bytes: eight not used here, the message type and the length of the
    // data. In a sound message the outer length is 16 more than the data length.
    const auto logic = [](quint32 type, quint32 dataLength) {
        return QByteArray(8, '\0') + le32Bytes(type) + le32Bytes(dataLength);
    };
    // The outer length leaves 100 - 16 = 84 bytes of data, which is what gets sent, but the logic
    // head claims 90.
    QTest::newRow("lengths disagree")
        << head(3, 100) + logic(113, 90) + QByteArray(84, 'd')
        << QByteArray("Meet Recv Wrong Msg, the Meg Length is inconsisitent...\r\n");
    // Here the claim is 80, below the 84 that are there; too small a length is an error just like
    // too large a one.
    QTest::newRow("lengths disagree by the head's own size")
        << head(3, 100) + logic(113, 80) + QByteArray(84, 'd')
        << QByteArray("Meet Recv Wrong Msg, the Meg Length is inconsisitent...\r\n");
    // Both lengths agree, so only the upper limit on the size can stop this. No data follows, and
    // the refusal must come from the head alone.
    QTest::newRow("huge length") << head(3, 16 + 100000000) + logic(113, 100000000)
                                 << QByteArray(
                                        "Meet Recv too long Msg, the Msg Length = 100000000\r\n");
    // Five of the 16 bytes of a logic head; the log must give the number that arrived.
    QTest::newRow("torn logic head")
        << head(3, 16 + 336) + QByteArray(5, 'l')
        << QByteArray("Meet recv uncomplete TcpMsgLogicHead,retSize = 5\r\n");
    // Seven of the 12 bytes of the outer head.
    QTest::newRow("torn head") << QByteArray(7, 'h')
                               << QByteArray("Meet recv uncomplete TcpMsgHead,recv size = 7\r\n");
    QTest::newRow("bare drop notice")
        << head(10, 0)
        << QByteArray("Received a Non PHY_MSG_SENDDATA Msg after send REQ_GET_USERINFO\r\n");
}

void tst_FaxGateExports::malformedAnswers()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, logged);
    // raw is captured by value, because the hook is kept by the fake and outlives this scope. Only
    // request 112 is affected, so the login goes through.
    m_fake->setHook([raw](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type != 112)
            return std::nullopt;
        return Reply::rawBytes(raw);
    });
    int handle = -1;
    QCOMPARE(open(&handle, 2), 0);
    UserInfo info;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(GetUserInfo(handle, &info), -4);
    QVERIFY(clock.elapsed() < 5000);
    // Passing the log as the message prints it when the expected text is not there.
    QVERIFY2(logText(handle).contains(logged), logText(handle).constData());
}

// The answer has the right type, 30, but no data. It must count as a broken answer and not be read
// as a result of 0.
void tst_FaxGateExports::loginAnswerWithoutValueIsNoSuccess()
{
    m_fake->setHook([](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type == 29)
            return Reply::message(30, {});
        return std::nullopt;
    });
    int handle = -1;
    QCOMPARE(open(&handle), -4);
    QVERIFY(logText(handle).contains("Receive a wrong REQ_SERVER_AUTH_ACK Msg\r\n"));
}

// ---- FTP channel ----

void tst_FaxGateExports::ftpTransfers()
{
    // Has to come before the open, because the channel is settled there.
    writeSettings({{QStringLiteral("Transfer/Mode"), QStringLiteral("ftp")}});
    QVERIFY(m_fake->startFtp("faxftp", "ftp-pass", 2, "#~"));
    // The client drops the climbing part of the path on the way to the server as well: the log
    // below shows RecvFax\in9.tif as the file it fetched.
    m_fake->addReceivedFax("RecvFax\\..\\in9.tif", pattern(30000, 9));
    m_fake->addClientFile("client.bin", pattern(5000, 4));
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    // The open itself fetches the FTP access data with request 25.
    QCOMPARE(typesAfterLogin(), (QList<quint32>{25}));

    const QString fax = writeFaxFile(20000);
    auto list = faxRecipients(1);
    char job[16];
    QCOMPARE(SendFaxToServer(handle, qPrintable(fax), 0, list.data(), 1, job), 0);
    QCOMPARE(m_fake->file("SendFax\\J000001.tif"), pattern(20000));
    QVERIFY(!m_fake->requestTypes().contains(48)); // no TCP upload

    const QString folder = m_dir.filePath(QStringLiteral("ftpin"));
    QVERIFY(QDir().mkpath(folder));
    int count = 0;
    QCOMPARE(QueryResultForNewRecvTasks(handle, &count), 0);
    RecvTask task;
    QCOMPARE(PickResultRecvTask(handle, &task, qPrintable(folder)), 0);
    QFile got(QDir(folder).filePath(QStringLiteral("in9.tif")));
    QVERIFY(got.open(QIODevice::ReadOnly));
    QCOMPARE(got.readAll(), pattern(30000, 9));
    const auto recvRequest = std::find_if(m_fake->requests().cbegin(), m_fake->requests().cend(),
                                          [](const fakefax::Message& m) { return m.type == 80; });
    QCOMPARE(le32(recvRequest->data, 0), 1u); // FTP mode asked for
    QVERIFY(logText(handle).contains("End Ftp Successfully to Get File RecvFax\\in9.tif"));

    QCOMPARE(DownloadNewClientFile(handle, "client.bin", qPrintable(folder)), 0);
    QFile client(QDir(folder).filePath(QStringLiteral("client.bin")));
    QVERIFY(client.open(QIODevice::ReadOnly));
    QCOMPARE(client.readAll(), pattern(5000, 4));
    // Over FTP a file the server lacks gives -6, where the TCP channel gives -4.
    QCOMPARE(DownloadNewClientFile(handle, "absent.bin", qPrintable(folder)), -6);
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("absent.bin"))));
    QVERIFY(leftoverTempDirs(folder).isEmpty());
    // The access data pass through the client, but the password must not reach its log.
    QVERIFY(!logText(handle).contains("ftp-pass"));
}

void tst_FaxGateExports::ftpFailures()
{
    writeSettings({{QStringLiteral("Transfer/Mode"), QStringLiteral("ftp")}});
    QVERIFY(m_fake->startFtp("faxftp", "ftp-pass", 0, ""));
    // Without its FTP access data the connection is of no use and is not handed out.
    m_fake->setHook([](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type == 25)
            return Reply::message(99, {});
        return std::nullopt;
    });
    int handle = -1;
    // The login itself succeeded, so this -4 comes from the access data request that follows it.
    QCOMPARE(open(&handle), -4);
    QVERIFY(logText(handle).contains(
        "Received unexpected message After send REQ_FTP_ACCESSINFO, MsgType = 99\r\n"));
    // Access data the FTP server does not accept: the upload fails, the job stops there.
    m_fake->setHook([port = m_fake->ftpPort()](const fakefax::Message& m) -> std::optional<Reply> {
        if (m.type != 25)
            return std::nullopt;
        // The access record has 104 bytes with the user at 20, the password at 60 and the port at
        // 100. Each replace puts in as many bytes as it takes out, so the offsets stay valid.
        QByteArray r(104, '\0');
        r.replace(20, 6, "faxftp");
        r.replace(60, 5, "wrong");
        r.replace(100, 4, le32Bytes(port));
        return Reply::message(26, r);
    });
    // The fake, like the real server, refuses a second login of a user until it has seen
    // the first connection end.
    QTRY_VERIFY(!m_fake->isLoggedIn("alice"));
    int again = -1;
    QCOMPARE(open(&again), 0);
    // The failed open above gave its slot back.
    QCOMPARE(again, handle);
    const QString fax = writeFaxFile(100);
    auto list = faxRecipients(1);
    char job[16];
    // The wrong password is only noticed when the upload connects, so the open succeeded and the
    // job fails with -6. No job record (5) may follow a failed upload.
    QCOMPARE(SendFaxToServer(again, qPrintable(fax), 0, list.data(), 1, job), -6);
    QVERIFY(logText(again).contains("Failed to establish the Ftp Connection with the Server"));
    QVERIFY(logText(again).contains("Failed to transmit file With Ftp,LocalFile = "));
    QVERIFY(!m_fake->requestTypes().contains(5));
}

// The limit is 1 KB. The success line of a cancel has 49 bytes, so 40 calls write at least 1960
// and cross it. The full log becomes the .bak file, and the .txt goes on below the limit.
void tst_FaxGateExports::logRotatesThroughTheExports()
{
    writeSettings({{QStringLiteral("Log/LimitKB"), 1}});
    int handle = -1;
    QCOMPARE(open(&handle), 0);
    for (int i = 0; i < 40; ++i)
        QCOMPARE(CancelSendJob(handle, "J000001"), 1);
    const QString backup = QDir(logFolder()).filePath(QStringLiteral("UApilog%1.bak").arg(handle));
    QVERIFY(QFile::exists(backup));
    QVERIFY(QFileInfo(backup).size() >= 1024);
    QVERIFY(
        QFileInfo(QDir(logFolder()).filePath(QStringLiteral("UApilog%1.txt").arg(handle))).size() <
        1024);
}

// Runs the tests with a QCoreApplication, which gives the event loop that QTRY_VERIFY works with
// but needs no display.
QTEST_GUILESS_MAIN(tst_FaxGateExports)
#include "tst_FaxGateExports.moc"
