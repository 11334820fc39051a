#pragma once

#include "ELQError.h"

// The peer answered a call with a SOAP fault; Message() is the fault's text (for a server
// method that raised an exception: that exception's message).
class ELQSoapFault : public ELQError
{
public:
    ELQSoapFault(const QString& faultCode, const QString& message)
        : ELQError(message), m_faultCode(faultCode)
    {
    }
    QString FaultCode() const { return m_faultCode; }

private:
    QString m_faultCode;
};
