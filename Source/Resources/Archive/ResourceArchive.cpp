/*
 * Opens an archive by reading a fixed-size header at offset 0 and then the directory and names
 * blocks it points to, and turns them into the entry table. Both blocks are checked against the
 * file size before anything is allocated. Any nonzero scramble byte restores both blocks.
 * BuildTable then decodes one record per entry and checks each name and data range. Open clears
 * the previous state first, so any failure leaves no entries. Reads look names up in normalised
 * form and complement the bytes of flagged entries in scrambled archives.
 */
#include "Resources/Archive/ResourceArchive.h"

#include "Resources/Archive/ArchiveFormat.h"

#include <limits>
#include <system_error>

FResourceArchive::FResourceArchive() = default;
FResourceArchive::~FResourceArchive() = default;
FResourceArchive::FResourceArchive(FResourceArchive&&) noexcept = default;
FResourceArchive& FResourceArchive::operator=(FResourceArchive&&) noexcept = default;

bool SeekAndRead(std::istream& Stream, uint64_t Offset, uint8_t* Buffer, uint64_t Count)
{
    // A previous short read leaves eofbit or failbit set, which would make the seek fail, so the
    // state is cleared before each use.
    Stream.clear();
    // Values that do not fit the signed stream types are refused before the casts below, which
    // would otherwise turn them negative.
    if (Offset > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max()) ||
        Count > static_cast<uint64_t>(std::numeric_limits<std::streamsize>::max()))
    {
        return false;
    }
    if (!Stream.seekg(static_cast<std::streamoff>(Offset)))
    {
        return false;
    }
    Stream.read(reinterpret_cast<char*>(Buffer), static_cast<std::streamsize>(Count));
    // A read that hits the end of the file early falls short: asking for 10 bytes with 6 left
    // gives a gcount of 6, so the result is false.
    return static_cast<uint64_t>(Stream.gcount()) == Count;
}

bool SeekAndRead(const FArchiveStream& Stream, uint64_t Offset, uint8_t* Buffer, uint64_t Count)
{
    return Stream.ReadAt(Offset, Buffer, Count);
}

bool FResourceArchive::Open(const std::filesystem::path& Path)
{
    // Resetting before the stream opens means even a failed open leaves nothing of the previously
    // open archive.
    Entries.Clear();
    bScrambled = false;
    const bool bOpened = Stream.Open(Path);

    std::error_code Error;
    const uintmax_t FileSize = std::filesystem::file_size(Path, Error);
    if (Error || !bOpened)
    {
        return false;
    }
    return ReadDirectoryAndNames(FileSize);
}

bool FResourceArchive::ReadDirectoryAndNames(uint64_t FileSize)
{
    std::vector<uint8_t> HeaderBytes(ArchiveHeaderSize);
    if (!SeekAndRead(Stream, 0, HeaderBytes.data(), HeaderBytes.size()))
    {
        return false;
    }
    const FArchiveHeader Header = DecodeArchiveHeader(HeaderBytes);
    // A header whose magic-present field is zero skips the magic check.
    if (Header.MagicPresent != 0 && Header.Magic != ArchiveMagic)
    {
        return false;
    }
    // The directory must hold Count whole records. Widening before multiplying keeps the product
    // from wrapping, even for the largest 16-bit count.
    if (Header.DirectorySize < uint64_t{ArchiveRecordSize} * Header.Count)
    {
        return false;
    }
    // Both blocks lie inside the file, so neither allocation below can exceed it.
    if (uint64_t{Header.DirectoryOffset} + Header.DirectorySize > FileSize ||
        uint64_t{Header.NamesOffset} + Header.NamesSize > FileSize)
    {
        return false;
    }

    std::vector<uint8_t> Directory(Header.DirectorySize);
    std::string Names(Header.NamesSize, '\0');
    if (!SeekAndRead(Stream, Header.DirectoryOffset, Directory.data(), Directory.size()) ||
        !SeekAndRead(Stream, Header.NamesOffset, reinterpret_cast<uint8_t*>(Names.data()), Names.size()))
    {
        return false;
    }
    // Any nonzero scramble byte restores both blocks, but only the value 1 makes flagged entries
    // read complemented.
    if (Header.Scramble != 0)
    {
        RestoreScrambledBlock(Directory);
        RestoreScrambledBlock(std::span(reinterpret_cast<uint8_t*>(Names.data()), Names.size()));
    }
    bScrambled = Header.Scramble == 1;
    return BuildTable(Directory, std::move(Names), Header.Count, Header.DataBase, FileSize);
}

