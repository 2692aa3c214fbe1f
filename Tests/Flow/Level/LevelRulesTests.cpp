#include "LevelFixture.h"

#include "Flow/Level/Demo/DemoReplay.h"
#include "Flow/Level/RecordedPose.h"
#include "Flow/Level/Sound/LevelSounds.h"
#include "Profile/Sessions/Store/SessionStore.h"

#include <cmath>
#include <limits>

using LevelTest::FLevelRun;

namespace
{
// Every voice the level asks for, recorded instead of spoken.
struct FHeardVoices
{
    std::vector<FVoiceEvent> Voices;
    FScopedVoiceCapture Capture{&Voices};

    bool Heard(uint8_t Id) const
    {
        return std::ranges::any_of(Voices, [Id](const FVoiceEvent& Voice) { return Voice.Id == Id; });
    }
};
} // namespace

// When the final object falls the player cannot steer, fire or lose energy,
// and 4500 ms later the campaign's end is pending.
TEST(LevelRules, TheFinalObjectStartsTheVictorySequence)
{
    FHeardVoices Heard;
    FLevelRun Run(FLevelRun::Level(0));
    FLevelState& State = *Run.State;
    Run.Local().State.Ammo = {{"shell", 40.0f, 500.0f}};
    State.World->bFinalBlast = true;
    State.Actions.bForward = true;
    State.Actions.bFire = true;
    const FVector2 Start = Run.Motion().Position;
    // The sub-step that sees the fall still fires; none after it does.
    Run.Frames(1);
    EXPECT_TRUE(State.bLevelWon);
    EXPECT_TRUE(Heard.Heard(40));
    const float Ammo = Run.Local().State.Ammo.back().Count;
    Run.Frames(4400 / 16);
    EXPECT_EQ(Run.Local().State.Ammo.back().Count, Ammo);
    EXPECT_LT(std::hypot(Run.Motion().Position.X - Start.X, Run.Motion().Position.Y - Start.Y), 1.0f);
    EXPECT_FALSE(State.PendingNextLevel.has_value());
    Run.Frames(10);
    EXPECT_TRUE(State.bGameWon);
    EXPECT_EQ(State.PendingNextLevel, "*");
}

// Two kills within the fast-kill window give 10000 $ and the message when
// the window closes, three give 15000 $, a single kill gives nothing.
TEST(LevelRules, FastKillsPayABonus)
{
    for (const int32_t Kills : {1, 2, 3})
    {
        SCOPED_TRACE(Kills);
        FHeardVoices Heard;
        FLevelRun Run(FLevelRun::Level(0));
        FLevelState& State = *Run.State;
        FPlayerState& Player = Run.Local().State;
        Player.Cash = 0.0f;
        Player.Weapons.StreakCount = Kills;
        Player.Weapons.StreakTimer = 20;
        const size_t Messages = State.Messages.Count();
        Run.Frames(1);
        EXPECT_EQ(Player.Cash, 0.0f) << "the window is still open";
        Run.Frames(1);
        const float Bonus = Kills > 1 ? Kills * 5000.0f : 0.0f;
        EXPECT_EQ(Player.Cash, Bonus);
        EXPECT_EQ(Player.MoneyEarned >= Bonus, true);
        EXPECT_EQ(Player.Weapons.StreakCount, 0);
        EXPECT_EQ(State.Messages.Count() > Messages, Kills > 1);
        const bool bCheered = std::ranges::any_of(Heard.Voices, [](const FVoiceEvent& Voice)
                                                  { return Voice.Delay == 500 && Voice.Grace == 5000; });
        EXPECT_EQ(bCheered, Kills > 1);
    }
}

// The lift ride says well done; a destroyed craft turns red.
TEST(LevelRules, TheLiftRideIsHeardAndADeathTintsTheCraft)
{
    {
        FHeardVoices Heard;
        FLevelRun Run(FLevelRun::Level(0));
        FLevelState& State = *Run.State;
        ASSERT_FALSE(State.Lifts.empty());
        RideLift(State, State.Lifts.front());
        EXPECT_TRUE(State.PendingNextLevel.has_value());
        EXPECT_TRUE(Heard.Heard(39));
    }
    FLevelRun Run(FLevelRun::Level(0));
    Run.Local().State.Energy = 0.0f;
    Run.Frames(1);
    EXPECT_TRUE(Run.Local().IsDead());
    EXPECT_EQ(Run.Local().State.Surprise.Tint, (std::array<int32_t, 3>{80, 0, 0}));
}

