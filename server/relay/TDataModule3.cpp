/*
 * Runs a RelayTunnel on a thread of its own and drives it from a timer on this object's thread.
 * Work on the tunnel is posted through the anchor object, and the caller waits for it; the
 * tunnel's signals come back queued.
 */
#include "TDataModule3.h"

#include "RelayTunnel.h"

namespace kestrel {

// Because the caller blocks, f may capture locals by reference. A call from the tunnel's own
// thread would deadlock.
template <typename F>
void TDataModule3::onTunnelThread(F&& f)
{
    QMetaObject::invokeMethod(m_anchor, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

TDataModule3::TDataModule3(const RelaySettings& settings, quint16 listenerPort, QObject* parent)
    : QObject(parent), m_anchor(new QObject)
{
    m_thread.setObjectName(QStringLiteral("relay tunnel"));
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
    // Made on its own thread, so that its links, sockets and timers all belong there.
    onTunnelThread(
        [this, &settings, listenerPort] { m_tunnel = new RelayTunnel(settings, listenerPort); });
    // Re-emitted on this module's thread.
    connect(m_tunnel, &RelayTunnel::relayStatus, this, &TDataModule3::RelayStatus);
    connect(m_tunnel, &RelayTunnel::sessionOpened, this, &TDataModule3::sessionOpened);
    connect(m_tunnel, &RelayTunnel::sessionClosed, this, &TDataModule3::sessionClosed);

    m_timer1.setInterval(kTimerIntervalMs);
    connect(&m_timer1, &QTimer::timeout, this, &TDataModule3::Timer1Timer);
    m_timer1.start();
}

TDataModule3::~TDataModule3()
{
    m_timer1.stop();
    // Comes before the deletion, which closes the sessions and would otherwise still signal this
    // half-destroyed object.
    disconnect(m_tunnel, nullptr, this, nullptr);
    onTunnelThread([this] {
        delete m_tunnel;
        m_tunnel = nullptr;
    });
    m_thread.quit();
    m_thread.wait();
    // The anchor lives on m_thread, so it is deleted only after that thread has ended.
    delete m_anchor;
}

bool TDataModule3::relayConnected() const
{
    return m_tunnel->relayConnected();
}

QList<QByteArray> TDataModule3::sessionIds() const
{
    return m_tunnel->sessionIds();
}

void TDataModule3::Timer1Timer()
{
    const bool wasActive = m_timer1.isActive();
    m_timer1.stop();
    int status = 0;
    onTunnelThread([this, &status] { status = m_tunnel->tick(); });
    emit RelayStatus(status);
    // A timer stopped by its owner stays stopped after a direct call of this slot.
    if (wasActive)
        m_timer1.start();
}

} // namespace kestrel
