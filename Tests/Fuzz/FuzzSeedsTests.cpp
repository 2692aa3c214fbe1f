/*
 * Checks the fuzz seed corpora. The committed corpus files must match byte for byte what each seed
 * maker gives now, and each kind of seed must pass its real decoder or loader. Level seeds and GAF
 * JSON seeds are first split into archive entries or files the same way their fuzz targets split
 * raw input, by the two helpers at the top.
 */
#include "Fuzz/Seeds/FuzzSeeds.h"

#include "Game/Level/LevelLoader.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafSprites.h"
#include "Support/ArchiveBuilder.h"
#include "Support/TempFolder.h"
#include "Tools/Gaf/GafRebuild.h"
#include "Video/AviFile.h"
#include "Video/IntroDecoder.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
using FBytes = std::vector<uint8_t>;

// Built from the source directory macro, so the test reads the committed corpus in the source
// tree, not files in the build output.
const std::filesystem::path CorpusRoot = std::filesystem::path(TALOX_SOURCE_DIR) / "Fuzz" / "Corpus";

// The fuzz target's archive: the seven level parts and empty object GAFs.
FResourceArchive OpenAsTheLevelTargetDoes(std::string_view Bundle)
{
    static constexpr std::array<std::string_view, 7> PartNames{"cave\\1.1.3dx", "cave\\1.1.3di", "cave\\1.1.3do",
                                                               "cave\\1.1.3dp", "cave\\1.1.3dg", "common\\objects.3dc",
                                                               "cave\\cave.3dc"};
    Fixture::FArchiveBuilder Archive;
    // The bundle is cut at each marker into the seven parts in order. If markers run out, the part
    // holding the rest takes it all and later parts are empty. For example, "a", marker, "b" gives
    // "a", then "b", then five empty parts. Text after a seventh marker is dropped.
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
        // Empty object GAFs are present as names so a level that refers to them finds them.
        Archive.Add(Gaf, FBytes{});
    }
    return Archive.Open();
}

// The GAF folder target's split: three lengths, the source GAF, the sheet,
// the sound, and the JSON document in the rest.
std::vector<FTreeFile> SplitAsTheGafJsonTargetDoes(std::span<const uint8_t> Input, FBytes& Gaf)
{
    // The input must hold at least 12 bytes, three 4-byte lengths read in host byte order, which
    // the caller asserts. Take clamps each length to what is left, so an oversized length takes
    // the rest and later pieces are empty. With lengths 3, 2, 0 in 20 bytes, the GAF is bytes 12
    // to 14, the sheet 15 to 16, the sound is empty, and the JSON gets 17 to 19.
    size_t At = 12;
    const auto Take = [&](size_t Length)
    {
        const size_t Count = std::min(Length, Input.size() - At);
        FBytes Piece(Input.begin() + At, Input.begin() + At + Count);
        At += Count;
        return Piece;
    };
    const auto Length = [&](size_t Index)
    {
        uint32_t Value = 0;
        std::memcpy(&Value, Input.data() + 4 * Index, 4);
        return Value;
    };
    Gaf = Take(Length(0));
    std::vector<FTreeFile> Files;
    Files.push_back({"Gaf/Sheet.png", Take(Length(1)), true, true});
    Files.push_back({"Gaf/Sound1.wav", Take(Length(2)), true, true});
    Files.push_back({"Gaf/Gaf.json", Take(Input.size() - At), true, true});
    return Files;
}
} // namespace

// Seeds written by an older kit would still be read by the targets; this
// keeps them equal to what the makers give now. After a change, build the
// target fuzz-seeds to write them again.
TEST(FuzzSeeds, CommittedSeedsAreWhatTheMakersGive)
{
    // Each file a maker returns must exist under Target/Name and match; extra files on disk are
    // not checked.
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
    // at() throws if the named seed is missing, failing the test.
    const FBytes Gaf = FuzzSeeds::GafSeeds().at("sprites-sounds.gaf");
    const auto Sprites = DecodeGafSprites(Gaf);
    ASSERT_TRUE(Sprites);
    // Animations are decoded against the sprite count, so frame indices are checked against the
    // decoded sprites.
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
        // "cave\\1.1" matches the level part names the archive was given.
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

TEST(FuzzSeeds, GafJsonSeedsRebuildTheirGaf)
{
    for (const auto& [Name, Bytes] : FuzzSeeds::GafJsonSeeds())
    {
        ASSERT_GE(Bytes.size(), 12u) << Name;
        FBytes Gaf;
        const std::vector<FTreeFile> Files = SplitAsTheGafJsonTargetDoes(Bytes, Gaf);
        const auto Rebuilt = RebuildGaf(Gaf, Files, Windows1252Table());
        EXPECT_TRUE(Rebuilt) << Name << ": " << (Rebuilt ? "" : Rebuilt.error());
        // The JSON document is whatever follows the three pieces, so a seed whose lengths swallow
        // every byte would leave it empty.
        EXPECT_FALSE(Files.back().Bytes.empty()) << Name;
    }
}
