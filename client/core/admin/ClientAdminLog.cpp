#include "ClientAdminLog.h"

Q_LOGGING_CATEGORY(lcClientAdmin, "kestrel.client.admin")
