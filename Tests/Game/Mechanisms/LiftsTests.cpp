/*
 * Exercises lifts and gates. ParseLiftsAndGates turns the door objects of a built level into
 * FLiftGate records, and UpdateLiftsAndGates steps their open and close cycle against the player
 * views. UseKey, FindOccupantNearTile and TouchLiftGate cover keys, who stands near a door, and
 * the notes shown when a door is touched. FDoorLevel builds a one-door level and then drives it in
 * 14 ms steps, collecting notes in its own message list. The last tests cover bouncing scenery:
 * ParseBounce draws one phase per object from FRandom, and StepBounce and UpdateBounce move
 * altitudes over time.
 */
#include "Core/Random.h"
#include "Game/Level/Level.h"
#include "Game/Mechanisms/Bounce.h"
#include "Game/Mechanisms/LiftGate.h"
#include "Game/Messages/Messages.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Support/MessageFixtures.h"
#include "Support/World/WorldBuildFixtures.h"
#include "Support/World/WorldFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Fixture::FTestPlayer;

// True when FindMessage finds a message with exactly this text.
bool HasMessage(const FMessageList& Messages, std::string_view Text)
{
    return Fixture::FindMessage(Messages, Text) != nullptr;
}

// An inventory entry holding only an Id; the door code compares that Id with its own.
FInventoryEntry Key(int32_t Id)
{
    FInventoryEntry Entry;
    Entry.Id = Id;
    return Entry;
}

// One lift or gate placed at (320, 96) in a builder level, with the player
// standing far away at the start.
struct FDoorLevel
{
    Fixture::FLevelBuilder Builder;
    FResourceArchive Archive;
    FLevel Level;
    std::vector<FObject> Objects;
    std::vector<FLiftGate> Doors;
    FMessageList Messages;
    // The only player, with index 0. MovePlayerTo keeps its screen and world positions in step.
    FTestPlayer Player{FVector2{96.0f, 48.0f}, 0};

    // Builds the level in dependency order: class and placement into the builder, then the
    // archive, then the level from both, then the objects, and only then the doors. A parse
    // failure is recorded as a test failure and leaves Doors empty.
    FDoorLevel(bool bLift, std::vector<FBlockProperty> TypeKeys, std::vector<FBlockProperty> ClassKeys = {},
               uint32_t Frames = 4, uint32_t Duration = 20)
    {
        Fixture::AddDoorClass(Builder, "door", bLift, std::move(TypeKeys), Frames, std::move(ClassKeys), Duration);
        Builder.Place("door", 320, 96);
        Archive = Builder.Open();
        Level = Fixture::LoadBuiltLevel(Builder, Archive);
        Objects = BuildAllObjects(Level);
        auto Parsed = ParseLiftsAndGates(Level, Archive, Objects);
        EXPECT_TRUE(Parsed.has_value()) << (Parsed ? "" : Parsed.error());
        if (Parsed)
        {
            Doors = std::move(*Parsed);
        }
    }

    // at(0) throws when parsing failed, which ends the test instead of reading past the vector.
    FLiftGate& Door() { return Doors.at(0); }
    // Looks the object up by the door's placed index in a map rebuilt from the level and objects
    // on every call.
    FObject& DoorObject() { return *MapByPlacedIndex(Level, Objects)[Door().PlacedIndex]; }

    // Updates every door once with the single player view. It returns the lift carrying a player
    // in this step, or null.
    FLiftGate* Step(int32_t ElapsedMs = 14)
    {
        std::vector<FPlayerView> Views = {Player.View()};
        return UpdateLiftsAndGates(Doors, Level, Objects, Views, ElapsedMs, Messages);
    }

