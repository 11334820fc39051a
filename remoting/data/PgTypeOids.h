#pragma once

#include <libpq-fe.h>

namespace kestrel::pgtype {

// Type OIDs of PostgreSQL's built-in types: fixed by the server's catalogue, so they are as
// stable as the protocol and need no lookup.
enum : Oid
{
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kNumeric = 1700,
};

} // namespace kestrel::pgtype
