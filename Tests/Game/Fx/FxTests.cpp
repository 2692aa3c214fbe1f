/*
 * Checks effect spawning and frame stepping, effects that orbit an owner, timed creation and
 * stepping of things, bounce sparks and player explosions, all against a World filled by fixtures.
 * Most tests call a World method or a free update function directly and compare the fields it
 * leaves behind. The pass-based tests build an FPassContext from FFxPass, so that updates see the
 * same world, players, objects and level.
 */
#include "Game/Fx/Fx.h"

#include "Game/Level/Level.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Support/World/WorldFixtures.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{
// A pass context over a world, a level and the players given.
struct FFxPass
{
    FWorld World;
    FLevel Level = Fixture::WorldLevel(2048, 2048);
    std::vector<FObject> Objects;
    std::vector<FPlayerView> Players;
    std::vector<FThing> NewThings;

    // Builds a context over this struct's own members. The scale is 14 divided by Elapsed, so the
    // default of 14 gives 1.0 and an Elapsed of 28 would give 0.5.
    FPassContext Context(int32_t Elapsed = 14)
    {
        return FPassContext{World, Elapsed, Players, Objects, Level, 14.0f / Elapsed, NewThings};
    }
};

// Fills only the name, the first delay and the repeat timeout of a creation entry; every other
// field keeps its default.
FCreateSpec Spec(std::string Name, int32_t Delay, int32_t Repeat)
{
    FCreateSpec Create;
    Create.Name = std::move(Name);
    Create.Delay = Delay;
    Create.RepeatTimeout = Repeat;
    return Create;
}
} // namespace

