// Sending a fax and the fax manager on a local client against the fake fax server, with a
// PDF and a JPEG made here: what is refused before connecting, what a refused log-in or
// conversion shows, and the job, its recipients, priority and log row.
#include "ClientTestMain.h"
#include "DialogRecorder.h"
#include "FakeFaxServer.h"
#include "RightsFixture.h"

#include <ClientConfig.h>
#include <DM_User.h>
#include <DataSet.h>
#include <FaxGate.h>
#include <FaxManager.h>
#include <FaxSending.h>
#include <SendFax.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

using rightsfixture::count;
using rightsfixture::scalar;

namespace {

// Reads four bytes in the order of the fax protocol, whatever the byte order of the machine. The
// caller must make sure that offset + 4 does not pass the end.
quint32 le32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// The records lie back to back, and the number stands at the start of each. Reading stops at the
// first zero byte, so the rest of the record does not matter.
QString recipientAt(const QByteArray& recipients, int index)
{
    return QString::fromUtf8(recipients.constData() + index * int(sizeof(FaxRecipient)));
}

} // namespace

// Each test gets its own local client, fake server and dialog. The server's counters therefore
// start at zero, and connectionsAccepted() can be compared with exact numbers.
class TestFaxWindows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void nothingTickedFailsTheConversionAfterLoggingIn();
    void refusedLogin();
    void threeNumbersMakeOneJob();
    void providerPagesAndNewRight();

private:
    TSendFaxForm* newDialog(const QString& numbers);
    std::unique_ptr<rightsfixture::LocalClient> m_local;
    std::unique_ptr<fakefax::FakeFaxServer> m_fax;
    // Owns the dialog; the pointer newDialog() returns is borrowed and ends with the next call or
    // with cleanup().
    std::unique_ptr<TSendFaxForm> m_dialog;
    // One directory serves the whole class; init() writes the same two files into it again before
    // each test.
    QTemporaryDir m_files;
    QString m_pdf;
    QString m_jpeg;
};

void TestFaxWindows::init()
{
    m_local = std::make_unique<rightsfixture::LocalClient>();
    QVERIFY(m_local->ok());
    m_fax = std::make_unique<fakefax::FakeFaxServer>();
    QVERIFY(m_fax->start());
    // Must match the Node_Users row inserted below, from which the client takes its log-in.
    m_fax->addAccount("fax01", "pw");
    // The server picks its port in start(), so the address can be stored only after that.
    m_local->form->ClientSettings.setValue(ClientConnectionSettings::section(),
                                           FaxSending::addressKey(),
                                           QStringLiteral("127.0.0.1:%1").arg(m_fax->port()));
    m_local->form->TempDir = m_files.filePath("temp");
    QDir().mkpath(m_local->form->TempDir);
    QSqlQuery q(m_local->db());
    QVERIFY(q.exec("insert into Node_Users (Node_User, Node_Password, Node_Type) values "
                   "('fax01', 'pw', 'Fax')"));
    m_pdf = m_files.filePath("letter.pdf");
    {
        // The block matters: the painter ends first, then the writer, and only then is the PDF
        // complete on disk.
        QPdfWriter pdf(m_pdf);
        QPainter painter(&pdf);
        painter.drawText(QRect(0, 0, 4000, 1000), QStringLiteral("Kestrel fax test"));
    }
    m_jpeg = m_files.filePath("photo.jpg");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(m_jpeg, "JPG"));
}

void TestFaxWindows::cleanup()
{
    // The dialog goes first because it was built on the client's form; the server goes last, so
    // the client can still reach it while closing.
    m_dialog.reset();
    m_local.reset();
    m_fax.reset();
}

TSendFaxForm* TestFaxWindows::newDialog(const QString& numbers)
{
    m_dialog = std::make_unique<TSendFaxForm>(m_local->form.get());
    m_dialog->SetNumbers(numbers);
    m_dialog->show();
    return m_dialog.get();
}

void TestFaxWindows::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("no numbers") << ""
                                << "letter.pdf"
                                << "没有传真号码,不能发送!";
    QTest::newRow("empty line") << "0571-8888\n\n0571-9999"
                                << "letter.pdf"
                                << "第2行的传真号码是空的，请检查！";
    QTest::newRow("blank in a number")
        << "0571 8888"
        << "letter.pdf"
        << "第1行的传真号码“0571 8888”不正确：只能有数字和“-”，最多27位！";
    // One digit over the limit of 27.
    QTest::newRow("28 digits") << QString(28, '1') << "letter.pdf"
                               << "第1行的传真号码“" + QString(28, '1') +
                                      "”不正确：只能有数字和“-”，最多27位！";
    // The %1 is filled with the full path by the test. init() makes no scan.png, so the file is
    // refused for its ending, not its content.
    QTest::newRow("picture kind it cannot read") << "0571-8888"
                                                 << "scan.png"
                                                 << "文件“%1”的格式不能转换为传真！";
}

void TestFaxWindows::refusedBeforeConnecting()
{
    QFETCH(QString, numbers);
    QFETCH(QString, file);
    QFETCH(QString, message);
    DialogRecorder dialogs;
    TSendFaxForm* dialog = newDialog(numbers);
    dialog->AddFile(m_files.filePath(file));
    dialog->Confirm();
    QVERIFY(dialog->isVisible());
    // A single message is expected, and the dialog stays open so the input can be corrected.
    QCOMPARE(dialogs.allTexts(),
             QStringList{message.contains("%1") ? message.arg(m_files.filePath(file)) : message});
    QCOMPARE(m_fax->connectionsAccepted(), 0);
}

