#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Game/Level/LevelLoader.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafSprites.h"
#include "Support/ArchiveBuilder.h"
#include "Support/TempFolder.h"
#include "Video/AviFile.h"
#include "Video/IntroDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

namespace
{
using FBytes = std::vector<uint8_t>;

const std::filesystem::path CorpusRoot = std::filesystem::path(TALOX_SOURCE_DIR) / "Fuzz" / "Corpus";

// The fuzz target's archive: the seven level parts and empty object GAFs.
FResourceArchive OpenAsTheLevelTargetDoes(std::string_view Bundle)
{
    static constexpr std::array<std::string_view, 7> PartNames{"cave\\1.1.3dx", "cave\\1.1.3di", "cave\\1.1.3do",
                                                               "cave\\1.1.3dp", "cave\\1.1.3dg", "common\\objects.3dc",
                                                               "cave\\cave.3dc"};
    Fixture::FArchiveBuilder Archive;
    for (const std::string_view Part : PartNames)
    {
        const size_t Marker = Bundle.find(FuzzSeeds::LevelPartMarker);
        const std::string_view Text = Bundle.substr(0, Marker);
        Archive.Add(std::string(Part), FBytes(Text.begin(), Text.end()));
        Bundle.remove_prefix(Marker == std::string_view::npos ? Bundle.size()
                                                              : Marker + FuzzSeeds::LevelPartMarker.size());
    }
    for (const char* Gaf : {"common\\data\\talox.gaf", "common\\data\\tank.gaf", "common\\data\\turret.gaf",
                            "common\\data\\cash.gaf", "common\\data\\key.gaf", "cave\\data\\crate.gaf"})
    {
        Archive.Add(Gaf, FBytes{});
    }
    return Archive.Open();
}
} // namespace

// Seeds written by an older kit would still be read by the targets; this
// keeps them equal to what the makers give now. After a change, build the
// target fuzz-seeds to write them again.
TEST(FuzzSeeds, CommittedSeedsAreWhatTheMakersGive)
{
    for (const FuzzSeeds::FCorpus& Corpus : FuzzSeeds::AllCorpora())
    {
        const FuzzSeeds::FSeedFiles Files = Corpus.Make();
        EXPECT_FALSE(Files.empty()) << Corpus.Target;
        for (const auto& [Name, Bytes] : Files)
        {
            const auto Path = CorpusRoot / Corpus.Target / Name;
            SCOPED_TRACE(Path.string());
            ASSERT_TRUE(std::filesystem::exists(Path));
            EXPECT_EQ(Fixture::ReadWholeFile(Path), Bytes);
        }
    }
}

TEST(FuzzSeeds, GafAndWavSeedsAreValidFiles)
{
    const FBytes Gaf = FuzzSeeds::GafSeeds().at("sprites-sounds.gaf");
    const auto Sprites = DecodeGafSprites(Gaf);
    ASSERT_TRUE(Sprites);
    EXPECT_TRUE(DecodeGafAnimations(Gaf, Sprites->size()));
    for (const auto& [Name, Bytes] : FuzzSeeds::WavSeeds())
    {
        EXPECT_TRUE(ReadWav(Bytes)) << Name;
    }
}

TEST(FuzzSeeds, EveryLevelSeedLoadsInTheTargetsArchive)
{
    for (const auto& [Name, Bytes] : FuzzSeeds::LevelFilesSeeds())
    {
        const FResourceArchive Archive =
            OpenAsTheLevelTargetDoes(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
        const auto Level = LoadLevel(Archive, "cave\\1.1");
        EXPECT_TRUE(Level.has_value()) << Name << ": " << Level.error();
    }
}

TEST(FuzzSeeds, VideoSeedsDecode)
{
    for (const auto& [Name, Bytes] : FuzzSeeds::IntroPictureSeeds())
    {
        FIntroDecoder Decoder;
        const auto Result = Decoder.DecodePicture(Bytes);
        EXPECT_TRUE(Result) << Name << ": " << (Result ? "" : Result.error());
    }
    for (const auto& [Name, Bytes] : FuzzSeeds::AviSeeds())
    {
        const auto Avi = ReadAviChecked(Bytes);
        EXPECT_TRUE(Avi) << Name << ": " << (Avi ? "" : Avi.error());
    }
}
