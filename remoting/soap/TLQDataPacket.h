#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

// A data set's packet or change log (delta) in the data layer's binary form. The remoting layer
// does not look inside: it carries the bytes as a value kind of their own, apart from text and
// from plain binary, so the receiver knows what it holds.
struct TLQDataPacket
{
    QByteArray Data;

    bool operator==(const TLQDataPacket& other) const { return Data == other.Data; }
    bool operator!=(const TLQDataPacket& other) const { return Data != other.Data; }

    static QVariant ToVariant(const QByteArray& data)
    {
        return QVariant::fromValue(TLQDataPacket{data});
    }
};
Q_DECLARE_METATYPE(TLQDataPacket)
