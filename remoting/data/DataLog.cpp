/*
 * Defines the Qt logging category used for warnings about data sets.
 */
#include "DataLog.h"

Q_LOGGING_CATEGORY(lcData, "kestrel.data")
