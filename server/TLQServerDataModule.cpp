#include "TLQServerDataModule.h"

#include <TLQExectueModule.h>

namespace kestrel {

TLQServerDataModule::TLQServerDataModule(int clientId, const ServerContext& context)
    : Data(clientId, context)
{
    // Calls to this client run on the server's main thread; a client that does not
    // answer holds it no longer than this.
    LQExectueModule1->CallTimeout = kClientCallTimeoutMs;
}

} // namespace kestrel
