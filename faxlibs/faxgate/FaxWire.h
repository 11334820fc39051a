// The bytes of the fax-server link: heads, message types, little-endian fields and the
// cutting of long requests into packets.
#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace faxgate {

enum PhysicalType : quint32
{
    PHY_CONN_REQUEST = 1,
    PHY_CONN_ACCEPT = 2,
    PHY_MSG_SENDDATA = 3,
    PHY_CONN_UNAVAILBLE = 10
};

enum PacketPosition : quint8
{
    PKT_FIRST = 0,
    PKT_MIDDLE = 1,
    PKT_LAST = 2,
    PKT_ONLY = 3
};

enum MessageType : quint32
{
    REQ_SERVER_AUTH = 1,
    REQ_SERVER_AUTH_ACK = 2,
    REQ_INITSEND_CLIJOB = 3,
    REQ_INITSEND_CLIJOB_ACK = 4,
    REQ_BEGINSEND_CLIJOB = 5,
    REQ_BEGINSEND_CLIJOB_ACK = 6,
    REQ_SEND_CLITASK = 7,
    REQ_SEND_CLITASK_ACK = 8,
    REQ_SEND_CLITASK_DONE = 9,
    REQ_SEND_CLITASK_NAK = 16,
    REQ_RESULT_SYNCALL = 19,
    REQ_RESULT_NUMOFTASK_ACK = 20,
    REQ_RESULT_TASK = 21,
    REQ_RESULT_TASK_ACK = 22,
    REQ_END_SYNCALL = 23,
    REQ_END_SYNCALL_ACK = 24,
    REQ_FTP_ACCESSINFO = 25,
    REQ_FTP_ACCESSINFO_ACK = 26,
    REQ_REMOVE_SPECIFICFILE = 27,
    REQ_REMOVE_SPECIFICFILE_ACK = 28,
    REQ_SERVER_AUTHEX = 29,
    REQ_SERVER_AUTHEX_ACK = 30,
    REQ_CANCEL_JOB = 33,
    REQ_CANCEL_JOB_ACK = 34,
    REQ_SEND_CLIPHTASK = 35,
    REQ_SEND_CLIPHTASK_ACK = 36,
    REQ_SEND_CLIPHTASK_DONE = 37,
    REQ_SEND_CLIPHTASK_NAK = 38,
    REQ_SEND_MSGFILE = 48,
    REQ_SEND_MSGFILE_ACK = 49,
    REQ_SEND_MSGFILEPACKET = 50,
    REQ_SEND_MSGFILEPACKET_ACK = 51,
    REQ_RECVTASK_SYNCALL = 64,
    REQ_RECVTASK_NUMOFTASK_ACK = 65,
    REQ_RESULT_RECVTASK = 66,
    REQ_RESULT_RECVTASK_ACK = 67,
    REQ_ENDRECVTASK_SYNCALL = 68,
    REQ_ENDRECVTASK_SYNCALL_ACK = 69,
    REQ_RECV_MSGFILE = 80,
    REQ_RECV_MSGFILE_ACK = 81,
    REQ_RECV_MSGFILEPACKET = 82,
    REQ_RECV_MSGFILEPACKET_ACK = 83,
    REQ_CLIENT_VERSION = 96,
    REQ_CLIENT_VERSION_ACK = 97,
    REQ_DOWNLOAD_NEWCLIENT = 98,
    REQ_DOWNLOAD_NEWCLIENT_ACK = 99,
    REQ_DOWNLOAD_NEWCLIENTFILE = 100,
    REQ_DOWNLOAD_NEWCLIENTFILE_ACK = 101,
    REQ_DOWNLOAD_NEWCLIENTPACKET = 102,
    REQ_DOWNLOAD_NEWCLIENTPACKET_ACK = 103,
    REQ_GET_USERINFO = 112,
    REQ_GET_USERINFO_ACK = 113,
    REQ_MODIFY_PASSWORD = 114,
    REQ_MODIFY_PASSWORD_ACK = 115,
    REQ_MODIFY_USERSETTING = 116,
    REQ_MODIFY_USERSETTING_ACK = 117
};

constexpr int kMsgHeadSize = 12;
constexpr int kLogicHeadSize = 16;
constexpr int kFileBlockSize = 8192;
constexpr int kFaxRecipientSize = 32;
constexpr int kPhFaxRecipientSize = 136;
constexpr int kFaxRecipientsPerPacket = 40;
constexpr int kPhFaxRecipientsPerPacket = 8;
constexpr int kResultTaskSize = 48;
constexpr int kRecvTaskSize = 284;
constexpr int kMaxTasksOneQuery = 50; // MAXTASKSONEQUERY
constexpr int kMaxRecvTasksOneAnswer = 4;
constexpr int kUserInfoSize = 336;
constexpr int kServerJobRecordSize = 400;
constexpr int kRemoteNameSize = 120;
constexpr int kJobNumberSize = 16;
constexpr int kClientFileNameSize = 48;
constexpr int kMaxClientFiles = 8;
constexpr int kFtpAccessInfoSize = 104;
// No legitimate answer comes near this; a larger length is a malformed answer, refused before
// anything is allocated.
constexpr qint32 kMaxAnswerDataLength = 64 * 1024;

struct MsgHead
{
    quint32 linkId = 0;
    quint32 physicalType = 0;
    qint32 length = 0;
};

struct LogicHead
{
    quint8 endFlag = 0;
    quint8 position = PKT_ONLY;
    quint32 messageType = 0;
    qint32 dataLength = 0;
};

// A received message: both heads and its data.
struct TcpAnswer
{
    MsgHead head;
    LogicHead logic;
    QByteArray data;

    bool isData() const { return head.physicalType == PHY_MSG_SENDDATA; }
    bool isDropNotice() const { return head.physicalType == PHY_CONN_UNAVAILBLE; }
};

void putU16(QByteArray& buffer, int offset, quint16 value);
void putU32(QByteArray& buffer, int offset, quint32 value);
quint16 getU16(const QByteArray& buffer, int offset);
quint32 getU32(const QByteArray& buffer, int offset);
inline qint32 getI32(const QByteArray& buffer, int offset)
{
    return static_cast<qint32>(getU32(buffer, offset));
}
// Copies at most width - 1 bytes of text into a zero-filled field, so it always ends in a zero.
void putText(QByteArray& buffer, int offset, int width, const QByteArray& text);
// The text of a fixed field up to its first zero, never beyond the field.
QByteArray getText(const QByteArray& buffer, int offset, int width);
QByteArray textOf(const char* field, int width);

QByteArray encodeMsgHead(const MsgHead& head);
MsgHead decodeMsgHead(const char* bytes);
QByteArray encodeLogicHead(const LogicHead& logic);
LogicHead decodeLogicHead(const char* bytes);
// One whole message as it goes out in a single write.
QByteArray encodeMessage(quint32 linkId, const LogicHead& logic, const QByteArray& data);

// How a recipient list goes out.
struct PacketCut
{
    int firstRecord = 0;
    int recordCount = 0;
    quint8 position = PKT_ONLY;
    quint8 endFlag = 1;
};
// A packet holds `perPacket` records while more than that are left. endFlagOnAll: every packet
// carries end flag 1 (otherwise only the last one does).
QList<PacketCut> cutRecipientList(int recordCount, int perPacket, bool endFlagOnAll);
// Position of a file block: 1 for a full block, 2 for the shorter last one.
quint8 filePacketPosition(qint64 blockLength);

} // namespace faxgate
