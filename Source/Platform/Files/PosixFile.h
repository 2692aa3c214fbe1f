#pragma once

// A file of the system's own, opened through the POSIX calls: positioned
// reads without a seek, copies between files inside the kernel and flushes
// that reach the disk.

#include "Platform/Files/FileCreateMode.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

// Writes every byte at the handle's position, going on after short writes
// and interruptions.
bool WriteAllToHandle(int Handle, std::span<const uint8_t> Bytes);

class FPosixFile
{
public:
    FPosixFile() = default;
    ~FPosixFile();
    FPosixFile(const FPosixFile&) = delete;
    FPosixFile& operator=(const FPosixFile&) = delete;
    FPosixFile(FPosixFile&& Other) noexcept;
    FPosixFile& operator=(FPosixFile&& Other) noexcept;

    // Nothing when the file does not open. A folder opens; reading it fails.
    static std::optional<FPosixFile> OpenForRead(const std::filesystem::path& Path);
    static std::optional<FPosixFile> CreateForWrite(const std::filesystem::path& Path, EFileCreateMode Mode);

    bool IsOpen() const { return Handle >= 0; }

    // Reads on from the current position: the count that arrived, 0 at the
    // end, nothing when the system refuses.
    std::optional<size_t> ReadSome(uint8_t* Buffer, size_t Count);
    // True when all Count bytes at Offset arrived; the position is kept.
    bool ReadAt(uint64_t Offset, uint8_t* Buffer, uint64_t Count) const;
    // Writes every byte at the current position, going on after short writes
    // and interruptions.
    bool WriteAll(std::span<const uint8_t> Bytes);
    // Appends Count bytes of this file at Offset to Destination at its
    // position, inside the kernel where it can, through a buffer where not.
    bool CopyRangeTo(FPosixFile& Destination, uint64_t Offset, uint64_t Count) const;
    // True once every written byte is on the disk.
    bool Sync();
    // False when the system reports a failure at close (a lost write).
    bool Close();

    // Flushes a folder, which makes a rename inside it durable.
    static void SyncFolder(const std::filesystem::path& Folder);

private:
    explicit FPosixFile(int Handle) : Handle(Handle) {}

    int Handle = -1;
};
