#include "Platform/Files/PathRenames.h"

#include <system_error>

#if defined(__linux__) && !defined(TALOX_PORTABLE_FILES)
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#endif

namespace
{
#if defined(__linux__) && !defined(TALOX_PORTABLE_FILES)
// File systems without the flags (some network and FAT ones) refuse them
// as invalid; older kernels do not know the call.
bool FlagsUnsupported(int Error)
{
    return Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP;
}
#endif

// Where the system cannot refuse an existing name itself, a look first:
// a writer that appears in between is the only way to lose its entry.
bool RenameAfterLooking(const std::filesystem::path& From, const std::filesystem::path& To)
{
    std::error_code Error;
    if (std::filesystem::exists(std::filesystem::symlink_status(To, Error)) || Error)
    {
        return false;
    }
    std::filesystem::rename(From, To, Error);
    return !Error;
}
} // namespace

bool RenameWithoutReplacing(const std::filesystem::path& From, const std::filesystem::path& To)
{
#if defined(__linux__) && !defined(TALOX_PORTABLE_FILES)
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
    {
        return true;
    }
    return FlagsUnsupported(errno) && RenameAfterLooking(From, To);
#else
    return RenameAfterLooking(From, To);
#endif
}

bool SwapPaths(const std::filesystem::path& A, const std::filesystem::path& B)
{
#if defined(__linux__) && !defined(TALOX_PORTABLE_FILES)
    return ::renameat2(AT_FDCWD, A.c_str(), AT_FDCWD, B.c_str(), RENAME_EXCHANGE) == 0;
#else
    (void)A;
    (void)B;
    return false;
#endif
}
