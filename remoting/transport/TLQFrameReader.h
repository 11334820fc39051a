#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// Cuts frames out of the bytes read from one link. Lines end at LF (a CR right before the LF is
// dropped, other CRs stay); five header lines are skipped whatever they hold; the lines up to a
// line equal to the end marker make one message, joined with CR LF and trimmed. A line or a frame
// beyond its limit puts the reader into the failed state: the link must then be ended like a read
// error, since the rest of the stream can no longer be trusted.
class TLQFrameReader
{
public:
    // A 10 MiB stored document travels as ~14 MB of base64 on one line; the defaults leave room
    // for several such documents in one data packet.
    static constexpr qsizetype DefaultMaxLineLength = 48 * 1024 * 1024;
    static constexpr qsizetype DefaultMaxFrameSize = 64 * 1024 * 1024;

    explicit TLQFrameReader(qsizetype maxLineLength = DefaultMaxLineLength,
                            qsizetype maxFrameSize = DefaultMaxFrameSize);

    // Changes the limits for what is read from now on (a frame already past a lower limit
    // fails with its next bytes).
    void SetLimits(qsizetype maxLineLength, qsizetype maxFrameSize);
    qsizetype MaxFrameSize() const { return m_maxFrameSize; }
    // Part of a frame has arrived and the rest has not.
    bool InFrame() const
    {
        return m_headersLeft != 5 || !m_lines.isEmpty() || m_buffer.size() > m_consumed;
    }
    // The most bytes ever held at once.
    qsizetype PeakBytes() const { return m_peakBytes; }

    // Takes the next bytes of the stream; returns false once a limit is passed.
    bool Feed(const char* data, qsizetype size);
    bool Feed(const QByteArray& data) { return Feed(data.constData(), data.size()); }

    bool HasMessage() const { return !m_messages.isEmpty(); }
    QByteArray TakeMessage() { return m_messages.takeFirst(); }
    bool Failed() const { return !m_error.isEmpty(); }
    QString Error() const { return m_error; }
    // Bytes held for the frame being read (complete lines and the partial line).
    qsizetype PendingBytes() const { return m_frameBytes + (m_buffer.size() - m_consumed); }

private:
    void takeLine(QByteArray line);
    void fail(const QString& error);

    qsizetype m_maxLineLength;
    qsizetype m_maxFrameSize;
    QByteArray m_buffer;      // bytes not yet cut into lines (from m_consumed on)
    qsizetype m_consumed = 0; // start of the partial line in m_buffer
    qsizetype m_scanned = 0;  // bytes of the partial line already searched for LF
    int m_headersLeft = 5;
    qsizetype m_frameBytes = 0; // bytes of the complete lines of the frame being read
    qsizetype m_peakBytes = 0;
    QByteArrayList m_lines;
    QByteArrayList m_messages;
    QString m_error;
};
