// The panel and the radar on the synthetic game folder: its art loads, every
// draw command points at a picture that exists, every readout sits on a
// clear field of its art, and every level's radar keeps its dots inside the
// radar.

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/Radar.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <string>

namespace
{
FResourceArchive OpenDemoArchive()
{
    FResourceArchive Archive;
    EXPECT_TRUE(Archive.Open(DemoGameFolder() / std::string(DemoGame::DataArchiveFile)));
    return Archive;
}

TEST(DemoGamePanel, EveryCommandOfEveryLevelShowsAPicture)
{
    const FResourceArchive Archive = OpenDemoArchive();
    auto Loaded = LoadPanel(Archive);
    ASSERT_TRUE(Loaded) << Loaded.error();
    FPanel& Panel = *Loaded;
    for (size_t Icon = 0; Icon < WeaponIconCount; ++Icon)
    {
        EXPECT_FALSE(Panel.IconSlots[Icon].Animation.Frames.empty()) << "icon " << Icon;
    }

    FPanelStatus Status;
    Status.Shield = 1;
    Status.ShieldMax = 100;
    Status.Energy = 60;
    Status.EnergyMax = 100;
    Status.Money = 777;
    Status.Speed = 4.5f;
    Status.TimeMs = 61000;
    Status.Locked = true;
    Status.SurpriseActive = true;
    Status.SurpriseTimesMs = {9000};
    FRandom Random;
    for (int32_t Level = 0; Level <= 5; ++Level)
    {
        Panel.Level = Level;
        for (uint64_t Weapon = 1; Weapon <= WeaponIconCount; ++Weapon)
        {
            Status.WeaponSlot = Weapon;
            Panel.Update(Status, 100, Random);
            const std::vector<FRadarBlip> Blips = {{72, 421, ERadarBlipKind::Player}};
            for (const FDrawCommand& Command : Panel.Draw(Status, Blips, 640, Random))
            {
                const size_t Count =
                    Command.Source == uint8_t(EPanelSheet::Colours) ? 4 : Panel.SpritesOfKind(Command.Source).size();
                EXPECT_GE(Command.Frame.Bitmap, 1u);
                EXPECT_LE(Command.Frame.Bitmap, Count) << "source " << int(Command.Source) << " level " << Level;
            }
        }
    }
    EXPECT_FALSE(Panel.BuildHelpOverlay(640).empty());
    EXPECT_FALSE(Panel.BuildTiledPattern(640).empty());
    EXPECT_FALSE(Panel.BuildTextPage("Level 1.1", 100, 640).empty());
}

// The panel's pictures as they land on the screen, without its texts:
// for each screen point, the colour of the last opaque picture pixel there.
class FPanelArt
{
public:
    FPanelArt(const FPanel& Panel, const std::vector<FDrawCommand>& Commands, const std::set<uint32_t>& Glyphs)
    {
        for (const FDrawCommand& Command : Commands)
        {
            const bool bPicture =
                (Command.Source == uint8_t(EPanelSheet::Panel) && !Glyphs.contains(Command.Frame.Bitmap)) ||
                Command.Source == uint8_t(EPanelSheet::Overlay);
            // The stretched screen borders lie under everything at the edges.
            // (Pictures that do not exist are another test's business.)
            const std::span<const FBitmap> Pictures = Panel.SpritesOfKind(Command.Source);
            if (!bPicture || Command.ScaleX != 1 || Command.ScaleY != 1 || Command.Frame.Bitmap > Pictures.size())
            {
                continue;
            }
            const FBitmap& Picture = Pictures[Command.Frame.Bitmap - 1];
            const int32_t Left = int32_t(Command.X) + Command.Frame.OffsetX + Picture.X;
            const int32_t Top = int32_t(Command.Y) + Command.Frame.OffsetY + Picture.Y;
            for (uint32_t Row = 0; Row < Picture.Height; ++Row)
            {
                for (uint32_t Column = 0; Column < Picture.Width; ++Column)
                {
                    const uint16_t Pixel = Picture.Pixels[Row * Picture.Width + Column];
                    if (Pixel != Picture.KeyColour)
                    {
                        Colours[{Left + int32_t(Column), Top + int32_t(Row)}] = Pixel;
                    }
                }
            }
        }
    }