// The neighbours' hooks: a frame-start end stops the frame before any
// simulation; the frame end still runs; a partner's voices go to its list.
TEST(LevelRules, HooksJoinTheFrameAtTheirPlaces)
{
    FLevelRun Run(FLevelRun::Level(0));
    FLevelState& State = *Run.State;
    int Ends = 0;
    bool bHostGone = false;
    State.Hooks.FrameStart = [&](FLevelState&) -> std::optional<FLevelEnd>
    {
        if (bHostGone)
        {
            return FLevelEnd{ELevelEndKind::EndGame, {}};
        }
        return std::nullopt;
    };
    State.Hooks.FrameEnd = [&](FLevelState&) { ++Ends; };
    const int32_t Time = State.World->Time;
    EXPECT_FALSE(StepLevel(State, 32).has_value());
    EXPECT_EQ(State.World->Time, Time + 32);
    bHostGone = true;
    const std::optional<FLevelEnd> End = StepLevel(State, 32);
    ASSERT_TRUE(End.has_value());
    EXPECT_EQ(End->Kind, ELevelEndKind::EndGame);
    EXPECT_EQ(State.World->Time, Time + 32);
    EXPECT_EQ(Ends, 1);

    // With a link the briefing does not stop time.
    bHostGone = false;
    State.Briefing = "Mission";
    State.bLink = true;
    StepLevel(State, 16);
    EXPECT_EQ(State.World->Time, Time + 48);
}

// A replay pins the craft to its records; a record whose position is not a
// finite number is never applied.
TEST(LevelRules, RecordedPosesPinTheCraftOnlyWhenFinite)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    FMotionState Motion;
    Motion.Position = {100.0f, 100.0f};
    Motion.PrevPosition = Motion.Position;
    Motion.WorldPosition = ScreenToWorld(Motion.Position);
    for (const FRecordedPose Bad : {FRecordedPose{NaN, 5.0f, 3}, FRecordedPose{5.0f, Inf, 3}})
    {
        FMotionState Kept = Motion;
        ApplyRecordedPose(Kept, Bad);
        EXPECT_EQ(Kept.Position, Motion.Position);
        EXPECT_EQ(Kept.Direction, 3);
        EXPECT_EQ(Kept.Heading, 7);
    }
    FMotionState Pinned = Motion;
    ApplyRecordedPose(Pinned, {110.0f, 100.0f, 24});
    EXPECT_EQ(Pinned.Position, (FVector2{110.0f, 100.0f}));
    const FVector2 Moved = ScreenToWorld({110.0f, 100.0f});
    EXPECT_FLOAT_EQ(Pinned.Inertia.X, Moved.X - Motion.WorldPosition.X);
    EXPECT_EQ(Pinned.Direction, Motion.Direction);

    // Inside the level step: the records drive, fire and end the level.
    FLevelSetUpInput Input = FLevelRun::Level(0);
    Input.bDemo = true;
    FLevelRun Run(std::move(Input));
    FLevelState& State = *Run.State;
    State.Local().State.Ammo = {{"shell", 50.0f, 500.0f}};
    const FVector2 Start = Run.Motion().Position;
    int SubSteps = 0;
    State.Hooks.RecordedSubStep = [&](FLevelState&)
    {
        FRecordedSubStep Step;
        Step.InputBits = RecordedFireBit;
        Step.Pose = FRecordedPose{Start.X + static_cast<float>(++SubSteps), Start.Y, 24};
        Step.bEnd = SubSteps > 20;
        return Step;
    };
    EXPECT_FALSE(StepLevel(State, 100).has_value());
    // Pinned to the tenth record, then carried on by the recorded motion.
    EXPECT_NEAR(Run.Motion().Position.X, Start.X + 10.0f, 3.0f);
    EXPECT_TRUE(Run.Local().bFireHeld);
    std::optional<FLevelEnd> End;
    for (int Frame = 0; Frame < 5 && !End; ++Frame)
    {
        End = StepLevel(State, 100);
    }
    ASSERT_TRUE(End.has_value());
    EXPECT_EQ(End->Kind, ELevelEndKind::EndGame);
}

