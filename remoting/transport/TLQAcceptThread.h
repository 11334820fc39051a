#pragma once

#include <QThread>

class TLQTCPServer;

// Accepts connections on the server's listening socket until told to stop.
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
};
