/*
 * Defines the logging category that the shared helpers write to.
 */
#include "CommonLog.h"

namespace kestrel {
Q_LOGGING_CATEGORY(lcCommon, "kestrel.common")
} // namespace kestrel
