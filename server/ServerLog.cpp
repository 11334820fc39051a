/*
 * Defines the lcServer logging category that the server's messages are filtered by.
 */
#include "ServerLog.h"

namespace kestrel {
Q_LOGGING_CATEGORY(lcServer, "kestrel.server")
} // namespace kestrel
