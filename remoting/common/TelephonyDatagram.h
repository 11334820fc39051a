#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace kestrel::telephony {

// The UDP datagrams between the server's telephony and the clients' listeners: one type
// byte, then a body that depends on the type. Integers are little-endian; texts are UTF-8,
// NUL-terminated inside fixed fields.
enum DatagramType : std::uint8_t
{
    CustomerCall = 10,
    ContactCall = 11,
    UnknownCall = 12,
    DialRequest = 13,
    DialResult = 14,
    TransferRequest = 15,
    ChannelTableRequest = 16,
    ChannelTableAnswer = 17,
    FinanceKindRequest = 18,
    FinanceKindAnswer = 19,
    TelephonyOnRequest = 20,
    TelephonyOnAnswer = 21,
    DatabaseKindRequest = 22,
    DatabaseKindAnswer = 23,
    NoDisturbOff = 24,
    NoDisturbOn = 25,
    NoDisturbResult = 26,
};

// The 224-byte call record body of types 10 to 13, 15, 24 and 25.
struct TelCallRecord
{
    qint32 connectionHandle = 0;
    QString customerId;
    QString contactId;
    QString phone;
    QString extension;

    bool operator==(const TelCallRecord&) const = default;
};

constexpr int kCallRecordSize = 224;
constexpr int kHandleOffset = 0;
constexpr int kCustomerIdOffset = 4;
constexpr int kCustomerIdSize = 51;
constexpr int kContactIdOffset = 55;
constexpr int kContactIdSize = 51;
constexpr int kPhoneOffset = 106;
constexpr int kPhoneSize = 101;
constexpr int kExtensionOffset = 207;
constexpr int kExtensionSize = 17;
constexpr int kChannelRecordSize = 40;

// One entry of the channel table as type 17 sends it (the texts stay on the server).
struct ChannelRecord
{
    qint16 queryLine = 0;
    qint16 userType = 0;
    qint16 otherLine = 0;
    qint16 otherUserType = 0;
    qint16 lineId = 0;
    qint16 lineUserType = 0;
    quint8 state = 0;

    bool operator==(const ChannelRecord&) const = default;
};

// Encodes a record into exactly 224 bytes: each text is cut to its field less the closing
// NUL (on a whole character), every byte not written is zero.
QByteArray encodeCallRecord(const TelCallRecord& record);
// Reads a record from body; bytes missing from a short body read as zero, a text ends at
// its first NUL or at the end of its field.
TelCallRecord decodeCallRecord(const QByteArray& body);

QByteArray callDatagram(std::uint8_t type, const TelCallRecord& record);
QByteArray integerDatagram(std::uint8_t type, qint32 value);
QByteArray channelTableDatagram(const QList<ChannelRecord>& records);

// The type byte of a datagram; nullopt for an empty one.
std::optional<std::uint8_t> datagramType(const QByteArray& datagram);
// The body behind the type byte.
QByteArray datagramBody(const QByteArray& datagram);
// The 32-bit integer of types 14, 19, 21, 23, 26 (missing bytes read as zero).
qint32 datagramInteger(const QByteArray& datagram);
QList<ChannelRecord> decodeChannelTable(const QByteArray& datagram);

} // namespace kestrel::telephony
