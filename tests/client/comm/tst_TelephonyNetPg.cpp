// The telephony windows end to end: the application server on PostgreSQL works the fake
// switch and answers the client's dial and transfer requests at the client's listener; the
// call statistics window marks and deletes calls on the server, links them to contact
// records in the customers' editor, and finds their recordings on the fake recording server.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "TelephonyNetBed.h"

#include <AreaModuleRegistry.h>
#include <AreaOpeners.h>
#include <ClientConfig.h>
#include <CustomersWindows.h>
#include <DM_Analyse.h>
#include <DataSet.h>
#include <FakeRecordServer.h>
#include <LQDBGrid.h>
#include <Set_CallOtherPhone.h>
#include <Set_Cust_Keep.h>
#include <Set_DialPhone.h>
#include <TelRecordAnalyse.h>
#include <TelRecordData.h>

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using kestrel::DataSet;

namespace {

const QString kSales = QStringLiteral("SALES-TEL");
const QString kExtension = QStringLiteral("8001");
const QString kCaller = QStringLiteral("075566667777");

} // namespace

class TestTelephonyNet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialGoesThroughOnceTheHandsetIsLifted();
    void transferLeavesTheDialogOpen();
    void markReadAndDelete();
    void contactRecordLinks();
    void playbackOpensTheRecording_data();
    void playbackOpensTheRecording();

private:
    QSqlDatabase db() const { return m_bed.db(); }
    QString dialledSince(int from) const;
    void addCall(const QString& id, const QString& type, const QString& phone,
                 const QDateTime& when);
    std::unique_ptr<TTelRecordAnalyseForm> openWindow();
    QVariant value(const QString& sql, const QVariantList& binds = {}) const
    {
        return basedatafixture::value(db(), sql, binds);
    }

    TelephonyNetBed m_bed;
    // Held by pointer so that its life is set by hand: it starts in initTestCase and ends only
    // after the bed has stopped, covering dialogs outside the tests that make their own recorder.
    std::unique_ptr<DialogRecorder> m_quiet;
    // This and the pointers below are borrowed from the bed. They are set once it has started and
    // must not be used after m_bed.stop().
    TDM_ClientForm* m_client = nullptr;
    FakeSwitch* m_switch = nullptr;
    kestrel::ServerTelephonyHost* m_host = nullptr;
    TMainTelephony* m_telephony = nullptr;
};

void TestTelephonyNet::initTestCase()
{
    KESTREL_REQUIRE_PG();
    m_quiet = std::make_unique<DialogRecorder>();
    // Modules and windows are registered before the client starts, and cleanupTestCase clears the
    // registries again.
    AreaModuleRegistry::registerModule<TDM_AnalyseForm>(QStringLiteral("DM_AnalyseForm"));
    RegisterCustomersWindows();
    QString error;
    QVERIFY2(m_bed.makeDatabase(QStringLiteral("kestrel_tel"), QStringLiteral("tel_net"), &error),
             qPrintable(error));
    QVERIFY2(m_bed.addSalesman(kSales, QStringLiteral("张三"), QStringLiteral("sales-pw"), &error),
             qPrintable(error));
    // A second salesman with his own customer N9 gives contactRecordLinks a contact record that
    // the logged-in user does not see.
    QVERIFY(basedatafixture::exec(db(), "insert into User_Sale_Man (User_Sale_Man_ID, "
                                        "User_Sale_Man_Name) values ('OTHER', '李四')"));
    QVERIFY(basedatafixture::exec(db(),
                                  "insert into Customers (Cust_ID, Cust_Name, User_Sale_Man_ID) "
                                  "values ('N1', '华为', ?), ('N9', '别家', 'OTHER')",
                                  {kSales}));
    // The contact belongs to N1, the customer of every call that addCall writes;
    // contactRecordLinks expects this name to be preset in the editor.
    QVERIFY(basedatafixture::exec(db(),
                                  "insert into Cust_Bond_Man (Cust_Bond_Man_ID, Cust_ID, "
                                  "Cust_Bond_Man_Name, User_Sale_Man_ID) values "
                                  "('NB1', 'N1', '王五', ?)",
                                  {kSales}));
    // The salesman has to exist before this, since the client is started with the same id, name
    // and password that addSalesman stored.
    QVERIFY2(
        m_bed.start(kSales, QStringLiteral("张三"), QStringLiteral("sales-pw"), kExtension, &error),
        qPrintable(error));
    m_client = m_bed.client.get();
    m_client->LoadFieldCaptions();
    m_client->LoadTableCaptions();
    m_switch = m_bed.fakeSwitch.get();
    m_host = m_bed.host.get();
    m_telephony = m_bed.telephony;
}

