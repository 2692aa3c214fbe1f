// The writer that rebuilds an archive from another: entries taken from the
// source must come out as the source reads them, exactly as if their bytes
// had been read and handed over, whatever the order and the mix.
#include "Resources/Archive/ResourceArchive.h"
#include "Support/ArchiveBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <numeric>

using Fixture::FArchiveBuilder;
using Fixture::FTempFolder;

namespace
{
std::vector<uint8_t> Counting(size_t Size, uint8_t First)
{
    std::vector<uint8_t> Data(Size);
    std::iota(Data.begin(), Data.end(), First);
    return Data;
}

// Three plain entries and one complemented between them; the long one is
// past the writer's gathering of small pieces.
FArchiveBuilder Source()
{
    FArchiveBuilder Builder;
    Builder.Add("First.txt", "first")
        .AddComplemented("Hidden.bin", Counting(300, 7))
        .Add("Long.bin", Counting(200000, 1))
        .Add("Last.txt", "last");
    return Builder;
}

struct FCase
{
    const char* What;
    uint8_t Scramble;
    // Source entries by name, "" for an entry given in memory.
    std::vector<const char*> Order;
};

TEST(ArchiveCopyWriter, CopiedEntriesMatchTheirReadBytes)
{
    const std::vector<FCase> Cases = {
        {"plain, in order", 0, {"First.txt", "Hidden.bin", "Long.bin", "Last.txt"}},
        {"complemented entry in the run", 1, {"First.txt", "Hidden.bin", "Long.bin", "Last.txt"}},
        {"scrambled names only", 2, {"First.txt", "Hidden.bin", "Long.bin", "Last.txt"}},
        {"reversed", 1, {"Last.txt", "Long.bin", "Hidden.bin", "First.txt"}},
        {"rebuilt entries between copies", 0, {"First.txt", "", "Long.bin", "", "Last.txt"}},
        {"one entry twice", 0, {"Long.bin", "Long.bin", "First.txt"}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        const FTempFolder Folder;
        const FResourceArchive Archive =
            Fixture::OpenArchive(Source().WriteLayout(Folder, {.Scramble = Case.Scramble}));
        const std::vector<uint8_t> Rebuilt = Counting(70000, 3);
        std::vector<FArchiveFile> Expected;
        std::vector<FArchiveOutputEntry> Entries;
        // Entries point into Expected's names: it must not move.
        Expected.reserve(Case.Order.size());
        for (const char* Name : Case.Order)
        {
            const std::string Stored = *Name == 0 ? "New.bin" : Name;
            const FArchiveEntry* Entry = *Name == 0 ? nullptr : Archive.Table().Find(NormaliseArchiveName(Name));
            ASSERT_TRUE(*Name == 0 || Entry) << Name;
            Expected.push_back({Stored, Entry ? Archive.Read(*Entry).value() : Rebuilt});
            Entries.push_back({Expected.back().Name, Entry ? std::span<const uint8_t>() : Rebuilt, Entry});
        }
        ASSERT_TRUE(WriteResourceArchive(Folder / "expected.rsc", Expected));
        ASSERT_TRUE(WriteResourceArchive(Folder / "copied.rsc", Entries, &Archive));
        EXPECT_EQ(Fixture::ReadWholeFile(Folder / "copied.rsc"), Fixture::ReadWholeFile(Folder / "expected.rsc"));
    }
}

TEST(ArchiveCopyWriter, RefusesACopiedEntryWithoutASource)
{
    const FTempFolder Folder;
    const FArchiveEntry Entry{0, 4, 0};
    const std::vector<FArchiveOutputEntry> Entries = {{"a", {}, &Entry}};
    EXPECT_FALSE(WriteResourceArchive(Folder / "x.rsc", Entries, nullptr));
}
} // namespace
