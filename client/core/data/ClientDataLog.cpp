/*
 * Defines the logging category under which client data code writes its warnings.
 */
#include "ClientDataLog.h"

Q_LOGGING_CATEGORY(lcClientData, "kestrel.client.data")
