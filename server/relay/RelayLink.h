#pragma once

#include "RelayFrame.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace kestrel {

// One framed TCP link of the tunnel in pass-through mode: every frame received is handed
// over whole as messageReceived, whatever its kind. Writes are whole frames on the link's
// own thread, so messages never interleave.
class RelayLink : public QObject
{
    Q_OBJECT
public:
    explicit RelayLink(QObject* parent = nullptr);
    // Takes over a socket that a listener accepted.
    RelayLink(QTcpSocket* accepted, QObject* parent);

    void setProxy(const QNetworkProxy& proxy) { m_socket->setProxy(proxy); }
    // Starts connecting; connected() or failed() follows (failed after timeoutMs at most).
    // Text sent meanwhile waits and goes out once the link stands.
    void connectTo(const QString& host, quint16 port, int timeoutMs = 30000);
    // Ends the link after the frames already written.
    void close();
    bool isConnected() const;
    // Sends text as one frame; false (logged) when the link is down.
    bool sendText(const QByteArray& text);

signals:
    void connected();
    void failed(const QString& reason);
    void messageReceived(const QByteArray& text);
    void disconnected();

private:
    void onReadyRead();
    void wire();

    QTcpSocket* m_socket;
    QTimer m_connectTimer;
    RelayFrame::Reader m_reader;
};

} // namespace kestrel
