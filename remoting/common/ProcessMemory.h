#pragma once

#include <functional>

namespace kestrel {

// Large transient buffers (a result of some megabytes goes through several of them on its
// way to or from the wire) are cheap to reuse but costly to take fresh from the system:
// every new page is faulted in on first touch, which on virtual machines costs far more
// than copying into it. By default the C library gives such blocks back to the system
// as soon as they are freed, so every call pays for its pages again.
class ProcessMemory
{
public:
    // From the first call on, freed blocks of up to kKeptBlockBytes stay with the process
    // for reuse, and up to kKeptTopBytes of free memory per heap is kept instead of being
    // returned. Blocks larger than that still come from and go back to the system. Safe
    // to call from any thread, any number of times; only the first call acts.
    static void keepFreedBlocks();

    // Runs release (which frees memory that will not be needed again soon, such as the
    // buffers of a peer that sent a big frame and left) so that what it frees goes back to the
    // system instead of being kept for reuse; with trimAll, what else is free goes back too.
    static void returnFreed(const std::function<void()>& release, bool trimAll);

    static constexpr long kKeptBlockBytes = 32L * 1024 * 1024;
    static constexpr long kKeptTopBytes = 64L * 1024 * 1024;
};

} // namespace kestrel