// Normalising the whole names block at once gives every name its normalised
// form, since normalising works byte by byte.
bool FResourceArchive::BuildTable(const std::vector<uint8_t>& Directory, std::string Names, uint16_t Count,
                                  uint32_t DataBase, uint64_t FileSize)
{
    NormaliseArchiveNameInPlace(Names);
    const size_t NamesSize = Names.size();
    // The table keeps the names, and NameBlock views the table's own block, so the offsets checked
    // below index the stored names.
    Entries.Reset(std::move(Names), Count);
    const std::string_view NameBlock = Entries.NameBlockView();
    for (uint32_t Index = 0; Index < Count; ++Index)
    {
        const FArchiveRecord Record = DecodeArchiveRecord(Directory, size_t{ArchiveRecordSize} * Index);
        // Summed in 64 bits so that base plus offset cannot wrap before the range checks.
        const uint64_t Start = uint64_t{DataBase} + Record.DataOffset;
        // An archive's entries lie below 4 GiB: an entry that a 32-bit offset
        // cannot reach is refused rather than read from the wrong place.
        const bool bBadName = Record.NameOffset < 0 || static_cast<size_t>(Record.NameOffset) >= NamesSize;
        // For a 1000-byte file, Start 900 and Size 200 end at 1100, past the file, and the whole
        // open fails.
        const bool bBadData = Start + Record.Size > FileSize || Start > std::numeric_limits<uint32_t>::max();
        // A name runs from its offset to the next NUL; a name with no NUL after it is refused.
        const size_t NameEnd = bBadName ? std::string_view::npos : NameBlock.find('\0', Record.NameOffset);
        if (bBadName || bBadData || NameEnd == std::string_view::npos)
        {
            // One bad record rejects the whole archive.
            Entries.Clear();
            return false;
        }
        const auto NameOffset = static_cast<uint32_t>(Record.NameOffset);
        // For example, an offset of 8 with the NUL at 13 gives a 5-byte name.
        Entries.Add(NameOffset, static_cast<uint32_t>(NameEnd - NameOffset),
                    FArchiveEntry{static_cast<uint32_t>(Start), Record.Size, Record.Flags});
    }
    return true;
}

std::optional<std::vector<uint8_t>> FResourceArchive::Read(std::string_view Name) const
{
    // The query is normalised the same way the stored names were, so case and slash direction do
    // not matter.
    const FArchiveEntry* Entry = Entries.Find(NormaliseArchiveName(Name));
    if (!Entry)
    {
        return std::nullopt;
    }
    return Read(*Entry);
}

std::optional<std::vector<uint8_t>> FResourceArchive::Read(const FArchiveEntry& Entry) const
{
    // Opening checked that the entry lies inside the file.
    std::vector<uint8_t> Bytes(Entry.Size);
    if (!SeekAndRead(Stream, Entry.Offset, Bytes.data(), Bytes.size()))
    {
        return std::nullopt;
    }
    // Complementing again restores the bytes of a flagged entry in a scrambled archive.
    if (!StoresAsRead(Entry))
    {
        ComplementBytes(Bytes);
    }
    return Bytes;
}

std::vector<std::string> FResourceArchive::ListNames() const
{
    return Entries.Names();
}
