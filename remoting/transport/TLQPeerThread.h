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

protected:
    void run() override;

private:
    TLQTCPServer* m_server;
    int m_fd;
    std::atomic<bool> m_done{false};
};
