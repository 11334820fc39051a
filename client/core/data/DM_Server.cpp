/*
 * Connects the client to its application server, straight or through a relay, and turns each data
 * request into a call on the server's remote interface. Start-up runs through connectToServer: the
 * transport is configured, connected and, with a relay, logged in; then an event loop turns until
 * the server has sent a client ID, which nearly every later call carries. Calls coming from the
 * server arrive on the transport's reader thread and are posted to the main thread, where timers
 * dispatch queued messages or end the program. The client ID is atomic and the message queue has a
 * lock, because both threads touch them.
 */
#include "DM_Server.h"

#include "ClientDataLog.h"
#include "ClientDialogs.h"
#include "ClientError.h"
#include "DM_Client.h"
#include "IniFile.h"

#include <DataError.h>
#include <DataPacket.h>
#include <DataSet.h>
#include <ELQError.h>
#include <ILQAPPServer.h>
#include <ILQClientInfo.h>
#include <SimilarNames.h>
#include <TLQDataPacket.h>
#include <TLQInvokable.h>
#include <TLQInvokeRegistry.h>
#include <TLQInvoker.h>
#include <TLQRIO.h>
#include <TLQTCPClient.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

using kestrel::DataDelta;
using kestrel::DataSet;
using kestrel::NamedQueryRequest;

namespace {

// Shared by the warning in RelayRead and the error from connectToServer. install compares against
// this same text to avoid showing a second dialog, so both places must keep using it.
QString relayRefusedText()
{
    return QStringLiteral("中转帐户名、密码无效！");
}

// The server's calls to this client; one instance per call, on the reader thread. It only
// hands the call to the module, which queues the work for the main thread.
class TLQClientInfo : public TLQInvokable, public ILQClientInfo
{
public:
    // The form is borrowed, not owned; it outlives these objects because its destructor ends the
    // transport before anything else goes.
    explicit TLQClientInfo(TDM_ServerForm* form) : m_form(form) {}
    void CloseClient() override { m_form->CloseClient(); }
    void ReceiveMsg(const QString& Msg) override { m_form->ReceiveMsg(Msg); }
    void SetClientID(qint32 ClientID) override { m_form->SetClientID(ClientID); }

private:
    TDM_ServerForm* m_form;
};

} // namespace

