// A modder's round: extract the synthetic game folder, edit files with the
// usual tools (jq, ImageMagick, sox), compress, and load the result with the
// game's own loaders to find exactly those edits.
#include "Compress/ExtractedDemo.h"
#include "Extract/ToolClients.h"

#include "Game/Build/WorldBuild.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/World.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafSprites.h"
#include "Tools/JsonNumbers.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace PackTests;

// Runs a shell command on a file of the tree, replacing it with the output.
bool RunOn(const fs::path& File, const std::string& Command)
{
    const fs::path Edited = File.string() + ".edited";
    const std::string Line = Command + " " + ToolClients::Quote(File) + " > " + ToolClients::Quote(Edited);
    if (std::system(Line.c_str()) != 0)
    {
        return false;
    }
    fs::rename(Edited, File);
    return true;
}

FJsonValue ReadJsonFile(const fs::path& Path)
{
    return ParseJsonText(AsText(ReadWholeFile(Path).value_or(std::vector<uint8_t>()))).value_or(FJsonValue());
}

// The pixel drawn at (X, Y) from the sprite's origin; the key colour where
// the bitmap has none.
uint16_t PixelAt(const FBitmap& Bitmap, int32_t X, int32_t Y)
{
    const int64_t Column = int64_t{X} - Bitmap.X;
    const int64_t Row = int64_t{Y} - Bitmap.Y;
    if (Column < 0 || Row < 0 || Column >= Bitmap.Width || Row >= Bitmap.Height)
    {
        return 0xFFFF;
    }
    const uint16_t Pixel = Bitmap.Pixels[static_cast<size_t>(Row * Bitmap.Width + Column)];
    return Pixel == Bitmap.KeyColour ? 0xFFFF : Pixel;
}

bool HaveTools()
{
    return std::system("command -v jq convert sox > /dev/null") == 0;
}

