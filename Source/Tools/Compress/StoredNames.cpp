/*
 * Reads an archive's header, directory and names block straight from disk, restoring both blocks
 * when the header marks them scrambled. Each directory record's name offset is turned into the
 * name as stored. Bounds are checked against the file size before reading, and any header or block
 * failure yields an empty list.
 */
#include "Tools/Compress/StoredNames.h"

#include "Resources/Archive/ArchiveFormat.h"
#include "Resources/Archive/ArchiveTable.h"
#include "Tools/ToolFiles.h"

#include <cstdint>
#include <fstream>
#include <set>
#include <vector>

namespace
{
bool ReadAt(std::ifstream& File, uint64_t Offset, uint64_t Size, std::vector<uint8_t>& Out)
{
    Out.assign(Size, 0);
    // clear() resets failure flags left by an earlier read so the seek can proceed; a zero-size
    // read counts as success even when the stream is not good.
    File.clear();
    File.seekg(static_cast<std::streamoff>(Offset));
    File.read(reinterpret_cast<char*>(Out.data()), static_cast<std::streamsize>(Size));
    return File.good() || (Size == 0);
}
} // namespace

std::vector<std::string> ReadStoredNames(const std::filesystem::path& Archive)
{
    std::vector<std::string> Names;
    std::set<std::string> Seen;
    std::error_code Error;
    const uint64_t FileSize = std::filesystem::file_size(Archive, Error);
    std::ifstream File(Archive, std::ios::binary);
    std::vector<uint8_t> HeaderBytes;
    if (Error || !File || FileSize < ArchiveHeaderSize || !ReadAt(File, 0, ArchiveHeaderSize, HeaderBytes))
    {
        return Names;
    }
    const FArchiveHeader Header = DecodeArchiveHeader(HeaderBytes);
    // Header fields are widened to 64 bits so that offset plus size cannot wrap in the bounds
    // checks below.
    const uint64_t DirectorySize = uint64_t{Header.Count} * ArchiveRecordSize;
    std::vector<uint8_t> Directory;
    std::vector<uint8_t> Block;
    if (uint64_t{Header.DirectoryOffset} + DirectorySize > FileSize ||
        uint64_t{Header.NamesOffset} + Header.NamesSize > FileSize ||
        !ReadAt(File, Header.DirectoryOffset, DirectorySize, Directory) ||
        !ReadAt(File, Header.NamesOffset, Header.NamesSize, Block))
    {
        return Names;
    }
    if (Header.Scramble != 0)
    {
        RestoreScrambledBlock(Directory);
        RestoreScrambledBlock(Block);
    }
    const std::string_view Text(reinterpret_cast<const char*>(Block.data()), Block.size());
    for (size_t Index = 0; Index < Header.Count; ++Index)
    {
        const FArchiveRecord Record = DecodeArchiveRecord(Directory, Index * ArchiveRecordSize);
        // Records whose name offset falls outside the names block are skipped rather than failing
        // the whole list.
        if (Record.NameOffset < 0 || static_cast<size_t>(Record.NameOffset) >= Text.size())
        {
            continue;
        }
        // A name runs to its NUL, or to the end of the block when none follows.
        const size_t End = Text.find('\0', static_cast<size_t>(Record.NameOffset));
        const std::string Stored(Text.substr(
            Record.NameOffset, End == std::string_view::npos ? std::string_view::npos : End - Record.NameOffset));
        if (Seen.insert(NormaliseArchiveName(Stored)).second)
        {
            Names.push_back(Stored);
        }
    }
    return Names;
}
