#pragma once

#include <QThread>

#include <atomic>
#include <memory>

class TLQLink;
class TLQTCPServer;

// The thread of one server connection: connect hook, every frame of the connection, disconnect
// hook.
class TLQPeerThread : public QThread
{
    Q_OBJECT
public:
    // Takes over fd through a link with the server's limits.
    TLQPeerThread(TLQTCPServer* server, int fd);
    ~TLQPeerThread() override;
    const std::shared_ptr<TLQLink>& Link() const { return m_link; }
    bool Done() const { return m_done.load(); }
    // The connection has ended and the thread is on its way out; it no longer counts against
    // the server's thread cap.
    bool Ending() const { return m_ending.load(); }

protected:
    void run() override;

private:
    TLQTCPServer* m_server;
    std::shared_ptr<TLQLink> m_link;
    std::atomic<bool> m_ending{false};
    std::atomic<bool> m_done{false};
};
