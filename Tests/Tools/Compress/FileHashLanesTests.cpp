// Hashing files four at a time must give each file the hash that hashing it
// alone gives, whatever the mix of lengths, failures and threads.
#include "Tools/Compress/FileHashLanes.h"
#include "Tools/ToolFiles.h"

#include "Core/Fnv1aHash.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
namespace fs = std::filesystem;

struct FHashedFolder
{
    Fixture::FTempFolder Folder;
    std::vector<fs::path> Paths;
    std::vector<std::optional<uint64_t>> Expected;

    // Lengths around and across the reading pieces, short files between long
    // ones so that lanes finish at different times, and files that cannot
    // be hashed.
    FHashedFolder()
    {
        const std::vector<size_t> Lengths = {0,     1,     100000, 32767,  32768, 32769, 7,
                                             65536, 65537, 3,      200003, 12,    0,     5000};
        for (size_t Index = 0; Index < Lengths.size(); ++Index)
        {
            std::string Bytes(Lengths[Index], '\0');
            for (size_t At = 0; At < Bytes.size(); ++At)
            {
                Bytes[At] = static_cast<char>((At * 131 + Index * 7) >> 3);
            }
            Paths.push_back(Folder / ("File" + std::to_string(Index)));
            EXPECT_TRUE(WriteWholeFile(Paths.back(), Bytes));
            Expected.push_back(Fnv1a64(Bytes));
            if (Index % 5 == 2)
            {
                Paths.push_back(Folder / ("Missing" + std::to_string(Index)));
                Expected.push_back(std::nullopt);
            }
        }
        fs::create_directory(Folder / "Folder");
        Paths.insert(Paths.begin() + 4, Folder / "Folder");
        Expected.insert(Expected.begin() + 4, std::nullopt);
    }
};

TEST(FileHashLanes, EachFileGetsItsOwnHashOnOneOrSeveralThreads)
{
    const FHashedFolder Files;
    for (const unsigned Threads : {1u, 3u})
    {
        std::vector<std::optional<uint64_t>> Hashes(Files.Paths.size(), 0);
        std::atomic<size_t> Next{0};
        std::vector<std::jthread> Pool;
        for (unsigned Thread = 0; Thread < Threads; ++Thread)
        {
            Pool.emplace_back([&] { FFileHashLanes(Files.Paths, Hashes, Next).Run(); });
        }
        Pool.clear();
        EXPECT_EQ(Hashes, Files.Expected) << Threads << " threads";
    }
}

TEST(FileHashLanes, FewerFilesThanLanes)
{
    const FHashedFolder Files;
    for (size_t Count = 0; Count <= 5; ++Count)
    {
        std::vector<std::optional<uint64_t>> Hashes(Count, 0);
        std::atomic<size_t> Next{0};
        FFileHashLanes(std::span(Files.Paths).first(Count), Hashes, Next).Run();
        EXPECT_EQ(Hashes, std::vector(Files.Expected.begin(), Files.Expected.begin() + Count)) << Count;
    }
}
} // namespace
