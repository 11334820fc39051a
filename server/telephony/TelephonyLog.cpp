/*
 * Defines the logging category that the telephony code writes its messages under.
 */
#include "TelephonyLog.h"

Q_LOGGING_CATEGORY(lcTelephony, "kestrel.telephony")