TDM_ServerForm::TDM_ServerForm(TDM_ClientForm& client, QObject* parent)
    : QObject(parent), m_client(&client), m_registry(std::make_unique<TLQInvokeRegistry>()),
      m_invoker(std::make_unique<TLQInvoker>()), m_rio(std::make_unique<TLQRIO>()),
      m_transport(std::make_unique<TLQTCPClient>())
{
    setObjectName(QStringLiteral("DM_ServerForm"));
    m_invoker->setObjectName(QStringLiteral("LQInvoker1"));
    m_rio->setObjectName(QStringLiteral("LQRIO1"));
    m_transport->setObjectName(QStringLiteral("LQTCPClient1"));

    ILQAPPServer::Register(*m_registry);
    ILQClientInfo::Register(*m_registry);
    m_registry->RegisterInvokableClass([this] { return std::make_unique<TLQClientInfo>(this); },
                                       {ILQClientInfo::Info().IID});
    // Both directions share one registry: m_rio sends this client's calls out over the transport,
    // and the transport hands the server's calls to m_invoker. All of it is wired here, before any
    // connect, since the server may call SetClientID as soon as the link is up.
    m_invoker->Registry = m_registry.get();
    m_rio->Registry = m_registry.get();
    m_rio->Conveyance = m_transport.get();
    m_transport->Invoker = m_invoker.get();

    m_timer1.setSingleShot(true);
    m_timer1.setInterval(kDispatchDelayMs);
    connect(&m_timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    m_timer3.setSingleShot(true);
    m_timer3.setInterval(kCloseDelayMs);
    connect(&m_timer3, &QTimer::timeout, this, [this] {
        m_timer3.stop();
        ClientDialogs::ErrorDialog(QStringLiteral("已经被系统管理员强行断开！"));
        emit closedByAdministrator();
        if (endProgram) {
            endProgram();
        }
    });
    // Replaceable default; the timer handler above tests for an empty function, so clearing it
    // leaves the program running after the dialog and signal.
    endProgram = [] { QCoreApplication::exit(0); };
}

TDM_ServerForm::~TDM_ServerForm()
{
    // The reader thread may still be serving a call of the server; it must end before the
    // queue, timers and registry it reaches go away.
    m_transport.reset();
}

// Must run before Connect. In relay mode the read handler is attached here so that the relay's
// first answer cannot be missed, and the account is kept for the login sent after connecting. The
// proxy settings apply to both kinds of connection.
void TDM_ServerForm::setup(const ClientConnectionSettings& settings)
{
    m_useRelay = settings.useRelay;
    if (m_useRelay) {
        m_transport->Host = settings.relayServer;
        m_transport->Port = settings.relayPort;
        m_relayUser = settings.relayUser;
        m_relayPassword = settings.relayPassword;
        // Emitted on the reader thread; the handler runs on the main thread.
        connect(m_transport.get(), &TLQTCPClient::OnRead, this,
                [this](TLQTCPClient*, const QByteArray& data) { RelayRead(data); });
    } else {
        m_transport->Host = settings.server;
        m_transport->Port = settings.port;
    }
    m_transport->ProxyUsed = settings.useProxy;
    if (settings.useProxy) {
        m_transport->ProxyHost = settings.proxyServer;
        m_transport->ProxyPort = settings.proxyPort;
        m_transport->ProxyUserName = settings.proxyUser;
        m_transport->ProxyPassword = settings.proxyPassword;
    }
}

std::unique_ptr<TDM_ServerForm>
TDM_ServerForm::connectToServer(TDM_ClientForm& client, const ClientConnectionSettings& settings,
                                QString* error, int clientIdTimeoutMs)
{
    // Owned locally until success, so each early return below destroys the form and its transport.
    // Each of those returns also fills *error, which must therefore point to a string.
    auto form = std::make_unique<TDM_ServerForm>(client);
    form->setup(settings);
    try {
        form->m_transport->Connect(kConnectTimeoutMs);
    } catch (const ELQError& e) {
        *error = e.Message();
        return nullptr;
    }
    if (form->m_useRelay) {
        try {
            form->m_transport->SendText(relayLoginText(form->m_relayUser, form->m_relayPassword,
                                                       TDM_ClientForm::NewGuid()));
        } catch (const ELQError& e) {
            *error = e.Message();
            return nullptr;
        }
    }
    // The server sends the ID once it registered the connection; until then no call can
    // be made. A server that never sends it must not hold the start-up for ever.
    QElapsedTimer waited;
    waited.start();
    // Four things end the wait: a lost link, an ID other than 0, a relay refusal or the timeout.
    // clientId() is an atomic read and may change before the queued signal arrives.
    while (form->connected() && form->clientId() == 0 && !form->m_relayRefused &&
           waited.elapsed() < clientIdTimeoutMs) {
        // Each turn lasts at most about 50 ms. clientIdArrived cuts it short, while a dropped link
        // or the elapsed time raises no signal here and is noticed only when the timer ends the
        // turn.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        connect(form.get(), &TDM_ServerForm::clientIdArrived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // A relay refuses and closes the link at once: its answer, read before the link closed,
    // may still wait to be handled here when the loop above saw the link closed.
    QCoreApplication::sendPostedEvents(form.get(), QEvent::MetaCall);
    // Tested before the client ID, because a refused relay login also leaves the ID at 0 and would
    // otherwise be reported as a dropped connection.
    if (form->m_relayRefused) {
        *error = relayRefusedText();
        return nullptr;
    }
    if (form->clientId() == 0) {
        *error =
            form->connected()
                ? QStringLiteral("服务器没有在%1秒内分配客户端编号").arg(clientIdTimeoutMs / 1000.0)
                : QStringLiteral("与服务器的连接已断开");
        form->disconnectFromServer();
        return nullptr;
    }
    // Set directly because the assignment queued by SetClientID may still be waiting in the event
    // queue when the caller starts using the client.
    client.ClientID = form->clientId();
    return form;
}

void TDM_ServerForm::install()
{
    TDM_ClientForm::setNetworkServiceFactory(
        [](TDM_ClientForm& client) -> std::unique_ptr<DataService> {
            IniFile ini(QDir(client.ProgramDir).filePath(ClientConnectionSettings::fileName()));
            QString error;
            // A file that fails to load is only logged; the start-up goes on with whatever read()
            // gets from this IniFile.
            if (!ini.load(&error)) {
                qCWarning(lcClientData).noquote() << error;
            }
            const ClientConnectionSettings settings = ClientConnectionSettings::read(ini);
            std::unique_ptr<TDM_ServerForm> form = connectToServer(client, settings, &error);
            if (!form) {
                qCWarning(lcClientData).noquote()
                    << "no connection to" << settings.server << settings.port << error;
                // the cause first, then the start-up's own failure message; a refused
                // relay account was warned about when its answer came
                if (!error.isEmpty() && error != relayRefusedText()) {
                    ClientDialogs::ErrorDialog(error);
                }
            }
            return form;
        });
}

bool TDM_ServerForm::connected() const
{
    // The pointer is null once the destructor has reset the transport.
    return m_transport && m_transport->Connected();
}

void TDM_ServerForm::disconnectFromServer()
{
    m_transport->Disconnect();
}

ILQAPPServer& TDM_ServerForm::AppServer()
{
    return m_rio->AppServer();
}

// Remoting errors (the server's faults, a dropped link) reach the callers as the client's
// own error with the same text.
template <typename F>
auto TDM_ServerForm::call(F&& f)
{
    // The result of f passes through unchanged. Exceptions of other types are not translated and
    // reach the caller as they are.
    try {
        return f();
    } catch (const ELQError& e) {
        throw ClientError(e.Message());
    } catch (const kestrel::DataError& e) {
        throw ClientError(e.message());
    }
}

void TDM_ServerForm::openNamedQuery(DataSet& dataSet, const NamedQueryRequest& request)
{
    QString text;
    QString error;
    // Encoding comes first, so a request that cannot be encoded throws while the data set still
    // has its old command text and rows.
    if (!kestrel::NamedQueryRequestCodec::Encode(request, &text, &error)) {
        throw ClientError(error);
    }
    dataSet.setCommandText(text);
    reopenDataSet(dataSet);
}

void TDM_ServerForm::reopenDataSet(DataSet& dataSet)
{
    // Without a request there is nothing to ask the server, so the data set is just closed.
    if (dataSet.commandText().isEmpty()) {
        dataSet.close();
        return;
    }
    const QString text = dataSet.commandText();
    call([&] {
        // The data set is touched only after the answer is in: if the call throws, its rows and
        // command text stay as they were.
        const QVariant answer = AppServer().SetSQL(text, clientIdText());
        if (answer.isNull() || !answer.canConvert<TLQDataPacket>()) {
            // A name the catalogue does not hold.
            dataSet.close();
        } else {
            dataSet.loadPacket(answer.value<TLQDataPacket>().Data);
        }
        // Loading a packet may reset the data set; it keeps its request for the next reload.
        dataSet.setCommandText(text);
        return 0;
    });
}

void TDM_ServerForm::applyDeltas(const QString& tableNames, const QString& keyFields,
                                 const QList<std::optional<DataDelta>>& deltas)
{
    // Empty entries at the end are dropped, while those in between are sent as null variants so
    // that later deltas keep their position. For example, [A, none, B, none] goes out as [A, null,
    // B], and a list of only empty entries goes out as an empty list.
    QList<std::optional<DataDelta>> trimmed = deltas;
    while (!trimmed.isEmpty() && !trimmed.last()) {
        trimmed.removeLast();
    }
    QVariantList tables;
    for (const std::optional<DataDelta>& delta : trimmed) {
        tables.append(delta ? TLQDataPacket::ToVariant(kestrel::DataPacket::encodeDelta(*delta))
                            : QVariant());
    }
    // Waits for the server's answer, so that the caller accepts its change logs only once
    // they are stored, and keeps them when the server refused them.
    call([&] {
        AppServer().UpdateDataTables(tableNames, keyFields, QVariant(tables), clientIdText());
        return 0;
    });
}

int TDM_ServerForm::isExist(const QString& mainKey, const QString& mainKeyValue,
                            const QString& tableName, const QString& fieldsName,
                            const QVariantList& fieldsValues)
{
    return call([&] {
        return int(AppServer().IsExist(mainKey, mainKeyValue, tableName, fieldsName,
                                       QVariant(fieldsValues), clientIdText()));
    });
}

QString TDM_ServerForm::getLikeName(const QString& findName, const QString& tableName,
                                    const QString& fieldName)
{
    const QString reply =
        call([&] {
            return AppServer().GetLikeName(findName, tableName, fieldName, clientIdText());
        }).toString();
    // The reply arrives scrambled and is decoded here, outside call(), so an exception from the
    // decoding would not be turned into a ClientError.
    return kestrel::SimilarNames::unscrambleReply(reply);
}

QString TDM_ServerForm::getMailKey()
{
    return call([&] { return AppServer().GetMailKey(clientIdText()); }).toString();
}

QDateTime TDM_ServerForm::getDateTime()
{
    // Sends no client ID, unlike the other data calls.
    return call([&] { return AppServer().GetDateTime(); });
}

QString TDM_ServerForm::getParam()
{
    return call([&] { return AppServer().GetParam(clientIdText()).toString(); });
}

QByteArray TDM_ServerForm::smsPost(const QString& page, const QByteArray& fields)
{
    // The field bytes are read as UTF-8 and the answer is returned as UTF-8; bytes in another
    // encoding would not survive the conversion.
    return call([&] {
        return AppServer()
            .SmsPost(page, QString::fromUtf8(fields), clientIdText())
            .toString()
            .toUtf8();
    });
}

int TDM_ServerForm::faxPost(const QString& page, const QByteArray& fields)
{
    return call([&] {
        // An answer that is not a number becomes 0.
        return AppServer().FaxPost(page, QString::fromUtf8(fields), clientIdText()).toInt();
    });
}

void TDM_ServerForm::login(const QString& userName, const QString& extension, const QString& userId,
                           const QString& password)
{
    call([&] {
        // The client ID goes second, between user name and extension. All five arguments are
        // strings, so a swapped pair would still compile.
        AppServer().Login(userName, clientIdText(), extension, userId, password);
        return 0;
    });
}

void TDM_ServerForm::sendMsg(const QString& commBlockText)
{
    call([&] {
        AppServer().SendMsg(commBlockText, clientIdText());
        return 0;
    });
}

// --- calls of the server --------------------------------------------------------------

void TDM_ServerForm::SetClientID(qint32 id)
{
    // Stored at once on the calling thread, so clientId() is right before the main thread gets to
    // the queued part. m_client is read only when that part runs, so a client attached in the
    // meantime is the one that receives the ID.
    m_clientId.store(id);
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            m_client->ClientID = id;
            emit clientIdArrived(id);
        },
        Qt::QueuedConnection);
}

