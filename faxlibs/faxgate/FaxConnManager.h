// The numbered connection slots of the library; a slot's index is the handle of the exports.
#pragma once

#include "FaxConnection.h"

#include <memory>
#include <vector>

namespace faxgate {

class FaxConnManager
{
public:
    static FaxConnManager& instance();

    // The first free slot, now opening, or a new one; -1 when none can be made.
    int acquireSlot();
    // nullptr for a handle outside the slots made so far.
    FaxConnection* connection(int handle) const;
    int count() const { return int(m_connections.size()); }

private:
    std::vector<std::unique_ptr<FaxConnection>> m_connections;
};

} // namespace faxgate