    std::optional<uint16_t> At(int32_t X, int32_t Y) const
    {
        const auto Found = Colours.find({X, Y});
        return Found == Colours.end() ? std::nullopt : std::optional<uint16_t>(Found->second);
    }

private:
    std::map<std::pair<int32_t, int32_t>, uint16_t> Colours;
};

// A readout drawn over a label, a lamp or a frame line is unreadable: under
// every glyph of every panel text the art shows one plain colour, and the
// same colour under all the glyphs of one text.
TEST(DemoGamePanel, EveryReadoutSitsOnAClearFieldOfItsArt)
{
    const FResourceArchive Archive = OpenDemoArchive();
    auto Loaded = LoadPanel(Archive);
    ASSERT_TRUE(Loaded) << Loaded.error();
    const FPanel& Panel = *Loaded;
    std::set<uint32_t> Glyphs;
    for (const FGafFont& Font : Panel.PanelFonts)
    {
        for (const FGafGlyph& Glyph : Font.Glyphs)
        {
            Glyphs.insert({Glyph.Bitmap, Glyph.OverlayBitmap});
        }
    }
    Glyphs.erase(0);

    // The widest figures the panel shows, the out-of-ammo and lock lamps lit,
    // and then the surprise timers in place of the counters.
    FPanelStatus Status;
    Status.Shield = 50;
    Status.ShieldMax = 100;
    Status.Energy = 50;
    Status.EnergyMax = 100;
    Status.Money = 88888888;
    Status.Ammo = 0;
    Status.Speed = -9.99f;
    Status.X = 8888;
    Status.Y = 8888;
    Status.Killed = 888;
    Status.EnemiesLeft = 888;
    Status.TimeMs = 35999000;
    Status.WeaponSlot = 1;
    Status.Locked = true;
    FPanelStatus Surprise = Status;
    Surprise.SurpriseActive = true;
    Surprise.SurpriseTimesMs = {599000};

    for (const int32_t Width : {640, 854})
    {
        for (const auto& [Name, Shown] : {std::pair{"counters", Status}, std::pair{"surprise timers", Surprise}})
        {
            for (const bool bLowSpeed : {false, true})
            {
                SCOPED_TRACE(testing::Message() << Name << ", view " << Width << ", low speed " << bLowSpeed);
                FPanelStatus Drawn = Shown;
                Drawn.LowSpeed = bLowSpeed;
                FRandom Random;
                const std::vector<FDrawCommand> Commands = Panel.Draw(Drawn, {}, Width, Random);
                const FPanelArt Art(Panel, Commands, Glyphs);
                std::map<float, std::set<std::optional<uint16_t>>> UnderText;
                for (const FDrawCommand& Command : Commands)
                {
                    if (Command.Source != uint8_t(EPanelSheet::Panel) || !Glyphs.contains(Command.Frame.Bitmap))
                    {
                        continue;
                    }
                    const FBitmap& Glyph = Panel.PanelBitmaps.at(Command.Frame.Bitmap - 1);
                    // Glyphs of one text share their base line.
                    std::set<std::optional<uint16_t>>& Under = UnderText[Command.Y];
                    for (uint32_t Row = 0; Row < Glyph.Height; ++Row)
                    {
                        for (uint32_t Column = 0; Column < Glyph.Width; ++Column)
                        {
                            Under.insert(
                                Art.At(int32_t(Command.X) + int32_t(Column), int32_t(Command.Y) + int32_t(Row)));
                        }
                    }
                }
                ASSERT_FALSE(UnderText.empty());
                for (const auto& [Row, Under] : UnderText)
                {
                    EXPECT_EQ(Under.size(), 1u) << "text row " << Row << ": " << Under.size() << " colours under it";
                    EXPECT_FALSE(Under.contains(std::nullopt)) << "text row " << Row << " runs off its art";
                }
            }
        }
    }
}

// The text screens wrap at the right edge of the screen: the demo's story
// and end pages are broken by hand short of it, so no sentence is broken
// by the wrap in mid-line.
TEST(DemoGamePanel, TheTextScreensKeepTheirLinesWhole)
{
    const FResourceArchive Archive = OpenDemoArchive();
    auto Panel = LoadPanel(Archive);
    ASSERT_TRUE(Panel) << Panel.error();
    struct FScreen
    {
        std::string_view Pattern;
        int32_t Margin;
    };
    const std::vector<FScreen> Screens = {
        {DemoGame::StoryTextPattern, 128}, {DemoGame::TheEndTextPattern, 70}, {DemoGame::TheEndSecondTextPattern, 140}};
    for (const std::string_view Language : DemoGame::LanguageCodes)
    {
        for (const FScreen& Screen : Screens)
        {
            const std::string Entry = fmt::format(fmt::runtime(Screen.Pattern), Language);
            const auto Bytes = Archive.Read(Entry);
            ASSERT_TRUE(Bytes) << Entry;
            const std::string Text(Bytes->begin(), Bytes->end());
            std::set<float> Rows;
            for (const FDrawCommand& Glyph : Panel->DrawScreenText(Text, Screen.Margin))
            {
                Rows.insert(Glyph.Y);
            }
            size_t Lines = 0;
            for (const auto Line : std::views::split(Text, '\n'))
            {
                Lines += !std::ranges::empty(Line);
            }
            EXPECT_EQ(Rows.size(), Lines) << Entry;
        }
    }
}

TEST(DemoGamePanel, RadarOfEveryCampaignLevel)
{
    const FResourceArchive Archive = OpenDemoArchive();
    for (const DemoGame::FCampaignLevel& Campaign : DemoGame::CampaignLevels)
    {
        const std::string Path = DemoGame::LevelPath(Campaign);
        const auto Level = LoadLevel(Archive, Path);
        ASSERT_TRUE(Level) << Path << ": " << Level.error();
        const std::vector<FObject> Objects = BuildAllObjects(*Level);
        const auto Player = FindPlayerStart(*Level);
        ASSERT_TRUE(Player) << Path;
        const FPlacedObject& Start = Level->PlacedObjects[*Player];
        const std::vector<FRadarBlip> Blips = CollectRadarBlips(*Level, Objects, Start.X, Start.Y, *Player);
        EXPECT_THAT(Blips, ::testing::Contains(FRadarBlip{72, 421, ERadarBlipKind::Player})) << Path;
        // 960 level pixels at 32 to a radar pixel: 30 either way.
        for (const FRadarBlip& Blip : Blips)
        {
            EXPECT_LE(std::abs(Blip.X - 72), 30) << Path;
            EXPECT_LE(std::abs(Blip.Y - 421), 30) << Path;
        }
        EXPECT_GT(Blips.size(), 1u) << Path;
    }
}
} // namespace
