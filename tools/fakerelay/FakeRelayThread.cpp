/*
 * Keeps a relay on a thread of its own. The functions here reach it through onRelayThread, which
 * posts the work to m_anchor and blocks until it has run, so lambdas may capture the caller's
 * locals; calling it from the relay thread would deadlock.
 */
#include "FakeRelayThread.h"

namespace kestrel {

template <typename F>
void FakeRelayThread::onRelayThread(F&& f) const
{
    QMetaObject::invokeMethod(m_anchor, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

FakeRelayThread::FakeRelayThread(const QString& user, const QString& password)
    : m_anchor(new QObject)
{
    m_thread.setObjectName(QStringLiteral("fake relay"));
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
    onRelayThread([&] {
        m_relay = new FakeRelayServer;
        m_relay->setAccount(user, password);
        if (m_relay->listen())
            m_port = m_relay->port();
    });
}

FakeRelayThread::~FakeRelayThread()
{
    // The relay is deleted on the thread its sockets belong to, before quit ends the loop that
    // runs this call.
    onRelayThread([this] {
        delete m_relay;
        m_relay = nullptr;
    });
    m_thread.quit();
    m_thread.wait();
    delete m_anchor;
}

bool FakeRelayThread::serverLoggedIn() const
{
    bool in = false;
    onRelayThread([&] { in = m_relay->serverLoggedIn(); });
    return in;
}

QList<QByteArray> FakeRelayThread::sessions() const
{
    QList<QByteArray> ids;
    onRelayThread([&] { ids = m_relay->sessions(); });
    return ids;
}

void FakeRelayThread::dropServerLink()
{
    onRelayThread([this] { m_relay->dropServerLink(); });
}

} // namespace kestrel
