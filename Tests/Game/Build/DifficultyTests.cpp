/*
 * Checks the difficulty table. ReadDifficulty turns key=value lines into four rows of ratios and
 * maxima plus a current level. ApplyDifficulty rewrites enemy scan values, weapon delays and the
 * player's shield and energy from one row. RegenerateShields steps shields toward their maxima.
 * Text fills whichever row the latest difficulty-level line chose, starting from row 1. A scene's
 * first ApplyDifficulty call passes bFirst true and later calls pass false; each later call scales
 * from the values seen on the first, so switching rows never compounds.
 */
#include "Game/Build/Difficulty.h"

#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(ReadDifficulty, EmptyTextGivesTheDefaults)
{
    // Empty text leaves the built-in table: level 1, and values sampled from each of the four
    // rows, such as row 0's doubled player shield step and row 3's quarter fire delay.
    const FDifficulty Difficulty = ReadDifficulty("");
    EXPECT_EQ(Difficulty.Level, 1u);
    EXPECT_EQ(Difficulty.Rows[0].PlayerShieldMax, 20000.0f);
    EXPECT_EQ(Difficulty.Rows[0].EnemyScanRangeRatio, 0.5f);
    EXPECT_EQ(Difficulty.Rows[0].PlayerShieldUpStepRatio, 2.0f);
    EXPECT_EQ(Difficulty.Rows[0].MineRandomCountRatio, 0.0f);
    EXPECT_EQ(Difficulty.Rows[1].EnemyFireDelayRatio, 1.0f);
    EXPECT_EQ(Difficulty.Rows[2].EnemyShieldUpStepRatio, 3.0f);
    EXPECT_EQ(Difficulty.Rows[3].EnemyFireDelayRatio, 0.25f);
    EXPECT_EQ(Difficulty.Rows[3].EnergyUpItemValueRatio, 4.0f);
}

// One reading case; Name becomes the test's suffix through the name generator given to the
// instantiation.
struct FReadCase
{
    std::string Name;
    std::string Text;
    // Row whose energy maximum is checked, the value it must have, and the
    // level the text leaves.
    size_t Row = 1;
    // 10000 is row 1's default energy maximum, so expecting it means the text changed nothing.
    float EnergyMax = 10000.0f;
    uint64_t Level = 1;
};

class ReadDifficultyLines : public testing::TestWithParam<FReadCase>
{
};

TEST_P(ReadDifficultyLines, SetsTheRowItShould)
{
    const FReadCase& Case = GetParam();
    const FDifficulty Difficulty = ReadDifficulty(Case.Text);
    EXPECT_EQ(Difficulty.Rows[Case.Row].PlayerEnergyMax, Case.EnergyMax);
    EXPECT_EQ(Difficulty.Level, Case.Level);
}

// Keys go to the row chosen by the latest in-range difficulty-level line (0 to 3), or to row 1
// before any such line. Levels 4 and -1 are dropped and 2.7 truncates to 2. Keys are lower-cased,
// but a blank before '=' makes an unknown key. Text from '#' and a trailing carriage return are
// cut. Lines with a bad number or no '=' are skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDifficultyLines,
    testing::Values(FReadCase{"LevelThenKey", "difficulty-level=2\nplayer-nrj-max=5000\n", 2, 5000.0f, 2},
                    FReadCase{"NoLevelFillsRowOne", "player-nrj-max=5000", 1, 5000.0f, 1},
                    FReadCase{"LevelFourIgnored", "difficulty-level=4\nplayer-nrj-max=5000\n", 1, 5000.0f, 1},
                    FReadCase{"LevelMinusOneIgnored", "difficulty-level=-1\nplayer-nrj-max=5000\n", 1, 5000.0f, 1},
                    FReadCase{"FractionalLevelTruncates", "difficulty-level=2.7\nplayer-nrj-max=5000\n", 2, 5000.0f, 2},
                    FReadCase{"KeysAreLowerCased", "Player-Nrj-Max=5000", 1, 5000.0f, 1},
                    FReadCase{"BlankBeforeEqualsIsAnotherKey", "player-nrj-max =5000", 1, 10000.0f, 1},
                    FReadCase{"CommentDropped", "player-nrj-max=5000 # note", 1, 5000.0f, 1},
                    FReadCase{"CarriageReturnTrimmed", "player-nrj-max=5000\r\n", 1, 5000.0f, 1},
                    FReadCase{"CommentedOutLine", "# player-nrj-max=5000", 1, 10000.0f, 1},
                    FReadCase{"MalformedValueSkipped", "player-nrj-max=lots", 1, 10000.0f, 1},
                    FReadCase{"NoEqualsSkipped", "player-nrj-max 5000", 1, 10000.0f, 1},
                    FReadCase{"UnknownKeyIgnored", "player-nrj-maximum=5000", 1, 10000.0f, 1},
                    FReadCase{"LastLevelWins", "difficulty-level=3\ndifficulty-level=0\nplayer-nrj-max=7", 0, 7.0f, 0}),
    [](const testing::TestParamInfo<FReadCase>& Info) { return Info.param.Name; });

