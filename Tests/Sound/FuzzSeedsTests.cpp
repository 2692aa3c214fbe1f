// Writes the seed corpus of the sound playback fuzz target with the fixture
// kit's encoder. Runs only when asked:
//   TALOX_WRITE_FUZZ_SEEDS=1 ctest -R SoundFuzzSeeds
#include "Support/SoundBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{
using Fixture::FAnimationSpec;

TEST(SoundFuzzSeeds, WritesThePlaybackCorpus)
{
    // The test is skipped unless the variable is set, to any value, so routine test runs leave the
    // corpus files alone.
    if (!std::getenv("TALOX_WRITE_FUZZ_SEEDS"))
    {
        GTEST_SKIP() << "set TALOX_WRITE_FUZZ_SEEDS=1 to rewrite Fuzz/Corpus/SoundPlaybackFuzz";
    }
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds = {
        {"looping-positional", Fixture::EncodePlaybackInput(FAnimationSpec{{1, 2, 1}, 2, 1, {1, 0, 2}, 2}, 20,
                                                            "6 , 16", "127", {33, 40, 200, 255, 0})},
        {"one-shot-plain", Fixture::EncodePlaybackInput(FAnimationSpec{{3, 3}, 0, 1, {1, 1}, 1}, -100, "7", "300",
                                                        {34, 60, 60})},
        {"zero-durations", Fixture::EncodePlaybackInput(FAnimationSpec{{0, 0, 0, 0}, 2, 3, {1, 2, 3, 4}, 3}, 0,
                                                        "16,1", "-3", {33, 33, 33})},
        {"bad-loop-start", Fixture::EncodePlaybackInput(FAnimationSpec{{1, 1}, 2, 9, {5, 0}, 1}, 90, "0,20", "",
                                                        {100, 100})},
    };
    // TALOX_SOURCE_DIR must be a compile-time path string. The seeds go into the source tree
    // rather than the build folder, and the folder is created if it is absent.
    const std::filesystem::path Folder = std::filesystem::path(TALOX_SOURCE_DIR) / "Fuzz/Corpus/SoundPlaybackFuzz";
    std::filesystem::create_directories(Folder);
    for (const auto& [Name, Bytes] : Seeds)
    {
        // The file is opened in binary mode and truncated, so a rewrite replaces the old seed and
        // the bytes pass through unchanged.
        std::ofstream File(Folder / Name, std::ios::binary);
        File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
        // good() after the write catches a failed open or a failed write, and the seed's name is
        // printed with the failure.
        ASSERT_TRUE(File.good()) << Name;
    }
}
} // namespace
