#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class TLQLink;
class TLQTCPServer;

// A thread of the server's pool: serves one connection from its connect hook through every frame
// to its disconnect hook, then waits a while for the next connection before it ends. Making a
// thread costs far more than waking one (a kernel stack and page tables of its own), and a crowd
// of short-lived connections must not put that cost in front of every newcomer.
class TLQPeerThread : public QThread
{
    Q_OBJECT
public:
    // Starts serving fd (through a link with the server's limits) once started.
    TLQPeerThread(TLQTCPServer* server, int fd);
    ~TLQPeerThread() override;

    // The link of the connection being served; null while the thread waits for one.
    std::shared_ptr<TLQLink> Link() const;
    // The thread has ended (it waited in vain or was told to stop).
    bool Done() const { return m_done.load(); }
    // The connection has ended and the thread is on its way to wait for the next one; it no
    // longer counts against the server's thread cap.
    bool Ending() const { return m_ending.load(); }
    // Hands a new connection to a waiting thread; false when it is not waiting (it has
    // already decided to end, or serves one).
    bool Take(int fd);
    // Makes a waiting thread end; a serving one ends once its connection has.
    void Stop();

protected:
    void run() override;

private:
    std::shared_ptr<TLQLink> makeLink(int fd) const;
    void serve(const std::shared_ptr<TLQLink>& link);
    // Waits for the next connection; null when the thread is to end.
    std::shared_ptr<TLQLink> next();

    TLQTCPServer* m_server;
    mutable QMutex m_lock;
    QWaitCondition m_handed;
    std::shared_ptr<TLQLink> m_link; // under m_lock
    bool m_waiting = false;          // under m_lock
    bool m_stop = false;             // under m_lock
    std::atomic<bool> m_ending{false};
    std::atomic<bool> m_done{false};
};
