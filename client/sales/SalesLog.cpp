/*
 * Defines the logging category lcSales, which is named "kestrel.client.sales" in log output.
 */
#include "SalesLog.h"

Q_LOGGING_CATEGORY(lcSales, "kestrel.client.sales")
