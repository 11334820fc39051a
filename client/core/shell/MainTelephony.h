#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QUdpSocket;
class QWidget;
class TDM_ClientForm;
class TsuiMSNPopForm;

namespace kestrel::telephony {
struct TelCallRecord;
}

// The main window's share of telephony: the listener of the server's call notices and
// answers (UDPServer), the incoming-call notice and its click, do-not-disturb, and the
// events of the recording client. Everything runs on the main thread: a datagram is handled
// completely before the next one.
//
// Only datagrams from the application server are handled (the address of "服务器", or of
// the data connection's peer when the program tells it); anything else is dropped and
// logged, so that nobody else on the network can pop notices or open editors.
class TMainTelephony : public QObject
{
    Q_OBJECT

public:
    explicit TMainTelephony(QWidget* mainWindow);
    ~TMainTelephony() override;

    // The main window's status panel 3.
    void setStatusSink(std::function<void(const QString&)> sink) { m_status = std::move(sink); }
    // How recording addresses are opened (the desktop's handler; tests record them).
    static inline std::function<bool(const QUrl&)> openUrl;

    // Called at the main window's show (and after a re-login): the listener runs exactly
    // when telephony is on; the recording client logs in when "使用录音" is "1".
    void ApplyFeatureSwitches(TDM_ClientForm* client);
    // Before the data layer goes (re-login, exit): unbinds and forgets it.
    void Stop();

    bool isListening() const;
    quint16 listenPort() const;
    // The addresses datagrams are taken from.
    QList<QHostAddress> serverAddresses() const { return m_serverAddresses; }

    // One datagram from sender (the listener's handler).
    void UDPServerUDPRead(const QByteArray& datagram, const QHostAddress& sender);
    // One datagram that passed the sender check.
    void HandleDatagram(const QByteArray& datagram);

    TsuiMSNPopForm* suiMSNPopForm1 = nullptr;
    bool ClosedByClick = false;
    bool IgnoreNextClick = false;
    void suiMSNPopForm1Click();
    void suiMSNPopForm1Close();

    // "免打扰关" and "免打扰开".
    void ToolButton11Click();
    void ToolButton12Click();

    void ActiveRecordClient1Connect();
    void ActiveRecordClient1onclose();
    void ActiveRecordClient1onSQLResult(const QString& result);

private:
    void startListener();
    void stopListener();
    void readPending();
    void showCallNotice(int type, const kestrel::telephony::TelCallRecord& record);
    QString callerName(int type, const kestrel::telephony::TelCallRecord& record);
    QString areaText(const QString& phone) const;
    void connectRecordClient();
    void status(const QString& text);

    QWidget* m_window;
    TDM_ClientForm* m_client = nullptr;
    QUdpSocket* m_udpServer = nullptr;
    QList<QHostAddress> m_serverAddresses;
    QPointer<QObject> m_recordClient;
    std::function<void(const QString&)> m_status;
};
