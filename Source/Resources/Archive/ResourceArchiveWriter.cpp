/*
 * Writes an archive in two stages. BuildHead first lays out the header, directory and names in
 * memory, giving each entry a data offset that is the running sum of the sizes before it. It
 * refuses the layout before any file exists when the format's limits are passed. WriteData then
 * streams the head and each entry's bytes through FArchiveOutput in directory order.
 * FArchiveOutput gathers small pieces into one buffer and merges stored source entries that lie
 * back to back into a single copy. Finish must run last, or the final gathered bytes or run are
 * never written.
 */
#include "Resources/Archive/ResourceArchive.h"

#include "Resources/Archive/ArchiveFormat.h"
#include "Resources/Files/FileHelpers.h"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace
{
constexpr size_t MaxEntries = 65535;
// Name offsets are signed 16-bit on disk.
constexpr size_t MaxNameStart = 32767;

uint64_t SizeOf(const FArchiveOutputEntry& Entry)
{
    // A stored entry's size comes from the source table, since it has no bytes of its own here.
    return Entry.Stored ? Entry.Stored->Size : Entry.Bytes.size();
}

// Header, directory and names, which lie before the data; nothing when the
// entries do not fit the format.
std::optional<std::vector<uint8_t>> BuildHead(std::span<const FArchiveOutputEntry> Entries)
{
    if (Entries.size() > MaxEntries)
    {
        return std::nullopt;
    }
    std::vector<uint8_t> Directory;
    std::vector<uint8_t> Names;
    Directory.reserve(ArchiveRecordSize * Entries.size());
    uint64_t DataSize = 0;
    for (const FArchiveOutputEntry& Entry : Entries)
    {
        // Checked before this entry's name is appended, so only a name's start must fit the signed
        // offset: a name may start at 32767 and run past it, while a start of 32768 is refused.
        if (Names.size() > MaxNameStart)
        {
            return std::nullopt;
        }
        FArchiveRecord Record;
        Record.NameOffset = static_cast<int16_t>(Names.size());
        // DataSize was bounded by the total check on earlier passes. A size too large for 32 bits
        // is caught by that check below, which discards the whole head.
        Record.DataOffset = static_cast<uint32_t>(DataSize);
        Record.Size = static_cast<uint32_t>(SizeOf(Entry));
        AppendArchiveRecord(Directory, Record);
        Names.insert(Names.end(), Entry.Name.begin(), Entry.Name.end());
        Names.push_back(0);
        DataSize += SizeOf(Entry);
        // The whole file must stay within 32-bit sizes. The check runs after every entry, so the
        // first entry that pushes the total over stops the loop.
        if (ArchiveHeaderSize + Directory.size() + Names.size() + DataSize > std::numeric_limits<uint32_t>::max())
        {
            return std::nullopt;
        }
    }
    std::vector<uint8_t> Head;
    Head.reserve(ArchiveHeaderSize + Directory.size() + Names.size());
    // The count and sizes fit their casts because the loop bounded the entry count and the total
    // size.
    AppendArchiveHeader(Head, WriterLayoutHeader(static_cast<uint16_t>(Entries.size()),
                                                 static_cast<uint32_t>(Directory.size()),
                                                 static_cast<uint32_t>(Names.size()), static_cast<uint32_t>(DataSize)));
    Head.insert(Head.end(), Directory.begin(), Directory.end());
    Head.insert(Head.end(), Names.begin(), Names.end());
    return Head;
}

// The output file: small pieces are gathered into one write; a run of stored
// entries that lie back to back in the source goes over in one copy.
class FArchiveOutput
{
public:
    FArchiveOutput(FNativeFile& File, const FResourceArchive* Source) : File(File), Source(Source) {}

    bool Append(std::span<const uint8_t> Bytes)
    {
        // A pending run of copied bytes must go out first, so that the file keeps directory order.
        // Gathered bytes are flushed when this piece would push them past the limit: 60 KiB
        // pending plus 10 KiB is flushed, then the 10 KiB is gathered.
        if (!FlushRun() || (Pending.size() + Bytes.size() > GatherLimit && !FlushPending()))
        {
            return false;
        }
        // Large pieces bypass the buffer. The flush above has already emptied it, so order holds.
        if (Bytes.size() >= GatherLimit)
        {
            return File.WriteAll(Bytes);
        }
        Pending.insert(Pending.end(), Bytes.begin(), Bytes.end());
        return true;
    }

    bool AppendStored(const FArchiveEntry& Entry)
    {
        if (Source == nullptr)
        {
            return false;
        }
        // Complemented bytes cannot be copied as they lie. They are read back plain and written
        // through Append.
        if (!Source->StoresAsRead(Entry))
        {
            const std::optional<std::vector<uint8_t>> Bytes = Source->Read(Entry);
            return Bytes && Append(*Bytes);
        }
        // For a run at offset 100 of 50 bytes, an entry at 150 extends the run to 100 bytes
        // without any I/O.
        if (RunSize > 0 && RunStart + RunSize == Entry.Offset)
        {
            RunSize += Entry.Size;
            return true;
        }
        // Starting a new run writes the old run and any gathered bytes first, so that everything
        // before this entry lands before it.
        if (!FlushRun() || !FlushPending())
        {
            return false;
        }
        RunStart = Entry.Offset;
        RunSize = Entry.Size;
        return true;
    }

    bool Finish() { return FlushRun() && FlushPending(); }

private:
    static constexpr size_t GatherLimit = 64 * 1024;

    bool FlushRun()
    {
        // RunSize is reset even when the copy fails, so a later flush never repeats the run.
        const uint64_t Size = std::exchange(RunSize, 0);
        // Only AppendStored starts runs, and only after checking Source, so Source is set whenever
        // Size is nonzero.
        return Size == 0 || Source->CopyStoredBytes(File, RunStart, Size);
    }

    bool FlushPending()
    {
        const bool bWritten = File.WriteAll(Pending);
        Pending.clear();
        return bWritten;
    }

    FNativeFile& File;
    const FResourceArchive* Source;
    std::vector<uint8_t> Pending;
    uint64_t RunStart = 0;
    uint64_t RunSize = 0;
};

bool WriteData(FNativeFile& File, std::span<const FArchiveOutputEntry> Entries, const FResourceArchive* Source,
               std::span<const uint8_t> Head)
{
    FArchiveOutput Output(File, Source);
    if (!Output.Append(Head))
    {
        return false;
    }
    for (const FArchiveOutputEntry& Entry : Entries)
    {
        if (!(Entry.Stored ? Output.AppendStored(*Entry.Stored) : Output.Append(Entry.Bytes)))
        {
            return false;
        }
    }
    return Output.Finish();
}
} // namespace

bool WriteResourceArchive(const std::filesystem::path& Path, std::span<const FArchiveOutputEntry> Entries,
                          const FResourceArchive* Source)
{
    // Building the head first means a layout the format cannot hold creates no file.
    const std::optional<std::vector<uint8_t>> Head = BuildHead(Entries);
    if (!Head)
    {
        return false;
    }
    std::optional<FNativeFile> File = FNativeFile::CreateForWrite(Path, EFileCreateMode::Truncate);
    if (!File)
    {
        return false;
    }
    const bool bWritten = WriteData(*File, Entries, Source, *Head);
    // Close runs even after a failed write; both must succeed for true.
    return File->Close() && bWritten;
}

bool WriteResourceArchive(const std::filesystem::path& Path, const std::vector<FArchiveFile>& Files)
{
    std::vector<FArchiveOutputEntry> Entries;
    Entries.reserve(Files.size());
    for (const FArchiveFile& File : Files)
    {
        // The entries view the names and bytes held in Files, which outlive the call.
        Entries.push_back({File.Name, File.Data, nullptr});
    }
    return WriteResourceArchive(Path, Entries, nullptr);
}
