/*
 * Checks generators and saving plots. MarkBlockedGenerators opens or closes each nest depending on
 * whether a player view stands in its box. UpdateGenerators counts down open nests and appends
 * each birth to both the object list and the level's placements, recording the new placement index
 * in the world. ParseSavingPlots pairs each saving zone with the plot placed on it.
 * UpdateSavingPlots, called once per tick with a running clock, counts down the player's stay on
 * the zone, posts messages and charges the plot's price when it saves.
 */
#include "Game/Build/Generator.h"
#include "Game/Mechanisms/SavingPlot.h"

#include "Core/Directions.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Services/ProcessGlobals.h"
#include "Support/BlockTextBuilder.h"
#include "Support/World/WorldBuildFixtures.h"
#include "Support/World/WorldFixtures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Fixture::FTestPlayer;

// A nest at (320, 96) whose product is the zone's crate, with the player
// far away.
struct FNestLevel
{
    Fixture::FLevelBuilder Builder;
    FResourceArchive Archive;
    FLevel Level;
    std::vector<FObject> Objects;
    FWorld World;
    FTestPlayer Player{FVector2{96.0f, 48.0f}, 0};
    // Index of the nest among Objects, found after the build.
    size_t NestObject = 0;

    // Product, Max-births and Stressable are the generator's text values, so a test can pass -1, 0
    // or a class that cannot be born. The nest starts at 50 of 100 energy, with a birth delay of
    // 100 and a birth duration of 50.
    explicit FNestLevel(std::string Product = "crate", std::string MaxBirths = "2", std::string Stressable = "0")
    {
        Builder.AddClass(
            Fixture::FClassSpec{"nest",
                                "",
                                {{"Sub-type", "staticgen"}, {"GAF-name", "nest.gaf"}, {"Bounding-box-size", "20"}},
                                {Fixture::MakeBlock("Energy", "", {{"Initial", "50"}, {"Max", "100"}}),
                                 Fixture::MakeBlock("TYPE", "Generator",
                                                    {{"Product", Product},
                                                     {"Max-births", MaxBirths},
                                                     {"Birth-delay", "100"},
                                                     {"Birth-duration", "50"},
                                                     {"Stressable", Stressable}})},
                                ""});
        // A door sub-type class, used as a product whose birth fails.
        Builder.AddClass(Fixture::FClassSpec{"ghost", "", {{"Sub-type", "door"}, {"GAF-name", "ghost.gaf"}}, {}, ""});
        Builder.Place("nest", 320, 96);
        Archive = Builder.Open();
        Level = Fixture::LoadBuiltLevel(Builder, Archive);
        Objects = BuildAllObjects(Level);
        // Keeps the last object with a generator part; the nest is the only one here.
        for (size_t Index = 0; Index < Objects.size(); ++Index)
        {
            if (Objects[Index].Generator)
            {
                NestObject = Index;
            }
        }
        // Marked once with the player far away, so the nest starts open.
        MarkBlockedGenerators(Level, Objects, Views());
    }

    std::vector<FPlayerView> Views() { return {Player.View()}; }
    FObject& Nest() { return Objects[NestObject]; }
    FGeneratorPart& Part() { return *Objects[NestObject].Generator; }
    // Each step passes 14 ms unless told otherwise.
    void Step(int32_t ElapsedMs = 14) { UpdateGenerators(World, Level, Objects, Views(), ElapsedMs); }
};

// The player is moved onto the nest through both the screen position and its world equivalent, and
// the nest is marked again.
TEST(MarkBlockedGenerators, FreeOpensBlockedCloses)
{
    FNestLevel Free;
    ASSERT_TRUE(Free.Nest().Generator.has_value());
    EXPECT_TRUE(Free.Part().bActive);
    EXPECT_FALSE(Free.Nest().bInactive);

    FNestLevel Blocked;
    Blocked.Player.Motion.Position = FVector2{320.0f, 96.0f};
    Blocked.Player.Motion.WorldPosition = ScreenToWorld(Blocked.Player.Motion.Position);
    MarkBlockedGenerators(Blocked.Level, Blocked.Objects, Blocked.Views());
    EXPECT_FALSE(Blocked.Part().bActive);
    EXPECT_TRUE(Blocked.Nest().bInactive);
}

