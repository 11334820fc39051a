/*
 * Defines the category behind lcDataOps(); logging rules select it as "kestrel.dataops".
 */
#include "DataOpsLog.h"

namespace kestrel {
Q_LOGGING_CATEGORY(lcDataOps, "kestrel.dataops")
} // namespace kestrel
