#pragma once

#include "TDataModule2.h"

#include <TLQRemoteDataModule.h>

namespace kestrel {

// The object the transport makes for each connection: its remoting parts (message
// module, invoker, client proxy) and the connection's data module.
class TLQServerDataModule : public TLQRemoteDataModule
{
    Q_OBJECT
public:
    // Calls to a client wait on a worker of their own, never on the window or the list
    // lock, so a busy client gets time to answer before it counts as gone.
    static constexpr int kClientCallTimeoutMs = 20000;

    TLQServerDataModule(int clientId, const ServerContext& context);
    TDataModule2 Data;
};

} // namespace kestrel
