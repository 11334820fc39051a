#include "TLQFrameReader.h"

#include <cstring>
#include <utility>

TLQFrameReader::TLQFrameReader(qsizetype maxLineLength, qsizetype maxFrameSize)
    : m_maxLineLength(maxLineLength), m_maxFrameSize(maxFrameSize)
{
}

void TLQFrameReader::SetLimits(qsizetype maxLineLength, qsizetype maxFrameSize)
{
    m_maxLineLength = maxLineLength;
    m_maxFrameSize = maxFrameSize;
}

bool TLQFrameReader::Feed(const char* data, qsizetype size)
{
    if (Failed())
        return false;
    const char* const end = data + size;
    while (true) {
        const auto* lf = static_cast<const char*>(std::memchr(data, '\n', end - data));
        if (!takePart(data, (lf ? lf : end) - data))
            return false;
        if (!lf)
            return true;
        if (!endLine())
            return false;
        data = lf + 1;
    }
}

// Bytes of the partial line: a header line's are only counted, a message line's go straight
// into the message.
bool TLQFrameReader::takePart(const char* data, qsizetype size)
{
    // One byte more than a line may hold: the CR that its LF will drop.
    if (m_lineBytes + size > m_maxLineLength + 1)
        return fail(QStringLiteral("line longer than %1 bytes").arg(m_maxLineLength));
    if (m_frameBytes + m_lineBytes + size > m_maxFrameSize)
        return fail(QStringLiteral("frame larger than %1 bytes").arg(m_maxFrameSize));
    if (size == 0)
        return true;
    m_lineBytes += size;
    m_lineEndsInCr = data[size - 1] == '\r';
    if (m_headersLeft == 0) {
        makeRoom(size);
        m_message.append(data, size);
    }
    m_peakBytes = qMax(m_peakBytes, PendingBytes());
    return true;
}

// A message that outgrows LargeMessageBytes gets room for the largest frame at once. Untouched
// room is address space only, pages are taken as the bytes arrive; growing step by step
// instead would move a message of megabytes through every doubling below its size, each copy
// left behind with the allocator.
void TLQFrameReader::makeRoom(qsizetype size)
{
    const qsizetype needed = m_message.size() + size;
    if (needed > LargeMessageBytes && needed > m_message.capacity())
        m_message.reserve(qMax(needed, m_maxFrameSize));
}

// The partial line met its LF.
bool TLQFrameReader::endLine()
{
    const qsizetype length = m_lineBytes - (m_lineEndsInCr ? 1 : 0);
    if (length > m_maxLineLength)
        return fail(QStringLiteral("line longer than %1 bytes").arg(m_maxLineLength));
    m_frameBytes += m_lineBytes + 1;
    m_lineBytes = 0;
    m_lineEndsInCr = false;
    if (m_headersLeft > 0) {
        --m_headersLeft;
        return true;
    }
    m_message.truncate(m_lineStart + length);
    if (QByteArrayView(m_message).sliced(m_lineStart) == LQFrame::EndMarker) {
        endMessage();
        return true;
    }
    if (m_frameBytes > m_maxFrameSize)
        return fail(QStringLiteral("frame larger than %1 bytes").arg(m_maxFrameSize));
    m_message.append(LQFrame::Crlf);
    m_lineStart = m_message.size();
    return true;
}

void TLQFrameReader::endMessage()
{
    m_message.truncate(m_lineStart);
    m_messages.append(LQFrame::Trim(std::exchange(m_message, QByteArray())));
    m_lineStart = 0;
    m_headersLeft = LQFrame::HeaderLineCount;
    m_frameBytes = 0;
}

bool TLQFrameReader::fail(const QString& error)
{
    // The bytes stay until the reader goes (Feed takes no more), so that their owner decides
    // how they are freed.
    m_error = error;
    return false;
}