void TestFaxWindows::nothingTickedFailsTheConversionAfterLoggingIn()
{
    DialogRecorder dialogs;
    TSendFaxForm* dialog = newDialog("0571-8888");
    dialog->AddFile(m_pdf);
    dialog->AddFile(m_pdf); // listed once
    QCOMPARE(dialog->fileList()->topLevelItemCount(), 1);
    // The file stays listed but is no longer ticked, so there is nothing to convert.
    dialog->fileList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    dialog->Confirm();
    QCOMPARE(dialogs.allTexts(), QStringList{"转换文件失败!"});
    QVERIFY(dialog->isVisible());
    // The log-in comes before the conversion, so even this attempt costs one connection.
    QCOMPARE(m_fax->connectionsAccepted(), 1);
    // The server notices the log-out a little later, hence the retrying check.
    QTRY_VERIFY(!m_fax->isLoggedIn("fax01")); // the failed attempt left nothing open
    // "发 送" again logs in anew.
    dialog->Confirm();
    QCOMPARE(m_fax->connectionsAccepted(), 2);
    QVERIFY(m_fax->jobs().isEmpty());
}

void TestFaxWindows::refusedLogin()
{
    QSqlQuery q(m_local->db());
    // The client now sends "wrong" while the server still expects "pw".
    QVERIFY(q.exec("update Node_Users set Node_Password = 'wrong'"));
    DialogRecorder dialogs;
    TSendFaxForm* dialog = newDialog("0571-8888");
    dialog->AddFile(m_pdf);
    dialog->Confirm();
    QCOMPARE(dialogs.allTexts(), QStringList{"用户账号，密码认证错误"});
    QVERIFY(dialog->isVisible());
    // No TIFF exists because the conversion starts only after a successful log-in.
    QVERIFY(!QFile::exists(dialog->tiffPath())); // nothing converted
}

void TestFaxWindows::threeNumbersMakeOneJob()
{
    DialogRecorder dialogs;
    // The line break after the last number does not count as an empty line, unlike a gap between
    // two numbers.
    TSendFaxForm* dialog = newDialog("0571-8888\n010-66668888\n02012345678\n");
    dialog->AddFile(m_pdf);
    dialog->AddFile(m_jpeg);
    dialog->priorityBox()->setCurrentText("优先级");
    dialog->Confirm();
    QVERIFY2(!dialog->isVisible(), qPrintable(dialogs.allTexts().join('\n')));
    QCOMPARE(dialogs.allTexts(), QStringList{"传真发送完毕"});
    const auto jobs = m_fax->jobs();
    QCOMPARE(jobs.size(), 1);
    // One job carries three recipient records, rather than one job per number.
    QCOMPARE(jobs[0].recipients.size(), 3 * int(sizeof(FaxRecipient)));
    QCOMPARE(recipientAt(jobs[0].recipients, 0), QStringLiteral("0571-8888"));
    QCOMPARE(recipientAt(jobs[0].recipients, 1), QStringLiteral("010-66668888"));
    QCOMPARE(recipientAt(jobs[0].recipients, 2), QStringLiteral("02012345678"));
    QCOMPARE(le32(jobs[0].record, 44), 2u); // the priority
    QTRY_VERIFY(!m_fax->isLoggedIn("fax01"));
    QSqlQuery row(m_local->db());
    QVERIFY(
        row.exec("select Node_MobileList, Node_Content, Node_Count, Node_Type from Node_Info") &&
        row.next());
    // The log row joins the numbers with commas and the files with semicolons. Its count is 3, for
    // the recipients, not 2 for the files.
    QCOMPARE(row.value(0).toString(), QStringLiteral("0571-8888,010-66668888,02012345678"));
    QCOMPARE(row.value(1).toString(), m_pdf + ";" + m_jpeg);
    QCOMPARE(row.value(2).toInt(), 3);
    QCOMPARE(row.value(3).toString(), QStringLiteral("Fax"));
}

void TestFaxWindows::providerPagesAndNewRight()
{
    DialogRecorder dialogs;
    QList<QUrl> opened;
    // A static hook that stands in for opening a browser. It refers to the local list, so it is
    // set back to nullptr before the function ends.
    TFaxManagerForm::OpenPage = [&opened](const QUrl& page) { opened << page; };
    {
        TFaxManagerForm window(m_local->form.get());
        QVERIFY(window.newAction()->isVisible());
        window.PagesClick();
        // Without a provider entry the click shows this message and opens no page; the list
        // checked below holds just the page of the second click.
        QCOMPARE(dialogs.allTexts(), QStringList{"帐号不正确,请与供货商联系!"});
        m_local->form->ClientSettings.setValue(FaxSending::providerSection(), "FAX0",
                                               "http://127.0.0.1/fax0");
        window.PagesClick();
        QCOMPARE(opened, QList<QUrl>{QUrl("http://127.0.0.1/fax0")});
    }
    TFaxManagerForm::OpenPage = nullptr;
    QSqlQuery q(m_local->db());
    // Takes the right to send faxes from every group.
    QVERIFY(q.exec("delete from Right_Group where Right_Class_ID in (select Right_Class_ID "
                   "from Right_Class where Right_Class_Name = 'rotFaxSend')"));
    // The rights are held in this data set once loaded. Closing it makes the next window read them
    // again; otherwise the deleted rows would still count.
    m_local->form->baseData()->dataSet("pmx_Right_GroupEx")->close();
    // A second window is needed, since the first was built while the right was still there.
    TFaxManagerForm window(m_local->form.get());
    QVERIFY(!window.newAction()->isVisible());
}

KESTREL_CLIENT_TEST_MAIN(TestFaxWindows)
#include "tst_FaxWindows.moc"
