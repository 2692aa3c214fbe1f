/*
 * Checks the generated demo game folder against what the game reads from it. The data archive, the
 * slide archive and the intro file must exist. Each zone's class libraries must resolve, and each
 * campaign level must load, build its world and chain through its lift to the next level. The
 * tests also require every enemy kind in each level and decoding of every GAF, TGA and WAV entry.
 * They check the layout of the demo recording, the fonts and the art the front end opens by name.
 * Writing must be deterministic, with a pinned hash of its table of contents, and must produce
 * exactly three files in a fresh folder.
 */
#include "Core/Fnv1aHash.h"
#include "Core/LittleEndian.h"
#include "Game/Build/WorldBuild.h"
#include "Game/Level/ClassLibraries.h"
#include "Game/Level/LevelLoader.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Resources/Audio/SoundSamples.h"
#include "Resources/Gaf/GafFonts.h"
#include "Resources/Gaf/GafSounds.h"
#include "Resources/Gaf/GafSprites.h"
#include "Resources/Images/Tga.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"
#include "Support/TempFolder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>

namespace
{
// EXPECT rather than ASSERT: a failed open is reported, the unopened archive is still returned,
// and later reads then fail their own asserts.
FResourceArchive OpenDemoArchive(std::string_view File = DemoGame::DataArchiveFile)
{
    FResourceArchive Archive;
    EXPECT_TRUE(Archive.Open(DemoGameFolder() / File)) << (DemoGameFolder() / File);
    return Archive;
}

TEST(DemoGameFolder, HoldsBothArchivesAndTheIntro)
{
    for (const std::string_view File : {DemoGame::DataArchiveFile, DemoGame::SlideArchiveFile, DemoGame::IntroFile})
    {
        EXPECT_TRUE(std::filesystem::is_regular_file(DemoGameFolder() / File)) << File;
    }
    const FResourceArchive Archive = OpenDemoArchive();
    // The settings entry must be present, non-empty and begin with '#'.
    const auto Settings = Archive.Read(DemoGame::SettingsEntry);
    ASSERT_TRUE(Settings.has_value());
    ASSERT_FALSE(Settings->empty());
    EXPECT_EQ(Settings->front(), '#');
}

TEST(DemoGameFolder, EveryZoneResolvesItsClassLibraries)
{
    const FResourceArchive Archive = OpenDemoArchive();
    const std::vector<std::string> Names = Archive.ListNames();
    for (const std::string_view Zone : DemoGame::Zones)
    {
        // Each zone must resolve both its own "<zone>-rock" library and the shared "talox"
        // library; the error text is printed when resolution fails.
        const auto Classes = LoadClassMap(Archive, Names, Zone);
        ASSERT_TRUE(Classes.has_value()) << Zone << ": " << Classes.error();
        EXPECT_TRUE(Classes->contains(fmt::format("{}-rock", Zone))) << "the zone's own library";
        EXPECT_TRUE(Classes->contains("talox"));
    }
}

// Every level loads, builds its world and its lifts and gates, and its lift
// leads to the next campaign level; the last one ends the campaign.
TEST(DemoGameFolder, EveryCampaignLevelLoadsAndBuildsItsWorld)
{
    const FResourceArchive Archive = OpenDemoArchive();
    // An index loop rather than a range loop, because each level's expected lift target is the
    // next entry in CampaignLevels.
    for (size_t Index = 0; Index < DemoGame::CampaignLevels.size(); ++Index)
    {
        const std::string Path = DemoGame::LevelPath(DemoGame::CampaignLevels[Index]);
        SCOPED_TRACE(Path);
        auto Level = LoadLevel(Archive, Path);
        ASSERT_TRUE(Level.has_value()) << Level.error();
        std::vector<FObject> Objects = BuildAllObjects(*Level);
        // The start is an index into PlacedObjects, so it is asserted before it is used as one.
        const std::optional<uint64_t> Player = FindPlayerStart(*Level);
        ASSERT_TRUE(Player.has_value());
        const auto World = BuildWorld(*Level, Level->PlacedObjects[*Player], Archive, Objects, false);
        ASSERT_TRUE(World.has_value()) << World.error();
        EXPECT_FALSE(World->PlayerWeapons.Slots.empty());

        const auto Doors = ParseLiftsAndGates(*Level, Archive, Objects);
        ASSERT_TRUE(Doors.has_value()) << Doors.error();
        std::set<std::string> NextLevels;
        for (const FLiftGate& Door : *Doors)
        {
            // Doors with no ThreeDoFile are skipped. A target starting with '*' is kept as
            // written; any other is resolved against the level's own path. The set merges
            // duplicates, so several doors leading to the same level still count as one target.
            if (!Door.ThreeDoFile.empty())
            {
                NextLevels.insert(Door.ThreeDoFile.starts_with('*') ? Door.ThreeDoFile : MakeZoneFilePath(Path, Door));
            }
        }
        const bool bLast = Index + 1 == DemoGame::CampaignLevels.size();
        // The last campaign level's lift must lead to "*"; every earlier one leads to the next
        // level's path.
        const std::string Expected = bLast ? "*" : DemoGame::LevelPath(DemoGame::CampaignLevels[Index + 1]);
        EXPECT_EQ(NextLevels, std::set<std::string>{Expected});
        // Exactly two doors per level, and only one of them contributes a target above.
        EXPECT_EQ(Doors->size(), 2u) << "a gate and a lift";
    }
}

TEST(DemoGameFolder, EveryLevelHoldsEveryKindOfEnemy)
{
    const FResourceArchive Archive = OpenDemoArchive();
    // All nine kinds must appear in every level; any subtype outside this set is ignored.
    const std::set<std::string> Kinds = {"cop",  "walker", "burner", "jeep",  "roller",
                                         "heli", "spider", "tank",   "turret"};
    for (const DemoGame::FCampaignLevel& Campaign : DemoGame::CampaignLevels)
    {
        auto Level = LoadLevel(Archive, LevelPath(Campaign));
        ASSERT_TRUE(Level.has_value()) << Level.error();
        std::set<std::string> Found;
        for (const FPlacedObject& Placed : Level->PlacedObjects)
        {
            if (Kinds.contains(Placed.SubType))
            {
                Found.insert(Placed.SubType);
            }
        }
        EXPECT_EQ(Found, Kinds) << LevelPath(Campaign);
    }
}

// Every picture, animation, font and sound in both archives decodes.
TEST(DemoGameFolder, EveryGafPictureAndSoundDecodes)
{
    size_t Gafs = 0;
    size_t Pictures = 0;
    size_t Sounds = 0;
    // Entries are sorted by extension; names ending otherwise are read but not decoded or counted.
    for (const std::string_view File : {DemoGame::DataArchiveFile, DemoGame::SlideArchiveFile})
    {
        const FResourceArchive Archive = OpenDemoArchive(File);
        for (const std::string& Name : Archive.ListNames())
        {
            SCOPED_TRACE(Name);
            const auto Bytes = Archive.Read(Name);
            ASSERT_TRUE(Bytes.has_value());
            if (Name.ends_with(".gaf"))
            {
                ++Gafs;
                const auto Sprites = DecodeGafSprites(*Bytes);
                ASSERT_TRUE(Sprites.has_value());
                // Animations are decoded against the sprite count just decoded from the same
                // bytes.
                EXPECT_TRUE(DecodeGafAnimations(*Bytes, Sprites->size()).has_value());
                EXPECT_TRUE(DecodeGafSounds(*Bytes).has_value());
            }
            else if (Name.ends_with(".tga"))
            {
                ++Pictures;
                EXPECT_TRUE(LoadTgaBitmap(*Bytes).has_value());
            }
            else if (Name.ends_with(".wav"))
            {
                ++Sounds;
                const auto Sound = ReadWav(*Bytes);
                ASSERT_TRUE(Sound.has_value());
                EXPECT_FALSE(Sound->Samples.empty());
            }
        }
    }
    // Lower bounds on the counts, so a listing that silently loses most of its entries fails even
    // though each remaining entry decodes.
    EXPECT_GT(Gafs, 20u);
    EXPECT_GE(Pictures, 6u);
    EXPECT_GT(Sounds, 100u);
}

// The recorded demo reads as the replay reads it, keeps its records in
// time order inside its level, and ends itself with its last record.
TEST(DemoGameFolder, DemoRecordingReplaysInsideItsLevel)
{
    const FResourceArchive Archive = OpenDemoArchive();
    const auto Bytes = Archive.Read(DemoGame::DemoRecordingEntry);
    ASSERT_TRUE(Bytes.has_value());
    // The layout is a 4-byte record count followed by 20-byte records.
    ASSERT_GE(Bytes->size(), 4u);
    const uint32_t Count = ReadU32(*Bytes, 0);
    ASSERT_GE(Count, 2u);
    // The whole records after the header must cover Count; for example, 64 bytes hold (64 - 4) /
    // 20 = 3 records.
    ASSERT_GE((Bytes->size() - 4) / 20, Count);

    auto Level = LoadLevel(Archive, DemoGame::LevelPath(DemoGame::DemoLevelZone, DemoGame::DemoLevelFile));
    ASSERT_TRUE(Level.has_value()) << Level.error();
    std::vector<FObject> Objects = BuildAllObjects(*Level);
    const std::optional<uint64_t> Player = FindPlayerStart(*Level);
    ASSERT_TRUE(Player.has_value());
    // The world is built with true here, where the campaign test passes false.
    ASSERT_TRUE(BuildWorld(*Level, Level->PlacedObjects[*Player], Archive, Objects, true).has_value());

    uint32_t Previous = 0;
    for (uint32_t Index = 0; Index < Count; ++Index)
    {
        // Record Index starts at 4 + 20 * Index, so record 2 starts at byte 44. Its time is at +0,
        // a flag word at +4, and X and Y at +8 and +12 as float bits.
        const size_t Offset = 4 + size_t{Index} * 20;
        const uint32_t Time = ReadU32(*Bytes, Offset);
        const float X = std::bit_cast<float>(ReadU32(*Bytes, Offset + 8));
        const float Y = std::bit_cast<float>(ReadU32(*Bytes, Offset + 12));
        EXPECT_GE(Time, Previous) << Index;
        // Positions must lie strictly inside the level's width and height.
        EXPECT_TRUE(X > 0 && X < Level->Width && Y > 0 && Y < Level->Height) << Index << ": " << X << ", " << Y;
        Previous = Time;
    }
    // Only the last record's flag word at +4 is required to carry bit 0x8000.
    EXPECT_EQ(ReadU32(*Bytes, 4 + size_t{Count - 1} * 20 + 4) & 0x8000u, 0x8000u) << "the last record ends the demo";
}

// The font files with the fewest fonts their readers accept; every font
// has a lit picture for printable characters.
TEST(DemoGameFolder, FontFilesHaveEnoughFontsWithRealGlyphs)
{
    const FResourceArchive Archive = OpenDemoArchive();
    // Each font file is paired with the fewest fonts its reader accepts.
    const std::vector<std::pair<std::string_view, size_t>> FontFiles = {{DemoGame::MenuFontGafEntry, 5},
                                                                        {DemoGame::PanelGafEntry, 3},
                                                                        {DemoGame::BonusFontGafEntry, 6},
                                                                        {DemoGame::InventoryGafEntry, 1}};
    for (const auto& [Entry, Least] : FontFiles)
    {
        SCOPED_TRACE(Entry);
        const auto Bytes = Archive.Read(Entry);
        ASSERT_TRUE(Bytes.has_value());
        const auto Fonts = DecodeGafFonts(*Bytes);
        const auto Sprites = DecodeGafSprites(*Bytes);
        ASSERT_TRUE(Fonts.has_value());
        ASSERT_TRUE(Sprites.has_value());
        EXPECT_GE(Fonts->size(), Least);
        for (const FGafFont& Font : *Fonts)
        {
            for (const char Character : std::string_view("Az09!?$"))
            {
                // Glyphs are indexed by character code minus one, so 'A' (65) reads Glyphs[64];
                // at() throws if the table is shorter.
                const FGafGlyph& Glyph = Font.Glyphs.at(static_cast<uint8_t>(Character) - 1u);
                // Glyph.Bitmap counts sprites from 1, so it must lie in 1..Sprites->size() before
                // it is used minus one.
                ASSERT_GE(Glyph.Bitmap, 1u);
                ASSERT_LE(Glyph.Bitmap, Sprites->size());
                const FBitmap& Picture = (*Sprites)[Glyph.Bitmap - 1];
                // A glyph picture must have at least one pixel that differs from its KeyColour.
                EXPECT_TRUE(
                    std::ranges::any_of(Picture.Pixels, [&](uint16_t Pixel) { return Pixel != Picture.KeyColour; }))
                    << Character;
            }
        }
    }
}

// What start-up, the menus, the panel and the sound system open by name,
// with the number of animations their readers index into.
TEST(DemoGameFolder, HoldsTheArtTheFrontEndReadsByName)
{
    const FResourceArchive Archive = OpenDemoArchive();
    // Each entry is paired with the number of animations its reader indexes into; the GAF must
    // have at least that many.
    const std::vector<std::pair<std::string_view, size_t>> Gafs = {
        {DemoGame::MenuGafEntry, 8},         {DemoGame::MenuFontGafEntry, 6},
        {DemoGame::PanelGafEntry, 26},       {DemoGame::PanelFontGafEntry, 22},
        {DemoGame::SurpriseGafEntry, 20},    {DemoGame::FailedGafEntry, 2},
        {DemoGame::ScoreGafEntry, 1},        {DemoGame::GameOverGafEntry, 1},
        {DemoGame::PauseGafEntry, 1},        {DemoGame::CursorGafEntry, 1},
        {DemoGame::InventoryGafEntry, 1},    {DemoGame::DarkZoneGafEntry, 1},
        {DemoGame::TimeWarpGafEntry, 1},     {DemoGame::CreditsGafEntry, 1},
        {DemoGame::PlayerCraftGafEntry, 24}, {"common\\data\\object\\item\\icon-mine.gaf", 1}};
    for (const auto& [Entry, Animations] : Gafs)
    {
        const auto Sprites = LoadGafSprites(Archive, Entry);
        ASSERT_TRUE(Sprites.has_value()) << Entry;
        EXPECT_GE(Sprites->Animations.size(), Animations) << Entry;
    }
    for (const std::string_view Name :
         {"techno.wav", "darken.wav", "hardcore.wav", "v-intro-uk.wav", "v-intro-fr.wav", "qz-motor.wav",
          "electric.wav", "english\\v-well-done.wav", "french\\v-yeepee.wav"})
    {
        // Sound names are joined onto SoundFolder; some of them carry a language subfolder of
        // their own.
        EXPECT_TRUE(Archive.Read(fmt::format("{}{}", DemoGame::SoundFolder, Name)).has_value()) << Name;
    }
    for (const std::string_view Code : DemoGame::LanguageCodes)
    {
        for (const std::string_view Pattern : {DemoGame::StoryTextPattern, DemoGame::CreditsTextPattern,
                                               DemoGame::TheEndTextPattern, DemoGame::TheEndSecondTextPattern})
        {
            // The patterns are runtime string_views, so fmt needs fmt::runtime to format with
            // them.
            const std::string Entry = fmt::format(fmt::runtime(Pattern), Code);
            const auto Text = Archive.Read(Entry);
            ASSERT_TRUE(Text.has_value()) << Entry;
            EXPECT_FALSE(Text->empty()) << Entry;
        }
    }
}

// Writing is deterministic: the same entries, byte for byte, every time; and
// the table of contents (names and sizes) is pinned, so that a build that
// writes other bytes, or loses an entry, shows here. A new entry changes the
// pinned value, and only that.
TEST(DemoGameFolder, IsDeterministicAndItsTableOfContentsIsPinned)
{
    // The entries are built twice, and the two results must match by name and data at every index.
    const std::vector<FArchiveFile> First = DemoGame::DataEntries();
    const std::vector<FArchiveFile> Second = DemoGame::DataEntries();
    ASSERT_EQ(First.size(), Second.size());
    std::string Table;
    for (size_t Index = 0; Index < First.size(); ++Index)
    {
        EXPECT_EQ(First[Index].Name, Second[Index].Name);
        EXPECT_TRUE(First[Index].Data == Second[Index].Data) << First[Index].Name;
        // One "name size" line per entry, in entry order, so renaming, reordering, resizing,
        // adding or dropping an entry all change the table.
        Table += fmt::format("{} {}\n", First[Index].Name, First[Index].Data.size());
    }
    // The table's 64-bit FNV-1a hash is printed as 16 hex digits and compared with the pinned
    // value; on failure the table itself is printed.
    EXPECT_EQ(fmt::format("{:016x}", Fnv1a64(Table)), "e4d97402438d591c") << Table;
}

TEST(DemoGameFolder, WritesIntoAFolderThroughTemporaryFiles)
{
    Fixture::FTempFolder Folder;
    // The target's parent folders do not exist yet, so writing must create them.
    const std::filesystem::path Target = Folder / "nested" / "game";
    WriteDemoGameFolder(Target);
    std::set<std::string> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(Target))
    {
        Files.insert(Entry.path().filename().string());
    }
    // Exactly these three files must be at the top level of the folder, with no temporary files
    // left beside them.
    EXPECT_EQ(Files, (std::set<std::string>{"intro.avi", "qz-data.rsc", "qz-slide.rsc"}));
    // The freshly written data archive must match byte for byte the one in DemoGameFolder.
    EXPECT_EQ(Fixture::ReadWholeFile(Target / "qz-data.rsc"), Fixture::ReadWholeFile(DemoGameFolder() / "qz-data.rsc"));
}
} // namespace
