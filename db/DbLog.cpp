/*
 * Defines the logging category "kestrel.db", which logging rules can switch by that name.
 */
#include "DbLog.h"

Q_LOGGING_CATEGORY(lcKestrelDb, "kestrel.db")