void TestTelephonyNet::cleanupTestCase()
{
    // The bed stops first, while the recorder and the registries that its client may still need
    // are in place.
    m_bed.stop();
    m_quiet.reset();
    AreaOpeners::clear();
    AreaModuleRegistry::clear();
}

QString TestTelephonyNet::dialledSince(int from) const
{
    // The switch keeps all frames since it started, so callers note the count before they act and
    // pass it as the starting point. Dials of earlier tests are then left out.
    const QList<QByteArray> frames = m_switch->received();
    for (int i = from; i < frames.size(); ++i) {
        const QString number = FakeSwitch::dialledNumber(frames[i]);
        // Frames that dial nothing give an empty number, and numbers containing "?" are passed
        // over; the first one left is the answer. An empty result means nothing has been dialled
        // yet, which lets callers poll this method.
        if (!number.isEmpty() && !number.contains(u'?'))
            return number;
    }
    return {};
}

void TestTelephonyNet::addCall(const QString& id, const QString& type, const QString& phone,
                               const QDateTime& when)
{
    // Each call belongs to N1, the logged-in salesman and his extension, so only the id, type,
    // phone and time vary. The time is stored to the whole second.
    QVERIFY(basedatafixture::exec(
        db(),
        "insert into Cust_Tel_Record (Cust_Tel_Record_ID, Cust_ID, "
        "User_Sale_Man_ID, Cust_Tel_Record_Type, Cust_Tel_Record_Phone, "
        "Cust_Tel_Record_ChildPhone, Cust_Tel_Record_Date) values "
        "(?, 'N1', ?, ?, ?, ?, ?)",
        {id, kSales, type, phone, kExtension, when.toString("yyyy-MM-dd HH:mm:ss")}));
}

std::unique_ptr<TTelRecordAnalyseForm> TestTelephonyNet::openWindow()
{
    // The tests add their calls before opening the window; rows changed on the server afterwards
    // show up only once the list is queried again.
    auto window = std::make_unique<TTelRecordAnalyseForm>(m_client);
    window->show();
    return window;
}

