// The seed files of the GAF, LZSS and WAV fuzz targets, made with the
// fixture kit. Run the disabled test to write them again:
//   ResourcesGafFuzzSeedsTests --gtest_also_run_disabled_tests --gtest_filter='*WriteSeeds'
#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Gaf/Lzss.h"
#include "Resources/Audio/SoundSamples.h"
#include "Support/GafBuilder.h"
#include "Support/TempFolder.h"
#include "Support/WavBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
using FBytes = std::vector<uint8_t>;
using FSeeds = std::map<std::string, FBytes>;

// Seeds live under Fuzz/Corpus/<target> below the source folder named by the TALOX_SOURCE_DIR
// macro.
const std::filesystem::path CorpusRoot = std::filesystem::path(TALOX_SOURCE_DIR) / "Fuzz" / "Corpus";

FSeeds GafSeeds()
{
    Fixture::FGafBuilder Sprites;
    FBitmap Keyed = Fixture::CountingBitmap(3, 2, 0x100);
    Keyed.KeyColour = 0x7C1F;
    Sprites.AddBitmap(Keyed);
    Sprites.AddBitmap(Fixture::SolidBitmap(2, 2, 0x03E0, -1, 4));
    FGafAnimation Walk = Fixture::SimpleAnimation("walk", {1, 2}, 3);
    Walk.Frames[1].bMirrorX = true;
    Walk.Frames[1].DrawFlags = 0x100;
    Walk.Frames[1].OffsetX = -2;
    Walk.Frames[1].EventFlags = 1;
    Walk.Frames[1].EventValue = 1;
    Sprites.AddAnimation(Walk);
    Sprites.AddAnimation(Fixture::SimpleAnimation("", {0}, 1, false));

    // A copy of the sprite builder, so sprites-sounds.gaf holds the same sprites as sprites.gaf
    // plus a float sound and an 8-bit stereo PCM sound.
    Fixture::FGafBuilder Sounds = Sprites;
    Sounds.AddSound({8000, 1, {0.5f, -0.5f, 0.25f}});
    Sounds.AddPcmSound(11025, 8, 2, FBytes{0, 255, 128, 64});

    Fixture::FGafBuilder Bitmaps;
    Bitmaps.AddBitmap(Fixture::SolidBitmap(4, 1, 0x1234));
    // Stream 1 of the first item of a one-bitmap file, saved on its own as a bare stream seed.
    const auto Items = Bitmaps.Items();
    return {
        {"empty.gaf", WriteGaf({})},
        {"sprites.gaf", Sprites.Build()},
        {"sprites-sounds.gaf", Sounds.Build()},
        {"bitmap-stream.bin", Items[0].Streams[1]},
    };
}

FSeeds LzssSeeds()
{
    const std::string Text = "[Tank]\nSpeed=4.5\nArmour=20\n[Tank2:Tank]\nSpeed=5.5\n";
    FBytes Packed{20, 0, 0, 0x05, 'A', 0xEE, 0xFF, 'A'};
    // The first byte holds the text length, cast to 8 bits, which only holds for texts under 256
    // bytes; this one has 50. Two zero bytes follow, and then the encoder's output.
    FBytes TextPacked{static_cast<uint8_t>(Text.size()), 0, 0};
    const FBytes Packer = LzssEncode(FBytes(Text.begin(), Text.end()));
    TextPacked.insert(TextPacked.end(), Packer.begin(), Packer.end());
    return {
        {"equal-bytes.bin", Packed},
        {"text.bin", TextPacked},
        {"plain-text.txt", FBytes(Text.begin(), Text.end())},
    };
}

FSeeds WavSeeds()
{
    const FBytes Info{'I', 'N', 'F', 'O', 'x'};
    return {
        {"mono16.wav", Fixture::MakePcmWav(1, 22050, 16, Fixture::Pcm16({0, 1000, -1000, 32767, -32768}))},
        {"stereo8-list.wav",
         Fixture::FWavBuilder().Format(1, 2, 11025, 8).Chunk("LIST", Info).Data(FBytes{0, 255, 128, 64}).Build()},
    };
}

// Target folder name mapped to the function that makes its seeds; std::map visits the targets in
// name order.
const std::map<std::string, FSeeds (*)()> SeedSets = {
    {"GafFuzz", GafSeeds},
    {"LzssFuzz", LzssSeeds},
    {"WavFuzz", WavSeeds},
};
} // namespace

// The DISABLED_ prefix keeps gtest from running this unless asked. Files are truncated and
// rewritten, and the stream state is checked after each write, so a failed open or write fails the
// test.
TEST(GafFuzzSeeds, DISABLED_WriteSeeds)
{
    for (const auto& [Target, Make] : SeedSets)
    {
        std::filesystem::create_directories(CorpusRoot / Target);
        for (const auto& [Name, Bytes] : Make())
        {
            std::ofstream Out(CorpusRoot / Target / Name, std::ios::binary | std::ios::trunc);
            Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
            ASSERT_TRUE(Out);
        }
    }
}

// Seeds written by an older fixture kit would still be read by the targets;
// this keeps them equal to what the kit makes now, so they stay valid files.
TEST(GafFuzzSeeds, CommittedSeedsMatchTheKit)
{
    for (const auto& [Target, Make] : SeedSets)
    {
        for (const auto& [Name, Bytes] : Make())
        {
            SCOPED_TRACE(Target + "/" + Name);
            const auto Path = CorpusRoot / Target / Name;
            ASSERT_TRUE(std::filesystem::exists(Path));
            EXPECT_EQ(Fixture::ReadWholeFile(Path), Bytes);
        }
    }
    // Beyond byte equality, the richest GAF seed and the WAV with an extra chunk must still be
    // accepted by the decoders.
    const FSeeds Gaf = GafSeeds();
    const auto Sprites = DecodeGafSprites(Gaf.at("sprites-sounds.gaf"));
    ASSERT_TRUE(Sprites);
    EXPECT_TRUE(DecodeGafAnimations(Gaf.at("sprites-sounds.gaf"), Sprites->size()));
    EXPECT_TRUE(ReadWav(WavSeeds().at("stereo8-list.wav")));
}
