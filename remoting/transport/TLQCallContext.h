#pragma once

#include <QString>
#include <QtGlobal>

class TLQThreadObj;

// What a served call knows about the link it arrived on. On the server ClientID is the ID the
// transport gave that connection, so a method can refuse a ClientID argument naming any other
// connection; on the client it is 0 and ThreadObj is null.
struct TLQCallContext
{
    quint32 ClientID = 0;
    TLQThreadObj* ThreadObj = nullptr;
    QString PeerAddress;

    // True when text is the decimal ClientID of this connection (no sign, blanks or other
    // characters).
    bool IsCaller(const QString& clientIdText) const;
};
