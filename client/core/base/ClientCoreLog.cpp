/*
 * Defines the logging category shared by the dialogs and the temporary folder code.
 */
#include "ClientCoreLog.h"

Q_LOGGING_CATEGORY(lcClientCore, "kestrel.client.core")
