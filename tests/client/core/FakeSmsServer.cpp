/*
 * Accepts loopback connections, collects each socket's bytes until a whole HTTP request is there,
 * then records it and sends a scripted reply. Everything is driven by Qt signals, so an event loop
 * must run while a client waits. Each connection serves one request and is then closed.
 */
#include "FakeSmsServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

QString FakeSmsServer::Request::field(const QString& name) const
{
    for (const auto& entry : fields) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return QString();
}

QStringList FakeSmsServer::Request::fieldNames() const
{
    QStringList names;
    for (const auto& entry : fields) {
        names << entry.first;
    }
    return names;
}

FakeSmsServer::FakeSmsServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            // Accepted sockets are children of the server, so without this they would pile up
            // until it is destroyed.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool FakeSmsServer::start()
{
    // Port 0 lets the system choose, so port() and baseUrl() are useful only after this succeeds.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeSmsServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeSmsServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/sms/").arg(port()));
}

void FakeSmsServer::serve(QTcpSocket* socket)
{
    // Everything read so far lives on the socket until the request is whole.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    // A blank line ends the headers; until it arrives, the next readyRead tries again with the
    // longer buffer.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    Request request;
    qsizetype length = 0;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            length = value.toLongLong();
        } else if (name == "content-type") {
            request.contentType = value;
        }
    }
    // The 4 is the blank-line separator: headers ending at 120 with a 30-byte body need 154 bytes.
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    for (const QByteArray& pair : request.body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        request.fields.append({QUrl::fromPercentEncoding(pair.left(eq)),
                               QUrl::fromPercentEncoding(pair.mid(eq + 1))});
    }
    requests.append(request);
    const QByteArray reply = replies.isEmpty() ? QByteArray("1") : replies.takeFirst();
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                  "Content-Length: " +
                  QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
    socket->disconnectFromHost();
    // With goneAfter 2, the second post is still answered before listening stops; -1 keeps the
    // server open. Once closed, port() gives 0, so take the address beforehand.
    if (goneAfter >= 0 && requests.size() >= goneAfter)
        m_server->close();
}
