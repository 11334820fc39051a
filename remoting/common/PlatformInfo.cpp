/*
 * Picks the platform number at compile time; neither Windows nor macOS means Unix.
 */
#include "PlatformInfo.h"

#include <QtGlobal>

namespace kestrel {

int GetPlatformId()
{
#if defined(Q_OS_WIN)
    return PlatformWin32NT;
#elif defined(Q_OS_MACOS)
    return PlatformMacOSX;
#else
    return PlatformUnix;
#endif
}

} // namespace kestrel
