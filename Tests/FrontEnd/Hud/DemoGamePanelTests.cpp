// The panel and the radar on the synthetic game folder: its art loads, every
// draw command points at a picture that exists, and every level's radar
// keeps its dots inside the radar.

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/Radar.h"
#include "Game/Level/LevelLoader.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/PlayerState.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(DemoGamePanel, RadarOfEveryCampaignLevel)
{
    const FResourceArchive Archive = OpenDemoArchive();
    for (const DemoGame::FCampaignLevel& Campaign : DemoGame::CampaignLevels)
    {
        const std::string Path = std::string(Campaign.Zone) + "\\" + std::string(Campaign.File);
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