// A replay spends the frame's real time on the recorded step lengths: what
// a frame cannot pay waits in the bank for the next one, and once the
// recorded steps are spent ordinary 10-ms steps of real time follow.
TEST(LevelRules, AReplayStepsTheRecordedLengths)
{
    const std::vector<FDemoRecord> Records{{100, 0, 0, 0, 24}, {110, 0, 0, 0, 24}, {117, 0, 0, 0, 24}};
    FLevelSetUpInput Input = FLevelRun::Level(0);
    Input.bDemo = true;
    FLevelRun Run(std::move(Input));
    FLevelState& State = *Run.State;
    const auto Replay = std::make_shared<FDemoReplay>(StartDemoReplay(Records));
    ASSERT_EQ(Replay->Steps, (std::vector<uint32_t>{10, 10, 7}));
    State.Hooks.RecordedFrameStart = [Replay](FLevelState&, uint32_t& ElapsedMs)
    { BeginDemoFrame(*Replay, ElapsedMs); };
    State.Hooks.NextRecordedStep = [Replay](FLevelState&) { return NextDemoStep(*Replay); };
    uint32_t SubSteps = 0;
    State.Hooks.RecordedSubStep = [&SubSteps](FLevelState&)
    {
        ++SubSteps;
        return FRecordedSubStep{};
    };
    struct FFrame
    {
        uint32_t ElapsedMs;
        uint32_t SubSteps;
        uint32_t WorldMs;
    };
    // 15 ms pay one step of 10; 5 + 14 pay 10 and 7 with 2 left over, which
    // are lost once the recording is spent; then 25 ms run 10, 10 and 5.
    for (const FFrame Frame : {FFrame{15, 1, 10}, FFrame{14, 2, 17}, FFrame{25, 3, 25}})
    {
        const int64_t Before = State.World->Time;
        SubSteps = 0;
        EXPECT_FALSE(StepLevel(State, Frame.ElapsedMs).has_value());
        EXPECT_EQ(SubSteps, Frame.SubSteps) << Frame.ElapsedMs;
        EXPECT_EQ(State.World->Time - Before, Frame.WorldMs) << Frame.ElapsedMs;
    }
}

// A save made with the co-op dummy along stores the enemies at the strength
// of one player, and the dummy is no level object of it.
TEST(LevelRules, ASaveHoldsOnePlayersLevel)
{
    FLevelSetUpInput Input = FLevelRun::Level(0);
    Input.Cheats.bCoopDummy = true;
    FLevelRun Run(std::move(Input));
    FLevelState& State = *Run.State;
    ASSERT_EQ(State.Players.size(), 2u);
    EXPECT_FLOAT_EQ(State.StrengthFactor, 1.6f);
    const auto TurretEnergy = [](std::span<const FObject> Objects)
    {
        double Sum = 0.0;
        for (const FObject& Object : Objects)
        {
            Sum += Object.Turret ? Object.Energy : 0.0f;
        }
        return Sum;
    };
    const double Strong = TurretEnergy(State.Objects);
    ASSERT_GT(Strong, 0.0);

    const FSessionSave Save = SnapshotSession(State);
    EXPECT_FALSE(State.Level.PlacedObjects[*State.Players[1].PlacedIndex].bRemoved) << "hidden only while written";
    ASSERT_TRUE(WriteSessionOrWarn(*Run.State, Save, false));
    const std::vector<FSession> Sessions = LoadSessions(Run.Settings.PlayerFolder);
    ASSERT_EQ(Sessions.size(), 1u);
    FLevelSetUpInput Again = FLevelRun::Level(0);
    Again.Saved = &Sessions[0];
    FLevelRun Restored(std::move(Again));
    ASSERT_TRUE(Restored.State);
    EXPECT_NEAR(TurretEnergy(Restored.State->Objects), Strong / 1.6, Strong * 1e-4);
    const std::string& CraftClass = Run.Local().PlacedObject().ClassName;
    const size_t Crafts =
        static_cast<size_t>(std::ranges::count_if(Restored.State->Level.PlacedObjects, [&](const FPlacedObject& Placed)
                                                  { return Placed.ClassName == CraftClass && !Placed.bRemoved; }));
    EXPECT_EQ(Crafts, 1u);
}

// Under bonus time warp the crafts move on every sub-step, the objects and
// the world's ammunition on every fourth.
TEST(LevelRules, TimeWarpStepsObjectsOnEveryFourthSubStep)
{
    FLevelRun Run(FLevelRun::Level(0));
    FLevelState& State = *Run.State;
    Run.Frames(1);
    EXPECT_EQ(State.ObjectStepCount, State.SubStepCount);
    FSurpriseState& Warp = Run.Local().State.Surprise;
    Warp.TimeWarp = 3;
    Warp.TimeWarpCount = 0;
    StepLevel(State, 16 * 8);
    EXPECT_EQ(State.SubStepCount, 8u);
    EXPECT_EQ(State.ObjectStepCount, 2u);
    State.Actions.bForward = true;
    const FVector2 Start = Run.Motion().Position;
    StepLevel(State, 16 * 3);
    EXPECT_EQ(State.ObjectStepCount, 1u);
    EXPECT_NE(Run.Motion().Position, Start);
}
