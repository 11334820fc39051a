#pragma once

#include "LQFrame.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// Cuts frames out of the bytes read from one link. Lines end at LF (a CR right before the LF is
// dropped, other CRs stay); five header lines are skipped whatever they hold; the lines up to a
// line equal to the end marker make one message, joined with CR LF and trimmed. The message is
// put together as its bytes arrive, so a frame of megabytes is held once, never as lines and
// again joined. A line or a frame beyond its limit puts the reader into the failed state: the
// link must then be ended like a read error, since the rest of the stream can no longer be
// trusted.
class TLQFrameReader
{
public:
    // A 10 MiB stored document travels as ~14 MB of base64 on one line; the defaults leave room
    // for several such documents in one data packet.
    static constexpr qsizetype DefaultMaxLineLength = 48 * 1024 * 1024;
    static constexpr qsizetype DefaultMaxFrameSize = 64 * 1024 * 1024;
    // A message beyond this size is given room for the largest frame (see makeRoom).
    static constexpr qsizetype LargeMessageBytes = 1024 * 1024;

    explicit TLQFrameReader(qsizetype maxLineLength = DefaultMaxLineLength,
                            qsizetype maxFrameSize = DefaultMaxFrameSize);

    // Changes the limits for what is read from now on (a frame already past a lower limit
    // fails with its next bytes).
    void SetLimits(qsizetype maxLineLength, qsizetype maxFrameSize);
    qsizetype MaxFrameSize() const { return m_maxFrameSize; }
    // Part of a frame has arrived and the rest has not.
    bool InFrame() const { return m_headersLeft != LQFrame::HeaderLineCount || m_lineBytes > 0; }
    // The most bytes ever held for one frame.
    qsizetype PeakBytes() const { return m_peakBytes; }

    // Takes the next bytes of the stream; returns false once a limit is passed.
    bool Feed(const char* data, qsizetype size);
    bool Feed(const QByteArray& data) { return Feed(data.constData(), data.size()); }

    bool HasMessage() const { return !m_messages.isEmpty(); }
    QByteArray TakeMessage() { return m_messages.takeFirst(); }
    bool Failed() const { return !m_error.isEmpty(); }
    QString Error() const { return m_error; }
    // Bytes of the frame being read (complete lines and the partial line) as they came.
    qsizetype PendingBytes() const { return m_frameBytes + m_lineBytes; }

private:
    bool takePart(const char* data, qsizetype size);
    void makeRoom(qsizetype size);
    bool endLine();
    void endMessage();
    bool fail(const QString& error);

    qsizetype m_maxLineLength;
    qsizetype m_maxFrameSize;
    int m_headersLeft = LQFrame::HeaderLineCount;
    qsizetype m_lineBytes = 0;   // bytes of the partial line as they came
    bool m_lineEndsInCr = false; // its last byte is a CR (dropped if the LF follows)
    qsizetype m_frameBytes = 0;  // bytes of the complete lines of the frame being read
    qsizetype m_peakBytes = 0;
    QByteArray m_message;      // the message so far: its complete lines, each with CR LF,
                               // then the partial line
    qsizetype m_lineStart = 0; // where the partial line begins in m_message
    QByteArrayList m_messages;
    QString m_error;
};