void TestTelephonyNet::dialGoesThroughOnceTheHandsetIsLifted()
{
    const int before = int(m_switch->received().size());
    TSet_DialPhoneForm dialog(*m_client);
    // Number and action are set before show(), as the dialog starts asking by itself and no button
    // is clicked.
    dialog.PhoneNumber = QStringLiteral("88001234");
    dialog.ActionCode = 1;
    dialog.show();
    // The handset is down: the server refuses, and the dialog asks again on its next tick.
    QTRY_COMPARE(m_client->DialState, 1);
    // Checked while the handset is still down, to prove that the refused request sent no number to
    // the switch.
    QVERIFY(dialledSince(before).isEmpty());
    m_switch->pickUpLine(1);
    // The number leaves with a 9 in front: 88001234 is dialled as 988001234. The test does not
    // repeat the request; lifting the handset is enough for the dialog's next one to go through.
    QTRY_COMPARE_WITH_TIMEOUT(dialledSince(before), QStringLiteral("988001234"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 5000);
    // Leaves the line idle for the transfer test, which rings the same one.
    m_switch->hangUpLine(1);
}

void TestTelephonyNet::transferLeavesTheDialogOpen()
{
    // A transfer needs a call in progress, so the line first rings and is then answered.
    m_switch->ringLine(1, kCaller);
    m_switch->answerLine(1);
    // The server learns of the switch's events with a delay, so its own view of the line is
    // polled. The line is tested before its state is read because the lookup may find none.
    QTRY_VERIFY([this] {
        const auto line = m_host->service()->channels().lineByExtension(kExtension);
        return line && line->state == TIS_CONNECT;
    }());
    const int before = int(m_switch->received().size());
    TSet_CallOtherPhoneForm dialog(*m_client);
    dialog.ActionCode = 0;
    dialog.show();
    dialog.numberBox()->setText(QStringLiteral("8302"));
    // The client is shared, so an earlier test may have left a state behind. Clearing it makes
    // sure that the 2 awaited below comes from this transfer.
    m_client->DialState = 0;
    dialog.okButton()->click();
    QTRY_COMPARE(m_client->DialState, 2);
    // An extension is dialled as entered, without the leading 9 that the outside number gets.
    QTRY_COMPARE_WITH_TIMEOUT(dialledSince(before), QStringLiteral("8302"), 5000);
    QVERIFY(dialog.isVisible());
    dialog.reject();
    m_switch->hangUpLine(1);
}

void TestTelephonyNet::markReadAndDelete()
{
    // Times are taken from the client's clock and not from the machine's, then set back a little
    // so that the calls lie in the recent past.
    const QDateTime now = m_client->ClockTime();
    addCall("M1", "已接电话", "88110001", now.addSecs(-60));
    addCall("M2", "已拔电话", "88110002", now.addSecs(-120));
    addCall("M3", "未接电话", "88110003", now.addSecs(-180));
    DialogRecorder dialogs;
    auto window = openWindow();
    DataSet& calls = window->data().calls();
    const auto select = [&](const QStringList& ids) {
        QItemSelectionModel* selection = window->DetailGrid->selectionModel();
        selection->clearSelection();
        for (const QString& id : ids) {
            // The row found in the data set is used directly as the grid's row, so both must have
            // the same order. It is looked up afresh for every selection, and -1 means the call is
            // not in the list.
            const int row = calls.findRow({"Cust_Tel_Record_ID"}, {id});
            QVERIFY(row >= 0);
            // Only the first cell is named; the Rows flag widens the selection to the whole row,
            // and Select adds it to the rows already chosen.
            selection->select(window->DetailGrid->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    };
    select({"M1", "M2"});
    window->MarkRead(false);
    // The sum covers all three calls, so 2 means that the two selected ones were marked and M3 was
    // left alone.
    QCOMPARE(value("select sum(Cust_Tel_Record_Readed) from Cust_Tel_Record where "
                   "Cust_Tel_Record_ID in ('M1', 'M2', 'M3')")
                 .toInt(),
             2);
    QVERIFY(!calls.hasChanges());
    // M2 is in both selections, so a call already marked as read is deleted too. Of the three only
    // M1 is left, hence the count of 1.
    select({"M2", "M3"});
    window->DeleteCalls(false);
    QCOMPARE(value("select count(*) from Cust_Tel_Record where Cust_Tel_Record_ID in "
                   "('M1', 'M2', 'M3')")
                 .toInt(),
             1);
    // The deleted call must also be gone from the loaded list, with no deletion left pending
    // there.
    QCOMPARE(calls.findRow({"Cust_Tel_Record_ID"}, {"M2"}), -1);
    QVERIFY(!calls.hasChanges());
    QVERIFY2(dialogs.texts(DialogKind::Error).isEmpty(), qPrintable(dialogs.allTexts().join('|')));
}

void TestTelephonyNet::contactRecordLinks()
{
    addCall("L1", "已接电话", "88220001", m_client->ClockTime().addSecs(-30));
    // addCall writes no contact, so it is set afterwards, but still before the window loads the
    // call.
    QVERIFY(basedatafixture::exec(db(), "update Cust_Tel_Record set Cust_Bond_Man_ID = 'NB1' "
                                        "where Cust_Tel_Record_ID = 'L1'"));
    DialogRecorder dialogs;
    auto window = openWindow();
    DataSet& calls = window->data().calls();
    // Adding and editing a contact record both work on the current call, so L1 has to be made
    // current first.
    QVERIFY(calls.locate(u"Cust_Tel_Record_ID", QStringLiteral("L1")));

    // "添加联系记录" in the customers' editor, saved: the call is linked to it.
    QString preset;
    // The editor is modal and blocks the call below until it closes. A timer of zero, set
    // beforehand, fires inside the editor's own event loop and fills it in from there.
    QTimer::singleShot(0, this, [&] {
        auto* editor = qobject_cast<TSet_Cust_KeepForm*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        preset = editor->contactChoice()->currentText();
        editor->fashionChoice()->setCurrentIndex(0);
        editor->natureChoice()->setCurrentIndex(0);
        editor->contentEdit()->setPlainText(QStringLiteral("来电咨询"));
        editor->okButton()->click();
        // If OK was refused the editor is still open. Closing it ends the modal loop, so the test
        // fails on the result below instead of hanging.
        if (editor->isVisible())
            editor->reject();
    });
    QVERIFY2(window->data().AddContactRecord(window.get()),
             qPrintable(dialogs.allTexts().join('|')));
    QCOMPARE(preset, QStringLiteral("王五"));
    // The link is read from the server, not from the window, and the record it points to must
    // belong to the call's customer N1.
    const QString keepId =
        value("select Cust_Keep_ID from Cust_Tel_Record where Cust_Tel_Record_ID = 'L1'")
            .toString();
    QVERIFY(!keepId.isEmpty());
    QCOMPARE(value("select Cust_ID from Cust_Keep where Cust_Keep_ID = ?", {keepId}).toString(),
             QStringLiteral("N1"));

    // "编辑联系记录" opens that record.
    QString editing;
    // The same timer technique as above. The editor is closed unsaved once its record id is noted;
    // if none opened, the id stays empty and the comparison fails.
    QTimer::singleShot(0, this, [&] {
        auto* editor = qobject_cast<TSet_Cust_KeepForm*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        editing = editor->KeepData->text(u"Cust_Keep_ID");
        editor->reject();
    });
    QVERIFY(window->data().EditContactRecord(window.get()));
    QCOMPARE(editing, keepId);

    // A call linked to a contact record of a customer the salesman does not see keeps its
    // link; one whose contact record is gone on the server loses it.
    QVERIFY(basedatafixture::exec(db(), "insert into Cust_Keep (Cust_Keep_ID, Cust_ID, "
                                        "User_Sale_Man_ID) values ('K-OTHER', 'N9', 'OTHER')"));
    QVERIFY(basedatafixture::exec(db(), "update Cust_Tel_Record set Cust_Keep_ID = 'K-OTHER', "
                                        "Cust_ID = 'N9' where Cust_Tel_Record_ID = 'L1'"));
    // The update went straight to the database, so the list is queried again to pick up the new
    // link, and L1 is made current once more.
    window->suiButton1Click();
    QVERIFY(calls.locate(u"Cust_Tel_Record_ID", QStringLiteral("L1")));
    // Here and after the deletion below the result is false, so only the stored link tells the two
    // cases apart: it stays while the record exists on the server.
    QVERIFY(!window->data().EditContactRecord(window.get()));
    QCOMPARE(dialogs.texts(DialogKind::Information).last(),
             QStringLiteral("关联的联系记录不存在,可能被删除!"));
    QCOMPARE(value("select Cust_Keep_ID from Cust_Tel_Record where Cust_Tel_Record_ID = 'L1'")
                 .toString(),
             QStringLiteral("K-OTHER"));
    // With the record really gone, the same request on the same row must clear the link on the
    // server.
    QVERIFY(basedatafixture::exec(db(), "delete from Cust_Keep where Cust_Keep_ID = 'K-OTHER'"));
    QVERIFY(!window->data().EditContactRecord(window.get()));
    QVERIFY(
        value("select Cust_Keep_ID from Cust_Tel_Record where Cust_Tel_Record_ID = 'L1'").isNull());
    QVERIFY(dialogs.texts(DialogKind::Error).isEmpty());
}

void TestTelephonyNet::playbackOpensTheRecording_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::newRow("dialled") << "已拔电话"
                             << "out-1.wav";
    QTest::newRow("answered") << "已接电话"
                              << "in-1.wav";
}

void TestTelephonyNet::playbackOpensTheRecording()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    const QDateTime when = m_client->ClockTime().addSecs(-300);
    const QString id = QStringLiteral("P-") + file;
    // The length of the file name gives each row its own phone number: "out-1.wav" has nine
    // characters and ends it in 9, "in-1.wav" has eight and ends it in 8.
    const QString phone = QStringLiteral("0208833") + QString::number(file.size());
    addCall(id, type, phone,
            QDateTime::fromString(when.toString("yyyy-MM-dd HH:mm:ss"), "yyyy-MM-dd HH:mm:ss"));
    FakeRecordServer recordings;
    recordings.addAccount("rec-user", "rec-pw");
    // The other file of the pair lies beside it with the parties the other way round.
    const bool dialled = type == QStringLiteral("已拔电话");
    // The right recording starts a minute after the call, while the wrong one has exactly the
    // call's time but the parties swapped. Matching by time alone would pick the wrong file.
    recordings.addRecording("2026/12", file, dialled ? kExtension : phone,
                            dialled ? phone : kExtension, when.addSecs(60));
    recordings.addRecording("2026/12", "wrong-" + file, dialled ? phone : kExtension,
                            dialled ? kExtension : phone, when);
    QVERIFY(recordings.listen());
    // The settings are read first and written back whole, so those not changed here keep their
    // values.
    ClientConnectionSettings settings = ClientConnectionSettings::read(m_client->ClientSettings);
    settings.useRecording = true;
    settings.recordingServer = QStringLiteral("127.0.0.1");
    settings.recordingUser = QStringLiteral("rec-user");
    settings.recordingPassword = QStringLiteral("rec-pw");
    settings.write(m_client->ClientSettings);
    // The port is known only once the fake server listens, and it must be set before the feature
    // switches are applied, which starts the connection.
    m_client->RecordingPort = recordings.port();
    QList<QUrl> opened;
    // This hook is static and holds a reference to a local list, so it is emptied below as soon as
    // the address has arrived. Returning true reports the opening as successful.
    TMainTelephony::openUrl = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    m_telephony->ApplyFeatureSwitches(m_client);
    QTRY_VERIFY(m_client->RecordingConnected);

    auto window = openWindow();
    // The playback item is set from the connection state only when this is called, so it has to
    // follow the wait for the connection.
    window->UpdateMenuRights();
    QVERIFY(window->Playback->isEnabled());
    QVERIFY(window->data().calls().locate(u"Cust_Tel_Record_ID", id));
    window->PlayRecording();
    QTRY_COMPARE(opened.size(), 1);
    TMainTelephony::openUrl = {};
    // The address is made of the recording's folder and file name, so the swapped recording would
    // show up here by its "wrong-" prefix.
    QCOMPARE(opened.first(), QUrl("http://127.0.0.1:8097/2026/12/" + file));

    // Losing the server must disable playback again. The client notices the drop with a delay, so
    // the state is awaited before the menu is updated.
    recordings.dropConnections();
    QTRY_VERIFY(!m_client->RecordingConnected);
    window->UpdateMenuRights();
    QVERIFY(!window->Playback->isEnabled());
}

KESTREL_CLIENT_TEST_MAIN(TestTelephonyNet)
#include "tst_TelephonyNetPg.moc"
