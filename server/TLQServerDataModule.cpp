#include "TLQServerDataModule.h"

namespace kestrel {

TLQServerDataModule::TLQServerDataModule(int clientId, const ServerContext& context)
    : Data(clientId, context)
{
}

} // namespace kestrel
