#pragma once

#include "TLQFrameReader.h"

#include <QByteArray>
#include <QByteArrayList>

// A bare peer on 127.0.0.1 for driving one side of a link byte by byte: it listens, accepts one
// connection, writes whatever the test gives it and reads frames with the transport's reader.
class TestRawPeer
{
public:
    TestRawPeer();
    ~TestRawPeer();
    quint16 Port() const { return m_port; }
    // Accepts the one connection (waits up to 5 s).
    bool Accept();
    // Connects to a server on 127.0.0.1:port as the client side instead, from the loopback
    // address source (127.0.0.x: a peer at an address of its own).
    bool ConnectTo(quint16 port, const char* source = "127.0.0.1");
    void Send(const QByteArray& bytes);
    // The next message text, or an empty array after 5 s or at the end of the stream.
    QByteArray ReadMessage(int timeoutMs = 5000);
    // True when nothing arrives within timeoutMs and the stream is still open.
    bool Silent(int timeoutMs);
    // True when the peer closed the connection within timeoutMs.
    bool PeerClosed(int timeoutMs = 5000);
    void Close();

    // A whole frame around text, as the transport writes it.
    static QByteArray Frame(const QByteArray& text);

private:
    int m_listenFd = -1;
    int m_fd = -1;
    quint16 m_port = 0;
    TLQFrameReader m_reader;
};
