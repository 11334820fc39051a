#pragma once

#include <QElapsedTimer>
#include <QThread>

class TLQTCPServer;

// Accepts connections on the server's listening socket until told to stop, and ends the
// calls to clients that have waited too long for their answers.
class TLQAcceptThread : public QThread
{
    Q_OBJECT
public:
    TLQAcceptThread(TLQTCPServer* server, int listenFd);
    ~TLQAcceptThread() override;
    // Wakes the thread and makes it end; then wait() for it.
    void Stop();

protected:
    void run() override;

private:
    TLQTCPServer* m_server;
    int m_listenFd;
    int m_wakeFd;
    QElapsedTimer m_sinceExpiry;
};
