/*
 * Defines the logging category the transport's messages go to, filterable by name.
 */
#include "LQTransportLog.h"

Q_LOGGING_CATEGORY(lcTransport, "kestrel.transport")
