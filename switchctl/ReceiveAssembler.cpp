/*
 * Rebuilds checksummed frames from a byte stream with a small state machine. feed takes one byte
 * at a time: state 0 looks for the first sync byte, 1 to 3 match the rest, 4 collects the header
 * and 5 collects the body up to the expected length. complete then checks the frame and passes it
 * to the sink. State, buffer and counts live in the object between reads, so one instance must see
 * the bytes of one stream in order.
 */
#include "ReceiveAssembler.h"

#include "SwitchPacket.h"

using namespace SwitchPacket;

void ReceiveAssembler::log(const QString& line) const
{
    if (m_log)
        m_log(line);
}

void ReceiveAssembler::storeByte(char byte)
{
    // Only the write is bounded by the array; the count goes on rising, because feed compares it
    // with the expected length.
    if (m_count < int(m_buffer.size()))
        m_buffer[m_count] = byte;
    ++m_count;
}

void ReceiveAssembler::feed(const QByteArray& bytes, const FrameSink& sink)
{
    if (m_level == 98 || m_level == 99)
        log(QStringLiteral("rcvBuf len(%1)").arg(bytes.size()) + receiveDump(bytes) +
            QLatin1Char(']'));

    int framesInRead = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const char byte = bytes.at(i);
        // Position within this read, not within the frame: it is one past the current byte, and
        // the log lines report it.
        const int nextPos = i + 1;
        switch (m_state) {
        case 0:
            if (byte == Sync[0]) {
                // Wiping here keeps bytes of an earlier, longer frame from staying behind a
                // shorter one.
                m_buffer.fill('\0');
                m_count = 0;
                storeByte(byte);
                m_state = 1;
            }
            break;
        // The state doubles as the index of the sync byte awaited: in state 2 the byte must equal
        // Sync[2]. The match in state 3 leads to state 4 with four bytes stored.
        case 1:
        case 2:
        case 3:
            // A byte that breaks the sync is dropped, not re-examined as a new start.
            if (byte == Sync[m_state]) {
                storeByte(byte);
                ++m_state;
            } else {
                m_state = 0;
            }
            break;
        case 4: {
            storeByte(byte);
            if (m_count < HeaderSize)
                break;
            const QByteArray head(m_buffer.data(), HeaderSize);
            const int length = totalLength(head);
            // The length comes from the stream, so it is checked before it becomes the target for
            // state 5. On a bad length the header is discarded and the search resumes with the
            // next byte.
            if (length < MinLength || length > MaxLength) {
                if (verbose())
                    log(QStringLiteral("msgPack.len=%1 <12 or >450").arg(length));
                m_state = 0;
                m_count = 0;
                m_expected = 0;
                break;
            }
            m_expected = length;
            m_state = 5;
            // A frame that consists of the header alone is finished here; waiting for state 5
            // would add a byte of the next frame.
            if (m_count == m_expected)
                complete(framesInRead, nextPos, sink, framesInRead);
            break;
        }
        case 5:
            storeByte(byte);
            if (m_count == m_expected) {
                complete(framesInRead, nextPos, sink, framesInRead);
            } else if (verbose() && m_count >= 101 && m_count % 20 == 0) {
                // Progress for long frames, once every 20 bytes: the first lines come at 120, 140
                // and 160 bytes.
                log(QStringLiteral("报文[%1]未完 ptr=%2 packLen=%3nextPos=%4")
                        .arg(framesInRead)
                        .arg(m_count)
                        .arg(m_expected)
                        .arg(nextPos));
            }
            break;
        default:
            m_state = 0;
            break;
        }
    }
    if (verbose())
        log(QStringLiteral("总共收到[%1]个报文").arg(framesInRead));
}

void ReceiveAssembler::complete(int frameIndex, int nextPos, const FrameSink& sink,
                                int& framesInRead)
{
    // The buffer behind the frame is zero, so checking the whole buffer from offset 4 is
    // the same as checking the frame alone.
    const QByteArray frame(m_buffer.data(), m_expected);
    const int count = m_count;
    const int expected = m_expected;
    // Reset before the checksum test and the sink call, so a rejected frame also leaves the
    // machine ready for a new sync. The log lines below need the copies taken above.
    m_state = 0;
    m_count = 0;
    m_expected = 0;
    if (!CheckPackSum(frame)) {
        if (verbose())
            log(QStringLiteral("报文[%1]数据检验时出错ptr=%2 packLen=%3nextPos=%4")
                    .arg(frameIndex)
                    .arg(count)
                    .arg(expected)
                    .arg(nextPos));
        // A rejected frame does not advance the counter. For good, bad, good in one read the
        // indexes are 0, 1, 1 and the total is 2.
        return;
    }
    if (verbose()) {
        log(QStringLiteral("正在处理报文[%1] typeCode=%2 ID=%3")
                .arg(frameIndex)
                .arg(QString::number(typeCode(frame), 16).toUpper())
                .arg(lineId(frame)));
        log(QStringLiteral("报文[%1]指针 msgPack.buf: ptr=%2 packLen=%3 rcvBuf:nextPos=%4")
                .arg(frameIndex)
                .arg(count)
                .arg(expected)
                .arg(nextPos));
        log(QStringLiteral("报文[%1]数据 msgPack.Buf[").arg(frameIndex) + receiveDump(frame) +
            QStringLiteral("] nextPos=%1").arg(nextPos));
    }
    ++framesInRead;
    if (sink)
        sink(frame);
}
