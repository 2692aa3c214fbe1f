/*
 * Implements FLockFile's system calls, with one set for Windows and one for the other systems, and
 * the shared constructor and moves at the end. Create and Open each yield a handle and the file's
 * identity. Open first refuses any name that is no plain file, then steps down to fewer access
 * rights while the system refuses. TryLock and TestLock ask about a lock that belongs to the open
 * file. On Windows that is one high byte locked with LockFileEx; where F_OFD_SETLK exists it is
 * the whole file under an open-file-description lock; elsewhere the answer is Unsupported. Text is
 * read from the start and written at the end, and a moved-from value holds NoHandle, so it closes
 * nothing.
 */
#include "Platform/Files/LockFile.h"

#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include "Platform/Files/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

#if defined(_WIN32)
namespace
{
const HANDLE NoHandle = INVALID_HANDLE_VALUE;
// Every share mode is granted, so this handle never keeps another open, a rename or a delete of
// the file from going ahead.
constexpr DWORD Sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Windows keeps everybody else from the bytes a lock covers, so the lock
// covers one byte far past any text: a reader of the text is never refused.
constexpr DWORD LockedByteHigh = 0xFFFFFFFF;
constexpr DWORD LockedByteLow = 0xFFFFFFFE;
// 100 ns steps from 1601 to 1970.
constexpr int64_t FileTimeAtUnixEpoch = 116444736000000000;

std::optional<FFileIdentity> IdentityOf(HANDLE Handle)
{
    BY_HANDLE_FILE_INFORMATION Info{};
    if (!::GetFileInformationByHandle(Handle, &Info))
    {
        return std::nullopt;
    }
    return FFileIdentity{Info.dwVolumeSerialNumber, (uint64_t(Info.nFileIndexHigh) << 32) | Info.nFileIndexLow};
}

ELockFileError ErrorOf(DWORD Error)
{
    if (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)
    {
        return ELockFileError::Missing;
    }
    return Error == ERROR_FILE_EXISTS ? ELockFileError::Exists : ELockFileError::Refused;
}

std::chrono::system_clock::time_point TimeOf(const FILETIME& Time)
{
    // FILETIME counts 100 ns steps from 1601; taking away the offset leaves steps from 1970. A
    // FILETIME equal to FileTimeAtUnixEpoch gives Steps 0, the Unix epoch, and earlier times come
    // out negative.
    const int64_t Steps = (int64_t(Time.dwHighDateTime) << 32 | Time.dwLowDateTime) - FileTimeAtUnixEpoch;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(Steps * 100)));
}

HANDLE OpenHandle(const std::filesystem::path& Path, DWORD Access, DWORD Disposition)
{
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than what it points to, so no open
    // here follows a link.
    return ::CreateFileW(Path.c_str(), Access, Sharing, nullptr, Disposition,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Whether something that is no plain file has the name: such is never
// opened.
bool NamesOtherThanAFile(const std::filesystem::path& Path)
{
    const DWORD Attributes = ::GetFileAttributesW(Path.c_str());
    constexpr DWORD NoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    // A missing name gives INVALID_FILE_ATTRIBUTES and counts as no other thing, so Open goes on
    // and reports Missing.
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & NoFile) != 0;
}
} // namespace