void TDM_ServerForm::ReceiveMsg(const QString& msg)
{
    {
        // The message is in the queue before the timer start is posted, so the dispatch that
        // follows finds it. The lock is released before posting.
        QMutexLocker locker(&m_queueLock);
        m_queue.append(kestrel::TCommBlock::decode(msg));
    }
    // A QTimer may only be started from its own thread, hence the queued call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A running timer is not restarted, so a steady stream of messages cannot keep pushing
            // the dispatch back. Messages arriving 0, 300 and 900 ms after the first start all go
            // out together at about 1000 ms.
            if (!m_timer1.isActive()) {
                m_timer1.start();
            }
        },
        Qt::QueuedConnection);
}

void TDM_ServerForm::CloseClient()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Further close requests during the delay are ignored and do not extend it.
            if (!m_timer3.isActive()) {
                m_timer3.start();
            }
        },
        Qt::QueuedConnection);
}

// Blanks around the type are ignored. "00" without a sender gives kDispatchOnline, but "0", or
// "00" with a sender, is dropped. "1", "06" and " 99 " are user messages; "2" to "5", "100" and
// "-1" are dropped, as is an empty type. "6x" is a bad type.
int TDM_ServerForm::dispatchKind(const QString& type, const QString& sender)
{
    const QString trimmed = type.trimmed();
    if (trimmed.isEmpty()) {
        return kDispatchDrop;
    }
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok) {
        return kDispatchBadType;
    }
    if (value == 0) {
        // The text is compared, not just the value, because "0" and "00" both parse to 0.
        return trimmed == QLatin1String("00") && sender.isEmpty() ? kDispatchOnline : kDispatchDrop;
    }
    return value == 1 || (value >= 6 && value <= 99) ? kDispatchUser : kDispatchDrop;
}

