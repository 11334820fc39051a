/*
 * Carries framed texts over one TCP socket, whether opened here or accepted by a listener. Both
 * constructors call wire(), which turns socket events into the link's signals. Incoming bytes go
 * through the frame reader and leave as one signal per message. The running connect timer doubles
 * as the mark of an attempt in progress, which keeps failed() to the connecting phase.
 */
#include "RelayLink.h"

#include "RelayLog.h"

namespace kestrel {

RelayLink::RelayLink(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    m_socket->setProxy(QNetworkProxy::NoProxy);
    wire();
}

RelayLink::RelayLink(QTcpSocket* accepted, QObject* parent) : QObject(parent), m_socket(accepted)
{
    m_socket->setParent(this);
    wire();
    // Bytes that arrived before the wiring may raise no further readyRead, so the read is asked
    // for here. It is queued so that the creator can connect to messageReceived first.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &RelayLink::onReadyRead, Qt::QueuedConnection);
}

void RelayLink::wire()
{
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // The single-shot timer is no longer active here, so an error raised by the abort cannot
        // emit failed() a second time.
        m_socket->abort();
        emit failed(QStringLiteral("connection timed out"));
    });
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_connectTimer.stop();
        emit connected();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_connectTimer.isActive()) {
            m_connectTimer.stop();
            emit failed(m_socket->errorString());
        }
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &RelayLink::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &RelayLink::disconnected);
}

void RelayLink::connectTo(const QString& host, quint16 port, int timeoutMs)
{
    // A half-read frame from the previous connection must not run into the new stream.
    m_reader = RelayFrame::Reader();
    m_socket->abort();
    m_connectTimer.start(timeoutMs);
    m_socket->connectToHost(host, port);
}

void RelayLink::close()
{
    m_connectTimer.stop();
    // What was sent last (a refusal, say) still goes out before the link ends.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
    else
        m_socket->abort();
}

bool RelayLink::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool RelayLink::sendText(const QByteArray& text)
{
    // During lookup and connecting the socket buffers the write. A closing socket is refused like
    // an unconnected one.
    const auto state = m_socket->state();
    if (state != QAbstractSocket::ConnectedState && state != QAbstractSocket::ConnectingState &&
        state != QAbstractSocket::HostLookupState) {
        qCWarning(lcRelay) << "send without connection dropped";
        return false;
    }
    m_socket->write(RelayFrame::Compose(text));
    return true;
}

void RelayLink::onReadyRead()
{
    if (!m_reader.feed(m_socket->readAll())) {
        qCWarning(lcRelay) << "oversized frame: link dropped";
        m_socket->abort();
        return;
    }
    while (m_reader.hasMessage())
        emit messageReceived(m_reader.takeMessage());
}

} // namespace kestrel
