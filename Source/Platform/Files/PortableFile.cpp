/*
 * Keeps a std::fstream, a mutex and the path in a heap-held state, so the file object can move and
 * an empty state means closed. OpenForRead and CreateForWrite refuse folders, build the state, and
 * return nothing unless the stream opened. Reads take the mutex because ReadAt moves the one
 * stream position and puts it back afterwards. Sync first pushes the stream's buffer to the system
 * and then flushes by the path. Close drops the state, so IsOpen turns false and a second Close
 * returns true.
 */
#include "Platform/Files/PortableFile.h"

#include "Platform/Files/CopyThroughBuffer.h"
#include "Platform/Files/DiskFlush.h"

#include <fstream>
#include <limits>
#include <mutex>

// std::mutex cannot be moved, so the state lives behind a pointer and moving a file moves only
// that pointer.
struct FPortableFile::FState
{
    std::fstream Stream;
    std::mutex Lock;
    // The stream cannot reach the disk itself; a flush goes by the path.
    std::filesystem::path Path;
};

namespace
{
// Offsets and counts go to the stream as signed streamoff values, so a larger unsigned value is
// refused rather than converted.
bool FitsStream(uint64_t Value)
{
    return Value <= static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max());
}

// Exclusive gets noreplace where the library offers it; every other case empties an existing file.
std::ios::openmode WriteMode(EFileCreateMode Mode)
{
    const std::ios::openmode Flags = std::ios::out | std::ios::binary;
#if defined(__cpp_lib_ios_noreplace)
    // The library takes no emptying together with the exclusive flag; a new
    // file is empty anyway.
    if (Mode == EFileCreateMode::Exclusive)
    {
        return Flags | std::ios::noreplace;
    }
#else
    (void)Mode;
#endif
    // Without noreplace, Exclusive truncates as well; the existence check in CreateForWrite is
    // then what refuses a taken name.
    return Flags | std::ios::trunc;
}
} // namespace

// These are defined here, where FState is complete, because the destructor of unique_ptr needs the
// full type.
FPortableFile::FPortableFile() = default;
FPortableFile::~FPortableFile() = default;
FPortableFile::FPortableFile(FPortableFile&& Other) noexcept = default;
FPortableFile& FPortableFile::operator=(FPortableFile&& Other) noexcept = default;

std::optional<FPortableFile> FPortableFile::OpenForRead(const std::filesystem::path& Path)
{
    std::error_code Error;
    if (std::filesystem::is_directory(Path, Error))
    {
        return std::nullopt;
    }
    FPortableFile File;
    File.State = std::make_unique<FState>();
    File.State->Path = Path;
    File.State->Stream.open(Path, std::ios::in | std::ios::binary);
    // A stream that failed to open still produced a file object; that object is dropped and
    // nothing is returned.
    return File.IsOpen() ? std::optional(std::move(File)) : std::nullopt;
}

std::optional<FPortableFile> FPortableFile::CreateForWrite(const std::filesystem::path& Path, EFileCreateMode Mode)
{
    // Both checks share Error and ignore it, so an unreadable status counts as neither folder nor
    // entry and the open decides. Because symlink_status is used, a dangling link counts as taken.
    std::error_code Error;
    // Without the library's exclusive open, a check first: a race with
    // another writer remains possible there.
    if (std::filesystem::is_directory(Path, Error) ||
        (Mode == EFileCreateMode::Exclusive && std::filesystem::exists(std::filesystem::symlink_status(Path, Error))))
    {
        return std::nullopt;
    }
    FPortableFile File;
    File.State = std::make_unique<FState>();
    File.State->Path = Path;
    File.State->Stream.open(Path, WriteMode(Mode));
    return File.IsOpen() ? std::optional(std::move(File)) : std::nullopt;
}

bool FPortableFile::IsOpen() const
{
    return State && State->Stream.is_open();
}

std::optional<size_t> FPortableFile::ReadSome(uint8_t* Buffer, size_t Count)
{
    if (!IsOpen() || !FitsStream(Count))
    {
        return std::nullopt;
    }
    const std::lock_guard Guard(State->Lock);
    State->Stream.read(reinterpret_cast<char*>(Buffer), static_cast<std::streamsize>(Count));
    if (State->Stream.bad())
    {
        return std::nullopt;
    }
    // gcount holds what actually arrived: asking for 100 bytes with 30 left yields 30, with eof
    // and fail set.
    const auto Read = static_cast<size_t>(State->Stream.gcount());
    // The end of the file sets the fail state too; the next read starts
    // clean and finds the end again.
    State->Stream.clear();
    return Read;
}

bool FPortableFile::ReadAt(uint64_t Offset, uint8_t* Buffer, uint64_t Count) const
{
    if (!IsOpen() || !FitsStream(Offset) || !FitsStream(Count))
    {
        return false;
    }
    const std::lock_guard Guard(State->Lock);
    std::fstream& Stream = State->Stream;
    // The position is saved so that a ReadSome going on from it is not moved by a positioned read.
    const std::streampos Kept = Stream.tellg();
    Stream.seekg(static_cast<std::streamoff>(Offset));
    Stream.read(reinterpret_cast<char*>(Buffer), static_cast<std::streamsize>(Count));
    // A short read sets fail. For example, 10 bytes asked with 4 left gives false.
    const bool bAll = !Stream.fail() && static_cast<uint64_t>(Stream.gcount()) == Count;
    // The flags are cleared before the seek back, since seekg does nothing on a stream in the fail
    // state.
    Stream.clear();
    Stream.seekg(Kept);
    return bAll;
}

bool FPortableFile::WriteAll(std::span<const uint8_t> Bytes)
{
    if (!IsOpen() || !FitsStream(Bytes.size()))
    {
        return false;
    }
    State->Stream.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    return State->Stream.good();
}

bool FPortableFile::CopyRangeTo(FPortableFile& Destination, uint64_t Offset, uint64_t Count) const
{
    return IsOpen() && CopyThroughBuffer(*this, Destination, Offset, Count);
}

bool FPortableFile::Sync()
{
    // The stream flush must come first; bytes still held in the library's buffer would otherwise
    // miss the disk flush.
    return IsOpen() && State->Stream.flush().good() && FlushFileToDisk(State->Path);
}

bool FPortableFile::Close()
{
    if (!IsOpen())
    {
        return true;
    }
    State->Stream.close();
    // close sets fail when its final flush fails. The state is released either way, so the file
    // counts as closed.
    const bool bClosed = !State->Stream.fail();
    State.reset();
    return bClosed;
}

void FPortableFile::SyncFolder(const std::filesystem::path& Folder)
{
    FlushFolderToDisk(Folder);
}
