#include "ProcessMemory.h"

#include "CommonLog.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrel {

void ProcessMemory::keepFreedBlocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Setting either threshold also stops the library from moving them on its own.
        if (!mallopt(M_MMAP_THRESHOLD, int(kKeptBlockBytes)) ||
            !mallopt(M_TRIM_THRESHOLD, int(kKeptTopBytes)))
            qCWarning(lcCommon) << "the memory allocator did not take the reuse thresholds";
#endif
    });
}

void ProcessMemory::returnFreed()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace kestrel
