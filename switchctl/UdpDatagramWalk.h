#pragma once

#include "VocalineOcxExport.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The switch broadcasts line-state frames over UDP, several to a datagram.
namespace UdpDatagramWalk {

inline constexpr int MinDatagram = 16;

// Only datagrams from the configured sender, written exactly as configured, and at least
// one frame head long are walked.
VOCALINEOCX_EXPORT bool accepts(const QString& senderAddress, const QString& expectedHost,
                                int datagramSize);

// The short line-state frames (24/136) with a right checksum, in datagram order. The walk
// never reads past the datagram and always moves forward: a length below the header size,
// or fewer than 16 bytes left, ends it; a frame running past the datagram's end is skipped.
VOCALINEOCX_EXPORT QList<QByteArray> walk(const QByteArray& datagram);

} // namespace UdpDatagramWalk
