#pragma once

#include <QThread>

#include <atomic>

class TLQTCPServer;

// The thread of one server connection: connect hook, every frame of the connection, disconnect
// hook.
class TLQPeerThread : public QThread
{
    Q_OBJECT
public:
    TLQPeerThread(TLQTCPServer* server, int fd);
    ~TLQPeerThread() override;
    bool Done() const { return m_done.load(); }
    // The connection has ended and the thread is on its way out; it no longer counts against
    // the server's thread cap.
    bool Ending() const { return m_ending.load(); }

protected:
    void run() override;

private:
    TLQTCPServer* m_server;
    int m_fd;
    std::atomic<bool> m_ending{false};
    std::atomic<bool> m_done{false};
};
