/*
 * Turns switch frames into records and line states into events. The two decode functions pick
 * fields from fixed byte offsets in the whole frame, header included, and each has its own layout.
 * lineStateEvents works on plain numbers, such as those a LineStateRecord holds, and returns the
 * events in list order, or an empty list for a state it does not know.
 */
#include "SwitchAnswers.h"

#include "SwitchPacket.h"

using namespace SwitchPacket;

LineStateRecord LineStateRecord::decode(const QByteArray& frame)
{
    LineStateRecord r;
    r.lineId = SwitchPacket::lineId(frame);
    r.userType = readI16(frame, 14);
    r.state = readU8(frame, 16);
    r.assID = readI16(frame, 18);
    r.assUserType = readI16(frame, 20);
    // Text fields take 21 bytes each and lie back to back: 23 + 21 = 44 starts the name, and 44 +
    // 21 = 65 is the offset of ioFlag. Changing one width moves everything behind it.
    r.assPhone = readText(frame, 23, 21);
    r.assUserName = readText(frame, 44, 21);
    r.ioFlag = readU8(frame, 65);
    r.mixData = readI16(frame, 70);
    r.holdUserID = readI16(frame, 72);
    r.holdUserType = readI16(frame, 74);
    r.holdUserPhone = readText(frame, 76, 21);
    return r;
}

OtherLineRecord OtherLineRecord::decode(const QByteArray& frame)
{
    OtherLineRecord r;
    r.lineId = SwitchPacket::lineId(frame);
    r.dstID = readI16(frame, 16);
    r.dstUserType = readI16(frame, 18);
    r.dstStatu = readU8(frame, 20);
    // The phone starts at 21 here, not at 23 as in LineStateRecord, so offsets cannot be shared
    // between the two.
    r.dstPhone = readText(frame, 21, 21);
    r.dstUserName = readText(frame, 42, 21);
    r.srvCls = readU8(frame, 63);
    r.mixData = readI16(frame, 64);
    return r;
}

QList<LineEvent> lineStateEvents(int state, qint16 userType, qint16 ioFlag, qint16 assUserType)
{
    switch (state) {
    case TIS_OUTOFSERVICE:
        return {LineEvent::OutOfService};
    case TIS_IDLE:
        return {LineEvent::Idle};
    case TIS_CALLEDRING:
        return {LineEvent::CalledRing, LineEvent::PhoneDisplay};
    case TIS_BACKRING:
        return {LineEvent::BackRing};
    case TIS_DIAL:
        return {LineEvent::Dial};
    case TIS_ONCALL:
        // A trunk's own number is no dialled party worth showing.
        if (userType == userType_LSTRUNK)
            return {LineEvent::OnCall};
        return {LineEvent::OnCall, LineEvent::DialedDisplay};
    case TIS_HURRY_HANGUP:
        return {LineEvent::HurryHangUp};
    case TIS_CONNECT:
        // The dialled party is added only when ioFlag is 1, this side is not a trunk and the other
        // side is. Any other connection reports Connected alone.
        if (ioFlag == 1 && userType != userType_LSTRUNK && assUserType == userType_LSTRUNK)
            return {LineEvent::Connected, LineEvent::DialedDisplay};
        return {LineEvent::Connected};
    case 11:
        return {LineEvent::Freeing};
    case 12:
        return {LineEvent::LineError};
    case 13:
        // Two events for one state; the one ending in 2 comes first in the list, as for state 14.
        return {LineEvent::InTrunkAllocated2, LineEvent::InTrunkAllocated};
    case 14:
        return {LineEvent::OutTrunkAllocated2, LineEvent::OutTrunkAllocated};
    case 15:
        return {LineEvent::OutTrunkCall};
    case 16:
        return {LineEvent::TrunkDialPrepare};
    case 17:
        return {LineEvent::TrunkDTMFReceive};
    default:
        break;
    }
    // Tested after the switch, so a state with its own case keeps its own events. Of the remaining
    // numbers, 25 would give ChannelStatusChange and a negative one gives no event.
    if (state >= 20)
        return {LineEvent::ChannelStatusChange};
    return {};
}