// Each level line redirects the two keys after it, so row N gets a scan-delay ratio of N+10 and an
// item ratio of N+20; row 2, for example, gets 12 and 22. The last level line read, 3, stays as
// the level.
TEST(ReadDifficulty, FillsTheFourRowsInTurn)
{
    std::string Text;
    for (int Level = 0; Level < 4; ++Level)
    {
        Text += "difficulty-level=" + std::to_string(Level) + "\n";
        Text += "nmy-scan-delay-ratio=" + std::to_string(Level + 10) + "\n";
        Text += "shield-up-item-value-ratio=" + std::to_string(Level + 20) + "\n";
    }
    const FDifficulty Difficulty = ReadDifficulty(Text);
    for (size_t Level = 0; Level < 4; ++Level)
    {
        EXPECT_EQ(Difficulty.Rows[Level].EnemyScanDelayRatio, static_cast<float>(Level + 10));
        EXPECT_EQ(Difficulty.Rows[Level].ShieldUpItemValueRatio, static_cast<float>(Level + 20));
    }
    EXPECT_EQ(Difficulty.Level, 3u);
}

// A level with one turret, one seeker and one crate, all built by hand.
struct FDifficultyScene
{
    FWorld World;
    std::vector<FObject> Objects;
    FPlayerState Player;
    // Starts from the defaults so a test can edit a row before applying it.
    FDifficulty Table = DefaultDifficulty();

    // The accessors rely on this order: seeker at 0, turret at 1, crate at 2. Both weapons refer
    // to class 0, the gun with delay 300.
    FDifficultyScene()
    {
        FWeaponClass Gun;
        Gun.Name = "gun";
        Gun.Delay = 300;
        World.WeaponClasses.push_back(Gun);

        FObject Seeker;
        Seeker.Mobile.emplace();
        Seeker.Mobile->Seeker.emplace();
        Seeker.Mobile->Seeker->Follower.ScanDelay = 1000;
        Seeker.Mobile->Seeker->SensorRange = 300.0f;
        Seeker.Mobile->Seeker->WeaponClass = 0;
        Seeker.ShieldUpStep = 0.5f;
        Objects.push_back(Seeker);

        FObject Turret;
        Turret.Turret.emplace();
        Turret.Turret->ScanDelay = 700;
        Turret.Turret->SensorRange = 250.0f;
        Turret.Turret->Weapon.ClassIndex = 0;
        Objects.push_back(Turret);

        FObject Crate;
        Crate.ShieldUpStep = 2.0f;
        Objects.push_back(Crate);

        Player.ShieldMax = 100.0f;
        Player.Shield = 100.0f;
        Player.EnergyMax = 300.0f;
        Player.Energy = 300.0f;
        Player.ShieldUpStep = 4.0f;
    }

    // Pass bFirst true on a scene's first call only; later calls reuse the base values it
    // recorded.
    void Apply(size_t Row, bool bFirst) { ApplyDifficulty(Table.Rows[Row], World, Objects, Player, bFirst); }
    FSeekerPart& Seeker() { return *Objects[0].Mobile->Seeker; }
    FTurret& Turret() { return *Objects[1].Turret; }
};

