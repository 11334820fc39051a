/*
 * Cuts a datagram into frames by their own length fields and keeps the matching ones; accepts is
 * the gate to apply before walk.
 */
#include "UdpDatagramWalk.h"

#include "SwitchPacket.h"

namespace UdpDatagramWalk {

bool accepts(const QString& senderAddress, const QString& expectedHost, int datagramSize)
{
    return senderAddress == expectedHost && datagramSize >= MinDatagram;
}

QList<QByteArray> walk(const QByteArray& datagram)
{
    using namespace SwitchPacket;
    QList<QByteArray> frames;
    const int size = int(datagram.size());
    int position = 0;
    int remaining = size;
    while (position < size && remaining > 0) {
        if (size - position < MinDatagram)
            break;
        // Sixteen bytes reach past the sub-type at offset 12, so the head alone decides whether a
        // frame is copied out.
        const QByteArray head = datagram.mid(position, MinDatagram);
        const int length = readU16(head, LengthOffset);
        if (length < HeaderSize)
            break;
        const bool fits = length <= size - position;
        if (fits && typeCode(head) == CallControl && subTypeCode(head) == 136) {
            const QByteArray frame = datagram.mid(position, length);
            if (CheckPackSum(frame))
                frames.append(frame);
        }
        // Skipped frames advance the walk too: lengths 16 and 24 move position from 0 to 16 to 40.
        remaining -= length;
        position += length;
    }
    return frames;
}

} // namespace UdpDatagramWalk
