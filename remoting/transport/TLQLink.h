#pragma once

#include "TLQFrameReader.h"
#include "TLQPendingCalls.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <atomic>

// One open TCP connection of the remoting protocol, shared by client and server: the socket,
// the write lock that keeps whole frames apart, the calls waiting for their answers and the
// frame reader of the one thread that reads it. Shared through std::shared_ptr so that a thread
// waiting for an answer keeps it alive while the connection is being torn down elsewhere.
class TLQLink
{
public:
    TLQLink(int fd, qsizetype maxLineLength = TLQFrameReader::DefaultMaxLineLength,
            qsizetype maxFrameSize = TLQFrameReader::DefaultMaxFrameSize);
    ~TLQLink();
    TLQLink(const TLQLink&) = delete;
    TLQLink& operator=(const TLQLink&) = delete;

    bool IsOpen() const { return m_open.load(); }
    QString PeerAddress() const { return m_peerAddress; }

    // Ends the link: the socket is shut down (the reader wakes with the end of the stream)
    // and every waiting call fails. Safe from any thread, any number of times.
    void Shutdown();

    // Writes one frame with text in place of kind, GUID and payload.
    void SendText(const QByteArray& text);
    // Writes a request frame under a fresh call GUID and returns the GUID.
    QByteArray SendRequest(const QByteArray& data);
    void SendResponse(const QByteArray& callId, const QByteArray& data);

    // One call to the peer: writes the request and waits (woken by the reader, never polling)
    // for the answer's payload. timeoutMs < 0: no time-out. Throws ELQConnectionError when the
    // link is not open, drops while waiting, or the time-out passes.
    void Call(const QByteArray& request, QByteArray& response, int timeoutMs);

    // Reader thread only: the next message text (see TLQFrameReader). False when the stream
    // ended, a read failed or a limit was passed; the link is shut down then.
    bool ReadMessage(QByteArray& text);
    // Reader thread: files the answer of a waiting call; false when none waits for guid.
    bool FileResponse(const QByteArray& guid, const QByteArray& payload);

    static QString NotConnectedError();
    static QString DroppedError();
    static QString TimeoutError();

private:
    void writeFrame(const QByteArray& text);

    int m_fd;
    QString m_peerAddress;
    std::atomic<bool> m_open{true};
    QMutex m_writeLock;
    TLQPendingCalls m_pending;
    TLQFrameReader m_reader;
    QByteArray m_readBuffer;
};