std::expected<FLockFile, ELockFileError> FLockFile::Create(const std::filesystem::path& Path)
{
    const HANDLE Handle = OpenHandle(Path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    // A handle whose identity cannot be read counts as a failed create, and the file this call
    // made is deleted again.
    const auto Identity = Handle != NoHandle ? IdentityOf(Handle) : std::nullopt;
    if (!Identity)
    {
        // Read before CloseHandle and DeleteFileW, which may set a new last error.
        const DWORD Error = ::GetLastError();
        if (Handle != NoHandle)
        {
            ::CloseHandle(Handle);
            ::DeleteFileW(Path.c_str());
        }
        return std::unexpected(ErrorOf(Error));
    }
    return FLockFile(Handle, *Identity);
}

std::expected<FLockFile, ELockFileError> FLockFile::Open(const std::filesystem::path& Path)
{
    if (NamesOtherThanAFile(Path))
    {
        return std::unexpected(ELockFileError::NotAFile);
    }
    HANDLE Handle = OpenHandle(Path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    // A weaker access is tried only while the last open failed with ERROR_ACCESS_DENIED. The order
    // is read and write, then read only, then no access at all, which only holds on to the file.
    // Any other error, such as a missing file, ends the steps.
    for (const DWORD Access : {DWORD(GENERIC_READ), DWORD(0)})
    {
        if (Handle == NoHandle && ::GetLastError() == ERROR_ACCESS_DENIED)
        {
            Handle = OpenHandle(Path, Access, OPEN_EXISTING);
        }
    }
    const DWORD Error = ::GetLastError();
    const auto Identity = Handle != NoHandle ? IdentityOf(Handle) : std::nullopt;
    if (!Identity)
    {
        if (Handle != NoHandle)
        {
            ::CloseHandle(Handle);
        }
        return std::unexpected(ErrorOf(Error));
    }
    return FLockFile(Handle, *Identity);
}

void FLockFile::Close()
{
    if (Handle != NoHandle)
    {
        ::CloseHandle(std::exchange(Handle, NoHandle));
    }
}

ELockAnswer FLockFile::TryLock()
{
    OVERLAPPED At{};
    At.Offset = LockedByteLow;
    At.OffsetHigh = LockedByteHigh;
    if (::LockFileEx(Handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &At))
    {
        return ELockAnswer::Taken;
    }
    const DWORD Error = ::GetLastError();
    // With LOCKFILE_FAIL_IMMEDIATELY, a byte locked elsewhere fails with ERROR_LOCK_VIOLATION, and
    // ERROR_IO_PENDING counts the same. Any other error counts as a file system that takes no
    // locks.
    return Error == ERROR_LOCK_VIOLATION || Error == ERROR_IO_PENDING ? ELockAnswer::Held : ELockAnswer::Unsupported;
}

ELockAnswer FLockFile::TestLock() const
{
    // Windows has no test of a lock: one taken is let go at once.
    OVERLAPPED At{};
    At.Offset = LockedByteLow;
    At.OffsetHigh = LockedByteHigh;
    // Without LOCKFILE_EXCLUSIVE_LOCK this asks for a shared lock, which fails where an exclusive
    // lock covers the byte. A shared lock that is granted is unlocked at once, so the test leaves
    // no lock behind.
    if (::LockFileEx(Handle, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &At))
    {
        ::UnlockFileEx(Handle, 0, 1, 0, &At);
        return ELockAnswer::Taken;
    }
    const DWORD Error = ::GetLastError();
    return Error == ERROR_LOCK_VIOLATION || Error == ERROR_IO_PENDING ? ELockAnswer::Held : ELockAnswer::Unsupported;
}

std::string FLockFile::ReadText(size_t Longest) const
{
    std::string Text(Longest, '\0');
    // An OVERLAPPED with offset zero makes the read start at the beginning of the file, whatever
    // the handle's position. A failed read gives empty text, and Read trims the string to what
    // arrived.
    OVERLAPPED At{};
    DWORD Read = 0;
    if (!::ReadFile(Handle, Text.data(), static_cast<DWORD>(Text.size()), &Read, &At))
    {
        return {};
    }
    Text.resize(Read);
    return Text;
}

bool FLockFile::WriteText(std::string_view Text)
{
    LARGE_INTEGER End{};
    // Moves to the end before every write; a short write counts as a failure.
    if (!::SetFilePointerEx(Handle, End, nullptr, FILE_END))
    {
        return false;
    }
    DWORD Written = 0;
    return ::WriteFile(Handle, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr) &&
           Written == Text.size();
}

std::optional<std::chrono::system_clock::time_point> FLockFile::LastWritten() const
{
    FILETIME Written{};
    if (!::GetFileTime(Handle, nullptr, nullptr, &Written))
    {
        return std::nullopt;
    }
    return TimeOf(Written);
}

bool FLockFile::SetLastWritten(std::chrono::system_clock::time_point Time) const
{
    // Nanoseconds divided by 100, plus the 1601 offset, give FILETIME steps, which are then split
    // into their low and high 32-bit words.
    const int64_t Steps = std::chrono::duration_cast<std::chrono::nanoseconds>(Time.time_since_epoch()).count() / 100 +
                          FileTimeAtUnixEpoch;
    FILETIME Written{static_cast<DWORD>(Steps), static_cast<DWORD>(Steps >> 32)};
    // Null creation and access times leave those two times unchanged.
    return ::SetFileTime(Handle, nullptr, nullptr, &Written);
}

// A folder on Windows keeps no other user's file from being removed.
bool FLockFile::IsOtherUsers() const
{
    return false;
}

std::string FLockFile::OwnerName() const
{
    return {};
}

#else
namespace
{
constexpr int NoHandle = -1;

FFileIdentity IdentityOf(const struct stat& Status)
{
    return {static_cast<uint64_t>(Status.st_dev), static_cast<uint64_t>(Status.st_ino)};
}

ELockFileError ErrorOf(int Error)
{
    if (Error == ENOENT)
    {
        return ELockFileError::Missing;
    }
    return Error == EEXIST ? ELockFileError::Exists : ELockFileError::Refused;
}

// A handle on a plain file, or the reason there is none. The open never
// waits (a pipe that took the name in between would wait for a writer);
// plain files ignore the flag.
std::expected<FLockFile::FHandle, ELockFileError> OpenHandle(const std::filesystem::path& Path, int Flags)
{
    const int Handle = ::open(Path.c_str(), Flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (Handle < 0)
    {
        const int Error = errno;
        // O_NOFOLLOW makes a link fail with ELOOP, a folder gives EISDIR, and ENXIO can come from
        // a pipe or a device; all three count as NotAFile.
        return std::unexpected(Error == ELOOP || Error == EISDIR || Error == ENXIO ? ELockFileError::NotAFile
                                                                                   : ErrorOf(Error));
    }
    struct stat Status
    {
    };
    // A pipe, socket or device that did open is closed again here, so only handles on plain files
    // leave this function.
    if (::fstat(Handle, &Status) != 0 || !S_ISREG(Status.st_mode))
    {
        ::close(Handle);
        return std::unexpected(ELockFileError::NotAFile);
    }
    return Handle;
}

// Whether something that is no plain file has the name: such is never
// opened (a device may act on an open).
bool NamesOtherThanAFile(const std::filesystem::path& Path)
{
    struct stat Status
    {
    };
    // lstat does not follow links, so a link at the name counts as no plain file. A missing name
    // gives false, and the open that follows reports Missing.
    return ::lstat(Path.c_str(), &Status) == 0 && !S_ISREG(Status.st_mode);
}

// What file systems without locks answer: an NFS mount whose lock service
// does not run, file systems that never had locks, and kernels older than
// open-file locks; and what a handle that cannot have a lock answers.
bool IsRefusal(int Error)
{
    return Error == ENOLCK || Error == EOPNOTSUPP || Error == ENOSYS || Error == EINVAL || Error == EBADF;
}

ELockAnswer AnswerOf(int Result)
{
    if (Result == 0)
    {
        return ELockAnswer::Taken;
    }
    // Any other error, such as the EAGAIN or EACCES of a lock held elsewhere, counts as Held.
    return IsRefusal(errno) ? ELockAnswer::Unsupported : ELockAnswer::Held;
}

template <typename FCall>
int Uninterrupted(const FCall& Call)
{
    int Result = 0;
    do
    {
        Result = Call();
    } while (Result != 0 && errno == EINTR);
    return Result;
}

std::chrono::system_clock::time_point TimeOf(const struct timespec& Time)
{
    const auto Since = std::chrono::seconds(Time.tv_sec) + std::chrono::nanoseconds(Time.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Since));
}

FFileIdentity IdentityOfHandle(int Handle)
{
    struct stat Status
    {
    };
    return ::fstat(Handle, &Status) == 0 ? IdentityOf(Status) : FFileIdentity{};
}
} // namespace

std::expected<FLockFile, ELockFileError> FLockFile::Create(const std::filesystem::path& Path)
{
    const auto Handle = OpenHandle(Path, O_RDWR | O_APPEND | O_CREAT | O_EXCL);
    if (!Handle)
    {
        return std::unexpected(Handle.error());
    }
    return FLockFile(*Handle, IdentityOfHandle(*Handle));
}

std::expected<FLockFile, ELockFileError> FLockFile::Open(const std::filesystem::path& Path)
{
    if (NamesOtherThanAFile(Path))
    {
        return std::unexpected(ELockFileError::NotAFile);
    }
    auto Handle = OpenHandle(Path, O_RDWR | O_APPEND);
#if defined(O_PATH)
    // O_PATH gives a handle that needs no rights to the file and only holds on to it. Reads and
    // locks on it fail with EBADF, which ReadText turns into empty text and IsRefusal turns into
    // Unsupported.
    constexpr int Fallbacks[] = {O_RDONLY, O_PATH};
#else
    constexpr int Fallbacks[] = {O_RDONLY};
#endif
    for (const int Flags : Fallbacks)
    {
        // Only a Refused open, such as one without rights, steps down to the next flags; Missing
        // or NotAFile keep the error.
        if (!Handle && Handle.error() == ELockFileError::Refused)
        {
            Handle = OpenHandle(Path, Flags);
        }
    }
    if (!Handle)
    {
        return std::unexpected(Handle.error());
    }
    return FLockFile(*Handle, IdentityOfHandle(*Handle));
}

void FLockFile::Close()
{
    if (Handle != NoHandle)
    {
        ::close(std::exchange(Handle, NoHandle));
    }
}

#if defined(F_OFD_SETLK)
namespace
{
struct flock WholeFile()
{
    // Value-initialised, so l_start, l_len and l_pid are zero. A zero length covers the file to
    // its end however far it grows, and open-file-description commands need l_pid to be zero.
    struct flock Whole
    {
    };
    Whole.l_type = F_WRLCK;
    Whole.l_whence = SEEK_SET;
    return Whole;
}
} // namespace

ELockAnswer FLockFile::TryLock()
{
    struct flock Whole = WholeFile();
    return AnswerOf(Uninterrupted([&] { return ::fcntl(Handle, F_OFD_SETLK, &Whole); }));
}

ELockAnswer FLockFile::TestLock() const
{
    // The test asks for no rights of the handle: a file that may only be
    // read is tested as well.
    struct flock Whole = WholeFile();
    const ELockAnswer Answer = AnswerOf(Uninterrupted([&] { return ::fcntl(Handle, F_OFD_GETLK, &Whole); }));
    // When the lock could be placed, F_OFD_GETLK sets l_type to F_UNLCK; otherwise it describes
    // the lock in the way. A lock that this same open file holds is not in the way, so it tests as
    // free.
    return Answer == ELockAnswer::Taken && Whole.l_type != F_UNLCK ? ELockAnswer::Held : Answer;
}
#else
// Without locks of the open file (flock has no test that leaves a lock
// alone), judges go by the lock file's process and age.
ELockAnswer FLockFile::TryLock()
{
    return ELockAnswer::Unsupported;
}

ELockAnswer FLockFile::TestLock() const
{
    return ELockAnswer::Unsupported;
}
#endif

std::string FLockFile::ReadText(size_t Longest) const
{
    std::string Text(Longest, '\0');
    ssize_t Read = -1;
    do
    {
        // pread at offset zero reads from the start and leaves the handle's position alone; the
        // read is retried on EINTR.
        Read = ::pread(Handle, Text.data(), Text.size(), 0);
    } while (Read < 0 && errno == EINTR);
    // A failed or empty read gives empty text.
    Text.resize(Read > 0 ? static_cast<size_t>(Read) : 0);
    return Text;
}

bool FLockFile::WriteText(std::string_view Text)
{
    // Opened to append: every write goes to the end.
    return WriteAllToHandle(Handle, {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()});
}

std::optional<std::chrono::system_clock::time_point> FLockFile::LastWritten() const
{
    struct stat Status
    {
    };
    if (::fstat(Handle, &Status) != 0)
    {
        return std::nullopt;
    }
    return TimeOf(Status.st_mtim);
}

bool FLockFile::SetLastWritten(std::chrono::system_clock::time_point Time) const
{
    const auto Since = std::chrono::duration_cast<std::chrono::nanoseconds>(Time.time_since_epoch());
    // floor keeps the nanosecond part between 0 and 999999999 even before 1970: -1.5 s gives
    // Seconds -2 and 500000000 ns.
    const auto Seconds = std::chrono::floor<std::chrono::seconds>(Since);
    // UTIME_OMIT leaves the access time as it is, so only the modification time changes.
    const struct timespec Times[2] = {
        {0, UTIME_OMIT}, {static_cast<time_t>(Seconds.count()), static_cast<long>((Since - Seconds).count())}};
    return ::futimens(Handle, Times) == 0;
}

bool FLockFile::IsOtherUsers() const
{
    struct stat Status
    {
    };
    // A file that fstat cannot read counts as this user's.
    return ::fstat(Handle, &Status) == 0 && Status.st_uid != ::geteuid();
}

std::string FLockFile::OwnerName() const
{
    struct stat Status
    {
    };
    if (::fstat(Handle, &Status) != 0)
    {
        return {};
    }
    struct passwd Entry
    {
    };
    struct passwd* Found = nullptr;
    // When getpwuid_r fails (for instance because the entry does not fit in 4096 bytes) or the
    // user has no entry, the number is used instead: uid 1001 gives "user 1001".
    std::vector<char> Buffer(4096);
    if (::getpwuid_r(Status.st_uid, &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->pw_name)
    {
        return Found->pw_name;
    }
    return "user " + std::to_string(Status.st_uid);
}

#endif

FLockFile::FLockFile(FHandle InHandle, FFileIdentity InIdentity) : Handle(InHandle), FileIdentity(InIdentity) {}

// The moved-from value holds NoHandle, so its destructor closes nothing.
FLockFile::FLockFile(FLockFile&& Other) noexcept
    : Handle(std::exchange(Other.Handle, NoHandle)), FileIdentity(Other.FileIdentity)
{
}

FLockFile& FLockFile::operator=(FLockFile&& Other) noexcept
{
    if (this != &Other)
    {
        // The handle held so far is closed first, which drops its lock. The self check keeps a
        // value from closing the very handle it is about to take.
        Close();
        Handle = std::exchange(Other.Handle, NoHandle);
        FileIdentity = Other.FileIdentity;
    }
    return *this;
}

FLockFile::~FLockFile()
{
    Close();
}
