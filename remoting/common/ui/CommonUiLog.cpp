/*
 * Defines the logging category that the grid export's warnings go to.
 */
#include "CommonUiLog.h"

namespace kestrel {
Q_LOGGING_CATEGORY(lcCommonUi, "kestrel.commonui")
} // namespace kestrel
