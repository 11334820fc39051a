/*
 * Defines the logging category that customer code writes its messages under.
 */
#include "CustomersLog.h"

Q_LOGGING_CATEGORY(lcCustomers, "kestrel.client.customers")