TEST(ModderEdits, EditedSpritesSoundsAndMapsArriveInTheGame)
{
    if (!HaveTools())
    {
        GTEST_SKIP() << "jq, ImageMagick or sox missing";
    }
    const FExtractedDemo Demo;
    const fs::path Craft = Demo.Tree() / "Common" / "Object" / "Talox" / "Qz" / "Qz.json";
    const fs::path TankFolder = Demo.Tree() / "Common" / "Object" / "Tank" / "Tank";
    const fs::path Map = Demo.Tree() / "Cave" / "Levels" / "T1C1" / "T1C1.tmj";
    // A frame added to the turn and the first direction nudged.
    ASSERT_TRUE(RunOn(Craft, "jq '(.Animations[] | select(.Name == \"rot\") | .Frames) |= . + [.[0]] | "
                             "(.Animations[] | select(.Name == \"dir-0\") | .Frames[0].OffsetX) += 3'"));
    // One pixel of the tank's first frame painted red at the sheet's pivot.
    const FJsonValue Tank = ReadJsonFile(TankFolder / "Tank.json");
    const int32_t PivotX = JsonInt32(FindJsonMember(Tank, "PivotX"));
    const int32_t PivotY = JsonInt32(FindJsonMember(Tank, "PivotY"));
    ASSERT_TRUE(RunOn(TankFolder / "Tank.png",
                      fmt::format("convert - -fill '#FF0000' -draw 'point {},{}' png:- <", PivotX, PivotY)));
    // A sound made anew.
    const fs::path Sound = Demo.Tree() / "Common" / "Sound" / "Hardcore.wav";
    ASSERT_EQ(std::system(("sox -n -r 22050 -c 1 -b 16 " + ToolClients::Quote(Sound) + " synth 0.05 sine 440").c_str()),
              0);
    // The second object moved a tile's width; a ground tile made a wall.
    ASSERT_TRUE(RunOn(Map, "jq '(.layers[] | select(.name == \"Objects\") | .objects[1].x) += 64 | "
                           "(.layers[] | select(.name == \"Map1\") | .data[43]) = 2'"));

    const FPackRun Run = Demo.Pack();
    ASSERT_EQ(Run.Status, 0) << Run.Output;
    for (const char* Name : {"common\\data\\object\\talox\\qz.gaf", "common\\data\\object\\tank\\tank.gaf",
                             "common\\data\\sound\\hardcore.wav", "cave\\t1c1.3do", "cave\\t1c1.3dg"})
    {
        EXPECT_NE(Run.Output.find(fmt::format("Rebuilt {}\n", Name)), std::string::npos) << Name << Run.Output;
    }
    EXPECT_NE(Run.Output.find(" unchanged, 8 rebuilt, 0 failed"), std::string::npos) << Run.Output;

    FResourceArchive Source;
    FResourceArchive Packed;
    ASSERT_TRUE(Source.Open(DemoGameFolder() / "qz-data.rsc"));
    ASSERT_TRUE(Packed.Open(Demo.Packed() / "qz-data.rsc"));
    const auto Before = LoadGafSprites(Source, "common\\data\\object\\talox\\qz.gaf");
    const auto After = LoadGafSprites(Packed, "common\\data\\object\\talox\\qz.gaf");
    ASSERT_TRUE(Before && After);
    const auto Named = [](const FGafSprites& File, std::string_view Name) -> const FGafAnimation&
    { return *std::ranges::find(File.Animations, Name, &FGafAnimation::Name); };
    EXPECT_EQ(Named(*After, "rot").Frames.size(), Named(*Before, "rot").Frames.size() + 1);
    EXPECT_EQ(Named(*After, "dir-0").Frames[0].OffsetX, Named(*Before, "dir-0").Frames[0].OffsetX + 3);
    EXPECT_TRUE(After->Bitmaps.size() == Before->Bitmaps.size());

    const auto TankBefore = LoadGafSprites(Source, "common\\data\\object\\tank\\tank.gaf");
    const auto TankAfter = LoadGafSprites(Packed, "common\\data\\object\\tank\\tank.gaf");
    ASSERT_TRUE(TankBefore && TankAfter);
    // The bitmap is trimmed to what the cell shows, drawn where it was,
    // with the one pixel at the origin red.
    EXPECT_EQ(PixelAt(TankAfter->Bitmaps[0], 0, 0), 0x7C00);
    const FBitmap& Old = TankBefore->Bitmaps[0];
    for (int32_t Y = Old.Y; Y < Old.Y + static_cast<int32_t>(Old.Height); ++Y)
    {
        for (int32_t X = Old.X; X < Old.X + static_cast<int32_t>(Old.Width); ++X)
        {
            if (X != 0 || Y != 0)
            {
                ASSERT_EQ(PixelAt(TankAfter->Bitmaps[0], X, Y), PixelAt(Old, X, Y)) << X << ", " << Y;
            }
        }
    }
    EXPECT_TRUE(std::equal(TankAfter->Bitmaps.begin() + 1, TankAfter->Bitmaps.end(), TankBefore->Bitmaps.begin() + 1,
                           [](const FBitmap& A, const FBitmap& B) { return A.Pixels == B.Pixels; }));

    const auto Wav = ReadWav(Packed.Read("common\\data\\sound\\hardcore.wav").value_or(std::vector<uint8_t>()));
    ASSERT_TRUE(Wav);
    EXPECT_EQ(Wav->SampleRate, 22050u);

    const auto Original = LoadLevel(Source, "cave\\t1c1");
    auto Level = LoadLevel(Packed, "cave\\t1c1");
    ASSERT_TRUE(Original && Level) << (Level ? "" : Level.error());
    EXPECT_EQ(Level->PlacedObjects[1].X, Original->PlacedObjects[1].X + 64);
    EXPECT_EQ(Level->MapCells[43], 2u);
    EXPECT_EQ(Level->PlacedObjects[0].Behaviour, "Player");
    EXPECT_TRUE(BuildTerrainCollision(*Level));
    EXPECT_TRUE(BuildWorld(*Level, Level->PlacedObjects[0], Packed, {}, false));
}
} // namespace