// Row 3 halves scan delays (1000 to 500, 700 to 350) and quadruples the seeker's range (300 to
// 1200). Back on row 1 the originals return. Row 3 again gives 500 rather than 250, so scaling
// starts from the base.
TEST(ApplyDifficulty, SwitchingScalesFromTheBaseValues)
{
    FDifficultyScene Scene;
    Scene.Apply(3, true);
    EXPECT_EQ(Scene.Seeker().Follower.ScanDelay, 500);
    EXPECT_EQ(Scene.Seeker().SensorRange, 1200.0f);
    EXPECT_EQ(Scene.Turret().ScanDelay, 350);
    Scene.Apply(1, false);
    EXPECT_EQ(Scene.Seeker().Follower.ScanDelay, 1000);
    EXPECT_EQ(Scene.Seeker().SensorRange, 300.0f);
    EXPECT_EQ(Scene.Turret().ScanDelay, 700);
    Scene.Apply(3, false);
    EXPECT_EQ(Scene.Seeker().Follower.ScanDelay, 500);
}

// Row 2's enemy shield-step ratio of 3 gives 0.5 × 3 = 1.5, and row 1 restores 0.5.
TEST(ApplyDifficulty, ShieldUpStepScalesThroughTheAppliedRatio)
{
    FDifficultyScene Scene;
    Scene.Apply(2, true);
    EXPECT_EQ(Scene.Objects[0].ShieldUpStep, 1.5f);
    Scene.Apply(1, false);
    EXPECT_EQ(Scene.Objects[0].ShieldUpStep, 0.5f);
}

// The crate has neither a mobile nor a turret part, so it keeps its step and gets no base.
TEST(ApplyDifficulty, NonEnemiesAreNeverChanged)
{
    FDifficultyScene Scene;
    Scene.Apply(3, true);
    EXPECT_EQ(Scene.Objects[2].ShieldUpStep, 2.0f);
    EXPECT_FALSE(Scene.Objects[2].bDifficultyBase);
}

// Row 0 doubles the gun's delay of 300 into a 600 override on both the turret and the seeker. Row
// 1 removes both overrides.
TEST(ApplyDifficulty, FireDelayOverride)
{
    FDifficultyScene Scene;
    Scene.Apply(0, true);
    ASSERT_TRUE(Scene.Turret().Weapon.DelayOverride.has_value());
    EXPECT_EQ(*Scene.Turret().Weapon.DelayOverride, 600u);
    EXPECT_EQ(*Scene.Seeker().Weapon.DelayOverride, 600u);
    Scene.Apply(1, false);
    EXPECT_FALSE(Scene.Turret().Weapon.DelayOverride.has_value());
    EXPECT_FALSE(Scene.Seeker().Weapon.DelayOverride.has_value());
}

// With no weapon class on the seeker, or with index 7 past the single class, nothing is
// overridden.
TEST(ApplyDifficulty, UnarmedSeekerAndUnknownWeaponClassGetNoOverride)
{
    FDifficultyScene Scene;
    Scene.Seeker().WeaponClass.reset();
    Scene.Turret().Weapon.ClassIndex = 7;
    Scene.Apply(0, true);
    EXPECT_FALSE(Scene.Seeker().Weapon.DelayOverride.has_value());
    EXPECT_FALSE(Scene.Turret().Weapon.DelayOverride.has_value());
}

// 300 × 3e38 exceeds the float range; the results come out as a range of 0 and a delay of 0.
TEST(ApplyDifficulty, HugeProductsGiveZero)
{
    FDifficultyScene Scene;
    Scene.Table.Rows[0].EnemyScanRangeRatio = 3.0e38f;
    Scene.Table.Rows[0].EnemyFireDelayRatio = 3.0e38f;
    Scene.Apply(0, true);
    EXPECT_EQ(Scene.Seeker().SensorRange, 0.0f);
    EXPECT_EQ(*Scene.Turret().Weapon.DelayOverride, 0u);
}

