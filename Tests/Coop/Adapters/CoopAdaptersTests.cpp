/*
 * Unit tests for the co-op adapters. They cover gliding a drawn position between network updates
 * and scaling enemy strength by player count. They also cover clamping a remote craft state into
 * local motion and copying it back, the host's limits on a client's craft state, and filtering
 * impossible inventory items from a host snapshot. Each test builds plain structs and calls the
 * adapter functions directly.
 */
#include "Coop/Adapters/CoopCraftMotion.h"
#include "Coop/Adapters/CoopInventory.h"
#include "Coop/Adapters/CoopSmoothing.h"
#include "Coop/Adapters/CoopStrength.h"
#include "Core/Directions.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/WorldRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(CoopSmoothing, GlidesJumpsAndCapsTheGlide)
{
    struct FCase
    {
        const char* Name;
        float Distance;
        uint32_t AfterMs;
        uint32_t Duration;
        bool bJumps;
    };
    // Each case starts at (10, 10) at 1000 ms and then moves the target right by Distance after
    // AfterMs. A 100-unit move glides over the elapsed time, capped at 250 ms and never below 1
    // ms. A 200-unit move jumps.
    const FCase Cases[] = {
        {"near after 40 ms glides over 40 ms", 100.0f, 40, 40, false},
        {"far jumps", 200.0f, 40, 40, true},
        {"after 2 s glides over 250 ms", 100.0f, 2000, 250, false},
        {"at once glides over 1 ms", 100.0f, 0, 1, false},
    };
    for (const FCase& Case : Cases)
    {
        FSmoothingTable Table;
        SetSmoothTarget(Table, 7, {10.0f, 10.0f}, 1000);
        const FSmoothedPosition First = Table.at(7);
        EXPECT_EQ(First.From, First.To) << "the first update jumps";
        SetSmoothTarget(Table, 7, {10.0f + Case.Distance, 10.0f}, 1000 + Case.AfterMs);
        const FSmoothedPosition& Entry = Table.at(7);
        EXPECT_EQ(Entry.DurationMs, Case.Duration) << Case.Name;
        // A jump puts From at the new target, so nothing glides; a glide starts from the old
        // position.
        EXPECT_EQ(Entry.From.X, Case.bJumps ? 10.0f + Case.Distance : 10.0f) << Case.Name;
    }
}

TEST(CoopSmoothing, TheDrawnPositionMovesLinearlyAndStopsAtTheTarget)
{
    const FSmoothedPosition Entry{{0.0f, 0.0f}, {100.0f, -50.0f}, 500, 100};
    EXPECT_EQ(GetSmoothedPosition(Entry, 500), (FVector2{0.0f, 0.0f}));
    // Halfway through the 100 ms, at 550 ms, the position is half of (100, -50).
    EXPECT_EQ(GetSmoothedPosition(Entry, 550), (FVector2{50.0f, -25.0f}));
    EXPECT_EQ(GetSmoothedPosition(Entry, 9000), (FVector2{100.0f, -50.0f}));
    // A clock that wrapped past the target time still ends at the target.
    const FSmoothedPosition Wrapped{{0.0f, 0.0f}, {8.0f, 8.0f}, 0xFFFFFFF0u, 100};
    // Unsigned subtraction gives 0x10 - 0xFFFFFFF0 = 32 ms elapsed. 32 / 100 of the way to 8 is
    // 2.56.
    EXPECT_EQ(GetSmoothedPosition(Wrapped, 0x10), (FVector2{2.56f, 2.56f}));
}

TEST(CoopStrength, EnemiesScaleWithPlayersAndReturnWhenOneLeaves)
{
    std::vector<FObject> Objects(2);
    Objects[0].Turret = FTurret{};
    Objects[0].Energy = 100.0f;
    Objects[0].Shield = 20.0f;
    Objects[0].ShieldMax = 40.0f;
    Objects[1].Energy = 100.0f; // not an enemy
    float Factor = 1.0f;
    // Only the object with a turret is treated as an enemy. Two players give a factor of 1.6, so
    // energy goes 100 to 160 and the shield maximum goes 40 to 64.
    ScaleForPlayerCount(2, Factor, Objects);
    EXPECT_FLOAT_EQ(Factor, 1.6f);
    EXPECT_FLOAT_EQ(Objects[0].Energy, 160.0f);
    EXPECT_FLOAT_EQ(Objects[0].ShieldMax, 64.0f);
    EXPECT_EQ(Objects[1].Energy, 100.0f);
    ScaleForPlayerCount(4, Factor, Objects);
    // The expected 280 is the base 100 times 2.8, not 160 times 2.8: the earlier factor does not
    // compound.
    EXPECT_FLOAT_EQ(Objects[0].Energy, 280.0f);
    ScaleForPlayerCount(1, Factor, Objects);
    EXPECT_FLOAT_EQ(Factor, 1.0f);
    EXPECT_FLOAT_EQ(Objects[0].Energy, 100.0f);
    EXPECT_FLOAT_EQ(Objects[0].Shield, 20.0f);
    // The strength is 1 + 0.6 for each player past the first; zero players count like one.
    for (const auto& [Players, Expected] : {std::pair<size_t, float>{0, 1.0f}, {1, 1.0f}, {3, 2.2f}, {4, 2.8f}})
    {
        EXPECT_FLOAT_EQ(StrengthForPlayerCount(Players), Expected);
    }
}

