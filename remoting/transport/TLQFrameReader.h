#pragma once

#include "LQFrame.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// Cuts frames out of the bytes read from one link. Lines end at LF (a CR right before the LF is
// dropped, other CRs stay); five header lines are skipped whatever they hold; the lines up to a
// line equal to the end marker make one message, joined with CR LF and trimmed. A line or a
// frame beyond its limit puts the reader into the failed state: the link must then be ended
// like a read error, since the rest of the stream can no longer be trusted.
//
// The socket reads straight into the reader's buffer (ReadSpace / Commit) and the lines are
// found where they lie: lines ending in CR LF already are the joined message, so a message is
// only cut out of the buffer, never put together from its lines. A large message takes the
// buffer along with it; a small one is copied out and the buffer serves the next frame.
class TLQFrameReader
{
public:
    // A 10 MiB stored document travels as ~14 MB of base64 on one line; the defaults leave room
    // for several such documents in one data packet.
    static constexpr qsizetype DefaultMaxLineLength = 48 * 1024 * 1024;
    static constexpr qsizetype DefaultMaxFrameSize = 64 * 1024 * 1024;
    // A message from this size on leaves with the buffer it was read into.
    static constexpr qsizetype HandOverBytes = 64 * 1024;

    explicit TLQFrameReader(qsizetype maxLineLength = DefaultMaxLineLength,
                            qsizetype maxFrameSize = DefaultMaxFrameSize);

    // Changes the limits for what is read from now on (a frame already past a lower limit
    // fails with its next bytes).
    void SetLimits(qsizetype maxLineLength, qsizetype maxFrameSize);
    qsizetype MaxFrameSize() const { return m_maxFrameSize; }
    // Part of a frame has arrived and the rest has not.
    bool InFrame() const { return m_end > m_frameStart; }
    // The most bytes ever held for one frame.
    qsizetype PeakBytes() const { return m_peakBytes; }

    // Room for the next read, at least minRoom bytes, at the end of what the buffer holds;
    // room tells how much. The first call makes the buffer.
    char* ReadSpace(qsizetype minRoom, qsizetype& room);
    // got bytes were read into ReadSpace(); false once a limit is passed.
    bool Commit(qsizetype got);
    // Takes the next bytes of the stream from elsewhere (they are copied in).
    bool Feed(const char* data, qsizetype size);
    bool Feed(const QByteArray& data) { return Feed(data.constData(), data.size()); }

    bool HasMessage() const { return !m_messages.isEmpty(); }
    QByteArray TakeMessage() { return m_messages.takeFirst(); }
    bool Failed() const { return !m_error.isEmpty(); }
    QString Error() const { return m_error; }
    // Bytes of the frame being read, as they came.
    qsizetype PendingBytes() const { return m_end - m_frameStart; }

private:
    // Room the buffer gets when it is first made or handed over.
    static constexpr qsizetype InitialBytes = 16 * 1024;
    // A message beyond this size makes the buffer grow at once to the size of the last such
    // message: a window that reads the same wide result again has its buffer in one step.
    static constexpr qsizetype LargeMessageBytes = 1024 * 1024;

    void endMessage(qsizetype markerLine, qsizetype next);
    QByteArray cutMessage(qsizetype begin, qsizetype end, qsizetype next);
    void grow(qsizetype needed);
    bool fail(const QString& error);

    qsizetype m_maxLineLength;
    qsizetype m_maxFrameSize;
    // Always sized to its whole allocation: [0, m_end) holds what was read, the rest is room.
    QByteArray m_buffer;
    qsizetype m_end = 0;
    qsizetype m_frameStart = 0; // where the frame being read begins
    qsizetype m_lineStart = 0;  // where its partial line begins
    qsizetype m_scanned = 0;    // bytes before this were looked at for LF
    qsizetype m_messageStart = 0;
    int m_headersLeft = LQFrame::HeaderLineCount;
    bool m_bareLf = false; // a line of the message ends in LF alone
    qsizetype m_peakBytes = 0;
    qsizetype m_lastLargeMessage = 0;
    QByteArrayList m_messages;
    QString m_error;
};
