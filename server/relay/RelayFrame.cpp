/*
 * Wraps a message text in a fixed frame and recovers texts from a stream cut at arbitrary points.
 * The reader keeps an unfinished line until its LF arrives, counts off the header lines, and
 * collects body lines until the end marker. Once failed, it takes no more data.
 */
#include "RelayFrame.h"

namespace RelayFrame {

namespace {
constexpr const char* kHeaders[] = {"HTTP/1.1 200 OK", "Connection: keep-alive",
                                    "Content-Type: text/html", "Content-Length: 4",
                                    "Server: LQTCPServer"};
}

QByteArray Trim(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Cast to unsigned because a plain char may be signed, and UTF-8 bytes from 128 up would then
    // count as below 32.
    while (begin < end && static_cast<unsigned char>(text.at(begin)) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text.at(end - 1)) <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QByteArray Compose(const QByteArray& text)
{
    QByteArray frame;
    const QByteArray body = Trim(text);
    frame.reserve(body.size() + 160);
    for (const char* header : kHeaders)
        frame.append(header).append("\r\n");
    frame.append(body).append("\r\n").append(EndMarker).append("\r\n");
    return frame;
}

bool Reader::feed(const QByteArray& data)
{
    if (m_failed)
        return false;
    m_partial.append(data);
    qsizetype start = 0;
    while (true) {
        const qsizetype lf = m_partial.indexOf('\n', start);
        if (lf < 0)
            break;
        qsizetype end = lf;
        if (end > start && m_partial.at(end - 1) == '\r')
            --end;
        // Counted with its line break and before takeLine, which sets the count to zero at the end
        // marker. For "abc\r\n" this adds 5, while the line passed on has 3 bytes.
        m_frameBytes += lf + 1 - start;
        takeLine(m_partial.mid(start, end - start));
        start = lf + 1;
    }
    m_partial.remove(0, start);
    if (m_partial.size() > kMaxLine || m_frameBytes + m_partial.size() > kMaxFrame)
        m_failed = true;
    return !m_failed;
}

void Reader::takeLine(QByteArray line)
{
    // Header lines are dropped unread, so only their number matters, and it must match the
    // kHeaders that Compose writes.
    if (m_headersLeft > 0) {
        --m_headersLeft;
        return;
    }
    if (line == EndMarker) {
        m_messages.append(Trim(m_lines.join("\r\n")));
        m_lines.clear();
        m_headersLeft = 5;
        m_frameBytes = 0;
        return;
    }
    m_lines.append(std::move(line));
}

} // namespace RelayFrame
