/*
 * Defines the logging category that the login code writes to.
 */
#include "ClientShellLog.h"

Q_LOGGING_CATEGORY(lcClientShell, "kestrel.client.shell")
