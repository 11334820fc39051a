#pragma once

#include "FakeRelayServer.h"

#include <QThread>

namespace kestrel {

// The fake relay on a thread of its own, as the real relay is a process of its own: a test
// whose main thread waits for an answer (a client's call, the server calling a client)
// still has its messages relayed meanwhile. Listens on 127.0.0.1 only.
class FakeRelayThread
{
public:
    FakeRelayThread(const QString& user, const QString& password);
    ~FakeRelayThread();
    FakeRelayThread(const FakeRelayThread&) = delete;
    FakeRelayThread& operator=(const FakeRelayThread&) = delete;

    // Listens on a free port (0 when that failed).
    quint16 port() const { return m_port; }
    // The relay itself, for queued connections to its signals; its state is read with the
    // functions below.
    FakeRelayServer* relay() const { return m_relay; }
    bool serverLoggedIn() const;
    QList<QByteArray> sessions() const;
    // Cuts the server's link as a network failure would; the relay tells its clients.
    void dropServerLink();

private:
    template <typename F>
    void onRelayThread(F&& f) const;

    QThread m_thread;
    QObject* m_anchor;
    FakeRelayServer* m_relay = nullptr;
    quint16 m_port = 0;
};

} // namespace kestrel
