#pragma once

#include <QString>

#include <atomic>
#include <thread>

// A small SOCKS 5 proxy on 127.0.0.1 that demands user name/password authentication, accepts
// only the given pair and only CONNECTs to 127.0.0.1, then relays bytes both ways. One tunnel at
// a time is enough for the tests.
class TestSocks5Proxy
{
public:
    TestSocks5Proxy(const QString& userName, const QString& password);
    ~TestSocks5Proxy();
    quint16 Port() const { return m_port; }
    int TunnelsOpened() const { return m_tunnels.load(); }
    int Refusals() const { return m_refusals.load(); }

private:
    void run();
    void serve(int client);

    QString m_userName;
    QString m_password;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    quint16 m_port = 0;
    std::atomic<int> m_tunnels{0};
    std::atomic<int> m_refusals{0};
    std::thread m_thread;
};
