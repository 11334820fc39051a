#pragma once

#include "VocalineOcxExport.h"

#include <QByteArray>
#include <QString>

// The switch's frame (msgPack): a 12-byte header (sync, checksum, zero, typeCode, line ID,
// total length) followed by a body. Every integer travels as 16-bit little-endian; the
// helpers below do the byte work explicitly so that no struct layout leaks onto the wire.
namespace SwitchPacket {

inline constexpr int HeaderSize = 12;
inline constexpr int MinLength = 12;
inline constexpr int MaxLength = 450;
inline constexpr char Sync[4] = {0x12, 0x19, 0x10, 0x39};

// Offsets of the header fields.
inline constexpr int ChecksumOffset = 4;
inline constexpr int TypeCodeOffset = 6;
inline constexpr int LineIdOffset = 8;
inline constexpr int LengthOffset = 10;
inline constexpr int SubTypeOffset = 12;
inline constexpr int UserTypeOffset = 14;

// Frame families (typeCode).
enum TypeCode : qint16
{
    LinkTest = 1,
    Version = 4,
    Login = 16,
    RemoteCommand = 22,
    CallControl = 24,
    VoiceUnit = 25,
    Sms = 33,
    OtherLine = 34,
    WakeUpCall = 35,
    ServiceClass = 36,
    NetManagement = 39,
};

VOCALINEOCX_EXPORT QByteArray BuildPackHead();
// A zeroed frame of totalLength bytes with its header filled in (checksum left at 0).
VOCALINEOCX_EXPORT QByteArray makeFrame(qint16 typeCode, qint16 lineId, int totalLength);
VOCALINEOCX_EXPORT void FillPackSum(QByteArray& frame);
VOCALINEOCX_EXPORT bool CheckPackSum(const QByteArray& frame);

// Readers return 0 for any byte beyond the frame: a short frame reads as if its record
// had been cleared to zero, and nothing past the received bytes is ever touched.
VOCALINEOCX_EXPORT quint8 readU8(const QByteArray& frame, int offset);
VOCALINEOCX_EXPORT qint16 readI16(const QByteArray& frame, int offset);
VOCALINEOCX_EXPORT quint16 readU16(const QByteArray& frame, int offset);
VOCALINEOCX_EXPORT void writeI16(QByteArray& frame, int offset, qint16 value);

// Text field of a fixed width: bytes up to the first zero (within the field and the
// frame), decoded, blanks trimmed at both ends.
VOCALINEOCX_EXPORT QString readText(const QByteArray& frame, int offset, int width);
// The wire bytes of a text: the switch reads and writes GBK.
VOCALINEOCX_EXPORT QByteArray textBytes(const QString& text);
// The same, cut to at most maxBytes without splitting a character.
VOCALINEOCX_EXPORT QByteArray textBytes(const QString& text, int maxBytes);
// Copies bytes to the field start; returns false (and writes nothing) when they do not fit.
VOCALINEOCX_EXPORT bool writeBytes(QByteArray& frame, int offset, int width,
                                   const QByteArray& bytes);

VOCALINEOCX_EXPORT QString FirstNulField(const QString& text);

VOCALINEOCX_EXPORT qint16 typeCode(const QByteArray& frame);
VOCALINEOCX_EXPORT qint16 lineId(const QByteArray& frame);
VOCALINEOCX_EXPORT quint16 totalLength(const QByteArray& frame);
VOCALINEOCX_EXPORT qint16 subTypeCode(const QByteArray& frame);

// "0x" + upper-case hex per byte and a blank; values below 10 get a leading "0" (the
// receive dump's form).
VOCALINEOCX_EXPORT QString receiveDump(const QByteArray& bytes);
// "0x" + hex digits without a leading zero and a blank (the network-management dumps).
VOCALINEOCX_EXPORT QString plainDump(const QByteArray& bytes);

} // namespace SwitchPacket
