#pragma once

#include "TLQCallContext.h"

// Base of the classes that implement invokable interfaces. The invoker makes a new instance for
// every request it serves and gives it the context of the link the request came on.
class TLQInvokable
{
public:
    virtual ~TLQInvokable() = default;

    // Of the call being served: on the server the connection's Client ID and TLQThreadObj.
    const TLQCallContext& CallContext() const { return m_context; }
    void SetCallContext(const TLQCallContext& context) { m_context = context; }

private:
    TLQCallContext m_context;
};
