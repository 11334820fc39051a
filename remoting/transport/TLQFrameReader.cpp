#include "TLQFrameReader.h"

#include <cstring>
#include <utility>

namespace {
constexpr qsizetype MarkerLength = sizeof(LQFrame::EndMarker) - 1;

bool isTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The text with every LF that has no CR before it made a CR LF.
QByteArray withCrLf(const char* data, qsizetype size)
{
    QByteArray out;
    out.reserve(size + size / 16 + 2);
    qsizetype from = 0;
    while (from < size) {
        const auto* lf = static_cast<const char*>(std::memchr(data + from, '\n', size - from));
        const qsizetype at = lf ? lf - data : size;
        out.append(data + from, at - from);
        if (!lf)
            break;
        if (at == 0 || data[at - 1] != '\r')
            out.append('\r');
        out.append('\n');
        from = at + 1;
    }
    return out;
}
} // namespace

TLQFrameReader::TLQFrameReader(qsizetype maxLineLength, qsizetype maxFrameSize)
    : m_maxLineLength(maxLineLength), m_maxFrameSize(maxFrameSize)
{
}

void TLQFrameReader::SetLimits(qsizetype maxLineLength, qsizetype maxFrameSize)
{
    m_maxLineLength = maxLineLength;
    m_maxFrameSize = maxFrameSize;
}

char* TLQFrameReader::ReadSpace(qsizetype minRoom, qsizetype& room)
{
    if (m_frameStart == m_end) {
        // Nothing of a frame waits: the next one starts at the front again.
        m_end = m_frameStart = m_lineStart = m_scanned = m_messageStart = 0;
    } else if (m_frameStart > 0 && m_buffer.size() - m_end < minRoom) {
        // What went before the frame being read is done with; only the frame moves.
        const qsizetype shift = m_frameStart;
        std::memmove(m_buffer.data(), m_buffer.constData() + shift, m_end - shift);
        m_end -= shift;
        m_frameStart = 0;
        m_lineStart -= shift;
        m_scanned -= shift;
        m_messageStart -= shift;
    }
    if (m_buffer.size() - m_end < minRoom)
        grow(m_end + minRoom);
    room = m_buffer.size() - m_end;
    return m_buffer.data() + m_end;
}

// Grows the buffer in place where the allocator can (a large block is remapped, not copied).
// The frame announces no length, so a growing frame doubles it; a frame the size of the last
// large message gets that size at once.
void TLQFrameReader::grow(qsizetype needed)
{
    qsizetype size = qMax(needed, m_buffer.size() * 2);
    if (needed > LargeMessageBytes && m_lastLargeMessage > 0)
        size = qMax(size, m_frameStart + m_lastLargeMessage + InitialBytes);
    // The frame being read never needs more than its limit and one read past it.
    size = qMin(size, qMax(needed, m_frameStart + m_maxFrameSize + InitialBytes));
    m_buffer.resize(qMax(size, InitialBytes));
}

bool TLQFrameReader::Commit(qsizetype got)
{
    if (Failed())
        return false;
    m_end += got;
    const char* data = m_buffer.constData();
    while (m_scanned < m_end) {
        const auto* lf =
            static_cast<const char*>(std::memchr(data + m_scanned, '\n', m_end - m_scanned));
        if (!lf) {
            m_scanned = m_end;
            break;
        }
        const qsizetype at = lf - data;
        const bool cr = at > m_lineStart && data[at - 1] == '\r';
        const qsizetype length = at - m_lineStart - (cr ? 1 : 0);
        if (length > m_maxLineLength)
            return fail(QStringLiteral("line longer than %1 bytes").arg(m_maxLineLength));
        if (at + 1 - m_frameStart > m_maxFrameSize)
            return fail(QStringLiteral("frame larger than %1 bytes").arg(m_maxFrameSize));
        m_scanned = at + 1;
        if (m_headersLeft > 0) {
            if (--m_headersLeft == 0)
                m_messageStart = at + 1;
        } else if (length == MarkerLength &&
                   std::memcmp(data + m_lineStart, LQFrame::EndMarker, MarkerLength) == 0) {
            endMessage(m_lineStart, at + 1);
            data = m_buffer.constData(); // a large message has taken the buffer along
            continue;
        } else if (!cr) {
            m_bareLf = true;
        }
        m_lineStart = at + 1;
    }
    // One byte more than a line may hold: the CR that its LF will drop.
    if (m_end - m_lineStart > m_maxLineLength + 1)
        return fail(QStringLiteral("line longer than %1 bytes").arg(m_maxLineLength));
    if (m_end - m_frameStart > m_maxFrameSize)
        return fail(QStringLiteral("frame larger than %1 bytes").arg(m_maxFrameSize));
    m_peakBytes = qMax(m_peakBytes, m_end - m_frameStart);
    return true;
}

bool TLQFrameReader::Feed(const char* data, qsizetype size)
{
    if (Failed())
        return false;
    qsizetype room = 0;
    char* space = ReadSpace(size, room);
    std::memcpy(space, data, size);
    return Commit(size);
}

// The marker line starts at markerLine; the next frame at next.
void TLQFrameReader::endMessage(qsizetype markerLine, qsizetype next)
{
    const char* data = m_buffer.constData();
    qsizetype begin = m_messageStart;
    qsizetype end = markerLine;
    while (begin < end && isTrimmed(data[begin]))
        ++begin;
    while (end > begin && isTrimmed(data[end - 1]))
        --end;
    m_peakBytes = qMax(m_peakBytes, next - m_frameStart);
    m_messages.append(cutMessage(begin, end, next));
    m_headersLeft = LQFrame::HeaderLineCount;
    m_bareLf = false;
}

QByteArray TLQFrameReader::cutMessage(qsizetype begin, qsizetype end, qsizetype next)
{
    const char* data = m_buffer.constData();
    if (m_bareLf || end - begin < HandOverBytes) {
        QByteArray message =
            m_bareLf ? withCrLf(data + begin, end - begin) : QByteArray(data + begin, end - begin);
        m_frameStart = m_lineStart = m_scanned = next;
        return message;
    }
    if (end - begin > LargeMessageBytes)
        m_lastLargeMessage = next - m_frameStart;
    // What was read past the frame starts the next buffer; the message keeps this one, cut to
    // its own bytes where they lie.
    const qsizetype left = m_end - next;
    QByteArray rest(qMax(left, InitialBytes), Qt::Uninitialized);
    std::memcpy(rest.data(), data + next, left);
    QByteArray message = std::exchange(m_buffer, std::move(rest));
    // The room after the message stays with it: an answer's payload gains its CR LF there
    // instead of being copied into a block of its own.
    message.truncate(end);
    message.remove(0, begin);
    m_end = left;
    m_frameStart = m_lineStart = m_scanned = m_messageStart = 0;
    return message;
}

bool TLQFrameReader::fail(const QString& error)
{
    // The bytes stay until the reader goes (Commit takes no more), so that their owner decides
    // how they are freed.
    m_error = error;
    return false;
}