// The first step gives a birth at once at the nest (X 320). The new placement index equals the old
// count, and ParentGenerator names the nest's placement. Countdown resets to the delay of 100, and
// the crate standing in the nest's box closes it.
TEST(UpdateGenerators, BirthsWaitForAFreeBoxAndStopAtTheMaximum)
{
    FNestLevel Scene;
    const size_t Placed = Scene.Level.PlacedObjects.size();
    const size_t Objects = Scene.Objects.size();
    Scene.Step();
    ASSERT_EQ(Scene.Objects.size(), Objects + 1);
    EXPECT_EQ(Scene.Level.PlacedObjects.size(), Placed + 1);
    EXPECT_EQ(Scene.World.NewPlacedObjects, (std::vector<uint64_t>{Placed}));
    EXPECT_EQ(Scene.Objects.back().ParentGenerator, std::optional<uint64_t>(Scene.Nest().PlacedIndex));
    EXPECT_EQ(Scene.Level.PlacedObjects.back().X, 320.0f);
    EXPECT_EQ(Scene.Part().Births, 1);
    EXPECT_EQ(Scene.Part().Countdown, 100);
    EXPECT_FALSE(Scene.Part().bActive);
    EXPECT_TRUE(Scene.Nest().bInactive);

    // The crate stands in the doorway: the nest stays closed.
    for (int Step = 0; Step < 20; ++Step)
    {
        Scene.Step();
    }
    EXPECT_FALSE(Scene.Part().bActive);
    EXPECT_EQ(Scene.Objects.size(), Objects + 1);

    // Once the crate is removed, the nest reopens with Countdown 50. Four more 14 ms steps (56 ms)
    // cover that and give the second birth, after which Max-births 2 stops any more.
    Scene.Level.PlacedObjects.back().bRemoved = true;
    Scene.Step();
    EXPECT_TRUE(Scene.Part().bActive);
    EXPECT_EQ(Scene.Part().Countdown, 50);
    for (int Step = 0; Step < 4; ++Step)
    {
        Scene.Step();
    }
    EXPECT_EQ(Scene.Part().Births, 2);
    Scene.Level.PlacedObjects.back().bRemoved = true;
    for (int Step = 0; Step < 100; ++Step)
    {
        Scene.Step();
    }
    EXPECT_EQ(Scene.Part().Births, 2);
    EXPECT_EQ(Scene.Objects.size(), Objects + 2);
}

// At 50 of 100 energy, a 30 ms step leaves Countdown at 40. At full energy the next 30 ms step
// takes off exactly 30, from 40 to 10.
TEST(UpdateGenerators, StressedNestCountsTwiceAsFast)
{
    FNestLevel Scene("crate", "-1", "1");
    Scene.Step();
    Scene.Level.PlacedObjects.back().bRemoved = true;
    Scene.Step(30);
    EXPECT_EQ(Scene.Part().Countdown, 40);
    Scene.Nest().Energy = 100.0f;
    Scene.Step(30);
    EXPECT_EQ(Scene.Part().Countdown, 10);
}

// Max-births -1 sets no limit: five rounds of twenty steps, each ending with the product removed,
// give five births. Max-births 0 gives none, not even on the first step.
TEST(UpdateGenerators, NoLimitAndZeroLimit)
{
    FNestLevel Endless("crate", "-1");
    for (int Birth = 0; Birth < 5; ++Birth)
    {
        for (int Step = 0; Step < 20; ++Step)
        {
            Endless.Step();
        }
        Endless.Level.PlacedObjects.back().bRemoved = true;
    }
    EXPECT_EQ(Endless.Part().Births, 5);

    FNestLevel Never("crate", "0");
    const size_t Objects = Never.Objects.size();
    Never.Step();
    EXPECT_EQ(Never.Objects.size(), Objects);
}

// A product that fails is rolled back over all 50 steps: no placement remains, no birth is
// counted, the nest stays open and NewPlacedObjects stays empty.
TEST(UpdateGenerators, FailingProductLeavesNoPlacedObjectsBehind)
{
    FNestLevel Scene("ghost");
    const size_t Placed = Scene.Level.PlacedObjects.size();
    for (int Step = 0; Step < 50; ++Step)
    {
        Scene.Step();
    }
    EXPECT_EQ(Scene.Level.PlacedObjects.size(), Placed);
    EXPECT_EQ(Scene.Part().Births, 0);
    EXPECT_TRUE(Scene.Part().bActive);
    EXPECT_TRUE(Scene.World.NewPlacedObjects.empty());
}