    // Steps until the flags hold Wanted (or give up after a minute of game
    // time); the milliseconds spent.
    int32_t StepUntil(uint32_t Wanted, bool bSet = true)
    {
        // Spent already includes the step being taken, so a condition met on the third step
        // returns 42. With bSet false, the loop waits until at least one Wanted bit is clear. It
        // gives up with -1 after about 4285 steps.
        for (int32_t Spent = 14; Spent < 60000; Spent += 14)
        {
            Step();
            if (((Door().Flags & Wanted) == Wanted) == bSet)
            {
                return Spent;
            }
        }
        return -1;
    }

    // Position is the screen position, and WorldPosition is always recomputed from it through
    // ScreenToWorld so the two never disagree.
    void MovePlayerTo(FVector2 Position)
    {
        Player.Motion.Position = Position;
        Player.Motion.WorldPosition = ScreenToWorld(Position);
    }
};

// The result is lower-cased. Its folder is Scenery when set, otherwise the folder of the current
// level path. A level path with no folder leaves the folder empty, so the result starts with a
// backslash.
TEST(MakeZoneFilePath, FolderFromSceneryOrTheCurrentLevel)
{
    FLiftGate Lift;
    Lift.ThreeDoFile = "Level2";
    EXPECT_EQ(MakeZoneFilePath("Forest\\Level1", Lift), "forest\\level2");
    Lift.Scenery = "Cave";
    EXPECT_EQ(MakeZoneFilePath("Forest\\Level1", Lift), "cave\\level2");
    Lift.Scenery.clear();
    EXPECT_EQ(MakeZoneFilePath("Level1", Lift), "\\level2");
}

// With fewer than three frames, playback finishes at once on frame 0. Otherwise it resumes at
// frame 3 with TimeLeft 28 for these Duration-2 frames.
TEST(LiftGateSetAnimation, ContinuesFromFrameThreeOrFinishes)
{
    for (uint32_t Frames : {0u, 1u, 2u, 3u, 5u})
    {
        FLiftGate Door;
        FGafFrame Frame;
        Frame.Duration = 2;
        Door.Animations[0].Frames.assign(Frames, Frame);
        Door.SetAnimation(0);
        EXPECT_EQ(Door.CurrentAnimation, 0u);
        if (Frames < 3)
        {
            EXPECT_TRUE(Door.Playback.bFinished) << Frames;
            EXPECT_EQ(Door.Playback.Frame, 0u);
        }
        else
        {
            EXPECT_FALSE(Door.Playback.bFinished) << Frames;
            EXPECT_EQ(Door.Playback.Frame, 3u);
            EXPECT_EQ(Door.Playback.TimeLeft, 28);
        }
    }
}

// Delay "250.9" is truncated to 250, which also seeds Countdown. Sensor "0.5" sets no flag, while
// Stay-opened "1e30" does set StayOpen. A gate parsed open rests on frame 4 of animation 0, and
// its object is inactive.
TEST(ParseLiftsAndGates, ReadsFlagsAndRestsOnTheLastFrame)
{
    FDoorLevel Scene(false, {{"Active", "1"},
                             {"Opened", "1"},
                             {"Delay", "250.9"},
                             {"Id", "4"},
                             {"Sensor", "0.5"},
                             {"Stay-opened", "1e30"},
                             {"Destroy-key", "1"}});
    ASSERT_EQ(Scene.Doors.size(), 1u);
    const FLiftGate& Gate = Scene.Door();
    EXPECT_FALSE(Gate.bLift);
    EXPECT_EQ(Gate.Flags, FLiftGate::Active | FLiftGate::Open | FLiftGate::StayOpen | FLiftGate::DestroyKey);
    EXPECT_EQ(Gate.Delay, 250);
    EXPECT_EQ(Gate.Countdown, 250);
    EXPECT_EQ(Gate.Id, 4);
    EXPECT_EQ(Gate.CurrentAnimation, 0u);
    EXPECT_EQ(Gate.Playback.Frame, 4u);
    EXPECT_TRUE(Scene.DoorObject().bInactive);
}

