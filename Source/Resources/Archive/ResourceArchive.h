#pragma once

// The resource archive that holds all game content ("qz-data.rsc", and the
// slide show's "qz-slide.rsc"), and its writer for the archive tools.

#include "Resources/Archive/ArchiveStream.h"
#include "Resources/Archive/ArchiveTable.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One entry handed to the writer; the name is written byte for byte.
struct FArchiveFile
{
    std::string Name;
    std::vector<uint8_t> Data;
};

class FResourceArchive
{
public:
    FResourceArchive();
    ~FResourceArchive();
    FResourceArchive(const FResourceArchive&) = delete;
    FResourceArchive& operator=(const FResourceArchive&) = delete;
    FResourceArchive(FResourceArchive&&) noexcept;
    FResourceArchive& operator=(FResourceArchive&&) noexcept;

    // Replaces whatever was open; false when the file, its header, directory
    // or names fail a check, leaving no entries.
    bool Open(const std::filesystem::path& Path);

    // Names match after lower-casing ASCII letters and turning '/' into '\'.
    // Nothing when no entry has the name or its bytes cannot be read.
    std::optional<std::vector<uint8_t>> Read(std::string_view Name) const;
    // The bytes of an entry of this archive's table.
    std::optional<std::vector<uint8_t>> Read(const FArchiveEntry& Entry) const;

    // Whether the file holds the entry's bytes as they read (not
    // complemented), so that they can be copied file to file.
    bool StoresAsRead(const FArchiveEntry& Entry) const { return !bScrambled || (Entry.Flags & 1) == 0; }
    // Appends Count bytes of the archive file at Offset to the open file
    // Destination; true when all arrived.
    bool CopyStoredBytes(FNativeFile& Destination, uint64_t Offset, uint64_t Count) const
    {
        return Stream.CopyTo(Destination, Offset, Count);
    }

    // Normalised names, each once, in the table's entry order.
    std::vector<std::string> ListNames() const;
    size_t EntryCount() const { return Entries.Size(); }
    // Set only for scramble byte 1: flagged entries are then complemented.
    bool IsScrambled() const { return bScrambled; }
    const FArchiveTable& Table() const { return Entries; }

private:
    bool ReadDirectoryAndNames(uint64_t FileSize);
    bool BuildTable(const std::vector<uint8_t>& Directory, std::string Names, uint16_t Count, uint32_t DataBase,
                    uint64_t FileSize);

    FArchiveStream Stream;
    FArchiveTable Entries;
    bool bScrambled = false;
};

// Reads Count bytes at the absolute Offset; true when all of them arrived.
// The stream version clears the stream's error state first.
bool SeekAndRead(std::istream& Stream, uint64_t Offset, uint8_t* Buffer, uint64_t Count);
bool SeekAndRead(const FArchiveStream& Stream, uint64_t Offset, uint8_t* Buffer, uint64_t Count);

// Writes the entries in the given order, never scrambled. False, with no file
// created, beyond 65535 entries, a name starting past 32767 bytes of names or
// 4294967295 bytes in all; false too when the output fails.
bool WriteResourceArchive(const std::filesystem::path& Path, const std::vector<FArchiveFile>& Files);

// An entry for the writer that rebuilds an archive from another: its name,
// written byte for byte, and either its bytes or an entry of the source.
struct FArchiveOutputEntry
{
    std::string_view Name;
    // The entry's bytes when Stored is null.
    std::span<const uint8_t> Bytes;
    // An entry of the source archive, written as it reads.
    const FArchiveEntry* Stored = nullptr;
};

// As WriteResourceArchive. Stored entries that lie one after another in
// Source are copied in one piece inside the kernel; complemented ones are
// read and written plain. False for a stored entry without a Source.
bool WriteResourceArchive(const std::filesystem::path& Path, std::span<const FArchiveOutputEntry> Entries,
                          const FResourceArchive* Source);
