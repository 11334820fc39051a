/*
 * Defines the logging category lcComm, which log filter rules address as kestrel.client.comm.
 */
#include "CommLog.h"

Q_LOGGING_CATEGORY(lcComm, "kestrel.client.comm")
