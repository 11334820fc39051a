/*
 * Defines the lcSoap logging category, which Qt's filter rules switch by name.
 */
#include "LQSoapLog.h"

Q_LOGGING_CATEGORY(lcSoap, "kestrel.soap")
