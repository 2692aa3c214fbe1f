#include "Platform/Files/FileLock.h"

#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
#if defined(_WIN32)
const HANDLE NoHandle = INVALID_HANDLE_VALUE;

HANDLE OpenLockFile(const std::filesystem::path& Path, FFileLock::EOpen Open)
{
    const DWORD Disposition = Open == FFileLock::EOpen::CreateNew ? CREATE_NEW : OPEN_ALWAYS;
    return ::CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, Disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool LockWithoutWaiting(HANDLE Handle)
{
    OVERLAPPED Whole{};
    return ::LockFileEx(Handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &Whole);
}

bool SameFile(HANDLE Handle, const std::filesystem::path& Path)
{
    const HANDLE Named = ::CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (Named == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION Held{};
    BY_HANDLE_FILE_INFORMATION Found{};
    const bool bSame = ::GetFileInformationByHandle(Handle, &Held) && ::GetFileInformationByHandle(Named, &Found) &&
                       Held.dwVolumeSerialNumber == Found.dwVolumeSerialNumber &&
                       Held.nFileIndexHigh == Found.nFileIndexHigh && Held.nFileIndexLow == Found.nFileIndexLow;
    ::CloseHandle(Named);
    return bSame;
}

void CloseHandleOf(HANDLE Handle)
{
    ::CloseHandle(Handle);
}
#else
constexpr int NoHandle = -1;

int OpenLockFile(const std::filesystem::path& Path, FFileLock::EOpen Open)
{
    const int Create = Open == FFileLock::EOpen::CreateNew ? O_CREAT | O_EXCL : O_CREAT;
    // Written to, as a network folder grants an exclusive lock only on a file
    // open for writing.
    return ::open(Path.c_str(), O_RDWR | Create | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool LockWithoutWaiting(int Handle)
{
    int Result = 0;
    do
    {
        Result = ::flock(Handle, LOCK_EX | LOCK_NB);
    } while (Result != 0 && errno == EINTR);
    return Result == 0;
}

bool SameFile(int Handle, const std::filesystem::path& Path)
{
    struct stat Held
    {
    };
    struct stat Found
    {
    };
    return ::fstat(Handle, &Held) == 0 && ::lstat(Path.c_str(), &Found) == 0 && Held.st_dev == Found.st_dev &&
           Held.st_ino == Found.st_ino;
}

void CloseHandleOf(int Handle)
{
    ::close(Handle);
}
#endif
} // namespace

std::optional<FFileLock> FFileLock::TryTake(const std::filesystem::path& Path, EOpen Open)
{
    const FHandle Handle = OpenLockFile(Path, Open);
    if (Handle == NoHandle)
    {
        return std::nullopt;
    }
    // Whoever removes a lock file does so while holding its lock, so a name
    // that still leads here once the lock is ours cannot go from under it.
    if (!LockWithoutWaiting(Handle) || !SameFile(Handle, Path))
    {
        CloseHandleOf(Handle);
        return std::nullopt;
    }
    return FFileLock(Handle, Path);
}

FFileLock::FFileLock(FHandle InHandle, std::filesystem::path InPath) : Handle(InHandle), LockPath(std::move(InPath)) {}

FFileLock::FFileLock(FFileLock&& Other) noexcept
    : Handle(std::exchange(Other.Handle, NoHandle)), LockPath(std::move(Other.LockPath))
{
}

FFileLock& FFileLock::operator=(FFileLock&& Other) noexcept
{
    if (this != &Other)
    {
        Release();
        Handle = std::exchange(Other.Handle, NoHandle);
        LockPath = std::move(Other.LockPath);
    }
    return *this;
}

FFileLock::~FFileLock()
{
    Release();
}

bool FFileLock::IsHeld() const
{
    return Handle != NoHandle;
}

bool FFileLock::RemoveFile()
{
    if (Handle == NoHandle || !SameFile(Handle, LockPath))
    {
        return false;
    }
    std::error_code Error;
    return std::filesystem::remove(LockPath, Error) && !Error;
}

void FFileLock::Release()
{
    if (Handle != NoHandle)
    {
        CloseHandleOf(std::exchange(Handle, NoHandle));
    }
}
