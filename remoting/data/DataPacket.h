#pragma once

#include "DataDelta.h"

#include <QByteArray>

namespace kestrel {

class DataSet;

// The binary form in which data sets and deltas travel between client and server and
// are saved to files (the query catalogue is one). All numbers are little-endian.
//
//   data-set packet: "KDSP", u16 version, u8 flags (bit 0: rows carry a change-log
//     status), u32 field count, fields, u32 row count, rows
//   delta packet:    "KDLT", u16 version, u8 flags (0), u32 field count, fields,
//     u32 row count, delta rows
//   field:  u8 kind, u32 size, str name, str caption      (str: varint length, UTF-8)
//   row:    [u8 status: 0 unmodified, 1 modified, 2 inserted, 3 deleted] record;
//           a modified row has its original record first, then its current one
//   record: null bits (one per field, bit set = NULL, ceil(fields/8) bytes), then
//           every non-null value in field order: text and blob: varint length and
//           bytes; boolean: u8 0/1; integer and date-time (wall-clock milliseconds
//           since 1970-01-01): zig-zag varint; float and currency: IEEE-754 double
//   delta row: u8 kind (1 modified, 2 inserted, 3 deleted); modified: original
//           record, one u8 per field (0 unchanged, 1 set to a value, 2 set to NULL),
//           then the values of the fields set to a value; inserted: record;
//           deleted: original record
//
// Packets from outside are checked completely (magic, version, counts against the
// bytes present, kinds, lengths, statuses, ranges, no trailing bytes) before anything
// is allocated in proportion to them; a malformed packet raises DataError.
class DataPacket
{
public:
    static constexpr quint16 kVersion = 1;

    static QByteArray encode(const DataSet& dataSet, bool withChangeLog = true);
    // Replaces dataSet's fields and rows with the packet's and opens it.
    static void decode(const QByteArray& packet, DataSet& dataSet);

    static QByteArray encodeDelta(const DataDelta& delta);
    static DataDelta decodeDelta(const QByteArray& packet);

    static bool isDataSetPacket(const QByteArray& bytes);
    static bool isDeltaPacket(const QByteArray& bytes);
};

} // namespace kestrel
