/*
 * Defines the Qt logging category lcOffice, filtered under the name kestrel.office.
 */
#include "OfficeLog.h"

Q_LOGGING_CATEGORY(lcOffice, "kestrel.office")
