#include "Resources/Archive/ArchiveStream.h"

#include "Resources/Archive/FileHelpers.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <unistd.h>
#include <utility>

namespace
{
// Where the kernel cannot copy between the two files (other file systems,
// older kernels), the bytes go through a bounded buffer instead.
bool CopyThroughBuffer(const FArchiveStream& Stream, int Destination, uint64_t Offset, uint64_t Count)
{
    constexpr uint64_t ChunkSize = uint64_t{1} << 20;
    const auto Chunk = std::make_unique_for_overwrite<uint8_t[]>(std::min(Count, ChunkSize));
    while (Count > 0)
    {
        const uint64_t Piece = std::min(Count, ChunkSize);
        if (!Stream.ReadAt(Offset, Chunk.get(), Piece) || !WriteAllBytes(Destination, std::span(Chunk.get(), Piece)))
        {
            return false;
        }
        Offset += Piece;
        Count -= Piece;
    }
    return true;
}
} // namespace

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

bool FArchiveStream::CopyTo(int Destination, uint64_t Offset, uint64_t Count) const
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
        auto From = static_cast<off_t>(Offset);
        const ssize_t Copied = ::copy_file_range(File, &From, Destination, nullptr, Count, 0);
        if (Copied < 0 && errno == EINTR)
        {
            continue;
        }
        if (Copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
        {
            return CopyThroughBuffer(*this, Destination, Offset, Count);
        }
        if (Copied <= 0)
        {
            return false;
        }
        Offset += static_cast<uint64_t>(Copied);
        Count -= static_cast<uint64_t>(Copied);
    }
    return true;
}