// A GAF index that does not leave two animations fails the whole parse. The message names the
// class, the index and the common GAF path.
TEST(ParseLiftsAndGates, FailsForAGafWithTooFewAnimations)
{
    Fixture::FLevelBuilder Builder;
    Fixture::AddDoorClass(Builder, "door", true, {{"Active", "1"}});
    Builder.SetClassProperty("door", "GAF-index", "2");
    Builder.Place("door", 320, 96);
    const FResourceArchive Archive = Builder.Open();
    FLevel Level = Fixture::LoadBuiltLevel(Builder, Archive);
    std::vector<FObject> Objects = BuildAllObjects(Level);
    auto Parsed = ParseLiftsAndGates(Level, Archive, Objects);
    ASSERT_FALSE(Parsed.has_value());
    EXPECT_EQ(Parsed.error(), "door needs two animations from GAF-index 2 of common\\data\\door.gaf");
}

TEST(StepGate, OpensForNobodyAndClosesAfterItsDelay)
{
    // Stay-closed in the class does not keep a gate without sensor shut.
    FDoorLevel Scene(false, {{"Active", "1"}, {"Delay", "100"}, {"Stay-closed", "1"}});
    // With no sensor, the first step starts opening animation 0 even though the player is far
    // away, and the object becomes active.
    Scene.Step();
    EXPECT_EQ(Scene.Door().Flags & (FLiftGate::Opening | FLiftGate::StayClosed), FLiftGate::Opening);
    EXPECT_EQ(Scene.Door().CurrentAnimation, 0u);
    EXPECT_FALSE(Scene.DoorObject().bInactive);

    // Once Open, the object is inactive and the delay counts down: 100 - 14 = 86 after one step.
    ASSERT_GT(Scene.StepUntil(FLiftGate::Open), 0);
    EXPECT_TRUE(Scene.DoorObject().bInactive);
    EXPECT_EQ(Scene.Door().Countdown, 86);

    // When the countdown runs out, the gate closes with animation 1, becomes active again and
    // reloads Countdown with the Delay of 100.
    ASSERT_GT(Scene.StepUntil(FLiftGate::Open, false), 0);
    EXPECT_EQ(Scene.Door().CurrentAnimation, 1u);
    EXPECT_FALSE(Scene.DoorObject().bInactive);
    EXPECT_EQ(Scene.Door().Countdown, 100);
}

TEST(StepGate, AnimationTooShortToAdvanceNeverSteps)
{
    // The resting frame is over within the first step and the countdown
    // never leaves the delay: the gate stays as it is.
    FDoorLevel Scene(false, {{"Active", "1"}, {"Delay", "100"}}, {}, 4, 1);
    // 50 steps are 700 ms, far past the 100 ms delay, yet the flags stay just Active.
    for (int Step = 0; Step < 50; ++Step)
    {
        Scene.Step();
    }
    EXPECT_EQ(Scene.Door().Flags, FLiftGate::Active);
    EXPECT_TRUE(Scene.Door().Playback.bFinished);
}

TEST(StepGate, ZeroDelayStepsOnlyOnTheLastFrame)
{
    FDoorLevel Scene(false, {{"Active", "1"}, {"Delay", "0"}});
    Scene.Step();
    ASSERT_TRUE(Scene.Door().Flags & FLiftGate::Opening);
    // Frame 3 of the opening shows for 280 ms; the gate opens only when
    // frame 4 shows.
    int32_t Spent = Scene.StepUntil(FLiftGate::Open);
    // At least 280 ms pass before Open, and Open coincides with frame 4.
    EXPECT_GE(Spent, 280);
    EXPECT_EQ(Scene.Door().Playback.Frame, 4u);
}

