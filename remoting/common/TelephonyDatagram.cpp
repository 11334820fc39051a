/*
 * Encodes and decodes the telephony datagrams as bytes at fixed offsets. Encoders start from a
 * zero-filled buffer and write only the fields, so padding and closing NULs need no step of their
 * own. Decoders read through takeText() or paddedSlice(), which accept bodies shorter than
 * expected. The call record functions work on the body alone, without the type byte, whereas
 * datagramInteger() and decodeChannelTable() take the whole datagram.
 */
#include "TelephonyDatagram.h"

#include <QtEndian>

namespace kestrel::telephony {
namespace {

// Cuts text to at most maxBytes bytes of UTF-8 without splitting a character.
QByteArray fitText(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // bytes.at(end) is the first byte to be dropped. With a limit of 4 and two three-byte
    // characters, byte 4 is a continuation byte, so end steps back to 3, where the second
    // character starts, and only the first is kept.
    int end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (quint8(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

// Leaves the last byte of the field untouched; it is the closing NUL only because the caller's
// buffer was filled with zeros.
void putText(QByteArray& out, int offset, int fieldSize, const QString& text)
{
    const QByteArray bytes = fitText(text, fieldSize - 1);
    std::copy(bytes.cbegin(), bytes.cend(), out.begin() + offset);
}

QString takeText(const QByteArray& body, int offset, int fieldSize)
{
    if (offset >= body.size())
        return {};
    // The field may be cut short by the end of the body, so the smaller of the two lengths counts.
    const int available = std::min<int>(fieldSize, int(body.size()) - offset);
    QByteArray field = body.mid(offset, available);
    const int nul = int(field.indexOf('\0'));
    // Without a NUL the whole field is text.
    if (nul >= 0)
        field.truncate(nul);
    return QString::fromUtf8(field);
}

// The bytes of a body from offset, padded with zeros to size.
QByteArray paddedSlice(const QByteArray& data, int offset, int size)
{
    // mid() may return fewer bytes than asked for; the padding makes up the difference, so callers
    // can read size bytes without a check of their own.
    QByteArray slice = offset < data.size() ? data.mid(offset, size) : QByteArray();
    slice.append(QByteArray(size - int(slice.size()), '\0'));
    return slice;
}

void putI16(QByteArray& out, int offset, qint16 value)
{
    qToLittleEndian<qint16>(value, out.data() + offset);
}

} // namespace

QByteArray encodeCallRecord(const TelCallRecord& record)
{
    // The zero fill also clears what lies behind each text.
    QByteArray out(kCallRecordSize, '\0');
    qToLittleEndian<qint32>(record.connectionHandle, out.data() + kHandleOffset);
    putText(out, kCustomerIdOffset, kCustomerIdSize, record.customerId);
    putText(out, kContactIdOffset, kContactIdSize, record.contactId);
    putText(out, kPhoneOffset, kPhoneSize, record.phone);
    putText(out, kExtensionOffset, kExtensionSize, record.extension);
    return out;
}

TelCallRecord decodeCallRecord(const QByteArray& body)
{
    TelCallRecord r;
    r.connectionHandle = qFromLittleEndian<qint32>(paddedSlice(body, kHandleOffset, 4).constData());
    r.customerId = takeText(body, kCustomerIdOffset, kCustomerIdSize);
    r.contactId = takeText(body, kContactIdOffset, kContactIdSize);
    r.phone = takeText(body, kPhoneOffset, kPhoneSize);
    r.extension = takeText(body, kExtensionOffset, kExtensionSize);
    return r;
}

QByteArray callDatagram(std::uint8_t type, const TelCallRecord& record)
{
    return QByteArray(1, char(type)) + encodeCallRecord(record);
}

QByteArray integerDatagram(std::uint8_t type, qint32 value)
{
    // The type is byte 0 and the value bytes 1 to 4, lowest first: 258 goes out as 02 01 00 00.
    QByteArray out(5, '\0');
    out[0] = char(type);
    qToLittleEndian<qint32>(value, out.data() + 1);
    return out;
}

QByteArray channelTableDatagram(const QList<ChannelRecord>& records)
{
    // The count takes the place of the integer, so the first record starts at byte 5.
    QByteArray out = integerDatagram(ChannelTableAnswer, qint32(records.size()));
    for (const ChannelRecord& c : records) {
        // Bytes 0 to 12 carry the fields; the remaining 27 stay zero but must be sent, because the
        // reader steps by the full record size.
        QByteArray rec(kChannelRecordSize, '\0');
        putI16(rec, 0, c.queryLine);
        putI16(rec, 2, c.userType);
        putI16(rec, 4, c.otherLine);
        putI16(rec, 6, c.otherUserType);
        putI16(rec, 8, c.lineId);
        putI16(rec, 10, c.lineUserType);
        rec[12] = char(c.state);
        out.append(rec);
    }
    return out;
}

std::optional<std::uint8_t> datagramType(const QByteArray& datagram)
{
    if (datagram.isEmpty())
        return std::nullopt;
    return std::uint8_t(datagram.at(0));
}

QByteArray datagramBody(const QByteArray& datagram)
{
    return datagram.mid(1);
}

qint32 datagramInteger(const QByteArray& datagram)
{
    return qFromLittleEndian<qint32>(paddedSlice(datagram, 1, 4).constData());
}

QList<ChannelRecord> decodeChannelTable(const QByteArray& datagram)
{
    QList<ChannelRecord> records;
    // The count comes from the sender and is only an upper limit; zero or a negative value gives
    // an empty list.
    const qint32 count = datagramInteger(datagram);
    for (qint32 i = 0; i < count; ++i) {
        const QByteArray rec =
            paddedSlice(datagram, 5 + i * kChannelRecordSize, kChannelRecordSize);
        // Ends the loop where the data ends. If 70 bytes announce three records, they start at 5,
        // 45 and 85: the second is padded with zeros and kept, the third is not read.
        if (5 + i * kChannelRecordSize >= datagram.size())
            break;
        auto i16 = [&rec](int offset) {
            return qFromLittleEndian<qint16>(rec.constData() + offset);
        };
        ChannelRecord c;
        c.queryLine = i16(0);
        c.userType = i16(2);
        c.otherLine = i16(4);
        c.otherUserType = i16(6);
        c.lineId = i16(8);
        c.lineUserType = i16(10);
        // Read as unsigned, so states above 127 do not turn negative.
        c.state = quint8(rec.at(12));
        records.append(c);
    }
    return records;
}

} // namespace kestrel::telephony