// Row 1 sets both maxima to 10000, while BaseShieldMax keeps the player's own 100. A zero shield
// maximum and an energy maximum of 1 give back the base values 100 and 300. Maxima of 50 and 200,
// below the current values, pull Shield and Energy down to them.
TEST(ApplyDifficulty, PlayerMaxima)
{
    FDifficultyScene Scene;
    Scene.Apply(1, true);
    EXPECT_EQ(Scene.Player.ShieldMax, 10000.0f);
    EXPECT_EQ(Scene.Player.EnergyMax, 10000.0f);
    EXPECT_EQ(Scene.Player.BaseShieldMax, 100.0f);

    Scene.Table.Rows[2].PlayerShieldMax = 0.0f;
    Scene.Table.Rows[2].PlayerEnergyMax = 1.0f;
    Scene.Apply(2, false);
    EXPECT_EQ(Scene.Player.ShieldMax, 100.0f);
    EXPECT_EQ(Scene.Player.EnergyMax, 300.0f);

    Scene.Table.Rows[3].PlayerShieldMax = 50.0f;
    Scene.Table.Rows[3].PlayerEnergyMax = 200.0f;
    Scene.Apply(3, false);
    EXPECT_EQ(Scene.Player.Shield, 50.0f);
    EXPECT_EQ(Scene.Player.Energy, 200.0f);
}

// Row 0's ratio of 2 doubles the player's step of 4 to 8 and is kept in ShieldUpRatio; row 1
// brings back 4.
TEST(ApplyDifficulty, PlayerShieldUpStep)
{
    FDifficultyScene Scene;
    Scene.Apply(0, true);
    EXPECT_EQ(Scene.Player.ShieldUpStep, 8.0f);
    EXPECT_EQ(Scene.Player.ShieldUpRatio, 2.0f);
    Scene.Apply(1, false);
    EXPECT_EQ(Scene.Player.ShieldUpStep, 4.0f);
}

// Builds a level with one placement per string, carrying only that sub-type, in the given order.
FLevel LevelOfKinds(const std::vector<std::string>& Kinds)
{
    FLevel Level;
    for (const std::string& Kind : Kinds)
    {
        FPlacedObject Placed;
        Placed.SubType = Kind;
        Level.PlacedObjects.push_back(Placed);
    }
    return Level;
}

// Each object's PlacedIndex points at its own placement. The first tank goes 8 + 3 = 11, capped at
// 10. The 'Turret' at 15 is lowered to 10. The 'thing' and the removed tank keep 8. The player
// goes 9.5 + 1, capped at 10. An empty object list still regenerates the player.
TEST(RegenerateShields, StopsAtTheMaximumAndLowersAShieldAboveIt)
{
    FLevel Level = LevelOfKinds({"tank", "Turret", "thing", "tank"});
    std::vector<FObject> Objects(4);
    for (size_t Index = 0; Index < Objects.size(); ++Index)
    {
        Objects[Index].PlacedIndex = Index;
        Objects[Index].ShieldUpStep = 3.0f;
        Objects[Index].ShieldMax = 10.0f;
        Objects[Index].Shield = 8.0f;
    }
    Objects[1].Shield = 15.0f;
    Level.PlacedObjects[3].bRemoved = true;
    FPlayerState Player;
    Player.ShieldUpStep = 1.0f;
    Player.Shield = 9.5f;
    Player.ShieldMax = 10.0f;

    RegenerateShields(Objects, Level, Player);
    EXPECT_EQ(Objects[0].Shield, 10.0f);
    EXPECT_EQ(Objects[1].Shield, 10.0f);
    EXPECT_EQ(Objects[2].Shield, 8.0f);
    EXPECT_EQ(Objects[3].Shield, 8.0f);
    EXPECT_EQ(Player.Shield, 10.0f);

    RegenerateShields({}, Level, Player);
    EXPECT_EQ(Player.Shield, 10.0f);
}

// With a step of 0, a shield above its maximum is left as it is, for objects and the player alike.
TEST(RegenerateShields, ZeroStepLeavesTheShield)
{
    FLevel Level = LevelOfKinds({"tank"});
    std::vector<FObject> Objects(1);
    Objects[0].Shield = 20.0f;
    Objects[0].ShieldMax = 10.0f;
    FPlayerState Player;
    Player.Shield = 20.0f;
    Player.ShieldMax = 10.0f;
    RegenerateShields(Objects, Level, Player);
    EXPECT_EQ(Objects[0].Shield, 20.0f);
    EXPECT_EQ(Player.Shield, 20.0f);
}
} // namespace
