#pragma once

#include "TLQCallContext.h"

#include <QByteArray>

// Runs one request that arrived from the peer (a SOAP request behind its action line) and writes
// the answer (a SOAP response or fault) into response. TLQInvoker implements it. May be called
// from several link threads at once.
class ILQRequestDispatcher
{
public:
    virtual ~ILQRequestDispatcher() = default;
    virtual void DispatchRequest(const QByteArray& request, QByteArray& response,
                                 const TLQCallContext& context) = 0;
};
