/*
 * Defines the logging category under which the relay link reports its warnings.
 */
#include "RelayLog.h"

Q_LOGGING_CATEGORY(lcRelay, "kestrel.server.relay")
