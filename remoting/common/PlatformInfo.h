#pragma once

namespace kestrel {

// Platform identifiers in the usual numbering: 2 Windows NT family, 4 Unix (Linux and
// the BSDs), 6 macOS.
enum PlatformId
{
    PlatformWin32NT = 2,
    PlatformUnix = 4,
    PlatformMacOSX = 6
};

int GetPlatformId();

} // namespace kestrel
