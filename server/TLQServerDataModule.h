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
    static constexpr int kClientCallTimeoutMs = 5000;

    TLQServerDataModule(int clientId, const ServerContext& context);
    TDataModule2 Data;
};

} // namespace kestrel
