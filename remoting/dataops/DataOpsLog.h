/*
 * Declares lcDataOps() for qCDebug, qCWarning and the like; including it defines nothing.
 */
#pragma once

#include <QLoggingCategory>

namespace kestrel {
Q_DECLARE_LOGGING_CATEGORY(lcDataOps)
} // namespace kestrel
