#pragma once

#include "ClientConfig.h"
#include "DataService.h"
#include <TCommBlock.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class TDM_ClientForm;
class TLQInvokeRegistry;
class TLQInvoker;
class TLQRIO;
class TLQTCPClient;
class ILQAPPServer;

// The networked data side: the connection to the application server (directly or through a
// SOCKS 5 proxy), the client ID the server hands out, every data call as a call of the
// server interface, and the messages the server pushes to this client. Pushed messages
// arrive on the transport's reader thread; they are only queued there and dispatched to
// TDM_ClientForm on the main thread by a one-shot timer.
class TDM_ServerForm : public QObject, public DataService
{
    Q_OBJECT

public:
    static constexpr int kDispatchDelayMs = 1000;
    static constexpr int kCloseDelayMs = 1000;
    static constexpr int kDefaultClientIdTimeoutMs = 15000;
    static constexpr int kConnectTimeoutMs = 10000;

    explicit TDM_ServerForm(TDM_ClientForm& client, QObject* parent = nullptr);
    ~TDM_ServerForm() override;

    // Connects with the settings and waits (handling events) until the server sent the client
    // ID, at most clientIdTimeoutMs. Null with the reason when that did not happen.
    static std::unique_ptr<TDM_ServerForm>
    connectToServer(TDM_ClientForm& client, const ClientConnectionSettings& settings,
                    QString* error, int clientIdTimeoutMs = kDefaultClientIdTimeoutMs);
    // Makes TDM_ClientForm's start-up use this module in the networked run mode, with the
    // settings of ConfigClient.ini beside the program.
    static void install();

    qint32 clientId() const { return m_clientId.load(); }
    QString clientIdText() const { return QString::number(clientId()); }
    bool connected() const;
    void disconnectFromServer();
    TLQTCPClient& transport() { return *m_transport; }
    ILQAPPServer& AppServer();

    // DataService
    bool isLocal() const override { return false; }
    void openNamedQuery(kestrel::DataSet& dataSet,
                        const kestrel::NamedQueryRequest& request) override;
    void reopenDataSet(kestrel::DataSet& dataSet) override;
    void applyDeltas(const QString& tableNames, const QString& keyFields,
                     const QList<std::optional<kestrel::DataDelta>>& deltas) override;
    int isExist(const QString& mainKey, const QString& mainKeyValue, const QString& tableName,
                const QString& fieldsName, const QVariantList& fieldsValues) override;
    QString getLikeName(const QString& findName, const QString& tableName,
                        const QString& fieldName) override;
    QDateTime getDateTime() override;
    QString getParam() override;
    QByteArray smsPost(const QString& page, const QByteArray& fields) override;
    int faxPost(const QString& page, const QByteArray& fields) override;
    void login(const QString& userName, const QString& extension, const QString& userId,
               const QString& password) override;
    void sendMsg(const QString& commBlockText) override;
    void attachClient(TDM_ClientForm& client) override { m_client = &client; }
    // The installation's mail password keys as the server hands them to a logged-in
    // connection (KeyRingFile's text); ClientError with the server's refusal.
    QString getMailKey();

    // --- the client's side of the server's calls (any thread) ---------------------------
    void SetClientID(qint32 id);
    void ReceiveMsg(const QString& msg);
    void CloseClient();

    // Main thread: dispatches every queued message in arrival order.
    void Timer1Timer();
    QTimer& dispatchTimer() { return m_timer1; }
    int queuedMessageCount() const;
    // Where a message goes: 0 online users, 1 a user message, -1 dropped, -2 dropped with
    // an error (a type that is no decimal number). The online list is taken only as the
    // server sends it, type "00" without a sender: a client cannot pass its own list off
    // as the server's through the message relay.
    static constexpr int kDispatchOnline = 0;
    static constexpr int kDispatchUser = 1;
    static constexpr int kDispatchDrop = -1;
    static constexpr int kDispatchBadType = -2;
    static int dispatchKind(const QString& type, const QString& sender);
    static QString badTypeText(const QString& type);

    // The relay's answers on the connection.
    enum class RelayReply
    {
        None,
        Accepted,
        Refused,
        Closed
    };
    static RelayReply relayReply(const QByteArray& text);
    static QByteArray relayLoginText(const QString& user, const QString& password,
                                     const QString& key);
    void RelayRead(const QByteArray& data);

    // What ends the program after the administrator disconnected this client (the default
    // quits the application); tests replace it.
    std::function<void()> endProgram;

signals:
    void clientIdArrived(qint32 id);
    void closedByAdministrator();

private:
    void setup(const ClientConnectionSettings& settings);
    template <typename F>
    auto call(F&& f);

    TDM_ClientForm* m_client;
    bool m_useRelay = false;
    bool m_relayRefused = false;
    QString m_relayUser;
    QString m_relayPassword;
    std::atomic<qint32> m_clientId{0};
    mutable QMutex m_queueLock;
    QList<kestrel::TCommBlock> m_queue;
    QTimer m_timer1;
    QTimer m_timer3;
    std::unique_ptr<TLQInvokeRegistry> m_registry;
    std::unique_ptr<TLQInvoker> m_invoker;
    std::unique_ptr<TLQRIO> m_rio;
    // Last: destroyed first, which joins the reader thread before the state above goes.
    std::unique_ptr<TLQTCPClient> m_transport;
};
