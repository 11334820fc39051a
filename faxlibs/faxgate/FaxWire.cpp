/*
 * Turns the heads, numbers and texts of the server link into bytes and back, with the low byte
 * first. A message is a 12-byte head, a 16-byte logic head and the data; encodeMessage() joins the
 * three and sets both length fields. The put functions write into a buffer the caller has already
 * sized, while the get functions check the range and tolerate short input. The remaining functions
 * decide how lists and files are numbered as packets.
 */
#include "FaxWire.h"

#include <cstring>

namespace faxgate {

// Writes 0x1234 as the bytes 34 12. The buffer must already reach beyond offset + 1, as nothing is
// checked here.
void putU16(QByteArray& buffer, int offset, quint16 value)
{
    buffer[offset] = static_cast<char>(value & 0xff);
    buffer[offset + 1] = static_cast<char>((value >> 8) & 0xff);
}

void putU32(QByteArray& buffer, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        buffer[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

quint16 getU16(const QByteArray& buffer, int offset)
{
    // A field that does not lie wholly inside the buffer reads as 0, so a caller cannot tell it
    // from a real 0.
    if (offset < 0 || offset + 2 > buffer.size())
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.constData()) + offset;
    return static_cast<quint16>(b[0] | (b[1] << 8));
}

quint32 getU32(const QByteArray& buffer, int offset)
{
    if (offset < 0 || offset + 4 > buffer.size())
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(buffer.constData()) + offset;
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

void putText(QByteArray& buffer, int offset, int width, const QByteArray& text)
{
    const int n = std::min<int>(text.size(), width - 1);
    // Runs over the whole width, not just the text, so nothing of an earlier, longer value stays
    // behind.
    for (int i = 0; i < width; ++i)
        buffer[offset + i] = i < n ? text[i] : '\0';
}

QByteArray getText(const QByteArray& buffer, int offset, int width)
{
    if (offset >= buffer.size())
        return {};
    const int available = std::min<int>(width, buffer.size() - offset);
    return textOf(buffer.constData() + offset, available);
}

QByteArray textOf(const char* field, int width)
{
    // The search stops at the field's width, so a field without a zero yields all its bytes.
    const void* zero = std::memchr(field, '\0', static_cast<size_t>(width));
    const int n = zero ? static_cast<int>(static_cast<const char*>(zero) - field) : width;
    return QByteArray(field, n);
}

QByteArray encodeMsgHead(const MsgHead& head)
{
    QByteArray out(kMsgHeadSize, '\0');
    putU32(out, 0, head.linkId);
    putU32(out, 4, head.physicalType);
    putU32(out, 8, static_cast<quint32>(head.length));
    return out;
}

MsgHead decodeMsgHead(const char* bytes)
{
    const QByteArray b(bytes, kMsgHeadSize);
    return {getU32(b, 0), getU32(b, 4), getI32(b, 8)};
}

QByteArray encodeLogicHead(const LogicHead& logic)
{
    // Bytes 0, 1 and 4 to 7 are not assigned and go out as zero; decodeLogicHead() ignores them.
    QByteArray out(kLogicHeadSize, '\0');
    out[2] = static_cast<char>(logic.endFlag);
    out[3] = static_cast<char>(logic.position);
    putU32(out, 8, logic.messageType);
    putU32(out, 12, static_cast<quint32>(logic.dataLength));
    return out;
}

LogicHead decodeLogicHead(const char* bytes)
{
    const QByteArray b(bytes, kLogicHeadSize);
    LogicHead logic;
    logic.endFlag = static_cast<quint8>(b[2]);
    logic.position = static_cast<quint8>(b[3]);
    logic.messageType = getU32(b, 8);
    logic.dataLength = getI32(b, 12);
    return logic;
}

QByteArray encodeMessage(quint32 linkId, const LogicHead& logic, const QByteArray& data)
{
    LogicHead withLength = logic;
    // The caller's dataLength is replaced by the real size. A 38-byte login record gives
    // dataLength 38, a head length of 16 + 38 = 54 and 66 bytes in total.
    withLength.dataLength = static_cast<qint32>(data.size());
    QByteArray out;
    out.reserve(kMsgHeadSize + kLogicHeadSize + data.size());
    out += encodeMsgHead({linkId, PHY_MSG_SENDDATA, kLogicHeadSize + withLength.dataLength});
    out += encodeLogicHead(withLength);
    out += data;
    return out;
}

QList<PacketCut> cutRecipientList(int recordCount, int perPacket, bool endFlagOnAll)
{
    QList<PacketCut> cuts;
    // An empty list still yields one packet, with no records and marked PKT_ONLY.
    if (recordCount <= perPacket) {
        cuts.append({0, std::max(recordCount, 0), PKT_ONLY, 1});
        return cuts;
    }
    int first = 0;
    // Stopping at exactly perPacket keeps the last packet from being empty. 85 records at 40 give
    // 40 (first), 40 (middle) and 5 (last); 80 give 40 (first) and 40 (last). perPacket must be
    // above zero, or the loop would not end.
    while (recordCount - first > perPacket) {
        cuts.append({first, perPacket, cuts.isEmpty() ? PKT_FIRST : PKT_MIDDLE,
                     static_cast<quint8>(endFlagOnAll ? 1 : 0)});
        first += perPacket;
    }
    cuts.append({first, recordCount - first, PKT_LAST, 1});
    return cuts;
}

quint8 filePacketPosition(qint64 blockLength)
{
    return blockLength == kFileBlockSize ? PKT_MIDDLE : PKT_LAST;
}

} // namespace faxgate