TEST(StepGate, SensorGateWaitsForAKeyHolder)
{
    FDoorLevel Scene(false, {{"Active", "1"}, {"Delay", "100"}, {"Sensor", "1"}, {"Id", "3"}, {"Destroy-key", "1"}});
    // (300, 100) is close to the door at (320, 96). Without the key, the gate sets StayClosed and
    // does not open.
    Scene.MovePlayerTo(FVector2{300.0f, 100.0f});
    Scene.Step();
    EXPECT_TRUE(Scene.Door().Flags & FLiftGate::StayClosed);
    EXPECT_FALSE(Scene.Door().Flags & FLiftGate::Opening);

    // Destroy-key removes both copies of key 3 and keeps key 2. The gate then opens and clears
    // StayClosed.
    Scene.Player.State.Inventory = {Key(2), Key(3), Key(3)};
    Scene.Step();
    EXPECT_EQ(Scene.Door().Flags & (FLiftGate::Opening | FLiftGate::StayClosed), FLiftGate::Opening);
    ASSERT_EQ(Scene.Player.State.Inventory.size(), 1u);
    EXPECT_EQ(Scene.Player.State.Inventory[0].Id, 2);
    EXPECT_TRUE(HasMessage(Scene.Messages, "Using Key #3 !"));
    // Used once, the key is needed no more.
    EXPECT_EQ(Scene.Door().Id, 0);
}

// KeyAlwaysNeeded keeps Id at 5 after use. The key is taken from the SharedState inventory, here
// the first player's, not from the second player's own. NeedsCode changes the word in the note to
// "Code".
TEST(LiftGateUseKey, KeyAlwaysNeededKeepsTheIdAndSharedInventoryIsUsed)
{
    FLiftGate Gate;
    Gate.Id = 5;
    Gate.Flags = FLiftGate::DestroyKey | FLiftGate::KeyAlwaysNeeded | FLiftGate::NeedsCode;
    FTestPlayer First(FVector2{0.0f, 0.0f}, 0);
    FTestPlayer Second(FVector2{0.0f, 0.0f}, 1);
    First.State.Inventory = {Key(5)};
    Second.State.Inventory = {Key(5)};
    FPlayerView View = Second.View();
    View.SharedState = &First.State;
    FMessageList Messages;
    Gate.UseKey(FOccupant{2, &View}, Messages);
    EXPECT_TRUE(First.State.Inventory.empty());
    EXPECT_EQ(Second.State.Inventory.size(), 1u);
    EXPECT_EQ(Gate.Id, 5);
    EXPECT_TRUE(HasMessage(Messages, "Using Code #5 !"));
}

TEST(StepLift, ArrivesCarriesThePlayerAndLeaves)
{
    FDoorLevel Scene(true, {{"Active", "1"}, {"Delay", "100"}, {"Usage-count", "1"}});
    // A lift parsed without Present rests on animation 1.
    EXPECT_EQ(Scene.Door().CurrentAnimation, 1u);
    // Absent: the first steps count the delay down.
    Scene.Step();
    // 100 - 14 after the first step.
    EXPECT_EQ(Scene.Door().Countdown, 86);
    // When the countdown ends, the lift arrives: Opening with animation 0.
    ASSERT_GT(Scene.StepUntil(FLiftGate::Opening), 0);
    EXPECT_EQ(Scene.Door().CurrentAnimation, 0u);
    ASSERT_GT(Scene.StepUntil(FLiftGate::Open), 0);
    EXPECT_TRUE(Scene.DoorObject().bInactive);

    // A player standing wholly inside rides once the wait is over.
    Scene.Player.Radius = 10.0f;
    // A radius of 10 at the door's own position puts the player wholly inside. The loop allows up
    // to 20 steps, 280 ms, for the wait to end.
    Scene.MovePlayerTo(FVector2{320.0f, 96.0f});
    FLiftGate* Ride = nullptr;
    for (int Step = 0; Step < 20 && Ride == nullptr; ++Step)
    {
        Ride = Scene.Step();
    }
    EXPECT_EQ(Ride, &Scene.Door());

    // Nobody inside: the lift leaves.
    Scene.MovePlayerTo(FVector2{96.0f, 48.0f});
    Scene.Step();
    EXPECT_FALSE(Scene.Door().Flags & FLiftGate::Open);
    EXPECT_EQ(Scene.Door().CurrentAnimation, 1u);
    EXPECT_FALSE(Scene.DoorObject().bInactive);
}

