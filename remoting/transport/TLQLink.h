#pragma once

#include "TLQFrameReader.h"
#include "TLQOutgoingText.h"
#include "TLQPendingCalls.h"

#include <QByteArray>
#include <QDeadlineTimer>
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
    // The place of the link in the order its side made or accepted them (0: not counted).
    quint64 Serial() const { return m_serial; }
    void SetSerial(quint64 serial) { m_serial = serial; }
    QString PeerAddress() const { return m_peerAddress; }

    // A frame that has begun must go on arriving: a gap longer than this ends the link
    // (< 0: no limit).
    void SetReadTimeout(int ms) { m_readTimeoutMs = ms; }
    // A peer that has sent no byte this long after the link was made is ended (< 0: never).
    // Set before the first read.
    void SetFirstByteTimeout(int ms);
    // Until Promote(), frames are held to maxFrameSize, and the link ends when loginTimeoutMs
    // pass (< 0: never). Set before the first read.
    void StartAnonymous(qsizetype maxFrameSize, int loginTimeoutMs);
    // Lifts the limits of StartAnonymous; true the first time only. Reader thread.
    bool Promote();
    bool IsAnonymous() const { return m_anonymous.load(); }
    // Reader thread, after the last read: frees the read buffers at once.
    void DropReadBuffers();
    // The most bytes the reader ever held for one frame.
    qsizetype PeakReadBytes() const { return m_reader.PeakBytes(); }

    // Ends the link: the socket is shut down (the reader wakes with the end of the stream)
    // and every waiting call fails. Safe from any thread, any number of times.
    void Shutdown();

    // Writes one frame with text in place of kind, GUID and payload.
    void SendText(const QByteArray& text);
    // Writes a request frame under a fresh call GUID and returns the GUID.
    QByteArray SendRequest(const QByteArray& data);
    void SendResponse(const QByteArray& callId, const QByteArray& data);
    void SendResponse(const QByteArray& callId, const TLQOutgoingText& data);

    // One call to the peer: writes the request and waits (woken by the reader, never polling)
    // for the answer's payload. timeoutMs < 0: no time-out. Throws ELQConnectionError when the
    // link is not open, drops while waiting, or the time-out passes.
    void Call(const QByteArray& request, QByteArray& response, int timeoutMs);
    // The same with the request in pieces, written to the socket as it is encoded.
    void Call(const TLQOutgoingText& request, QByteArray& response, int timeoutMs);
    // The same call without a waiting thread: writes the request and returns; completion runs
    // later with the answer, or Closed/TimedOut (the time-out is noticed by ExpireCalls()).
    // A request that cannot be written completes as Closed at once.
    void CallAsync(const QByteArray& request, int timeoutMs,
                   TLQPendingCalls::Completion completion);
    // Completes the asynchronous calls whose time is up.
    void ExpireCalls() { m_pending.Expire(); }

    // Reader thread only: the next message text (see TLQFrameReader). False when the stream
    // ended, a read failed or a limit was passed; the link is shut down then.
    bool ReadMessage(QByteArray& text);
    // Reader thread: files the answer of a waiting call; false when none waits for guid.
    bool FileResponse(const QByteArray& guid, QByteArray payload);

    static QString NotConnectedError();
    static QString DroppedError();
    static QString TimeoutError();

private:
    void writeFrame(const TLQOutgoingText& text);
    static TLQOutgoingText message(const char* kind, const QByteArray& guid);
    // Waits until the socket can be read; false when a time limit passed first (the link is
    // ended then).
    bool waitReadable();

    int m_fd;
    QString m_peerAddress;
    quint64 m_serial = 0;
    std::atomic<bool> m_open{true};
    QMutex m_writeLock;
    QByteArray m_writeStage; // under m_writeLock
    TLQPendingCalls m_pending;
    TLQFrameReader m_reader;
    qsizetype m_fullLineLength;
    qsizetype m_fullFrameSize;
    int m_readTimeoutMs = -1;
    QDeadlineTimer m_firstByteDeadline{QDeadlineTimer::Forever};
    std::atomic<bool> m_anonymous{false};
    QDeadlineTimer m_loginDeadline{QDeadlineTimer::Forever};
};