QString TDM_ServerForm::badTypeText(const QString& type)
{
    return QStringLiteral("消息类型“%1”不是有效的整数").arg(type);
}

int TDM_ServerForm::queuedMessageCount() const
{
    // Counts only what Timer1Timer has not yet taken; a batch being dispatched is no longer
    // included.
    QMutexLocker locker(&m_queueLock);
    return int(m_queue.size());
}

void TDM_ServerForm::Timer1Timer()
{
    // Matters when this is called directly instead of by the timeout: the pending shot is
    // cancelled, as its messages are taken now.
    m_timer1.stop();
    QList<kestrel::TCommBlock> blocks;
    {
        QMutexLocker locker(&m_queueLock);
        // The whole queue is taken in one swap and handled without the lock, so the reader thread
        // is never blocked by a slow handler or an open dialog. Messages arriving meanwhile go
        // into the emptied queue and start the timer again.
        blocks.swap(m_queue);
    }
    for (const kestrel::TCommBlock& block : blocks) {
        try {
            switch (dispatchKind(block.type, block.sender)) {
            case kDispatchOnline:
                m_client->HandleOnlineUsersMessage(block.recipients);
                break;
            case kDispatchUser:
                // The conversion cannot fail here: dispatchKind has already parsed the same
                // trimmed text.
                m_client->HandleUserMessage(block.type.trimmed().toInt(), block.sender, block.text,
                                            block.recipients);
                break;
            case kDispatchBadType:
                // Caught just below in the same turn of the loop, so a bad type is shown like a
                // handler's failure and the next message follows.
                throw ClientError(badTypeText(block.type));
            default:
                break;
            }
        } catch (...) {
            // One message that cannot be handled must not hold back the others.
            ClientDialogs::ErrorDialog(ClientError::textOf(std::current_exception()));
        }
    }
}

