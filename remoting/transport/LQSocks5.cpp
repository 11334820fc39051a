/*
 * Builds the client's SOCKS 5 messages as byte arrays and exchanges them over a connected
 * descriptor in a fixed order: greeting, method choice, password exchange if the proxy asks for
 * it, then CONNECT and its reply. The message builders touch no socket; Handshake does the sending
 * and receiving and reads exactly the bytes each reply calls for, so it takes nothing of the
 * tunnel's own data. A refusal surfaces as ELQConnectionError, and Handshake itself does not close
 * the descriptor.
 */
#include "LQSocks5.h"

#include "ELQError.h"
#include "LQSocket.h"

#include <QHostAddress>

namespace LQSocks5 {

namespace {
constexpr char Version = 0x05;
constexpr quint8 MethodNone = 0x00;
constexpr quint8 MethodPassword = 0x02;
constexpr quint8 MethodRefused = 0xFF;

// High byte first, as network order demands: port 1080 (0x0438) goes out as 04 38.
void appendPort(QByteArray& out, quint16 port)
{
    out.append(char(port >> 8));
    out.append(char(port & 0xFF));
}

QByteArray receive(int fd, qsizetype size, int timeoutMs)
{
    QByteArray bytes(size, Qt::Uninitialized);
    LQSocket::ReceiveExact(fd, bytes.data(), size, timeoutMs);
    return bytes;
}
} // namespace

QByteArray Greeting(bool withCredentials)
{
    QByteArray out;
    out.append(Version);
    if (withCredentials) {
        out.append(char(2));
        out.append(char(MethodNone));
        out.append(char(MethodPassword));
    } else {
        out.append(char(1));
        out.append(char(MethodNone));
    }
    return out;
}

QByteArray AuthRequest(const QString& userName, const QString& password)
{
    const QByteArray user = userName.toUtf8();
    const QByteArray pass = password.toUtf8();
    // Each length must fit the one byte in front of its text, so UTF-8 bytes count here, not
    // characters: 100 Chinese characters of three bytes each make 300 and are refused.
    if (user.size() > 255 || pass.size() > 255)
        throw ELQConnectionError(QStringLiteral("代理用户名或密码太长!"));
    QByteArray out;
    // The password exchange has a version number of its own, 1, not the 5 that opens the other
    // messages.
    out.append(char(0x01));
    out.append(char(user.size()));
    out.append(user);
    out.append(char(pass.size()));
    out.append(pass);
    return out;
}

QByteArray ConnectRequest(const QString& host, quint16 port)
{
    QByteArray out;
    out.append(Version);
    out.append(char(0x01)); // CONNECT
    out.append(char(0x00));
    QHostAddress literal;
    // Only literals are turned into raw addresses here; any other text goes to the proxy as a
    // name, so the proxy resolves it and no local lookup takes place.
    if (literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv4Protocol) {
        out.append(char(0x01));
        const quint32 v4 = literal.toIPv4Address();
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v4 >> shift) & 0xFF));
    } else if (literal.setAddress(host) && literal.protocol() == QAbstractSocket::IPv6Protocol) {
        out.append(char(0x04));
        const Q_IPV6ADDR v6 = literal.toIPv6Address();
        out.append(reinterpret_cast<const char*>(v6.c), 16);
    } else {
        const QByteArray name = host.toUtf8();
        if (name.isEmpty() || name.size() > 255)
            throw ELQConnectionError(QStringLiteral("无效的服务器地址: %1").arg(host));
        out.append(char(0x03));
        out.append(char(name.size()));
        out.append(name);
    }
    appendPort(out, port);
    return out;
}

QString ReplyText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("succeeded");
    case 0x01:
        return QStringLiteral("general SOCKS server failure");
    case 0x02:
        return QStringLiteral("connection not allowed by ruleset");
    case 0x03:
        return QStringLiteral("network unreachable");
    case 0x04:
        return QStringLiteral("host unreachable");
    case 0x05:
        return QStringLiteral("connection refused");
    case 0x06:
        return QStringLiteral("TTL expired");
    case 0x07:
        return QStringLiteral("command not supported");
    case 0x08:
        return QStringLiteral("address type not supported");
    default:
        return QStringLiteral("unknown SOCKS reply %1").arg(code);
    }
}

void Handshake(int fd, const QString& host, quint16 port, const QString& userName,
               const QString& password, int timeoutMs)
{
    // The user name alone decides: a password given without one is not offered.
    const bool withCredentials = !userName.isEmpty();
    QByteArray out = Greeting(withCredentials);
    LQSocket::SendAll(fd, out.constData(), out.size());
    const QByteArray choice = receive(fd, 2, timeoutMs);
    if (choice.at(0) != Version)
        throw ELQConnectionError(QStringLiteral("代理服务器不是 SOCKS 5 服务器!"));
    const auto method = quint8(choice.at(1));
    // The password method counts only if the greeting offered it; a proxy that picks it unasked
    // ends in the refusal below.
    if (method == MethodPassword && withCredentials) {
        out = AuthRequest(userName, password);
        LQSocket::SendAll(fd, out.constData(), out.size());
        const QByteArray status = receive(fd, 2, timeoutMs);
        if (status.at(1) != 0)
            throw ELQConnectionError(QStringLiteral("代理服务器拒绝了用户名或密码!"));
    } else if (method == MethodRefused || method != MethodNone) {
        throw ELQConnectionError(QStringLiteral("代理服务器不接受所提供的认证方式!"));
    }
    out = ConnectRequest(host, port);
    LQSocket::SendAll(fd, out.constData(), out.size());
    const QByteArray head = receive(fd, 4, timeoutMs);
    if (head.at(0) != Version)
        throw ELQConnectionError(QStringLiteral("代理服务器不是 SOCKS 5 服务器!"));
    if (head.at(1) != 0)
        throw ELQConnectionError(
            QStringLiteral("代理服务器无法连接: %1").arg(ReplyText(quint8(head.at(1)))));
    qsizetype addressLength = 0;
    switch (head.at(3)) {
    case 0x01:
        addressLength = 4;
        break;
    case 0x04:
        addressLength = 16;
        break;
    case 0x03:
        // A domain name brings its own length byte, read as unsigned so that a length of 200 does
        // not turn negative.
        addressLength = quint8(receive(fd, 1, timeoutMs).at(0));
        break;
    default:
        throw ELQConnectionError(ReplyText(0x08));
    }
    // The bound address and its two port bytes are read and dropped, 4 + 2 = 6 for IPv4. Left on
    // the socket, they would pass for the first bytes of the tunnel.
    receive(fd, addressLength + 2, timeoutMs);
}

} // namespace LQSocks5
