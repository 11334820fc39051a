#pragma once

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

    // Gives the free memory that the library keeps back to the system now; for after a burst
    // of large buffers that will not come again soon (peers that sent big frames and left).
    static void returnFreed();

    static constexpr long kKeptBlockBytes = 32L * 1024 * 1024;
    static constexpr long kKeptTopBytes = 64L * 1024 * 1024;
};

} // namespace kestrel
