#pragma once

#include "DataField.h"

#include <QByteArray>
#include <QList>

namespace kestrel {

class SqlStatement;

// The data-set packet (DataPacket, no change log) of an executed select, written straight
// from its result: byte for byte what DataPacket::encode gives for the data set that
// SqlDataLoader::load fills from the same rows. On PostgreSQL the rows go from libpq's result
// into the packet's one buffer, with no data set in between and no QVariant for most values;
// other databases go through the data set.
class ResultPacket
{
public:
    // The fields of the packet (SqlDataLoader's), for a check before anything is encoded.
    static QList<DataField> fields(SqlStatement& statement);
    // The packet of the rows from the statement's current position to its end. DataError as
    // SqlDataLoader::load.
    static QByteArray encode(SqlStatement& statement);
};

} // namespace kestrel
