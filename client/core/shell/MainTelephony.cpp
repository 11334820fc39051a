/*
 * Binds a UDP socket for the server's telephony datagrams, shows incoming calls in a corner notice
 * and passes recording events on to the client data layer. A datagram goes from readPending
 * through the sender check in UDPServerUDPRead to HandleDatagram, which branches on its type; call
 * types end in showCallNotice. m_client is the shared state: ApplyFeatureSwitches sets it, Stop
 * clears it, and handlers that run afterwards find null and skip their work on it. ClosedByClick
 * and IgnoreNextClick together tell a close caused by a click from other closes.
 */
#include "MainTelephony.h"

#include "ActiveRecordClient.h"
#include "AreaOpeners.h"
#include "ClientConfig.h"
#include "ClientDialogs.h"
#include "ClientShellLog.h"
#include "DM_Client.h"
#include "DM_User.h"
#include "KestrelApplication.h"
#include "MsnPopForm.h"
#include "TelephonyRules.h"

#include <AreaCode.h>
#include <DataSet.h>
#include <TelephonyDatagram.h>

#include <QDesktopServices>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

using kestrel::DataSet;
namespace tel = kestrel::telephony;

namespace {

const QString kCustomerOne = QStringLiteral("wkt_CustManageOne");
const QString kContactOne = QStringLiteral("wkt_Cust_Bond_Man_ManageOne");
// The values for these names are the login list in callerName, CurrentUserID first and
// CurrentRightGroupID second, so both places must change together.
const QString kParams = QStringLiteral("@User_Sale_Man_ID,@Right_Module_ID");

// The conversion lets an IPv4 address match its IPv4-mapped IPv6 form; a strict comparison would
// treat one host as two.
bool sameAddress(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

TMainTelephony::TMainTelephony(QWidget* mainWindow)
    : QObject(mainWindow), suiMSNPopForm1(new TsuiMSNPopForm(mainWindow)), m_window(mainWindow)
{
    // openUrl is static, so a function installed before construction is kept and all instances
    // share it.
    if (!openUrl)
        openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Title and text clicks share one slot. The form reports a release through only one of the two
    // signals, so one click runs the handler once.
    connect(suiMSNPopForm1, &TsuiMSNPopForm::clicked, this, &TMainTelephony::suiMSNPopForm1Click);
    connect(suiMSNPopForm1, &TsuiMSNPopForm::titleClicked, this,
            &TMainTelephony::suiMSNPopForm1Click);
    connect(suiMSNPopForm1, &TsuiMSNPopForm::closed, this, &TMainTelephony::suiMSNPopForm1Close);
}

TMainTelephony::~TMainTelephony()
{
    Stop();
}

// --- switching -------------------------------------------------------------------------

void TMainTelephony::ApplyFeatureSwitches(TDM_ClientForm* client)
{
    // Stop sets m_client to null, so it has to come before the assignment below. It also cuts the
    // old client's recording signals.
    if (client != m_client)
        Stop();
    m_client = client;
    if (!m_client || !m_client->TelephonyOn) {
        stopListener();
        return;
    }
    startListener();
    const ClientConnectionSettings settings =
        ClientConnectionSettings::read(m_client->ClientSettings);
    if (!settings.useRecording)
        return;
    // The signals are wired before connectToServer, so an event raised while connecting already
    // finds its slot.
    connectRecordClient();
    TActiveRecordClient& recording = m_client->RecordClient();
    recording.HostPort = QString::number(m_client->RecordingPort);
    recording.HostIP = settings.recordingServer;
    recording.login(settings.recordingUser, settings.recordingPassword);
    recording.connectToServer();
}

// Can be called repeatedly, since each step accepts what is already gone. m_recordClient is a
// QPointer, so a recording client destroyed earlier reads as null here and is not touched.
void TMainTelephony::Stop()
{
    stopListener();
    if (m_recordClient)
        m_recordClient->disconnect(this);
    m_recordClient = nullptr;
    m_client = nullptr;
}

void TMainTelephony::connectRecordClient()
{
    TActiveRecordClient* recording = &m_client->RecordClient();
    // ApplyFeatureSwitches may run several times for one client, and connecting again would run
    // each slot twice per event. The comparison keeps one set of connections per recording client.
    if (m_recordClient == recording)
        return;
    m_recordClient = recording;
    connect(recording, &TActiveRecordClient::OnConnect, this,
            &TMainTelephony::ActiveRecordClient1Connect);
    connect(recording, &TActiveRecordClient::Ononclose, this,
            &TMainTelephony::ActiveRecordClient1onclose);
    connect(recording, &TActiveRecordClient::OnonSQLResult, this,
            &TMainTelephony::ActiveRecordClient1onSQLResult);
}

// --- the listener ----------------------------------------------------------------------

bool TMainTelephony::isListening() const
{
    // A socket whose bind failed still exists but is not in BoundState, so the pointer alone is
    // not enough.
    return m_udpServer && m_udpServer->state() == QAbstractSocket::BoundState;
}

quint16 TMainTelephony::listenPort() const
{
    return isListening() ? m_udpServer->localPort() : 0;
}

// Needs m_client to be set. The accepted addresses are rebuilt on every call, even while the
// socket is already bound; binding happens only when it is not.
void TMainTelephony::startListener()
{
    m_serverAddresses.clear();
    const QString server = m_client->TelephonyServer();
    const QHostAddress literal(server);
    // A server name that is no literal address parses to a null QHostAddress and is looked up
    // instead; fromName blocks this thread until it has an answer. A failed lookup leaves the list
    // empty, and UDPServerUDPRead then drops whatever arrives.
    if (!literal.isNull())
        m_serverAddresses << literal;
    else
        m_serverAddresses << QHostInfo::fromName(server).addresses();
    if (isListening())
        return;
    // At this point the pointer is null or holds a socket whose bind failed, so a later call gets
    // a new attempt with a fresh socket.
    delete m_udpServer;
    m_udpServer = new QUdpSocket(this);
    if (!m_udpServer->bind(QHostAddress::AnyIPv4, m_client->NoticePort,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qCWarning(lcClientShell).noquote() << "telephony listener cannot bind port"
                                           << m_client->NoticePort << m_udpServer->errorString();
        return;
    }
    connect(m_udpServer, &QUdpSocket::readyRead, this, &TMainTelephony::readPending);
}

void TMainTelephony::stopListener()
{
    delete m_udpServer;
    m_udpServer = nullptr;
}

void TMainTelephony::readPending()
{
    // One readyRead can stand for several queued datagrams, so the queue is drained here. The
    // pointer is tested again on each pass because stopListener sets it to null, and handling a
    // datagram may have led there.
    while (m_udpServer && m_udpServer->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_udpServer->receiveDatagram();
        UDPServerUDPRead(d.data(), d.senderAddress());
    }
}

void TMainTelephony::UDPServerUDPRead(const QByteArray& datagram, const QHostAddress& sender)
{
    const bool fromServer =
        std::any_of(m_serverAddresses.cbegin(), m_serverAddresses.cend(),
                    [&](const QHostAddress& a) { return sameAddress(a, sender); });
    if (!fromServer) {
        qCWarning(lcClientShell).noquote()
            << "telephony datagram from" << sender.toString() << "dropped: not the server";
        return;
    }
    KestrelApplication::guard([&] { HandleDatagram(datagram); });
}

void TMainTelephony::HandleDatagram(const QByteArray& datagram)
{
    if (!m_client)
        return;
    // InBuffer receives the raw bytes even when the type cannot be read or has no case below.
    m_client->InBuffer = datagram;
    const std::optional<std::uint8_t> type = tel::datagramType(datagram);
    if (!type)
        return;
    switch (*type) {
    case tel::CustomerCall:
    case tel::ContactCall:
    case tel::UnknownCall:
        showCallNotice(*type, tel::decodeCallRecord(tel::datagramBody(datagram)));
        break;
    case tel::DialResult:
        // Only the answer 1 gives state 2; an answer of 0 or 5, for example, gives state 1.
        m_client->DialState = tel::datagramInteger(datagram) == 1 ? 2 : 1;
        break;
    case tel::NoDisturbResult:
        ClientDialogs::ShowInfo(
            TelephonyRules::noDisturbResultText(tel::datagramInteger(datagram)));
        break;
    default: // the channel table (17) and whatever else: not this window's business
        break;
    }
}

// --- the notice ------------------------------------------------------------------------

void TMainTelephony::showCallNotice(int type, const tel::TelCallRecord& record)
{
    const QString name = callerName(type, record);
    const TelephonyRules::CallNotice notice =
        TelephonyRules::callNotice(type, name, record.phone, areaText(record.phone));
    suiMSNPopForm1->setText(notice.message);
    suiMSNPopForm1->setTitle(notice.title);
    // suiMSNPopForm1Click chooses its opener by this value and reads the number from the text, so
    // tag and text must belong to the same call.
    suiMSNPopForm1->Tag = notice.tag;
    // A fresh notice takes its first click: a close long before it must not swallow it.
    IgnoreNextClick = false;
    suiMSNPopForm1->ShowPop();
}

// Runs the customer query for both known kinds of call and the contact query only for ContactCall.
// The name is empty for other types, for a missing module and for a query that is inactive or has
// no rows.
QString TMainTelephony::callerName(int type, const tel::TelCallRecord& record)
{
    if (type != tel::CustomerCall && type != tel::ContactCall)
        return {};
    TDM_UserForm* customers = m_client->module(QStringLiteral("DM_CustManageForm"));
    if (!customers)
        return {};
    const QVariantList login{m_client->CurrentUserID, m_client->CurrentRightGroupID};
    DataSet& one = *customers->addDataSet(kCustomerOne);
    m_client->OpenNamedQueryEx(one, kCustomerOne, QStringLiteral("Cust_Id"), {record.customerId},
                               kParams, login);
    if (type == tel::CustomerCall)
        return one.isActive() && !one.isEmpty() ? one.text(u"Cust_Name") : QString();
    DataSet& contact = *customers->addDataSet(kContactOne);
    m_client->OpenNamedQueryEx(contact, kContactOne, QStringLiteral("Cust_Bond_Man_ID"),
                               {record.contactId}, kParams, login);
    return contact.isActive() && !contact.isEmpty() ? contact.text(u"Cust_Bond_Man_Name")
                                                    : QString();
}

// Joins province and city of the first area row whose code equals the one GetAreaCode takes from
// the number. The result is empty without a code, an active area table, its code field or a
// matching row.
QString TMainTelephony::areaText(const QString& phone) const
{
    const QString code = kestrel::GetAreaCode(phone);
    TDM_UserForm* base = m_client->baseData();
    const DataSet* areas = base ? base->dataSet(QStringLiteral("pmx_Cust_Area")) : nullptr;
    if (code.isEmpty() || !areas || !areas->isActive() || !areas->hasField(u"Base_Cust_Area_Code"))
        return {};
    const int codeField = areas->indexOf(u"Base_Cust_Area_Code");
    for (int row = 0; row < areas->recordCount(); ++row) {
        if (areas->textAt(row, codeField) == code)
            return areas->textAt(row, areas->indexOf(u"Base_Cust_Area_Province")) +
                   areas->textAt(row, areas->indexOf(u"Base_Cust_Area_City"));
    }
    return {};
}

void TMainTelephony::suiMSNPopForm1Click()
{
    // Set by a close that no click caused; it uses up one click and is then cleared.
    if (IgnoreNextClick) {
        IgnoreNextClick = false;
        return;
    }
    KestrelApplication::guard([this] {
        switch (suiMSNPopForm1->Tag) {
        case TelephonyRules::ContactNotice:
            if (AreaOpeners::editCallingContact)
                AreaOpeners::editCallingContact(m_window);
            break;
        case TelephonyRules::CustomerNotice:
            if (AreaOpeners::editCallingCustomer)
                AreaOpeners::editCallingCustomer(m_window);
            break;
        default:
            // Without the new-caller dialog in this build the click only closes the notice.
            if (AreaOpeners::newCaller)
                AreaOpeners::newCaller(m_window,
                                       TelephonyRules::callerNumber(suiMSNPopForm1->text()));
            break;
        }
    });
    // ClosePop emits closed before it returns, so the flag must be set first: suiMSNPopForm1Close
    // sees it and clears it. If the notice is already hidden, nothing is emitted and the flag is
    // cleared here, or the next close by button or timer would pass for a click.
    ClosedByClick = true;
    if (!suiMSNPopForm1->ClosePop())
        ClosedByClick = false;
}

// With the close button, for example, ClosedByClick is false, so IgnoreNextClick becomes true and
// stays so until a click or the next showCallNotice clears it.
void TMainTelephony::suiMSNPopForm1Close()
{
    if (ClosedByClick)
        ClosedByClick = false;
    else
        IgnoreNextClick = true;
}

// --- do-not-disturb --------------------------------------------------------------------

void TMainTelephony::ToolButton11Click()
{
    // No local state changes here; the user hears of the outcome when a NoDisturbResult datagram
    // reaches HandleDatagram.
    if (m_client)
        m_client->SendTelephonyDatagram(
            TelephonyRules::noDisturbDatagram(false, m_client->OwnExtension));
}

void TMainTelephony::ToolButton12Click()
{
    if (m_client)
        m_client->SendTelephonyDatagram(
            TelephonyRules::noDisturbDatagram(true, m_client->OwnExtension));
}

// --- the recording client --------------------------------------------------------------

void TMainTelephony::ActiveRecordClient1Connect()
{
    if (m_client)
        m_client->RecordingConnected = true;
    status(QStringLiteral("登录录音服务器成功"));
}

void TMainTelephony::ActiveRecordClient1onclose()
{
    if (m_client)
        m_client->RecordingConnected = false;
    status(QStringLiteral("登录录音服务器失败"));
}

void TMainTelephony::ActiveRecordClient1onSQLResult(const QString& result)
{
    if (!m_client)
        return;
    const std::optional<QString> path = TelephonyRules::recordingPath(result);
    if (!path) {
        ClientDialogs::ShowInfo(QStringLiteral("没有找到匹配的录音文件"));
        return;
    }
    // The server is read from the settings again for each result, so the URL follows the current
    // setting and not the HostIP given at login.
    const QString server = ClientConnectionSettings::read(m_client->ClientSettings).recordingServer;
    m_client->RecordingUrl = TelephonyRules::recordingUrl(server, *path);
    openUrl(QUrl(m_client->RecordingUrl));
}

void TMainTelephony::status(const QString& text)
{
    // The sink is optional; without one the text is dropped.
    if (m_status)
        m_status(text);
}
