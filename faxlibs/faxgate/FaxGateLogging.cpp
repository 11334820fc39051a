/*
 * Defines the logging category lcFaxGate under the name "kestrel.faxgate".
 */
#include "FaxGateLogging.h"

Q_LOGGING_CATEGORY(lcFaxGate, "kestrel.faxgate")