// Reward -500 acts as a fare: 499 cash is refused and 500 rides. An invisible player is not
// carried. With UsageCount 0 and nobody inside, the lift stays Open instead of leaving.
TEST(StepLift, PresentLiftCarriesOnlyWhoCanPayAndOnlyWhileUsable)
{
    FDoorLevel Scene(true, {{"Active", "1"}, {"Present", "1"}, {"Delay", "0"}, {"Usage-count", "1"}},
                     {{"Reward", "-500"}});
    Scene.Player.Radius = 10.0f;
    Scene.MovePlayerTo(FVector2{320.0f, 96.0f});
    Scene.Player.State.Cash = 499.0f;
    EXPECT_EQ(Scene.Step(), nullptr);
    Scene.Player.State.Cash = 500.0f;
    EXPECT_EQ(Scene.Step(), &Scene.Door());

    Scene.Player.Motion.bInvisible = 1;
    EXPECT_EQ(Scene.Step(), nullptr);
    Scene.Player.Motion.bInvisible = 0;

    Scene.Door().UsageCount = 0;
    Scene.MovePlayerTo(FVector2{96.0f, 48.0f});
    EXPECT_EQ(Scene.Step(), nullptr);
    EXPECT_TRUE(Scene.Door().Flags & FLiftGate::Open);
}

TEST(FindOccupantNearTile, InvisiblePlayersAreNeverNear)
{
    FDoorLevel Scene(false, {{"Active", "1"}});
    Scene.MovePlayerTo(FVector2{320.0f, 96.0f});
    std::vector<FPlayerView> Views = {Scene.Player.View()};
    const FObjectMap Map = MapByPlacedIndex(Scene.Level, Scene.Objects);
    // In these calls, Kind 2 is a player found and Kind 0 is nobody. The last argument is the Id
    // of the key the player must hold. An invisible player is not found, even holding key 1. Tile
    // {8, 3} finds nobody.
    EXPECT_EQ(FindOccupantNearTile(Scene.Level, Map, Views, {5, 3}, 0).Kind, 2);
    Scene.Player.Motion.bInvisible = 1;
    EXPECT_EQ(FindOccupantNearTile(Scene.Level, Map, Views, {5, 3}, 0).Kind, 0);
    Scene.Player.State.Inventory = {Key(1)};
    EXPECT_EQ(FindOccupantNearTile(Scene.Level, Map, Views, {5, 3}, 1).Kind, 0);
    Scene.Player.Motion.bInvisible = 0;
    EXPECT_EQ(FindOccupantNearTile(Scene.Level, Map, Views, {5, 3}, 1).Player, &Views[0]);
    EXPECT_EQ(FindOccupantNearTile(Scene.Level, Map, Views, {8, 3}, 1).Kind, 0);
}

// One row of the touch table: door kind, flags and Id, whether the toucher holds the key and is
// invisible, and the expected note text and X. Empty text means no note is expected.
struct FTouchCase
{
    std::string Name;
    bool bLift = false;
    uint32_t Flags = 0;
    int32_t Id = 0;
    bool bHasKey = false;
    bool bInvisible = false;
    std::string Text;
    float X = 0.0f;
};

class TouchLiftGateNotes : public testing::TestWithParam<FTouchCase>
{
};

