// The fake's FTP file channel: just what a passive binary client needs (USER, PASS, PWD, CWD,
// TYPE, PASV, EPSV, SIZE, STOR, RETR, QUIT and a few courtesies).
#pragma once

#include <QByteArray>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace fakefax {

class FakeFtpServer
{
public:
    using Store = std::function<void(const QByteArray& name, const QByteArray& content)>;
    using Lookup = std::function<std::optional<QByteArray>(const QByteArray& name)>;

    FakeFtpServer(QByteArray user, QByteArray password, Store store, Lookup lookup);
    ~FakeFtpServer();

    bool start();
    void stop();
    quint16 port() const { return m_port; }
    // The name as the fax server keeps it: folders separated by '\', no leading separator.
    static QByteArray serverName(const QByteArray& ftpPath);

private:
    void acceptLoop();
    void serve(int socket);

    QByteArray m_user;
    QByteArray m_password;
    Store m_store;
    Lookup m_lookup;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::thread> m_sessions;
    std::vector<int> m_sockets;
};

} // namespace fakefax
