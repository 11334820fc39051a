/*
 * Defines the logging category under which this library's messages can be filtered.
 */
#include "DocRasterLog.h"

Q_LOGGING_CATEGORY(lcDocRaster, "kestrel.docraster")