// The door and the touched object share placed index 7, so TouchLiftGate pairs them. Every note
// lands at Y 168 and is camera-relative, whatever the object's position. Only First's inventory is
// checked for the key.
TEST_P(TouchLiftGateNotes, ShowTheRightNote)
{
    const FTouchCase& Case = GetParam();
    FLiftGate Door;
    Door.PlacedIndex = 7;
    Door.bLift = Case.bLift;
    Door.Flags = Case.Flags;
    Door.Id = Case.Id;
    FObject Touched;
    Touched.PlacedIndex = 7;
    Touched.Motion.Position = FVector2{400.5f, 200.0f};
    FMotionState Motion;
    Motion.bInvisible = Case.bInvisible;
    FPlayerState First;
    if (Case.bHasKey)
    {
        First.Inventory = {Key(Case.Id)};
    }
    FMessageList Messages;
    TouchLiftGate(std::span<const FLiftGate>(&Door, 1), Touched, Motion, First, Messages);
    if (Case.Text.empty())
    {
        EXPECT_EQ(Messages.Count(), 0u);
        return;
    }
    ASSERT_EQ(Messages.Count(), 1u);
    const FMessage& Note = Messages.Slots[0].Message;
    EXPECT_EQ(Note.Text, Case.Text);
    EXPECT_EQ(Note.X, Case.X);
    EXPECT_EQ(Note.Y, 168.0f);
    EXPECT_TRUE(Note.bCameraRelative);
}

// X differs by note: 150 for invisibility, 250 for the wait note, 200 for a missing key or code.
// Holding a lift's key gives the wait note, and a gate with Id 0 shows nothing. The lambda names
// each case after its Name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchLiftGateNotes,
    testing::Values(
        FTouchCase{"InvisibleLift", true, 0, 0, false, true, "Cannot take lift while invisible !", 150.0f},
        FTouchCase{"InvisibleGate", false, 0, 0, false, true, "Cannot open gates while invisible !", 150.0f},
        FTouchCase{"LiftWillCome", true, 0, 0, false, false, "Wait, lift will come.", 250.0f},
        FTouchCase{"LiftHeldKey", true, 0, 2, true, false, "Wait, lift will come.", 250.0f},
        FTouchCase{"LiftNeedsCode", true, FLiftGate::NeedsCode, 2, false, false, "Lift needs full code !", 200.0f},
        FTouchCase{"LiftNeedsKey", true, 0, 2, false, false, "Lift needs key #2 !", 200.0f},
        FTouchCase{"GateNeedsCode", false, FLiftGate::NeedsCode, 9, false, false, "Gate needs full code #9 !", 200.0f},
        FTouchCase{"GateNeedsKey", false, 0, 9, false, false, "Gate needs key #9 !", 200.0f},
        FTouchCase{"GateNeedsNothing", false, 0, 0, false, false, "", 0.0f}),
    [](const testing::TestParamInfo<FTouchCase>& Info) { return Info.param.Name; });

// An inactive touched object, which is how an open gate appears, gives no note even though Id 1
// asks for a key.
TEST(TouchLiftGate, OpenGateShowsNothing)
{
    FLiftGate Door;
    Door.Id = 1;
    FObject Touched;
    Touched.bInactive = 1;
    FMessageList Messages;
    TouchLiftGate(std::span<const FLiftGate>(&Door, 1), Touched, FMotionState{}, FPlayerState{}, Messages);
    EXPECT_EQ(Messages.Count(), 0u);
}

FBounce SwingingBounce()
{
    FBounce Bounce;
    Bounce.Period = 1000.0f;
    Bounce.Amplitude = 10.0f;
    Bounce.Phase = 0.0f;
    Bounce.AverageAltitude = 20;
    return Bounce;
}

