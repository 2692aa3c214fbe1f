#include "Platform/Files/LockCalls.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(_WIN32)
FLockHandle NoLockHandle()
{
    return INVALID_HANDLE_VALUE;
}

FLockHandle OpenLockFile(const std::filesystem::path& Path, FFileLock::EOpen Open, bool& bCreated)
{
    const DWORD Disposition = Open == FFileLock::EOpen::CreateNew ? CREATE_NEW : OPEN_ALWAYS;
    const HANDLE Handle = ::CreateFileW(Path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, Disposition,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bCreated = Handle != INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_ALREADY_EXISTS;
    return Handle;
}

std::optional<FFileIdentity> IdentityOf(FLockHandle Handle)
{
    BY_HANDLE_FILE_INFORMATION Info{};
    if (!::GetFileInformationByHandle(Handle, &Info))
    {
        return std::nullopt;
    }
    return FFileIdentity{Info.dwVolumeSerialNumber, (uint64_t(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow};
}

bool NamesFile(FLockHandle Handle, const std::filesystem::path& Path)
{
    const HANDLE Named = ::CreateFileW(Path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (Named == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    const auto Held = IdentityOf(Handle);
    const bool bSame = Held && Held == IdentityOf(Named);
    ::CloseHandle(Named);
    return bSame;
}

// A byte-range lock belongs to its handle, so both kinds are the same here.
ELockAnswer LockWithoutWaiting(FLockHandle Handle, ELockKind)
{
    OVERLAPPED Whole{};
    if (::LockFileEx(Handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &Whole))
    {
        return ELockAnswer::Taken;
    }
    const DWORD Error = ::GetLastError();
    return Error == ERROR_NOT_SUPPORTED || Error == ERROR_INVALID_FUNCTION ? ELockAnswer::Unsupported
                                                                           : ELockAnswer::Held;
}

void CloseLockHandle(FLockHandle Handle)
{
    ::CloseHandle(Handle);
}
#else
namespace
{
// What file systems without locks answer: an NFS mount whose lock service
// does not run, and file systems that never had locks.
bool IsRefusal(int Error)
{
    return Error == ENOLCK || Error == EOPNOTSUPP || Error == ENOSYS || Error == EINVAL;
}

template <typename FCall>
int Retried(const FCall& Call)
{
    int Result = 0;
    do
    {
        Result = Call();
    } while (Result != 0 && errno == EINTR);
    return Result;
}

ELockAnswer AnswerOf(int Result)
{
    if (Result == 0)
    {
        return ELockAnswer::Taken;
    }
    return IsRefusal(errno) ? ELockAnswer::Unsupported : ELockAnswer::Held;
}

ELockAnswer RecordLock(int Handle, int Command)
{
    struct flock Whole
    {
    };
    Whole.l_type = F_WRLCK;
    Whole.l_whence = SEEK_SET;
    return AnswerOf(Retried([&] { return ::fcntl(Handle, Command, &Whole); }));
}
} // namespace

FLockHandle NoLockHandle()
{
    return -1;
}

FLockHandle OpenLockFile(const std::filesystem::path& Path, FFileLock::EOpen Open, bool& bCreated)
{
    // Written to, as a network folder grants an exclusive lock only on a file
    // open for writing.
    constexpr int Flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    bCreated = false;
    // Another taker may make the file or remove it between the two opens.
    for (int Attempt = 0; Attempt < 8; ++Attempt)
    {
        if (Open == FFileLock::EOpen::CreateOrOpen)
        {
            const int Existing = ::open(Path.c_str(), Flags);
            if (Existing >= 0 || errno != ENOENT)
            {
                return Existing;
            }
        }
        const int Made = ::open(Path.c_str(), Flags | O_CREAT | O_EXCL, 0600);
        if (Made >= 0 || errno != EEXIST || Open == FFileLock::EOpen::CreateNew)
        {
            bCreated = Made >= 0;
            return Made;
        }
    }
    return -1;
}

std::optional<FFileIdentity> IdentityOf(FLockHandle Handle)
{
    struct stat Status
    {
    };
    if (::fstat(Handle, &Status) != 0)
    {
        return std::nullopt;
    }
    return FFileIdentity{static_cast<uint64_t>(Status.st_dev), static_cast<uint64_t>(Status.st_ino)};
}

bool NamesFile(FLockHandle Handle, const std::filesystem::path& Path)
{
    struct stat Found
    {
    };
    const auto Held = IdentityOf(Handle);
    return Held && ::lstat(Path.c_str(), &Found) == 0 &&
           *Held == FFileIdentity{static_cast<uint64_t>(Found.st_dev), static_cast<uint64_t>(Found.st_ino)};
}

ELockAnswer LockWithoutWaiting(FLockHandle Handle, ELockKind Kind)
{
    if (Kind == ELockKind::OpenFile)
    {
#if defined(F_OFD_SETLK)
        // A kernel older than these locks refuses the command; the record
        // lock then stands in, and answers for the file system too.
        const ELockAnswer Answer = RecordLock(Handle, F_OFD_SETLK);
#else
        // flock belongs to the open file where the system has no
        // open-file-description locks (the BSDs, macOS).
        const ELockAnswer Answer = AnswerOf(Retried([&] { return ::flock(Handle, LOCK_EX | LOCK_NB); }));
#endif
        if (Answer != ELockAnswer::Unsupported)
        {
            return Answer;
        }
    }
    return RecordLock(Handle, F_SETLK);
}

void CloseLockHandle(FLockHandle Handle)
{
    ::close(Handle);
}
#endif
