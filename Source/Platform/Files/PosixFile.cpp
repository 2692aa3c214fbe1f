/*
 * Wraps a raw descriptor, with -1 meaning closed. Moves hand the descriptor over and leave -1
 * behind, so only one object ever closes it. Reads and writes loop over interruptions and partial
 * results. ReadAt uses pread, which leaves the shared position alone. On Linux, CopyRangeTo asks
 * the kernel through copy_file_range and hands whatever remains to CopyThroughBuffer when the
 * kernel refuses the pair of files.
 */
#if !defined(_WIN32)

#include "Platform/Files/PosixFile.h"

#include "Platform/Files/CopyThroughBuffer.h"
#include "Platform/Files/DiskFlush.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <utility>

namespace
{
// off_t is signed. Callers check before each call, because the offset grows as the loops advance.
bool FitsOffset(uint64_t Offset)
{
    return Offset <= static_cast<uint64_t>(std::numeric_limits<off_t>::max());
}

// Where the kernel cannot copy between the two files (other file systems,
// older kernels) the caller goes through a buffer instead.
bool KernelCannotCopy(int Error)
{
    return Error == EXDEV || Error == ENOSYS || Error == EINVAL || Error == EOPNOTSUPP;
}
} // namespace

FPosixFile::~FPosixFile()
{
    Close();
}

// exchange leaves Other at -1, so its destructor closes nothing.
FPosixFile::FPosixFile(FPosixFile&& Other) noexcept : Handle(std::exchange(Other.Handle, -1)) {}

FPosixFile& FPosixFile::operator=(FPosixFile&& Other) noexcept
{
    // Without this check, a self-move would close the handle and then take -1 from itself.
    if (this != &Other)
    {
        Close();
        Handle = std::exchange(Other.Handle, -1);
    }
    return *this;
}

std::optional<FPosixFile> FPosixFile::OpenForRead(const std::filesystem::path& Path)
{
    const int Handle = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    return Handle >= 0 ? std::optional(FPosixFile(Handle)) : std::nullopt;
}

std::optional<FPosixFile> FPosixFile::CreateForWrite(const std::filesystem::path& Path, EFileCreateMode Mode)
{
    // O_EXCL makes the open fail when the name exists; otherwise O_TRUNC empties an existing file.
    // The mode 0666 is reduced by the umask.
    const int Replace = Mode == EFileCreateMode::Exclusive ? O_EXCL : O_TRUNC;
    const int Handle = ::open(Path.c_str(), O_WRONLY | O_CREAT | Replace | O_CLOEXEC, 0666);
    return Handle >= 0 ? std::optional(FPosixFile(Handle)) : std::nullopt;
}

std::optional<size_t> FPosixFile::ReadSome(uint8_t* Buffer, size_t Count)
{
    ssize_t Read = -1;
    do
    {
        Read = ::read(Handle, Buffer, Count);
    } while (Read < 0 && errno == EINTR);
    // A result of 0 at the end of the file passes through as a value, not as a failure.
    return Read >= 0 ? std::optional(static_cast<size_t>(Read)) : std::nullopt;
}

bool FPosixFile::ReadAt(uint64_t Offset, uint8_t* Buffer, uint64_t Count) const
{
    if (Handle < 0)
    {
        return false;
    }
    // pread may return fewer bytes than asked. If 100 are asked and 60 arrive, the next pass asks
    // for 40 at Offset+60.
    while (Count > 0)
    {
        if (!FitsOffset(Offset))
        {
            return false;
        }
        const ssize_t Read = ::pread(Handle, Buffer, Count, static_cast<off_t>(Offset));
        if (Read < 0 && errno == EINTR)
        {
            continue;
        }
        // A result of 0 means the file ended before Count bytes arrived.
        if (Read <= 0)
        {
            return false;
        }
        Buffer += Read;
        Offset += static_cast<uint64_t>(Read);
        Count -= static_cast<uint64_t>(Read);
    }
    return true;
}

bool FPosixFile::WriteAll(std::span<const uint8_t> Bytes)
{
    // There is no check for -1 here; write on a closed handle fails and the result is false.
    return WriteAllToHandle(Handle, Bytes);
}

bool WriteAllToHandle(int Handle, std::span<const uint8_t> Bytes)
{
    while (!Bytes.empty())
    {
        const ssize_t Written = ::write(Handle, Bytes.data(), Bytes.size());
        if (Written < 0 && errno == EINTR)
        {
            continue;
        }
        // A write of 0 bytes counts as failure, so the loop cannot spin without progress.
        if (Written <= 0)
        {
            return false;
        }
        Bytes = Bytes.subspan(static_cast<size_t>(Written));
    }
    return true;
}

bool FPosixFile::CopyRangeTo(FPosixFile& Destination, uint64_t Offset, uint64_t Count) const
{
    if (Handle < 0)
    {
        return false;
    }
#if defined(__linux__)
    while (Count > 0)
    {
        if (!FitsOffset(Offset))
        {
            return false;
        }
        // A copy is used because the kernel advances this variable. The loop advances Offset
        // itself by Copied instead.
        auto From = static_cast<off_t>(Offset);
        // A null destination offset makes the kernel write at the destination's position and
        // advance it, which is what appends.
        const ssize_t Copied = ::copy_file_range(Handle, &From, Destination.Handle, nullptr, Count, 0);
        if (Copied < 0 && errno == EINTR)
        {
            continue;
        }
        if (Copied < 0 && KernelCannotCopy(errno))
        {
            // Only the remainder goes through the buffer. For example, after 4096 of 10000 bytes
            // were copied, 5904 are copied from Offset+4096.
            return CopyThroughBuffer(*this, Destination, Offset, Count);
        }
        // A result of 0 means the source ended before Count bytes.
        if (Copied <= 0)
        {
            return false;
        }
        Offset += static_cast<uint64_t>(Copied);
        Count -= static_cast<uint64_t>(Copied);
    }
    return true;
#else
    (void)KernelCannotCopy;
    return CopyThroughBuffer(*this, Destination, Offset, Count);
#endif
}

bool FPosixFile::Sync()
{
    return Handle >= 0 && ::fsync(Handle) == 0;
}

bool FPosixFile::Close()
{
    // The handle becomes -1 before the close, so a failed close is never tried again, even by the
    // destructor.
    const int Closing = std::exchange(Handle, -1);
    return Closing < 0 || ::close(Closing) == 0;
}

void FPosixFile::SyncFolder(const std::filesystem::path& Folder)
{
    FlushFolderToDisk(Folder);
}

#endif