// Mode 0 advances Time by the elapsed time: after 500 ms Time is 500, and a zero-length step then
// reads 24. Mode 1 steps 100 ms at a time until it returns nothing, which takes 11 steps, ends at
// Time 1600 and last reads 29. Mode -1 from 0 stops at -1600.
TEST(StepBounce, MovingRisesToTheTopAndStaticRunsBackToTheBottom)
{
    FBounce Bounce = SwingingBounce();
    EXPECT_EQ(StepBounce(Bounce, 0, 500), std::optional<int32_t>(20));
    EXPECT_EQ(StepBounce(Bounce, 0, 0), std::optional<int32_t>(24));
    EXPECT_EQ(Bounce.Time, 500);

    int32_t Steps = 0;
    std::optional<int32_t> Last;
    while (std::optional<int32_t> Altitude = StepBounce(Bounce, 1, 100))
    {
        Last = Altitude;
        ++Steps;
    }
    EXPECT_EQ(Steps, 11);
    EXPECT_EQ(Bounce.Time, 1600);
    EXPECT_EQ(Last, std::optional<int32_t>(29));

    Bounce.Time = 0;
    while (StepBounce(Bounce, -1, 100))
    {
    }
    EXPECT_EQ(Bounce.Time, -1600);
}

// Objects are visited highest first, meaning smaller Y. Each draws once with Draw(257), and the
// phase divides the constant by that draw. The final check proves Random advanced exactly twice.
TEST(ParseBounce, DrawsAPhasePerObjectAndSetsAltitudes)
{
    FLevel Level;
    FPlacedObject Low;
    Low.X = 10.0f;
    Low.Y = 100.0f;
    Low.Altitude = 7.8f;
    FPlacedObject High = Low;
    High.Y = 10.0f;
    High.Class.Properties = {{"Bounce-period", "0"}, {"Bounce-amplitude", "5"}, {"Bounce-average-altitude", "30"}};
    Level.PlacedObjects = {Low, High};
    std::vector<FObject> Objects(1);
    Objects[0].PlacedIndex = 1;
    FRandom Random;
    FRandom Expected;
    const std::vector<FBounce> Bounces = ParseBounce(Level, Objects, Random);
    ASSERT_EQ(Bounces.size(), 2u);
    // The higher object comes first in the drawing order.
    const int32_t FirstDraw = Expected.Draw(257);
    const int32_t SecondDraw = Expected.Draw(257);
    EXPECT_EQ(Bounces[1].Phase, static_cast<float>(6.2831854820251465 / FirstDraw));
    EXPECT_EQ(Bounces[0].Phase, static_cast<float>(6.2831854820251465 / SecondDraw));
    EXPECT_EQ(Random.State, Expected.State);
    // A period of 0 makes the swing NaN: the average altitude is kept.
    EXPECT_EQ(Level.PlacedObjects[1].Altitude, 30.0f);
    EXPECT_EQ(Objects[0].Altitude, 30.0f);
    EXPECT_EQ(Level.PlacedObjects[0].Altitude, 7.0f);
}

TEST(UpdateBounce, OnlyObjectsInViewWithAPeriodMove)
{
    FLevel Level;
    FPlacedObject Placed;
    Placed.X = 70.0f;
    Placed.Y = 40.0f;
    Level.PlacedObjects = {Placed, Placed};
    FWorld World;
    World.Bounces = {SwingingBounce(), SwingingBounce()};
    World.Bounces[0].bWhenStatic = true;
    World.Bounces[1].Period = 0.0f;
    // Both objects sit at (70, 40): inside the tile rect {0, 0, 2, 2}, outside {2, 0, 3, 2}. The
    // static bounce moves and reads 24 after 514 ms. The zero-period bounce never gains time.
    // Outside the rect, Time stays at 514.
    UpdateBounce(World, Level, {}, 500, FTileRect{0, 0, 2, 2});
    UpdateBounce(World, Level, {}, 14, FTileRect{0, 0, 2, 2});
    EXPECT_EQ(Level.PlacedObjects[0].Altitude, 24.0f);
    EXPECT_EQ(World.Bounces[1].Time, 0);
    UpdateBounce(World, Level, {}, 14, FTileRect{2, 0, 3, 2});
    EXPECT_EQ(World.Bounces[0].Time, 514);
}
} // namespace
