#include "Platform/Files/PathRenames.h"

#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__) && !defined(TALOX_PORTABLE_FILES)
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#endif

namespace
{
#if defined(__linux__) && !defined(TALOX_PORTABLE_FILES)
// File systems without the flags refuse them as invalid; older kernels do
// not know the call.
bool FlagsUnsupported(int Error)
{
    return Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP;
}
#endif

bool Exists(const std::filesystem::path& Path)
{
    // A missing entry is no error here: only a status that could not be read
    // at all leaves the name in doubt.
    std::error_code Error;
    const auto Status = std::filesystem::symlink_status(Path, Error);
    return std::filesystem::exists(Status) || Status.type() == std::filesystem::file_type::none;
}
} // namespace

EFlaggedRename RenameRefusingTakenName(const std::filesystem::path& From, const std::filesystem::path& To)
{
#if defined(_WIN32)
    // Without the replace flag the system refuses a name in use by itself.
    return ::MoveFileExW(From.c_str(), To.c_str(), 0) ? EFlaggedRename::Done : EFlaggedRename::Failed;
#elif defined(__linux__) && !defined(TALOX_PORTABLE_FILES)
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
    {
        return EFlaggedRename::Done;
    }
    return FlagsUnsupported(errno) ? EFlaggedRename::Unsupported : EFlaggedRename::Failed;
#else
    (void)From;
    (void)To;
    return EFlaggedRename::Unsupported;
#endif
}

bool RenameToFreeName(const std::filesystem::path& From, const std::filesystem::path& To)
{
    std::error_code Error;
    const auto Status = std::filesystem::symlink_status(From, Error);
    if (Error || Exists(To))
    {
        return false;
    }
    if (std::filesystem::is_directory(Status))
    {
        std::filesystem::rename(From, To, Error);
        return !Error;
    }
    std::filesystem::create_hard_link(From, To, Error);
    if (!Error)
    {
        // Should the old name stay, both name the same whole file.
        std::filesystem::remove(From, Error);
        return true;
    }
    if (Exists(To))
    {
        return false;
    }
    std::filesystem::rename(From, To, Error);
    return !Error;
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
