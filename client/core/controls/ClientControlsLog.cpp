/*
 * Defines the Qt logging category lcClientControls, which filter rules address by name.
 */
#include "ClientControlsLog.h"

Q_LOGGING_CATEGORY(lcClientControls, "kestrel.client.controls")