TEST(Fx, SpawnStartsTheFirstFrame)
{
    FWorld World;
    World.FxClasses.push_back(Fixture::SyntheticFxClass("boom", 4, 2));
    World.FxClasses.push_back(Fixture::SyntheticFxClass("empty", 0));
    World.SpawnFx("boom", 10.0f, 20.0f, 3.0f, 50.0f, 80.0f);
    // "Boom" differs from "boom" only in case and adds nothing, so class lookup is case-sensitive.
    // "empty" has zero frames and still yields an effect, but one that is already finished.
    World.SpawnFx("Boom", 10.0f, 20.0f, 3.0f, 50.0f, 80.0f);
    World.SpawnFx("empty", 1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_EQ(World.Fx.size(), 2u);
    const FFx& Boom = World.Fx[0];
    EXPECT_EQ(Boom.Animation.Frame, 1u);
    EXPECT_EQ(Boom.Animation.TimeLeft, 28);
    EXPECT_EQ(Boom.DamageDelay, 500);
    // Damage comes from the fourth argument, 50. No owner is passed, so bHasOwner stays false.
    EXPECT_EQ(Boom.Damage, 50.0f);
    EXPECT_FALSE(Boom.bHasOwner);
    EXPECT_TRUE(World.Fx[1].Animation.bFinished);
}

TEST(Fx, OneUpdateStepsAtMostOnePassOverTheFrames)
{
    const FFxClass Looping = []
    {
        FFxClass Class = Fixture::SyntheticFxClass("loop", 3, 0);
        Class.bLoop = true;
        Class.LoopStart = 2;
        return Class;
    }();
    FFx Fx;
    // The zero-time call starts the animation. The second call passes an elapsed time far beyond
    // every frame, to show that one call stops instead of looping without end.
    UpdateFxAnimation(Fx, Looping, 0, false);
    UpdateFxAnimation(Fx, Looping, 100000, false);
    // Frames of no duration: four steps per call, 1-2-3-2, then 3-2-3-2.
    EXPECT_FALSE(Fx.Animation.bFinished);
    EXPECT_EQ(Fx.Animation.Frame, 2u);

    FFxClass Beyond = Fixture::SyntheticFxClass("beyond", 2, 1);
    Beyond.bLoop = true;
    // LoopStart 5 lies past the two frames, so the expected result is a finished animation reset
    // to frame 0, not a jump to a frame that does not exist.
    Beyond.LoopStart = 5;
    FFx Short;
    UpdateFxAnimation(Short, Beyond, 0, false);
    UpdateFxAnimation(Short, Beyond, 14, false);
    UpdateFxAnimation(Short, Beyond, 14, false);
    EXPECT_TRUE(Short.Animation.bFinished);
    EXPECT_EQ(Short.Animation.Frame, 0u);
}

TEST(Fx, AttachedCopiesSpreadAroundTheOrbit)
{
    FWorld World;
    FFxClass Ring = Fixture::SyntheticFxClass("ring", 2);
    Ring.Count = 3;
    Ring.Altitude = 4;
    World.FxClasses.push_back(Ring);
    FFxClass None = Fixture::SyntheticFxClass("none", 2);
    World.FxClasses.push_back(None);
    // Neither "none" nor "missing" adds an entry here, so all three come from "ring". Their
    // expected angles are spaced by a third of a turn, about 2.094 radians, and are stored as
    // 2·Step, Step and 0.
    World.SpawnAttachedFx(9, 100.0f, 50.0f, 2.7f, {"ring", "none", "missing"});
    ASSERT_EQ(World.AttachedFx.size(), 3u);
    const float Step = static_cast<float>(2.0 * std::numbers::pi / 3);
    EXPECT_FLOAT_EQ(World.AttachedFx[0].Angle, 2 * Step);
    EXPECT_FLOAT_EQ(World.AttachedFx[1].Angle, Step);
    EXPECT_FLOAT_EQ(World.AttachedFx[2].Angle, 0.0f);
    EXPECT_EQ(World.AttachedFx[0].Fx.Altitude, 6.0f);
    EXPECT_EQ(World.AttachedFx[0].Owner, 9u);
}

TEST(Fx, AttachedFxEndsWithItsOwnerOrItsEvent)
{
    FFxPass Pass;
    FFxClass Shield = Fixture::SyntheticFxClass("shield", 2);
    Shield.Count = 1;
    Shield.CheckEvent = CheckEventInvulnerability;
    Pass.World.FxClasses.push_back(Shield);
    FFxClass Never = Shield;
    Never.Name = "never";
    Never.CheckEvent = CheckEventNone;
    Pass.World.FxClasses.push_back(Never);
    Fixture::FTestPlayer Player({200.0f, 200.0f}, 5);
    Pass.Players.push_back(Player.View());
    // Entries 0 and 1 belong to owner 5 and entry 2 to owner 77, for which no player view was
    // added.
    Pass.World.SpawnAttachedFx(5, 200.0f, 200.0f, 0.0f, {"shield", "never"});
    Pass.World.SpawnAttachedFx(77, 200.0f, 200.0f, 0.0f, {"shield"});
    auto Context = Pass.Context();
    EXPECT_TRUE(UpdateAttachedFx(Pass.World.AttachedFx[0], Context));
    EXPECT_TRUE(UpdateAttachedFx(Pass.World.AttachedFx[1], Context));
    // The shield returned true while the invulnerability flag was off and is expected to return
    // false once the flag is set. A true result therefore marks an effect that ends, as it also
    // does for owner 77's.
    Player.State.Surprise.bInvulnerable = 1;
    EXPECT_FALSE(UpdateAttachedFx(Pass.World.AttachedFx[1], Context));
    EXPECT_TRUE(UpdateAttachedFx(Pass.World.AttachedFx[2], Context));
}

TEST(Fx, CreateEntriesFireOnTimeAndNeverCatchUp)
{
    FWorld World;
    const FLevel Level = Fixture::WorldLevel();
    const std::vector<FCreateSpec> Specs = {Spec("spark", 0, 0), Spec("puff", 10, 20)};
    std::vector<FCreateTimer> Timers = MakeCreateTimers(Specs);
    std::vector<FThing> Out;
    const struct
    {
        int32_t Age;
        size_t Total;
    } Steps[] = {{0, 1}, {5, 1}, {10, 2}, {100, 3}, {40, 3}, {100, 4}, {100, 5}};
    for (const auto& Step : Steps)
    {
        SpawnThing(World, Level, Specs, Timers, Step.Age, 10.0f, 10.0f, 0.0f, Out);
        EXPECT_EQ(Out.size(), Step.Total) << Step.Age;
    }
    // The first thing created is the zero-delay spark, with a LifeTime of 0 and no motion.
    EXPECT_EQ(Out[0].Class, "spark");
    EXPECT_EQ(Out[0].LifeTime, 0);
    EXPECT_FALSE(Out[0].Motion);
}

TEST(Fx, ThingsEndWithTheirLifeOrAtTheEdge)
{
    FFxPass Pass;
    auto Context = Pass.Context();
    FThing Still;
    Still.LifeTime = 0;
    // A LifeTime of 0 ends at the first step. With a LifeTime of 30 and the context's elapsed 14
    // per step, the test expects two steps to keep the thing and the third to end it.
    EXPECT_TRUE(StepThing(Still, Context));
    Still.LifeTime = 30;
    Still.Age = 0;
    EXPECT_FALSE(StepThing(Still, Context));
    EXPECT_FALSE(StepThing(Still, Context));
    EXPECT_TRUE(StepThing(Still, Context));

    FThing Moving;
    Moving.LifeTime = 10000;
    Moving.X = 2.0f;
    Moving.Y = 2.0f;
    FThingMotion Motion;
    Motion.Properties.Weight = 1.0f;
    Motion.Properties.FrictionFactor = {1.0f, 1.0f};
    Motion.State.Position = {2.0f, 2.0f};
    Motion.State.WorldPosition = ScreenToWorld({2.0f, 2.0f});
    // An inertia of -5 on each axis, starting from (2, 2), drives the thing toward negative
    // coordinates; the loop expects it to end at the edge within ten steps.
    Motion.State.Inertia = {-5.0f, -5.0f};
    Motion.State.bInertiaActive = 1;
    Moving.Motion = Motion;
    bool bEnded = false;
    for (int Step = 0; Step < 10 && !bEnded; ++Step)
    {
        bEnded = StepThing(Moving, Context);
    }
    EXPECT_TRUE(bEnded);
}

TEST(Fx, BounceFxPlaysOncePerTile)
{
    FWorld World;
    World.FxClasses.push_back(Fixture::SyntheticFxClass("spark-dr", 3, 5));
    // Only the fourth slot holds a name, so only that slot can yield an effect.
    const FImpactFxNames Names = {"", "", "", "spark-dr"};
    SpawnBounceFx(World, Names, {100.0f, 100.0f}, {110.0f, 120.0f}, {100.0f, 100.0f});
    SpawnBounceFx(World, Names, {100.0f, 100.0f}, {112.0f, 121.0f}, {100.0f, 100.0f});
    SpawnBounceFx(World, Names, {100.0f, 100.0f}, {90.0f, 120.0f}, {100.0f, 100.0f});
    SpawnBounceFx(World, Names, {100.0f, 100.0f}, {110.0f, 120.0f}, {2000.0f, 100.0f});
    // Only the first of the four calls adds an effect. The second lands in the same tile, and the
    // test expects the other two to add nothing.
    ASSERT_EQ(World.Fx.size(), 1u);
    EXPECT_EQ(World.Fx[0].X, 110.0f);
    EXPECT_EQ(World.Fx[0].Y, 112.0f);
}

TEST(Fx, PlayerExplosionsAreOwnedByThePlayer)
{
    FWorld World;
    World.FxClasses.push_back(Fixture::SyntheticFxClass("blast", 3));
    World.SpawnFx("blast", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // The "unknown" entry names no class and is skipped. Only the two "blast" entries add effects,
    // and both are owned by player 3, unlike the unowned effect spawned before them.
    World.PlayerExplosions = {{"blast", 100.0f, 64.0f}, {"unknown", 1.0f, 1.0f}, {"blast", 5.0f, 6.0f}};
    World.SpawnPlayerExplosion(50.0f, 60.0f, 2.0f, 3);
    ASSERT_EQ(World.Fx.size(), 3u);
    EXPECT_FALSE(World.Fx[0].bHasOwner);
    EXPECT_TRUE(World.Fx[1].bHasOwner && World.Fx[2].bHasOwner);
    EXPECT_EQ(World.Fx[2].Owner, 3u);
    // Damage comes from the entry's second field, 100.
    EXPECT_EQ(World.Fx[1].Damage, 100.0f);
}
