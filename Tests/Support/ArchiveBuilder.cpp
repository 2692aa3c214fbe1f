/*
 * Builds resource-archive bytes for tests in two ways. Add and AddComplemented fill two parallel
 * vectors, Entries and Complemented, which always stay the same length. Write and Open pass only
 * Entries to the game's WriteResourceArchive. LayoutBytes lays out the header, directory, names
 * and data blocks itself through BuildLayoutBlocks, with optional complementing, padding and
 * scrambling. PatchHeader and PatchRecord decode one header or directory record inside finished
 * bytes, let a callback edit it, then encode it back in place.
 */
#include "Support/ArchiveBuilder.h"

#include <bit>
#include <stdexcept>

namespace Fixture
{
namespace
{
// The three blocks that LayoutBytes appends after the header, in member order.
struct FLayoutBlocks
{
    std::vector<uint8_t> Directory;
    std::vector<uint8_t> Names;
    std::vector<uint8_t> Data;
};

// Each entry adds one directory record, its zero-terminated name and its data, and every offset is
// relative to the start of its own block. For example, names "a" then "bc" get NameOffset 0 and 2,
// because the terminator of "a" takes one byte.
FLayoutBlocks BuildLayoutBlocks(const std::vector<FArchiveFile>& Entries, const std::vector<bool>& Complemented,
                                const FArchiveLayoutOptions& Options)
{
    FLayoutBlocks Blocks;
    for (size_t Index = 0; Index < Entries.size(); ++Index)
    {
        const FArchiveFile& Entry = Entries[Index];
        FArchiveRecord Record;
        Record.NameOffset = static_cast<int16_t>(Blocks.Names.size());
        Record.Flags = Complemented[Index] ? 1 : 0;
        Record.DataOffset = static_cast<uint32_t>(Blocks.Data.size());
        Record.Size = static_cast<uint32_t>(Entry.Data.size());
        AppendArchiveRecord(Blocks.Directory, Record);
        Blocks.Names.insert(Blocks.Names.end(), Entry.Name.begin(), Entry.Name.end());
        Blocks.Names.push_back(0);
        const size_t DataStart = Blocks.Data.size();
        Blocks.Data.insert(Blocks.Data.end(), Entry.Data.begin(), Entry.Data.end());
        // Only this entry's bytes, from DataStart onward, are complemented, so entries added
        // earlier keep their stored form.
        if (Complemented[Index])
        {
            ComplementBytes(std::span(Blocks.Data).subspan(DataStart));
        }
    }
    // The padding is added before scrambling, so when Scramble is set the zero padding is
    // scrambled too; the data block is never scrambled.
    Blocks.Directory.resize(Blocks.Directory.size() + Options.DirectoryPadding, 0);
    if (Options.Scramble != 0)
    {
        ScrambleBlock(Blocks.Directory);
        ScrambleBlock(Blocks.Names);
    }
    return Blocks;
}

// Throws instead of growing the vector, so a patch can only overwrite bytes that already exist.
void ReplaceBytes(std::vector<uint8_t>& Archive, size_t Offset, const std::vector<uint8_t>& Bytes)
{
    if (Offset + Bytes.size() > Archive.size())
    {
        throw std::out_of_range("archive bytes too short to patch");
    }
    std::copy(Bytes.begin(), Bytes.end(), Archive.begin() + static_cast<std::ptrdiff_t>(Offset));
}
} // namespace

FArchiveBuilder& FArchiveBuilder::Add(std::string Name, std::vector<uint8_t> Bytes)
{
    Entries.push_back({std::move(Name), std::move(Bytes)});
    Complemented.push_back(false);
    return *this;
}

FArchiveBuilder& FArchiveBuilder::Add(std::string Name, std::string_view Text)
{
    return Add(std::move(Name), std::vector<uint8_t>(Text.begin(), Text.end()));
}

FArchiveBuilder& FArchiveBuilder::AddComplemented(std::string Name, std::vector<uint8_t> Bytes)
{
    Add(std::move(Name), std::move(Bytes));
    // Add has just pushed false, so back() is this entry's flag.
    Complemented.back() = true;
    return *this;
}

// Complemented plays no part here; the game's writer gets the entries as they are.
std::filesystem::path FArchiveBuilder::Write(const std::filesystem::path& Path) const
{
    if (!WriteResourceArchive(Path, Entries))
    {
        throw std::runtime_error("WriteResourceArchive refused " + Path.string());
    }
    return Path;
}

std::filesystem::path FArchiveBuilder::Write(const FTempFolder& Folder, std::string_view FileName) const
{
    return Write(Folder / FileName);
}

std::vector<uint8_t> FArchiveBuilder::LayoutBytes(const FArchiveLayoutOptions& Options) const
{
    const FLayoutBlocks Blocks = BuildLayoutBlocks(Entries, Complemented, Options);
    std::vector<uint8_t> Bytes;
    // The header's sizes come from the finished blocks, so padding counts toward the directory
    // size.
    FArchiveHeader Header =
        WriterLayoutHeader(static_cast<uint16_t>(Entries.size()), static_cast<uint32_t>(Blocks.Directory.size()),
                           static_cast<uint32_t>(Blocks.Names.size()), static_cast<uint32_t>(Blocks.Data.size()));
    // Scramble is set after WriterLayoutHeader has built the header, so any value from Options
    // reaches the encoded header.
    Header.Scramble = Options.Scramble;
    AppendArchiveHeader(Bytes, Header);
    for (const auto* Block : {&Blocks.Directory, &Blocks.Names, &Blocks.Data})
    {
        Bytes.insert(Bytes.end(), Block->begin(), Block->end());
    }
    return Bytes;
}

std::filesystem::path FArchiveBuilder::WriteLayout(const FTempFolder& Folder, const FArchiveLayoutOptions& Options,
                                                   std::string_view FileName) const
{
    return Folder.WriteFile(FileName, LayoutBytes(Options));
}

FResourceArchive FArchiveBuilder::Open(const FTempFolder& Folder) const
{
    return OpenArchive(Write(Folder));
}

// Folder is removed when this returns.
FResourceArchive FArchiveBuilder::Open() const
{
    const FTempFolder Folder;
    return Open(Folder);
}

// Position 0 is only complemented. At position 3, byte 0x01 becomes NOT 0xFE, which rotated left
// by 3 gives 0xF7.
void ScrambleBlock(std::span<uint8_t> Block)
{
    for (size_t Position = 0; Position < Block.size(); ++Position)
    {
        Block[Position] = std::rotl(static_cast<uint8_t>(~Block[Position]), static_cast<int>(Position % 8));
    }
}

void PatchHeader(std::vector<uint8_t>& Archive, const std::function<void(FArchiveHeader&)>& Change)
{
    // The size is checked first so that DecodeArchiveHeader has a whole header to read.
    if (Archive.size() < ArchiveHeaderSize)
    {
        throw std::out_of_range("archive bytes shorter than a header");
    }
    FArchiveHeader Header = DecodeArchiveHeader(Archive);
    Change(Header);
    std::vector<uint8_t> Encoded;
    AppendArchiveHeader(Encoded, Header);
    ReplaceBytes(Archive, 0, Encoded);
}

void PatchRecord(std::vector<uint8_t>& Archive, size_t Index, const std::function<void(FArchiveRecord&)>& Change)
{
    if (Archive.size() < ArchiveHeaderSize)
    {
        throw std::out_of_range("archive bytes shorter than a header");
    }
    // Record Index is found from the header's DirectoryOffset; the record is read as stored, so
    // this only works when the directory is not scrambled.
    const size_t Offset = DecodeArchiveHeader(Archive).DirectoryOffset + ArchiveRecordSize * Index;
    if (Offset + ArchiveRecordSize > Archive.size())
    {
        throw std::out_of_range("no such directory record");
    }
    FArchiveRecord Record = DecodeArchiveRecord(Archive, Offset);
    Change(Record);
    std::vector<uint8_t> Encoded;
    AppendArchiveRecord(Encoded, Record);
    ReplaceBytes(Archive, Offset, Encoded);
}

FResourceArchive OpenArchive(const std::filesystem::path& Path)
{
    FResourceArchive Archive;
    if (!Archive.Open(Path))
    {
        throw std::runtime_error("cannot open the archive " + Path.string());
    }
    return Archive;
}
} // namespace Fixture
