/*
 * Forwards opening, positioned reads and range copies of the archive's file to FNativeFile.
 */
#include "Resources/Archive/ArchiveStream.h"

bool FArchiveStream::Open(const std::filesystem::path& Path)
{
    Close();
    // A failed open leaves a default FNativeFile, so IsOpen reports false.
    File = FNativeFile::OpenForRead(Path).value_or(FNativeFile());
    return File.IsOpen();
}

void FArchiveStream::Close()
{
    File.Close();
}

bool FArchiveStream::ReadAt(uint64_t Offset, uint8_t* Buffer, uint64_t Count) const
{
    return File.ReadAt(Offset, Buffer, Count);
}

bool FArchiveStream::CopyTo(FNativeFile& Destination, uint64_t Offset, uint64_t Count) const
{
    return File.CopyRangeTo(Destination, Offset, Count);
}
