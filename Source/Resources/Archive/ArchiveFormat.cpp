/*
 * Converts archive headers and directory records between bytes and structs, builds the header for
 * the writer's layout and undoes the two byte scrambles. Each decoder reads fields at fixed
 * offsets, and each encoder appends them in the same order, so an encoded header is 32 bytes and a
 * record 12, and a decode of an encode gives back the same fields.
 */
#include "Resources/Archive/ArchiveFormat.h"

#include "Core/LittleEndian.h"

#include <bit>

FArchiveHeader WriterLayoutHeader(uint16_t Count, uint32_t DirectorySize, uint32_t NamesSize, uint32_t DataSize)
{
    FArchiveHeader Header;
    Header.Count = Count;
    Header.MagicPresent = 1;
    Header.DirectoryOffset = ArchiveHeaderSize;
    Header.DirectorySize = DirectorySize;
    // Each block follows the one before it. For 3 records DirectorySize is 36, so NamesOffset is
    // 68; with NamesSize 20, DataBase is 88.
    Header.NamesOffset = ArchiveHeaderSize + DirectorySize;
    Header.NamesSize = NamesSize;
    Header.DataBase = Header.NamesOffset + NamesSize;
    Header.DataSize = DataSize;
    Header.Magic = ArchiveMagic;
    return Header;
}

FArchiveHeader DecodeArchiveHeader(std::span<const uint8_t> Bytes)
{
    FArchiveHeader Header;
    Header.Count = ReadU16(Bytes, 0);
    // Bytes 0 and 1 hold the count, byte 2 the magic flag and byte 3 the scramble mode; seven
    // 32-bit words follow at offsets 4 to 28.
    Header.MagicPresent = Bytes[2];
    Header.Scramble = Bytes[3];
    Header.DirectoryOffset = ReadU32(Bytes, 4);
    Header.DirectorySize = ReadU32(Bytes, 8);
    Header.NamesOffset = ReadU32(Bytes, 12);
    Header.NamesSize = ReadU32(Bytes, 16);
    Header.DataBase = ReadU32(Bytes, 20);
    Header.DataSize = ReadU32(Bytes, 24);
    Header.Magic = ReadU32(Bytes, 28);
    return Header;
}

void AppendArchiveHeader(std::vector<uint8_t>& Out, const FArchiveHeader& Header)
{
    AppendU16(Out, Header.Count);
    Out.push_back(Header.MagicPresent);
    Out.push_back(Header.Scramble);
    for (const uint32_t Word : {Header.DirectoryOffset, Header.DirectorySize, Header.NamesOffset, Header.NamesSize,
                                Header.DataBase, Header.DataSize, Header.Magic})
    {
        AppendU32(Out, Word);
    }
}

FArchiveRecord DecodeArchiveRecord(std::span<const uint8_t> Bytes, size_t Offset)
{
    FArchiveRecord Record;
    // The cast keeps the bit pattern, so an on-disk 0xFFFF reads as -1.
    Record.NameOffset = static_cast<int16_t>(ReadU16(Bytes, Offset));
    Record.Reserved = Bytes[Offset + 2];
    Record.Flags = Bytes[Offset + 3];
    Record.DataOffset = ReadU32(Bytes, Offset + 4);
    Record.Size = ReadU32(Bytes, Offset + 8);
    return Record;
}

void AppendArchiveRecord(std::vector<uint8_t>& Out, const FArchiveRecord& Record)
{
    // Casting back restores the same 16 bits, so a negative offset is written as it was read.
    AppendU16(Out, static_cast<uint16_t>(Record.NameOffset));
    Out.push_back(Record.Reserved);
    Out.push_back(Record.Flags);
    AppendU32(Out, Record.DataOffset);
    AppendU32(Out, Record.Size);
}

void RestoreScrambledBlock(std::span<uint8_t> Block)
{
    for (size_t Position = 0; Position < Block.size(); ++Position)
    {
        // Undoes storage by rotating right by the position mod 8 and then complementing. A stored
        // 0x02 at position 1 rotates to 0x01 and complements to 0xFE.
        Block[Position] = static_cast<uint8_t>(~std::rotr(Block[Position], static_cast<int>(Position % 8)));
    }
}

void ComplementBytes(std::span<uint8_t> Bytes)
{
    for (uint8_t& Byte : Bytes)
    {
        // Complementing is its own inverse, so the same call both stores and restores a flagged
        // entry.
        Byte = static_cast<uint8_t>(~Byte);
    }
}
