#pragma once

// The on-disk layout of a resource archive: a 32-byte header, a directory of
// 12-byte records, a block of NUL-ended names and the entries' data. Every
// number is little-endian.

#include <cstdint>
#include <span>
#include <vector>

inline constexpr uint32_t ArchiveHeaderSize = 32;
inline constexpr uint32_t ArchiveRecordSize = 12;
// "_KX_" read as a little-endian word.
inline constexpr uint32_t ArchiveMagic = 0x5F584B5F;

struct FArchiveHeader
{
    uint16_t Count = 0;
    uint8_t MagicPresent = 0;
    // 0: plain; non-zero: directory and names scrambled; exactly 1: flagged
    // entries are also stored complemented.
    uint8_t Scramble = 0;
    uint32_t DirectoryOffset = 0;
    uint32_t DirectorySize = 0;
    uint32_t NamesOffset = 0;
    uint32_t NamesSize = 0;
    uint32_t DataBase = 0;
    uint32_t DataSize = 0;
    uint32_t Magic = 0;
};

struct FArchiveRecord
{
    // Signed on disk: only 0 to 32767 point into the names block.
    int16_t NameOffset = 0;
    uint8_t Reserved = 0;
    uint8_t Flags = 0;
    uint32_t DataOffset = 0;
    uint32_t Size = 0;
};

// The header of the layout the writer produces: directory at offset 32,
// names straight after it, data straight after the names; magic present,
// not scrambled.
FArchiveHeader WriterLayoutHeader(uint16_t Count, uint32_t DirectorySize, uint32_t NamesSize, uint32_t DataSize);

// Decoding reads ArchiveHeaderSize or ArchiveRecordSize bytes at Offset,
// which the caller has checked lie inside Bytes.
FArchiveHeader DecodeArchiveHeader(std::span<const uint8_t> Bytes);
FArchiveRecord DecodeArchiveRecord(std::span<const uint8_t> Bytes, size_t Offset);
void AppendArchiveHeader(std::vector<uint8_t>& Out, const FArchiveHeader& Header);
void AppendArchiveRecord(std::vector<uint8_t>& Out, const FArchiveRecord& Record);

// Directory and names blocks are stored scrambled when the header says so:
// byte b at block position i is kept as ROL8(NOT b, i mod 8).
void RestoreScrambledBlock(std::span<uint8_t> Block);

// Flagged entries of a scramble-1 archive are stored with every bit flipped.
void ComplementBytes(std::span<uint8_t> Bytes);