// bCoopClient is process-wide, so it is cleared right after the step and later tests see 0.
TEST(UpdateGenerators, CoopClientGivesNoBirths)
{
    FNestLevel Scene;
    const size_t Objects = Scene.Objects.size();
    bCoopClient = 1;
    Scene.Step();
    bCoopClient = 0;
    EXPECT_EQ(Scene.Objects.size(), Objects);
}

// A saving zone with a plot of price 1000 at (320, 96).
struct FSavingLevel
{
    Fixture::FLevelBuilder Builder;
    FResourceArchive Archive;
    FLevel Level;
    std::vector<FSavingPlot> Plots;
    FSavingState State;
    FMessageList Messages;
    FTestPlayer Player{FVector2{96.0f, 48.0f}, 0};
    // Starts at 1000; each Step adds its elapsed time before passing the clock in.
    int32_t Clock = 1000;

    // Reward is the plot's text value: the default -1000 makes the price 1000, and an unparseable
    // value makes saving free. The plot is placed before the pad, which gives them placement
    // indices 1 and 2.
    explicit FSavingLevel(std::string Reward = "-1000")
    {
        Builder.AddClass(Fixture::FClassSpec{"pad", "", {{"Sub-type", "thing"}, {"Saving-zone", "1"}}, {}, ""});
        Builder.AddClass(
            Fixture::FClassSpec{"plot", "", {{"Sub-type", "thing"}, {"Saving-plot", "1"}, {"Reward", Reward}}, {}, ""});
        Builder.Place("plot", 320, 96);
        Builder.Place("pad", 320, 96);
        Archive = Builder.Open();
        Level = Fixture::LoadBuiltLevel(Builder, Archive);
        Plots = ParseSavingPlots(Level);
    }

    void StandAt(FVector2 Position)
    {
        Player.Motion.Position = Position;
        Player.Motion.WorldPosition = ScreenToWorld(Position);
    }

    // Returns true on the tick a save happens; 'Ace' is the name the refusal message uses.
    bool Step(int32_t ElapsedMs = 14)
    {
        Clock += ElapsedMs;
        return UpdateSavingPlots(State, Plots, Level, Player.Motion, Player.Radius, Player.State, Messages, Clock,
                                 "Ace");
    }

    // The text shown above the plot, or empty.
    std::string Note() const
    {
        for (const FMessageList::FSlot& Slot : Messages.Slots)
        {
            // Only a message at the fixed point (170, 46) counts as the plot's note.
            if (Slot.bUsed && Slot.Message.X == 170.0f && Slot.Message.Y == 46.0f)
            {
                return Slot.Message.Text;
            }
        }
        return {};
    }
};

// The zone at placement 2 is paired with the plot at placement 1 that stands on it.
TEST(ParseSavingPlots, ZoneWithThePlotOnIt)
{
    FSavingLevel Scene;
    ASSERT_EQ(Scene.Plots.size(), 1u);
    EXPECT_EQ(Scene.Plots[0].ZoneIndex, 2u);
    EXPECT_EQ(Scene.Plots[0].PlotIndex, std::optional<uint64_t>(1));
}

