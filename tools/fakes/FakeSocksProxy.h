#pragma once

#include <QMutex>
#include <QString>

#include <atomic>
#include <thread>

// A SOCKS proxy on 127.0.0.1 for the tests, speaking versions 4, 4A and 5 on one port. It
// only CONNECTs to 127.0.0.1 (4A and 5 may name it "localhost"), then relays bytes both
// ways. With a user set, version 5 demands user name/password authentication with exactly
// that pair and versions 4 and 4A demand that user id. One tunnel at a time.
class FakeSocksProxy
{
public:
    FakeSocksProxy(const QString& user = QString(), const QString& password = QString());
    ~FakeSocksProxy();

    quint16 port() const { return m_port; }
    int tunnels() const { return m_tunnels.load(); }
    int refusals() const { return m_refusals.load(); }
    // How the last tunnel was asked for: 4, 5, or 0x4A for 4A (a host name after the user id).
    int lastVersion() const { return m_lastVersion.load(); }
    QString lastUserId() const;

private:
    void run();
    void serve(int client);
    bool serveVersion4(int client, bool& named, QString& host, quint16& port);
    bool serveVersion5(int client, QString& host, quint16& port);
    void relay(int client, int target);

    QString m_user;
    QString m_password;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    quint16 m_port = 0;
    std::atomic<int> m_tunnels{0};
    std::atomic<int> m_refusals{0};
    std::atomic<int> m_lastVersion{0};
    mutable QMutex m_mutex;
    QString m_lastUserId;
    std::thread m_thread;
};
