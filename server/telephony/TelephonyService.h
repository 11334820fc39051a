#pragma once

#include "CallerLookup.h"
#include "ChannelTable.h"
#include "ITelephonyHost.h"
#include "TelephonyDatagram.h"
#include "TelephonySettings.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>

#include <memory>
#include <optional>

class CTISrv;
class MemoryPropertyStore;
class QTimer;
class QUdpSocket;

namespace kestrel::telephony {

// The server's telephony: hosts the switch control, keeps the channel table, notices
// incoming calls to the user at the ringing extension, logs every call in Cust_Tel_Record
// and runs the UDP command service of the clients. Lives on the main thread.
class TelephonyService : public QObject
{
    Q_OBJECT

public:
    TelephonyService(ITelephonyHost* host, TelephonySettings settings, QObject* parent = nullptr);
    ~TelephonyService() override;

    // Binds the command service (always) and, when telephony is on, logs in to the switch.
    // False when the command port cannot be bound (the switch login still runs).
    bool start();
    // Logs out of the switch.
    void stop();

    bool telephonyOn() const { return m_settings.enabled; }
    bool switchLoggedIn() const { return m_loggedIn; }
    const ChannelTable& channels() const { return m_channels; }
    CTISrv* control() const { return m_cti; }
    quint16 commandPort() const;

    // The command service's rule: the connection logged in from this address at this
    // extension, if any.
    static std::optional<TelephonyClient> clientAt(const QList<TelephonyClient>& clients,
                                                   const QHostAddress& sender,
                                                   const QString& extension);
    static bool isClientAddress(const QList<TelephonyClient>& clients, const QHostAddress& sender);

    // Handles one command datagram from sender (public for the UDP socket and for tests).
    void handleCommand(const QByteArray& datagram, const QHostAddress& sender);

signals:
    // After every handled switch event (tests wait on it).
    void lineEventHandled(qint16 lineId);

private:
    void connectControl();
    void loginSwitch();
    void onOtherLine(qint16 id, qint16 userType, qint16 dstID, qint16 dstUserType, qint16 dstStatu,
                     quint8 srvCls, const QString& dstPhone, const QString& dstUserName,
                     qint16 mixData);
    void onCalledRing(qint16 id, qint16 userType, qint16 assID, qint16 assUserType,
                      const QString& assPhone);
    void onPhoneDisplay(qint16 id, const QString& assPhone);
    void onBusyPrompt(qint16 id, qint16 assID, const QString& assPhone);
    void onConnected(qint16 id, qint16 userType, qint16 ioFlag, qint16 assID, qint16 assUserType,
                     const QString& assPhone);
    void onIdle(qint16 id, qint16 userType, qint16 assID, qint16 assUserType,
                const QString& assPhone);
    void onDial(qint16 id, qint16 userType, qint16 assID, qint16 assUserType,
                const QString& assPhone);
    void setState(qint16 id, qint16 userType, qint16 assID, qint16 assUserType,
                  const QString& assPhone, quint8 state);

    bool findCaller(const QString& number);
    void setCallOwnerFromLine(qint16 lineId);
    void notifyIncomingCall(const QString& number);
    bool addCallRecord(const QString& type, const QString& number, const QString& situation);
    void updateCallDuration(qint16 lineId);
    void hangUpLater(qint16 lineId);

    qint32 dialForClient(const TelCallRecord& record);
    qint32 transferForClient(const TelCallRecord& record);
    qint32 setNoDisturbForClient(const TelCallRecord& record, bool on);
    void reply(const QHostAddress& to, const QByteArray& datagram);
    void logLine(const QString& text);
    void sendNotice(const QHostAddress& to, const QByteArray& datagram);

    ITelephonyHost* m_host;
    TelephonySettings m_settings;
    std::unique_ptr<MemoryPropertyStore> m_store;
    CTISrv* m_cti = nullptr;
    QUdpSocket* m_command = nullptr;
    QUdpSocket* m_sender = nullptr;
    bool m_loggedIn = false;
    ChannelTable m_channels;
    QHash<qint16, QTimer*> m_hangUpTimers;

    // The current call of the event being handled.
    CallerInfo m_caller;
    QString m_currentExtension;
};

} // namespace kestrel::telephony