// --- relay -------------------------------------------------------------------------------

namespace {
// relayLoginText opens the login line with this tag, and relayReply looks for the same tag to
// recognise the answer to it.
constexpr char kRelayLoginTag[] = "{1FF0E882-23BE-4CC2-9A3D-A4B14CA9BF44}";
constexpr char kRelayCloseTag[] = "{4B90292E-A954-415A-B10F-7ED750FB9690}";
} // namespace

QByteArray TDM_ServerForm::relayLoginText(const QString& user, const QString& password,
                                          const QString& key)
{
    // The relay only understands its account in the clear on this notice.
    return QByteArray(kRelayLoginTag) + ',' + user.toUtf8() + ',' + password.toUtf8() + ',' +
           key.toUtf8();
}

TDM_ServerForm::RelayReply TDM_ServerForm::relayReply(const QByteArray& text)
{
    if (text.contains(kRelayLoginTag)) {
        const QList<QByteArray> pieces = text.trimmed().split(',');
        // Only a second field of "2" means accepted: the tag followed by ",2" passes, while ",1"
        // is refused. value(1) gives an empty array when there is no second field, so a bare tag
        // counts as refused too.
        return pieces.value(1).trimmed() == "2" ? RelayReply::Accepted : RelayReply::Refused;
    }
    if (text.contains(kRelayCloseTag)) {
        return RelayReply::Closed;
    }
    return RelayReply::None;
}

void TDM_ServerForm::RelayRead(const QByteArray& data)
{
    switch (relayReply(data)) {
    case RelayReply::Refused:
        // Set before the link is closed and the dialog opens, so that connectToServer sees a
        // refusal and not merely a lost link. A plain bool is enough because it is written and
        // read on the main thread.
        m_relayRefused = true;
        m_transport->Disconnect();
        ClientDialogs::WarnDialog(relayRefusedText());
        m_client->StartupFailed = true;
        m_client->Tag = 2;
        break;
    case RelayReply::Closed:
        // Changes no start-up state: if connectToServer is still waiting, it sees the closed link
        // and reports a lost connection.
        m_transport->Disconnect();
        ClientDialogs::WarnDialog(QStringLiteral("与中转服务器的连接已断开！"));
        break;
    case RelayReply::Accepted:
    case RelayReply::None:
        break;
    }
}