TEST(CoopCraftMotion, ARemoteStateIsClampedToTheLevelAndItsRanges)
{
    FMotionState Motion;
    Motion.Position = {5.0f, 6.0f};
    Motion.bTouchAndDestroy = 1;
    FCoopCraftState State;
    State.X = -30.0f;
    State.Y = 5000.0f;
    State.VelocityX = 1.5f;
    State.Direction = 40;
    State.Heading = 0;
    State.TargetHeading = 99;
    State.ThrustTimer = -5;
    // The level is 1000 by 800, so X = -30 clamps to 0 and Y = 5000 clamps to 800. Direction 40
    // clamps to 23, heading 0 to 1, target heading 99 to 48, and the negative thrust timer to 0.
    ApplyCraftStateToMotion(State, {1000.0f, 800.0f}, false, Motion);
    EXPECT_EQ(Motion.PrevPosition, (FVector2{5.0f, 6.0f}));
    EXPECT_EQ(Motion.Position, (FVector2{0.0f, 800.0f}));
    EXPECT_EQ(Motion.WorldPosition, ScreenToWorld({0.0f, 800.0f}));
    EXPECT_EQ(Motion.Inertia.X, 1.5f);
    EXPECT_EQ(Motion.Direction, 23);
    EXPECT_EQ(Motion.Heading, 1);
    EXPECT_EQ(Motion.TargetHeading, 48);
    EXPECT_EQ(Motion.ThrustTimer, 0u);
    EXPECT_EQ(Motion.bTouchAndDestroy, 1) << "the host keeps its own touch flag";
    // With true, the state's touch flag, which is unset here, replaces the host's flag.
    ApplyCraftStateToMotion(State, {1000.0f, 800.0f}, true, Motion);
    EXPECT_EQ(Motion.bTouchAndDestroy, 0);

    FCoopCraftState Sent;
    CopyMotionToCraftState(&Motion, Sent);
    EXPECT_EQ(Sent.Y, 800.0f);
    EXPECT_EQ(Sent.Heading, 1);
    Sent.bTouch = true;
    // Without motion, the sent state returns to its defaults: position 0, headings 1, touch
    // cleared.
    CopyMotionToCraftState(nullptr, Sent);
    EXPECT_EQ(Sent.X, 0.0f);
    EXPECT_EQ(Sent.TargetHeading, 1);
    EXPECT_FALSE(Sent.bTouch);
}

TEST(CoopCraftMotion, TheHostHoldsAClientToWhatItsCraftCanDo)
{
    FMotionProperties Properties;
    Properties.SpeedMax = 5.0f;
    Properties.ThrustMax = 2.0f;
    Properties.ThrustMin = -1.0f;
    FCoopCraftState State;
    State.VelocityX = 30.0f;
    State.VelocityY = 40.0f;
    State.Thrust = 1000.0f;
    State.InertiaMagnitude = 50.0f;
    // Velocity (30, 40) has length 50 and is scaled to SpeedMax 5, giving (3, 4). Thrust 1000
    // drops to ThrustMax 2, and inertia 50 drops to 5.
    const auto Checked = CheckCraftState(State, CraftLimitsOf(Properties));
    ASSERT_TRUE(Checked);
    EXPECT_FLOAT_EQ(std::hypot(Checked->VelocityX, Checked->VelocityY), 5.0f);
    EXPECT_FLOAT_EQ(Checked->VelocityX / Checked->VelocityY, 0.75f) << "the direction of travel is kept";
    EXPECT_EQ(Checked->Thrust, 2.0f);
    EXPECT_EQ(Checked->InertiaMagnitude, 5.0f);

    // Directions and the weapon slot pass as they are.
    State.Direction = 30;
    State.Heading = 0;
    State.TargetHeading = 99;
    State.WeaponSlot = 0;
    const auto OutOfRange = CheckCraftState(State, CraftLimitsOf(Properties));
    ASSERT_TRUE(OutOfRange);
    EXPECT_EQ(OutOfRange->Direction, 30);
    EXPECT_EQ(OutOfRange->Heading, 0);
    EXPECT_EQ(OutOfRange->TargetHeading, 99);
    EXPECT_EQ(OutOfRange->WeaponSlot, 0);

    // Any non-finite field makes the state unusable, and the one-argument check rejects it
    // outright.
    State.VelocityX = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(IsCraftStateFinite(State));
    EXPECT_FALSE(CheckCraftState(State).has_value());
}

TEST(CoopInventory, ImpossibleItemsFromTheHostAreLeftOut)
{
    struct FCase
    {
        FCoopSnapshotItem Item;
        bool bKept;
    };
    // Fields are id, code-part flag, part number, part count and text. Part numbers run from 1 to
    // the count. A count of 0xFFFFFFFF or above CoopListLimit is refused, and so is id 0x80000000.
    // Kept items must convert back to the same snapshot item.
    const FCase Cases[] = {
        {{3, false, 0, 0, ""}, true},
        {{4, true, 2, 3, "12"}, true},
        {{4, true, 3, 3, "34"}, true},
        {{4, true, 0, 3, ""}, false},
        {{4, true, 4, 3, ""}, false},
        {{4, true, 1, 0xFFFFFFFFu, ""}, false},
        {{4, true, 1, CoopListLimit + 1, ""}, false},
        {{0x80000000u, false, 0, 0, ""}, false},
    };
    for (const FCase& Case : Cases)
    {
        const auto Entry = InventoryEntryOf(Case.Item);
        EXPECT_EQ(Entry.has_value(), Case.bKept)
            << Case.Item.Id << " " << Case.Item.CodePartId << "/" << Case.Item.CodePartCount;
        if (Entry)
        {
            EXPECT_EQ(SnapshotItemOf(*Entry), Case.Item) << "round trip";
        }
    }
    std::vector<FCoopSnapshotItem> Items;
    for (const FCase& Case : Cases)
    {
        Items.push_back(Case.Item);
    }
    // Only the first three cases survive when the whole list is converted.
    EXPECT_EQ(InventoryOf(Items).size(), 3u);
}
