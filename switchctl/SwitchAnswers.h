#pragma once

#include "VocalineOcxExport.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Line states as the switch names them (the byte at offset 16 of a line-state report).
enum TisState : quint8
{
    TIS_OUTOFSERVICE = 0,
    TIS_IDLE = 1,
    TIS_CALLEDRING = 2,
    TIS_BACKRING = 3,
    TIS_DIAL = 4,
    TIS_ONCALL = 5,
    TIS_HURRY_HANGUP = 6,
    TIS_CONNECT = 7,
    TIS_WAIT = 8,
};

// Kinds of switch lines.
enum eeUserType : qint16
{
    userType_ALU = 1,
    userType_AMU = 2,
    userType_DTMF = 3,
    userType_DTEL1 = 4,
    userType_LSTRUNK = 5,
    userType_IVRA = 6,
    userType_SMS = 7,
};

// A line-state report (call control 24/133).
struct VOCALINEOCX_EXPORT LineStateRecord
{
    qint16 lineId = 0;
    qint16 userType = 0;
    quint8 state = 0;
    qint16 assID = 0;
    qint16 assUserType = 0;
    QString assPhone;
    QString assUserName;
    qint16 ioFlag = 0;
    qint16 mixData = 0;
    qint16 holdUserID = 0;
    qint16 holdUserType = 0;
    QString holdUserPhone;

    static LineStateRecord decode(const QByteArray& frame);
};

// An answer about another line (34/1), one step of the walk over all lines.
struct VOCALINEOCX_EXPORT OtherLineRecord
{
    qint16 lineId = 0;
    qint16 dstID = 0;
    qint16 dstUserType = 0;
    quint8 dstStatu = 0;
    QString dstPhone;
    QString dstUserName;
    quint8 srvCls = 0;
    qint16 mixData = 0;

    static OtherLineRecord decode(const QByteArray& frame);
};

// The events one line-state report raises, in the order they are raised.
enum class LineEvent
{
    OutOfService,
    Idle,
    CalledRing,
    PhoneDisplay,
    BackRing,
    Dial,
    OnCall,
    DialedDisplay,
    HurryHangUp,
    Connected,
    Freeing,
    LineError,
    InTrunkAllocated2,
    InTrunkAllocated,
    OutTrunkAllocated2,
    OutTrunkAllocated,
    OutTrunkCall,
    TrunkDialPrepare,
    TrunkDTMFReceive,
    ChannelStatusChange,
};

VOCALINEOCX_EXPORT QList<LineEvent> lineStateEvents(int state, qint16 userType, qint16 ioFlag,
                                                    qint16 assUserType);
