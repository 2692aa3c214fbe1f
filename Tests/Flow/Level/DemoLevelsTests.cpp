// The levels of the synthetic game folder that each show one thing: the
// briefing with the bound-key lines, the turret beside the start, the level
// wider than four digits, and a craft that starts every level at full
// strength.

#include "Flow/Level/LevelFixture.h"

#include "Flow/Level/Inventory/BoundKeyText.h"
#include "FrontEnd/Hud/Panel.h"
#include "Profile/Settings/Settings.h"
#include "Profile/Settings/SettingsFile.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <fmt/format.h>

namespace
{
using LevelTest::FLevelRun;

std::string BriefingOf(size_t Level, std::string_view Language)
{
    const auto Bytes = LevelTest::DemoArchive().Read(
        fmt::format(fmt::runtime(DemoGame::BriefingTextPattern), LevelTest::LevelPath(Level), Language));
    return Bytes ? std::string(Bytes->begin(), Bytes->end()) : std::string();
}

// The briefing's control lines are the ones the game rewrites: untouched
// for the classic controls, the player's own keys otherwise, and even the
// longest names stay on the page.
TEST(DemoLevels, TheBriefingNamesTheBoundKeysAndFitsThePage)
{
    const FBindingTable Classic{{ClassicKeyboardBindings, DefaultMouseBindings, DefaultJoypadBindings}};
    auto Panel = LoadPanel(LevelTest::DemoArchive());
    ASSERT_TRUE(Panel) << Panel.error();
    for (const std::string_view Language : DemoGame::LanguageCodes)
    {
        SCOPED_TRACE(Language);
        const std::string Briefing = BriefingOf(DemoGame::BriefingLevel, Language);
        ASSERT_FALSE(Briefing.empty());
        EXPECT_EQ(BindKeyNamesInText(Briefing, Classic), Briefing);
        const std::string Bound = BindKeyNamesInText(Briefing, DefaultBindingTable());
        EXPECT_NE(Bound.find(" : MOUSE LEFT BUTTON\r\n"), std::string::npos) << Bound;
        EXPECT_NE(Bound.find(" : W, S, LEFT SHIFT + A, LEFT SHIFT + D\r\n"), std::string::npos) << Bound;

        const std::vector<FDrawCommand> Page = Panel->BuildTextPage(Bound, Bound.size(), 640);
        ASSERT_FALSE(Page.empty());
        for (const FDrawCommand& Glyph : Page)
        {
            const FBitmap& Picture = Panel->BonusBitmaps.at(Glyph.Frame.Bitmap - 1);
            EXPECT_LE(Glyph.X + float(Picture.Width), 640.0f) << "a line runs off the page";
            EXPECT_LE(Glyph.Y + float(Picture.Height), 464.0f) << "the page runs off its backdrop";
        }
    }
    EXPECT_TRUE(BriefingOf(DemoGame::BriefingLevel + 1, "en").empty()) << "only the first level is briefed";
}

// A level set up with the settings the game reads, the archive's difficulty
// table among them.
struct FDemoLevelRun
{
    Fixture::FTempFolder Folder;
    FSettings Settings;
    std::unique_ptr<FLevelRun> Run;

    explicit FDemoLevelRun(size_t Level, uint64_t Difficulty = 1)
        : Settings(LoadSettings(LevelTest::DemoArchive(), Folder.Path()))
    {
        Settings.SessionName = "Tester";
        Settings.PlayerFolder = Folder / "session" / "Tester";
        Settings.DifficultyLevel = Difficulty;
        FLevelSetUpInput Input = FLevelRun::Level(Level);
        Input.UserSettings = &Settings;
        Run = std::make_unique<FLevelRun>(std::move(Input));
    }

    // Idle frames until the craft is shot down or the game time reaches the
    // limit; the game time it went down at.
    std::optional<int32_t> IdleUntilDown(int32_t LimitMs)
    {
        while (Run->State && !Run->Local().IsDead() && Run->State->World->Time < LimitMs)
        {
            Run->Frames(1);
        }
        return Run->State && Run->Local().IsDead() ? std::optional(Run->State->World->Time) : std::nullopt;
    }
};

// The difficulty sets the craft's maxima and cuts its start values to
// them: no level opens with a low shield or a part of its energy.
TEST(DemoLevels, TheCraftStartsAtFullStrengthOnEveryDifficulty)
{
    for (uint64_t Difficulty = 0; Difficulty < 4; ++Difficulty)
    {
        SCOPED_TRACE(Difficulty);
        FDemoLevelRun Level(0, Difficulty);
        ASSERT_TRUE(Level.Run->State);
        const FPlayerState& Craft = Level.Run->Local().State;
        EXPECT_EQ(Craft.ShieldMax, Difficulty == 0 ? 200.0f : 100.0f);
        EXPECT_EQ(Craft.Shield, Craft.ShieldMax);
        EXPECT_EQ(Craft.EnergyMax, Craft.ShieldMax);
        EXPECT_EQ(Craft.Energy, Craft.EnergyMax);
    }
}

// Left alone at the start of the turret level the craft is shot down within
// a minute of game time; the same wait at the start of level 1.2 leaves it
// whole, so the turret is what does it.
TEST(DemoLevels, TheTurretBesideTheStartShootsDownAnIdleCraft)
{
    const std::optional<int32_t> Down = FDemoLevelRun(DemoGame::TurretLevel).IdleUntilDown(60000);
    ASSERT_TRUE(Down) << "still flying after a minute";
    RecordProperty("ShotDownAfterMs", *Down);
    EXPECT_FALSE(FDemoLevelRun(1).IdleUntilDown(*Down + 2000)) << "level 1.2 shoots it down as fast";
}

TEST(DemoLevels, TheWideLevelRunsPastFourDigitsAndKeepsItsStartRoom)
{
    FLevelRun Wide(FLevelRun::Level(DemoGame::WideLevel));
    FLevelRun Narrow(FLevelRun::Level(0));
    ASSERT_TRUE(Wide.State && Narrow.State);
    EXPECT_EQ(Wide.State->Level.Width, DemoGame::WideLevelColumns * 64);
    EXPECT_GT(Wide.State->Level.Width, 9999);
    EXPECT_EQ(Wide.Local().PlacedObject().X, Narrow.Local().PlacedObject().X);
    // The far east of the level is open floor the craft can be put on.
    Wide.PlaceCraft({10100.0f, 200.0f});
    Wide.Frames(10);
    EXPECT_GT(Wide.Motion().Position.X, 10000.0f);
    EXPECT_FALSE(Wide.Local().IsDead());
}
} // namespace
