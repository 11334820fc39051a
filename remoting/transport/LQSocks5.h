#pragma once

#include <QByteArray>
#include <QString>

// SOCKS 5 (RFC 1928) with user-name/password authentication (RFC 1929), client side: the
// messages as pure functions and the handshake over a connected descriptor.
namespace LQSocks5 {

// Offers "no authentication" and, when a user name is given, "user name/password".
QByteArray Greeting(bool withCredentials);
// Throws ELQConnectionError when a part is longer than 255 bytes.
QByteArray AuthRequest(const QString& userName, const QString& password);
// CONNECT to an IPv4/IPv6 literal or, for any other text, to a domain name.
QByteArray ConnectRequest(const QString& host, quint16 port);
// Text for a reply code of the CONNECT answer.
QString ReplyText(quint8 code);

// Runs greeting, authentication and CONNECT on fd (already connected to the proxy) within
// timeoutMs (< 0: no limit); afterwards fd carries the tunnel. Throws ELQConnectionError.
void Handshake(int fd, const QString& host, quint16 port, const QString& userName,
               const QString& password, int timeoutMs);

} // namespace LQSocks5
