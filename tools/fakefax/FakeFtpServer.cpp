/*
 * Serves FTP control connections on a free loopback port, with one thread accepting and one more
 * for each connection. A session reads a command line, answers it, and moves file contents over a
 * data connection that an earlier PASV or EPSV prepared. It keeps no files itself: uploads and
 * lookups go through the two callbacks given to the constructor, which run on the session threads
 * and so may be called concurrently. The accept loop and the reads watch one stop flag.
 */
#include "FakeFtpServer.h"

#include "FakeSocket.h"

#include <sys/socket.h>
#include <unistd.h>

namespace fakefax {

FakeFtpServer::FakeFtpServer(QByteArray user, QByteArray password, Store store, Lookup lookup)
    : m_user(std::move(user)), m_password(std::move(password)), m_store(std::move(store)),
      m_lookup(std::move(lookup))
{
}

FakeFtpServer::~FakeFtpServer()
{
    stop();
}

bool FakeFtpServer::start()
{
    m_listen = listenLoopback(0, &m_port);
    if (m_listen < 0)
        return false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

void FakeFtpServer::stop()
{
    // The flag is never reset, so the destructor may call this again after an explicit stop, but a
    // stopped object cannot serve again.
    if (m_stopping.exchange(true))
        return;
    // Joined first, so that no session can be added while the existing ones are shut down and
    // joined below.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        std::lock_guard lock(m_mutex);
        for (const int s : m_sockets)
            ::shutdown(s, 2);
    }
    for (auto& t : m_sessions)
        t.join();
    for (const int s : m_sockets)
        ::close(s);
    closeSocket(m_listen);
}

QByteArray FakeFtpServer::serverName(const QByteArray& ftpPath)
{
    QByteArray name = ftpPath;
    name.replace('/', '\\');
    // /RecvFax/a.tif has become \RecvFax\a.tif above and loses its leading separator here, so
    // absolute and relative paths name the same file.
    while (name.startsWith('\\'))
        name.remove(0, 1);
    return name;
}

void FakeFtpServer::acceptLoop()
{
    while (!m_stopping.load()) {
        const int s = acceptOne(m_listen, 100, m_stopping);
        // A timeout and a failed accept both come back negative and simply start another round.
        if (s < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_sockets.push_back(s);
        m_sessions.emplace_back([this, s] { serve(s); });
    }
}

void FakeFtpServer::serve(int socket)
{
    auto reply = [socket](const QByteArray& line) {
        const QByteArray out = line + "\r\n";
        writeAll(socket, out.constData(), out.size());
    };
    reply("220 fake fax FTP ready");
    QByteArray user;
    bool loggedIn = false;
    int passive = -1;
    QByteArray line;
    while (readLine(socket, &line, m_stopping)) {
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = (space < 0 ? line : line.left(space)).toUpper();
        // The argument is all that follows the first space, so file names may contain spaces
        // themselves.
        const QByteArray arg = space < 0 ? QByteArray() : line.mid(space + 1);
        if (verb == "USER") {
            user = arg;
            reply("331 Password required");
        } else if (verb == "PASS") {
            loggedIn = user == m_user && arg == m_password;
            reply(loggedIn ? "230 Logged in" : "530 Login incorrect");
        } else if (verb == "QUIT") {
            reply("221 Bye");
            break;
        } else if (!loggedIn) {
            // USER, PASS and QUIT are handled above this test; every command below it needs a
            // login.
            reply("530 Not logged in");
        } else if (verb == "PWD") {
            reply("257 \"/\" is the current directory");
        } else if (verb == "CWD") {
            reply("250 OK");
        } else if (verb == "TYPE") {
            reply("200 Type set");
        } else if (verb == "SYST") {
            reply("215 UNIX Type: L8");
        } else if (verb == "NOOP") {
            reply("200 OK");
        } else if (verb == "REST") {
            reply(arg == "0" ? "350 Restarting at 0" : "501 Only 0");
        } else if (verb == "PASV" || verb == "EPSV") {
            // A repeated PASV or EPSV replaces a listener that no transfer has used yet.
            closeSocket(passive);
            quint16 dataPort = 0;
            passive = listenLoopback(0, &dataPort);
            if (passive < 0) {
                reply("425 No data port");
            } else if (verb == "PASV") {
                // The port goes out as its high and low byte: 40000 is sent as 156,64, since 156 *
                // 256 + 64 = 40000.
                reply("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(dataPort >> 8) +
                      "," + QByteArray::number(dataPort & 0xff) + ")");
            } else {
                reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(dataPort) +
                      "|)");
            }
        } else if (verb == "SIZE") {
            const auto content = m_lookup(serverName(arg));
            reply(content ? "213 " + QByteArray::number(content->size())
                          : QByteArray("550 No such file"));
        } else if (verb == "STOR" || verb == "RETR") {
            std::optional<QByteArray> content;
            // Looked up before the 150 reply, so a missing file is refused without using up the
            // passive listener.
            if (verb == "RETR" && !(content = m_lookup(serverName(arg)))) {
                reply("550 No such file");
                continue;
            }
            if (passive < 0) {
                reply("425 Use PASV first");
                continue;
            }
            reply("150 Opening BINARY mode data connection");
            const int data = acceptOne(passive, 5000, m_stopping);
            // One listener serves one transfer; the -1 makes the next STOR or RETR ask for a new
            // one.
            closeSocket(passive);
            passive = -1;
            if (data < 0) {
                reply("425 No data connection");
                continue;
            }
            if (verb == "RETR") {
                writeAll(data, content->constData(), content->size());
            } else {
                QByteArray received;
                char buffer[8192];
                while (waitReadable(data, 5000, m_stopping)) {
                    const ssize_t n = ::recv(data, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    received.append(buffer, n);
                }
                m_store(serverName(arg), received);
            }
            // For RETR the close is what marks the end of the file, so it comes before the 226.
            closeSocket(data);
            reply("226 Transfer complete");
        } else {
            reply("502 Not implemented");
        }
    }
    // The control socket is only shut down here, because its number stays in m_sockets and stop()
    // closes it after the join. Closing it here would let the system reuse the number, and stop()
    // would then close an unrelated descriptor.
    closeSocket(passive);
    ::shutdown(socket, SHUT_RDWR);
}

} // namespace fakefax
