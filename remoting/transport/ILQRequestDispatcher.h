#pragma once

#include "TLQCallContext.h"

#include <QByteArray>

// Runs one request that arrived from the peer (a SOAP request behind its action line) and writes
// the answer (a SOAP response or fault) into response. TLQInvoker implements it. May be called
// from several link threads at once. The request is handed over, so that it is taken apart
// where it lies. The answer goes out as it is: no line of it may equal the frame's end marker
// (the SOAP writer's one-line envelope never does, nor does any text made of received lines).
class ILQRequestDispatcher
{
public:
    virtual ~ILQRequestDispatcher() = default;
    virtual void DispatchRequest(QByteArray request, QByteArray& response,
                                 const TLQCallContext& context) = 0;
};
