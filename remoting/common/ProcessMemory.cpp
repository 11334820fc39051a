#include "ProcessMemory.h"

#include "CommonLog.h"

#include <atomic>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrel {

namespace {
std::atomic<bool> g_keeping{false};
std::mutex g_returning;
} // namespace

void ProcessMemory::keepFreedBlocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_keeping.store(true);
#if defined(__GLIBC__)
        // Setting either threshold also stops the library from moving them on its own.
        if (!mallopt(M_MMAP_THRESHOLD, int(kKeptBlockBytes)) ||
            !mallopt(M_TRIM_THRESHOLD, int(kKeptTopBytes)))
            qCWarning(lcCommon) << "the memory allocator did not take the reuse thresholds";
#endif
    });
}

void ProcessMemory::returnFreed(const std::function<void()>& release, bool trimAll)
{
#if defined(__GLIBC__)
    // A thread's own heap gives its free top back only when a block is freed into it and the
    // top exceeds the trim threshold; malloc_trim does not reach those tops. So the threshold
    // is lowered while release frees, on the thread whose heap holds the buffers.
    const std::lock_guard lock(g_returning);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    if (release)
        release();
    mallopt(M_TRIM_THRESHOLD, g_keeping.load() ? int(kKeptTopBytes) : 128 * 1024);
    if (trimAll)
        malloc_trim(0);
#else
    if (release)
        release();
#endif
}

} // namespace kestrel
