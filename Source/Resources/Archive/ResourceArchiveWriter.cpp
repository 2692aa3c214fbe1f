#include "Resources/Archive/ResourceArchive.h"

#include "Resources/Archive/ArchiveFormat.h"

#include <fstream>
#include <limits>

namespace
{
constexpr size_t MaxEntries = 65535;
// Name offsets are signed 16-bit on disk.
constexpr size_t MaxNameStart = 32767;

struct FArchiveBlocks
{
    std::vector<uint8_t> Directory;
    std::vector<uint8_t> Names;
    uint64_t DataSize = 0;
};

// Nothing when a name would start beyond the reach of a name offset.
std::optional<FArchiveBlocks> BuildBlocks(const std::vector<FArchiveFile>& Files)
{
    FArchiveBlocks Blocks;
    Blocks.Directory.reserve(ArchiveRecordSize * Files.size());
    for (const FArchiveFile& File : Files)
    {
        if (Blocks.Names.size() > MaxNameStart)
        {
            return std::nullopt;
        }
        FArchiveRecord Record;
        Record.NameOffset = static_cast<int16_t>(Blocks.Names.size());
        Record.DataOffset = static_cast<uint32_t>(Blocks.DataSize);
        Record.Size = static_cast<uint32_t>(File.Data.size());
        AppendArchiveRecord(Blocks.Directory, Record);
        Blocks.Names.insert(Blocks.Names.end(), File.Name.begin(), File.Name.end());
        Blocks.Names.push_back(0);
        Blocks.DataSize += File.Data.size();
    }
    return Blocks;
}

void WriteBytes(std::ofstream& Out, std::span<const uint8_t> Bytes)
{
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}
} // namespace

bool WriteResourceArchive(const std::filesystem::path& Path, const std::vector<FArchiveFile>& Files)
{
    if (Files.size() > MaxEntries)
    {
        return false;
    }
    const std::optional<FArchiveBlocks> Blocks = BuildBlocks(Files);
    if (!Blocks)
    {
        return false;
    }
    const uint64_t DataBase = ArchiveHeaderSize + Blocks->Directory.size() + Blocks->Names.size();
    if (DataBase + Blocks->DataSize > std::numeric_limits<uint32_t>::max())
    {
        return false;
    }

    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> Header;
    AppendArchiveHeader(Header, WriterLayoutHeader(static_cast<uint16_t>(Files.size()),
                                                   static_cast<uint32_t>(Blocks->Directory.size()),
                                                   static_cast<uint32_t>(Blocks->Names.size()),
                                                   static_cast<uint32_t>(Blocks->DataSize)));
    WriteBytes(Out, Header);
    WriteBytes(Out, Blocks->Directory);
    WriteBytes(Out, Blocks->Names);
    for (const FArchiveFile& File : Files)
    {
        WriteBytes(Out, File.Data);
    }
    Out.flush();
    return Out.good();
}
