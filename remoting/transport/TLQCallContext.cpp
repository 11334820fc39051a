/*
 * Matches a client ID text by value, so 007 fits ID 7; ten digits hold the largest quint32,
 * 4294967295.
 */
#include "TLQCallContext.h"

bool TLQCallContext::IsCaller(const QString& clientIdText) const
{
    if (ClientID == 0 || clientIdText.isEmpty() || clientIdText.size() > 10)
        return false;
    for (const QChar c : clientIdText) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    const qulonglong value = clientIdText.toULongLong(&ok);
    return ok && value == ClientID;
}
