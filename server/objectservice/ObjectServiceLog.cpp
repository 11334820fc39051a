/*
 * Defines the logging category that the object service sources share.
 */
#include "ObjectServiceLog.h"

Q_LOGGING_CATEGORY(lcObjectService, "kestrel.server.objectservice")
