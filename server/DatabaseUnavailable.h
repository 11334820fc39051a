#pragma once

#include <DataOpsError.h>

namespace kestrel {

// The database could not be reached for a call (no session could be opened, or the one in
// use was lost and no fresh one opened). The message says where and why, for the server's
// log and for a logged-in user; a connection that has not logged in is told only that the
// service is unavailable (serviceMessage).
class DatabaseUnavailable : public DataOpsError
{
public:
    using DataOpsError::DataOpsError;
    static QString serviceMessage();
};

} // namespace kestrel
