#include "TLQFrameReader.h"

#include "LQFrame.h"

#include <cstring>

TLQFrameReader::TLQFrameReader(qsizetype maxLineLength, qsizetype maxFrameSize)
    : m_maxLineLength(maxLineLength), m_maxFrameSize(maxFrameSize),
      m_headersLeft(LQFrame::HeaderLineCount)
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
    m_buffer.append(data, size);
    m_peakBytes = qMax(m_peakBytes, m_buffer.size());
    while (true) {
        const qsizetype partialStart = m_consumed + m_scanned;
        const char* base = m_buffer.constData();
        const void* lf = std::memchr(base + partialStart, '\n', m_buffer.size() - partialStart);
        if (!lf) {
            m_scanned = m_buffer.size() - m_consumed;
            break;
        }
        const qsizetype lfPos = static_cast<const char*>(lf) - base;
        qsizetype end = lfPos;
        if (end > m_consumed && base[end - 1] == '\r')
            --end;
        if (end - m_consumed > m_maxLineLength) {
            fail(QStringLiteral("line longer than %1 bytes").arg(m_maxLineLength));
            return false;
        }
        m_frameBytes += lfPos + 1 - m_consumed;
        takeLine(m_buffer.mid(m_consumed, end - m_consumed));
        m_consumed = lfPos + 1;
        m_scanned = 0;
        if (Failed())
            return false;
    }
    const qsizetype partial = m_buffer.size() - m_consumed;
    if (partial > m_maxLineLength + 1) {
        fail(QStringLiteral("line longer than %1 bytes").arg(m_maxLineLength));
        return false;
    }
    if (m_frameBytes + partial > m_maxFrameSize) {
        fail(QStringLiteral("frame larger than %1 bytes").arg(m_maxFrameSize));
        return false;
    }
    // Drop consumed bytes once they dominate, so a long stream never grows the buffer.
    if (m_consumed > 0 && (m_consumed >= m_buffer.size() / 2 || m_consumed > 1 << 20)) {
        m_buffer.remove(0, m_consumed);
        m_consumed = 0;
    }
    return true;
}

void TLQFrameReader::takeLine(QByteArray line)
{
    if (m_headersLeft > 0) {
        --m_headersLeft;
        return;
    }
    if (line == LQFrame::EndMarker) {
        m_messages.append(LQFrame::JoinCollected(m_lines));
        m_lines.clear();
        m_headersLeft = LQFrame::HeaderLineCount;
        m_frameBytes = 0;
        return;
    }
    if (m_frameBytes > m_maxFrameSize) {
        fail(QStringLiteral("frame larger than %1 bytes").arg(m_maxFrameSize));
        return;
    }
    m_lines.append(std::move(line));
}

void TLQFrameReader::fail(const QString& error)
{
    // The bytes stay until the reader goes (Feed takes no more), so that their owner decides
    // how they are freed.
    m_error = error;
    m_lines.clear();
}