// The entering tick shows nothing. After that the note shows (6000 - stay) / 1000 whole seconds: a
// 14 ms stay gives 5, and 5010 ms gives 'Saving in 0 second'. The save lands on the first tick at
// or past 5500 ms, and the full price of 1000 is taken.
TEST(UpdateSavingPlots, CountdownThenSaveForTheFee)
{
    FSavingLevel Scene;
    Scene.Player.State.Cash = 1000.0f;
    Scene.StandAt(FVector2{320.0f, 96.0f});
    EXPECT_FALSE(Scene.Step());
    EXPECT_EQ(Scene.Note(), "");
    const int32_t Start = Scene.Clock;
    bool bSaved = false;
    while (!bSaved)
    {
        bSaved = Scene.Step();
        const int32_t Stayed = Scene.Clock - Start;
        if (bSaved)
        {
            EXPECT_GE(Stayed, 5500);
            EXPECT_LT(Stayed, 5514);
            break;
        }
        const int32_t Seconds = (6000 - Stayed) / 1000;
        const std::string Expected =
            Seconds > 1 ? fmt::format("Saving in {} seconds", Seconds) : fmt::format("Saving in {} second", Seconds);
        ASSERT_EQ(Scene.Note(), Expected) << Stayed;
        if (Stayed <= 1000)
        {
            EXPECT_EQ(Seconds, 5);
        }
        if (Stayed > 5000)
        {
            EXPECT_EQ(Seconds, 0);
        }
    }
    EXPECT_EQ(Scene.Player.State.Cash, 0.0f);
    EXPECT_EQ(Scene.Note(), "Saving Completed.");
    // Once per stay.
    EXPECT_FALSE(Scene.Step());
    // Leaving after a save keeps 'Saving Completed.' on screen and clears bOnZone.
    Scene.StandAt(FVector2{96.0f, 48.0f});
    EXPECT_FALSE(Scene.Step());
    EXPECT_EQ(Scene.Note(), "Saving Completed.");
    EXPECT_FALSE(Scene.State.bOnZone);
}

// With 999 of the 1000 price, the save is refused at 5500 ms with the message and no cash is
// taken. The next tick on the zone does not try again.
TEST(UpdateSavingPlots, RefusedWithoutEnoughCash)
{
    FSavingLevel Scene;
    Scene.Player.State.Cash = 999.0f;
    Scene.StandAt(FVector2{320.0f, 96.0f});
    Scene.Step();
    EXPECT_FALSE(Scene.Step(5500));
    EXPECT_EQ(Scene.Note(), "Not enough Cash Ace !\n You need 1000 $\n  to save this game ...");
    EXPECT_EQ(Scene.Player.State.Cash, 999.0f);
    EXPECT_FALSE(Scene.Step());
}

// 'oops' as the reward gives no price, so the save happens with no cash at all.
TEST(UpdateSavingPlots, FreeWithoutAPrice)
{
    FSavingLevel Scene("oops");
    Scene.StandAt(FVector2{320.0f, 96.0f});
    Scene.Step();
    EXPECT_TRUE(Scene.Step(5500));
}

// One tick to enter plus a 1000 ms stay gives (6000 - 1000) / 1000 = 5 seconds. Leaving then posts
// 'No Saving.' and drops the chosen plot.
TEST(UpdateSavingPlots, LeavingEarlyCancels)
{
    FSavingLevel Scene;
    Scene.StandAt(FVector2{320.0f, 96.0f});
    Scene.Step();
    Scene.Step(1000);
    EXPECT_EQ(Scene.Note(), "Saving in 5 seconds");
    Scene.StandAt(FVector2{96.0f, 48.0f});
    EXPECT_FALSE(Scene.Step());
    EXPECT_EQ(Scene.Note(), "No Saving.");
    EXPECT_FALSE(Scene.State.Plot.has_value());
}

// The pad has no bounding box and the player's radius is 5. An offset of 6.5 along X counts as on
// the zone, while 7.5 and 2.0 do not. With no energy, even the centre does not count. The state is
// reset before each probe, so bOnZone reflects that one tick.
TEST(UpdateSavingPlots, ReachOfAZoneWithoutABox)
{
    FSavingLevel Scene;
    const FVector2 Zone = ScreenToWorld(FVector2{320.0f, 96.0f});
    Scene.Player.Radius = 5.0f;
    const auto OnZoneAt = [&Scene, Zone](float OffsetX)
    {
        Scene.Player.Motion.WorldPosition = FVector2{Zone.X + OffsetX, Zone.Y};
        Scene.State = FSavingState{};
        Scene.Step();
        return Scene.State.bOnZone;
    };
    EXPECT_TRUE(OnZoneAt(6.5f));
    EXPECT_FALSE(OnZoneAt(7.5f));
    EXPECT_FALSE(OnZoneAt(2.0f));
    Scene.Player.State.Energy = 0.0f;
    EXPECT_FALSE(OnZoneAt(0.0f));
}
} // namespace
