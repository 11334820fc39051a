/*
 * Defines the logging category for backup results, such as failed runs.
 */
#include "BackupLog.h"

Q_LOGGING_CATEGORY(lcBackup, "kestrel.server.backup")
