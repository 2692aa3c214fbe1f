#pragma once

// A file through the C++ standard library, for systems without the POSIX
// calls. Same contract as FPosixFile; the library has no flush to the disk,
// so Sync and SyncFolder reach it through the system by the path, and a
// range copy always goes through a buffer.

#include "Platform/Files/FileCreateMode.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

class FPortableFile
{
public:
    FPortableFile();
    ~FPortableFile();
    FPortableFile(const FPortableFile&) = delete;
    FPortableFile& operator=(const FPortableFile&) = delete;
    FPortableFile(FPortableFile&& Other) noexcept;
    FPortableFile& operator=(FPortableFile&& Other) noexcept;

    // Nothing when the file does not open or names a folder.
    static std::optional<FPortableFile> OpenForRead(const std::filesystem::path& Path);
    static std::optional<FPortableFile> CreateForWrite(const std::filesystem::path& Path, EFileCreateMode Mode);

    bool IsOpen() const;

    std::optional<size_t> ReadSome(uint8_t* Buffer, size_t Count);
    // Several threads may read one file at once: each read holds the stream
    // while it moves the shared position.
    bool ReadAt(uint64_t Offset, uint8_t* Buffer, uint64_t Count) const;
    bool WriteAll(std::span<const uint8_t> Bytes);
    bool CopyRangeTo(FPortableFile& Destination, uint64_t Offset, uint64_t Count) const;
    bool Sync();
    bool Close();

    static void SyncFolder(const std::filesystem::path& Folder);

private:
    struct FState;
    std::unique_ptr<FState> State;
};
