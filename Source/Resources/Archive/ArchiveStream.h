#pragma once

// The archive's file, kept open for the archive's lifetime and read at
// absolute positions. One positioned read per request is half the system
// calls of a seek followed by a read, and entry reads are what the game does
// most with its archive.

#include "Platform/Files/NativeFile.h"

#include <cstdint>
#include <filesystem>

class FArchiveStream
{
public:
    // Closes what was open first; false when the file does not open.
    bool Open(const std::filesystem::path& Path);
    void Close();

    // True when all Count bytes at Offset arrived.
    bool ReadAt(uint64_t Offset, uint8_t* Buffer, uint64_t Count) const;

    // Appends Count bytes at Offset to the open file Destination at its
    // current position, inside the kernel where it can: an unchanged entry of
    // a rebuilt archive never passes through memory. True when all arrived.
    bool CopyTo(FNativeFile& Destination, uint64_t Offset, uint64_t Count) const;

private:
    FNativeFile File;
};
