#include "Resources/Archive/ArchiveStream.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>
#include <utility>

FArchiveStream::~FArchiveStream()
{
    Close();
}

FArchiveStream::FArchiveStream(FArchiveStream&& Other) noexcept : File(std::exchange(Other.File, -1)) {}

FArchiveStream& FArchiveStream::operator=(FArchiveStream&& Other) noexcept
{
    if (this != &Other)
    {
        Close();
        File = std::exchange(Other.File, -1);
    }
    return *this;
}

bool FArchiveStream::Open(const std::filesystem::path& Path)
{
    Close();
    File = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    return File >= 0;
}

void FArchiveStream::Close()
{
    if (File >= 0)
    {
        ::close(File);
    }
    File = -1;
}

bool FArchiveStream::ReadAt(uint64_t Offset, uint8_t* Buffer, uint64_t Count) const
{
    if (File < 0)
    {
        return false;
    }
    while (Count > 0)
    {
        if (Offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
        {
            return false;
        }
        const ssize_t Read = ::pread(File, Buffer, Count, static_cast<off_t>(Offset));
        if (Read < 0 && errno == EINTR)
        {
            continue;
        }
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
