/*
 * Runs one accepting thread plus a thread for each carried connection, with a blocking socket to
 * the client and another to the server. The accepting thread dials the server for each client it
 * takes and hands both descriptors to a new tunnel, which then owns and closes them. All the
 * threads also poll one eventfd, which is how the destructor stops them.
 */
#pragma once

// Makes a loopback client reach the server from another loopback address (127.0.0.x): it
// listens on 127.0.0.1 and carries each connection on to the server from source, a thread
// per connection, so that the server sees that address as the peer's. Login waits, slot
// shares and logs go by the address.

#include <LQSocket.h>

#include <QHostAddress>

#include <arpa/inet.h>
#include <atomic>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class AddressRelay
{
public:
    AddressRelay(quint16 serverPort, const char* source) : m_serverPort(serverPort)
    {
        ::inet_pton(AF_INET, source, &m_source);
        m_listenFd = LQSocket::Listen(QHostAddress::LocalHost, 0, 64);
        m_port = LQSocket::LocalPort(m_listenFd);
        m_wakeFd = ::eventfd(0, 0);
        // Started last, since the thread at once uses the listening socket, the eventfd and the
        // source address set above.
        m_accepting = std::thread([this] { accept(); });
    }
    ~AddressRelay()
    {
        // Nothing reads the eventfd back, so this single write leaves it readable and wakes the
        // accepting thread and every tunnel.
        const quint64 one = 1;
        [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof(one));
        // Joined before the tunnels: only this thread appends to m_tunnels, so the list can no
        // longer change while the loop walks it.
        m_accepting.join();
        for (std::thread& t : m_tunnels)
            t.join();
        ::close(m_wakeFd);
        LQSocket::Close(m_listenFd);
    }
    AddressRelay(const AddressRelay&) = delete;
    AddressRelay& operator=(const AddressRelay&) = delete;

    // Where the client connects instead of the server.
    quint16 port() const { return m_port; }

private:
    void accept()
    {
        while (true) {
            pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) <= 0 || fds[1].revents)
                return;
            const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            const int server = connectFromSource();
            if (server < 0) {
                ::close(client);
                continue;
            }
            m_tunnels.emplace_back([this, client, server] { carry(client, server); });
        }
    }

    int connectFromSource() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so bind fixes the address alone and the system picks a free port.
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr = m_source;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_serverPort);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) == 0 &&
            ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // Either side ending ends both.
    void carry(int client, int server)
    {
        char buffer[65536];
        while (true) {
            pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            if (::poll(fds, 3, -1) <= 0 || fds[2].revents)
                break;
            // When both sides are ready the client goes first; the server's bytes wait in its
            // socket for a later round.
            const int from = fds[0].revents ? client : server;
            const int to = from == client ? server : client;
            const ssize_t got = ::recv(from, buffer, sizeof(buffer), 0);
            // MSG_NOSIGNAL turns writing to a closed peer into an error return instead of a
            // SIGPIPE that would end the test process.
            if (got <= 0 || ::send(to, buffer, size_t(got), MSG_NOSIGNAL) != got)
                break;
        }
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
        ::close(client);
        ::close(server);
    }

    quint16 m_serverPort;
    in_addr m_source{};
    int m_listenFd = -1;
    int m_wakeFd = -1;
    quint16 m_port = 0;
    std::thread m_accepting;
    std::list<std::thread> m_tunnels;
};
