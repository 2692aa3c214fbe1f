/*
 * Drives whole campaign levels through the FLevelRun fixture and StepLevel and checks what set-up
 * and stepping leave in FLevelState. Each test builds a run from FLevelRun::Level(Index), edits
 * the state directly (actions, cheats, the local player's stock, the craft's position) and
 * advances it with Run.Frames or explicit StepLevel calls before checking the result. Sessions,
 * carried players and restarts link runs together: one run's save or FCarriedPlayer becomes the
 * FLevelSetUpInput of the next. The saving-plot test swaps the steady clock for a driven one, so
 * plot timing follows that clock and not the frame lengths passed to StepLevel.
 */
#include "LevelFixture.h"

#include "Game/State/WorldSupport.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Support/Clock/DrivenSteadyClock.h"

#include <cmath>
#include <limits>

using LevelTest::FLevelRun;

TEST(LevelRun, EveryCampaignLevelSetsUpAndSteps)
{
    // Each campaign level is tried, and SCOPED_TRACE labels any failure with that level's path.
    for (size_t Index = 0; Index < DemoGame::CampaignLevels.size(); ++Index)
    {
        SCOPED_TRACE(LevelTest::LevelPath(Index));
        FLevelRun Run(FLevelRun::Level(Index));
        ASSERT_TRUE(Run.State);
        FLevelState& State = *Run.State;
        ASSERT_TRUE(Run.Local().Motion.has_value());
        ASSERT_TRUE(State.World.has_value());
        EXPECT_FALSE(State.Scene.Sprites.empty());
        EXPECT_FALSE(State.Objects.empty());
        EXPECT_FALSE(State.Lifts.empty());
        EXPECT_FALSE(State.SavingPlots.empty());
        // Setting up a level is expected to leave a default session naming the same level path.
        const std::optional<FSession> Saved = Run.DefaultSession();
        ASSERT_TRUE(Saved.has_value());
        EXPECT_EQ(Saved->LevelPath, LevelTest::LevelPath(Index));
        const int32_t StartTime = State.World->Time;
        const FVector2 Start = Run.Motion().Position;
        State.Actions.bForward = true;
        // The test expects Run.Frames to use 16 ms per frame: 60 frames move the world clock by
        // 960 ms, and the last sub-step is a whole 16 ms.
        Run.Frames(60);
        EXPECT_EQ(State.World->Time, StartTime + 60 * 16);
        EXPECT_NE(Run.Motion().Position, Start);
        EXPECT_EQ(State.LastSubStepMs, 16u);
    }
}

TEST(LevelRun, FramesAreCutIntoSubSteps)
{
    FLevelRun Run(FLevelRun::Level(0));
    ASSERT_TRUE(Run.State);
    FLevelState& State = *Run.State;
    const int32_t Start = State.World->Time;
    // A 35 ms step is expected to give three sub-steps whose last is 3 ms, which fits two 16 ms
    // sub-steps plus a 3 ms remainder.
    StepLevel(State, 35);
    EXPECT_EQ(State.SubStepCount, 3u);
    EXPECT_EQ(State.LastSubStepMs, 3u);
    EXPECT_EQ(State.World->Time, Start + 35);

    // Pause, briefing and the entry fade stop time; the last length stays.
    const auto Stopped = [&](auto Change)
    {
        Change(true);
        StepLevel(State, 40);
        const bool bStill = State.SubStepCount == 0 && State.World->Time == Start + 35 && State.LastSubStepMs == 3;
        Change(false);
        return bStill;
    };
    EXPECT_TRUE(Stopped([&](bool bOn) { State.bPaused = bOn; }));
    EXPECT_TRUE(Stopped([&](bool bOn) { State.Briefing = bOn ? "Go" : ""; }));
    // Here an entry fade step of 0 is the stopping value and 5 the running one.
    EXPECT_TRUE(Stopped([&](bool bOn) { State.EntryFadeStep = bOn ? 0 : 5; }));
    EXPECT_TRUE(Stopped([&](bool bOn) { State.bExitFade = bOn; }));
}

TEST(LevelRun, TwoRunsWithTheSameInputAgree)
{
    auto Play = []
    {
        // Each call builds a fresh run of level 4, so the two results can only match if stepping
        // depends on nothing but the input.
        FLevelRun Run(FLevelRun::Level(4));
        FLevelState& State = *Run.State;
        for (uint32_t Frame = 0; Frame < 300; ++Frame)
        {
            // Scripted input: forward on 30 of every 50 frames, left on frames 51 to 69 of every
            // 70, fire on 5 of every 20.
            State.Actions.bForward = Frame % 50 < 30;
            State.Actions.bLeft = Frame % 70 > 50;
            State.Actions.bFire = Frame % 20 < 5;
            // Frame lengths cycle from 17 to 21 ms, so most frames leave a remainder after whole
            // sub-steps.
            StepLevel(State, 17 + Frame % 5);
        }
        const FPlayerState& Player = Run.Local().State;
        // Floats are compared exactly, so even tiny drift between the two plays fails the test.
        return std::make_tuple(Run.Motion().Position.X, Run.Motion().Position.Y, Run.Motion().Direction,
                               State.World->Time, Player.Energy, Player.Shield, Player.Cash, State.Objects.size(),
                               State.World->Ammo.size());
    };
    EXPECT_EQ(Play(), Play());
}

TEST(LevelRun, RelativeSteeringDrivesAndTurnsTheCraft)
{
    FLevelRun Run(FLevelRun::Level(1));
    FLevelState& State = *Run.State;
    const int32_t Facing = Run.Motion().Direction;
    State.Actions.bLeft = true;
    Run.Frames(40);
    EXPECT_NE(Run.Motion().Direction, Facing);
    State.Actions.bLeft = false;

    // After turning, forward thrust alone must carry the craft more than 10 units in 40 frames.
    const FVector2 Before = Run.Motion().Position;
    State.Actions.bForward = true;
    Run.Frames(40);
    const FVector2 After = Run.Motion().Position;
    EXPECT_GT(std::hypot(After.X - Before.X, After.Y - Before.Y), 10.0f);

    // A blocked craft (briefing on screen) neither steers nor fires.
    State.Actions.bFire = true;
    // The entry fade is set to its finished value so that only the briefing blocks the craft.
    State.Briefing = "Mission";
    State.EntryFadeStep = 5;
    const FVector2 Held = Run.Motion().Position;
    Run.Frames(5);
    EXPECT_EQ(Run.Motion().Position, Held);
    // Fire is held as an action, yet the player's fire-held flag must stay false while blocked.
    EXPECT_FALSE(Run.Local().bFireHeld);
}

TEST(LevelRun, FiringSpendsAmmunitionAndCheatsKeepItFull)
{
    FLevelRun Run(FLevelRun::Level(2));
    FLevelState& State = *Run.State;
    // A known stock of the craft's shells.
    Run.Local().State.Ammo = {{"shell", 40.0f, 500.0f}};
    // Returns the ammunition entry of the current weapon slot, or null; the test looks it up again
    // after stepping instead of keeping this pointer.
    FAmmoEntry* Ammo = State.World->CurrentSlotAmmo(Run.Local().State);
    ASSERT_NE(Ammo, nullptr);
    const float Full = Ammo->Count;
    State.Actions.bFire = true;
    Run.Frames(60);
    EXPECT_TRUE(Run.Local().bFireHeld);
    EXPECT_LT(State.World->CurrentSlotAmmo(Run.Local().State)->Count, Full);

    // Starting at 1 energy checks that god mode refills energy and shield to their maxima, while
    // infinite ammo keeps the slot's count at its max.
    State.Cheats.bInfiniteAmmo = true;
    State.Cheats.bGodMode = true;
    Run.Local().State.Energy = 1.0f;
    Run.Frames(30);
    const FPlayerState& Player = Run.Local().State;
    EXPECT_EQ(State.World->CurrentSlotAmmo(Run.Local().State)->Count,
              State.World->CurrentSlotAmmo(Run.Local().State)->Max);
    EXPECT_EQ(Player.Energy, Player.EnergyMax);
    EXPECT_EQ(Player.Shield, Player.ShieldMax);
}

TEST(LevelRun, AllWeaponsFillsEveryAmmunitionAtTheStart)
{
    FLevelRun First(FLevelRun::Level(3));
    // The entries are count then max: a low shell count and an empty mine stock show whether the
    // next level refills them.
    First.Local().State.Ammo = {{"shell", 3.0f, 500.0f}, {"mine", 0.0f, 20.0f}};
    const FCarriedPlayer Carried = MakeCarriedPlayer(First.Local(), First.Motion(), First.Local().State,
                                                     First.State->World->Time, First.State->Players);
    // The same carried player enters level 4 with and without the all-weapons cheat: with it each
    // count is raised to its max, without it the carried counts stay.
    for (const bool bCheat : {false, true})
    {
        FLevelSetUpInput Input = FLevelRun::Level(4);
        // Input keeps only a pointer, so Carried must outlive every run built in the loop.
        Input.Carried = &Carried;
        Input.Cheats.bAllWeapons = bCheat;
        FLevelRun Run(std::move(Input));
        const std::vector<FAmmoEntry>& Ammo = Run.Local().State.Ammo;
        ASSERT_EQ(Ammo.size(), 2u);
        EXPECT_EQ(Ammo[0].Count, bCheat ? 500.0f : 3.0f);
        EXPECT_EQ(Ammo[1].Count, bCheat ? 20.0f : 0.0f);
    }
}

TEST(LevelRun, TheCraftTakesTheKeyAndOpensTheGate)
{
    FLevelRun Run(FLevelRun::Level(0));
    const std::optional<size_t> Key = Run.FindPlaced("key-1");
    const std::optional<size_t> Gate = Run.FindPlaced("gate");
    ASSERT_TRUE(Key && Gate);
    FLevelState& State = *Run.State;
    const FPlacedObject& KeyPlaced = State.Level.PlacedObjects[*Key];
    // Three frames standing on the key are expected to pick it up, giving inventory id 1 and one
    // counted pickup.
    Run.PlaceCraft({KeyPlaced.X, KeyPlaced.Y});
    Run.Frames(3);
    ASSERT_FALSE(Run.Local().State.Inventory.empty());
    EXPECT_EQ(Run.Local().State.Inventory.front().Id, 1);
    EXPECT_EQ(Run.Local().Pickups, 1u);

    const FPlacedObject& GatePlaced = State.Level.PlacedObjects[*Gate];
    // The craft waits 40 units below the gate for 120 frames; the lift entry whose PlacedIndex
    // matches the gate must then have its Open flag set.
    Run.PlaceCraft({GatePlaced.X, GatePlaced.Y + 40.0f});
    Run.Frames(120);
    const auto Lift = std::ranges::find(State.Lifts, *Gate, &FLiftGate::PlacedIndex);
    ASSERT_NE(Lift, State.Lifts.end());
    EXPECT_TRUE(Lift->Flags & FLiftGate::Open);
}

// The plot times the stay by the game clock, not by the level's frame times:
// frames spent while the clock stands save nothing, the clock's time does.
TEST(LevelRun, StandingOnASavingPlotMakesASession)
{
    int64_t ClockNs = 0;
    // While Clock lives the steady clock reads ClockNs, which stays 0 during the first 437 frames.
    const FScopedSteadyClock Clock([&ClockNs] { return ClockNs; });
    FLevelRun Run(FLevelRun::Level(5));
    FLevelState& State = *Run.State;
    ASSERT_FALSE(State.SavingPlots.empty());
    const FPlacedObject& Zone = State.Level.PlacedObjects[State.SavingPlots.front().ZoneIndex];
    Run.Local().State.Cash = 1000.0f;
    Run.PlaceCraft({Zone.X + 2.0f, Zone.Y + 2.0f});
    // 7000 / 16 is 437 frames, about 6992 ms of level time with the clock stopped; no session may
    // be pending afterwards.
    Run.Frames(7000 / 16);
    EXPECT_FALSE(State.PendingSession.has_value());
    // Now the clock gains 16,000,000 ns (16 ms) per frame, and stepping stops as soon as a session
    // is pending, within at most 437 frames.
    for (uint32_t Frame = 0; Frame < 7000 / 16 && !State.PendingSession; ++Frame)
    {
        ClockNs += 16'000'000;
        StepLevel(State, 16);
    }
    ASSERT_TRUE(State.PendingSession.has_value());
    EXPECT_EQ(State.PendingSession->Session.LevelPath, LevelTest::LevelPath(5));
    // The session records 950 of the 1000 cash, so the save costs 50, and the respawn point moves
    // to where the craft stands.
    EXPECT_EQ(State.PendingSession->Session.Cash, 950);
    EXPECT_EQ(State.RespawnPoint, Run.Motion().Position);

    // Written into a numbered slot, the save restarts the level where the
    // craft stood, with its money, and the plot does not save again at once.
    ASSERT_TRUE(WriteSessionOrWarn(State, *State.PendingSession, false));
    // Exactly one session may be found in the player folder after the write.
    const std::vector<FSession> Sessions = LoadSessions(Run.Settings.PlayerFolder);
    ASSERT_EQ(Sessions.size(), 1u);
    EXPECT_EQ(Sessions[0].Cash, 950);
    FLevelSetUpInput Again = FLevelRun::Level(5);
    // The restart reads the saved session and the first run's settings, so it uses the same player
    // folder.
    Again.Saved = &Sessions[0];
    Again.UserSettings = &Run.Settings;
    FLevelRun Restarted(std::move(Again));
    ASSERT_TRUE(Restarted.State);
    EXPECT_EQ(Restarted.Local().State.Cash, 950.0f);
    EXPECT_NEAR(Restarted.Motion().Position.X, Run.Motion().Position.X, 0.01f);
    EXPECT_NEAR(Restarted.Motion().Position.Y, Run.Motion().Position.Y, 0.01f);
    // The restart is expected to have its saving flag done, so the plot it starts on does not save
    // again at once, and no current session.
    EXPECT_TRUE(Restarted.State->Saving.bDone);
    EXPECT_FALSE(Restarted.State->CurrentSession.has_value());
}

TEST(LevelRun, TheLiftCarriesTheCraftIntoTheNextLevel)
{
    FLevelRun Run(FLevelRun::Level(0));
    FLevelState& State = *Run.State;
    const std::optional<size_t> LiftIndex = Run.FindPlaced("lift");
    ASSERT_TRUE(LiftIndex);
    const FPlacedObject& LiftPlaced = State.Level.PlacedObjects[*LiftIndex];
    Run.Local().State.Cash = 777.0f;
    Run.Local().State.Ammo = {{"shell", 3.0f, 500.0f}};
    Run.PlaceCraft({LiftPlaced.X, LiftPlaced.Y});
    // One frame at a time, up to 400, until the lift requests a level change.
    for (int Frame = 0; Frame < 400 && !State.PendingNextLevel; ++Frame)
    {
        Run.Frames(1);
    }
    ASSERT_TRUE(State.PendingNextLevel.has_value());
    EXPECT_EQ(*State.PendingNextLevel, LevelTest::LevelPath(1));

    // The weapon set comes along when the next level's slot table matches.
    FWeaponSet& Weapons = Run.Local().State.Weapons;
    ASSERT_FALSE(Weapons.Slots.empty());
    // Marker values that must reappear in the next level if the weapon set is carried over.
    Weapons.Slots.front().LastShotTime = 1234;
    Weapons.Current.bAlternate = true;
    const FCarriedPlayer Carried =
        MakeCarriedPlayer(Run.Local(), Run.Motion(), Run.Local().State, State.World->Time, State.Players);
    FLevelSetUpInput Next = FLevelRun::Level(1);
    Next.Carried = &Carried;
    FLevelRun NextRun(std::move(Next));
    ASSERT_TRUE(NextRun.State);
    const FPlayerState& Player = NextRun.Local().State;
    EXPECT_EQ(Player.Cash, Run.Local().State.Cash);
    EXPECT_EQ(Player.Energy, Run.Local().State.Energy);
    EXPECT_EQ(Player.Ammo.front().Count, 3.0f);
    // World time carries into the next level, while the entry fade restarts at step 0.
    EXPECT_EQ(NextRun.State->World->Time, State.World->Time);
    EXPECT_EQ(NextRun.State->EntryFadeStep, 0);
    EXPECT_EQ(Player.Weapons.Slots.front().LastShotTime, 1234);
    EXPECT_TRUE(Player.Weapons.Current.bAlternate);
    EXPECT_EQ(Player.Weapons.Slot, Weapons.Slot);
    // The craft stands where the new level puts it, at rest.
    const FPlacedObject& Start = NextRun.Local().PlacedObject();
    // Position comes from the new level's start object, not from where the craft stood, and
    // inertia is zeroed.
    EXPECT_EQ(NextRun.Motion().Position, (FVector2{Start.X, Start.Y}));
    EXPECT_EQ(NextRun.Motion().Inertia, FVector2{});
}

TEST(LevelRun, AFailedLevelStartSaveDoesNotBecomeCurrent)
{
    // The second argument is false here and true below; with false the test expects no default
    // session on disk and no current session.
    FLevelRun Failed(FLevelRun::Level(0), false);
    ASSERT_TRUE(Failed.State);
    EXPECT_FALSE(Failed.DefaultSession().has_value());
    EXPECT_FALSE(Failed.State->CurrentSession.has_value());

    FLevelRun Written(FLevelRun::Level(0), true);
    ASSERT_TRUE(Written.State->CurrentSession.has_value());
    // With true, the current session must live in the fixture's default slot folder.
    EXPECT_EQ(Written.State->CurrentSession->Folder, Written.DefaultSlot());
    EXPECT_TRUE(Written.DefaultSession().has_value());
}

TEST(LevelRun, NonFiniteStartPositionsAreIgnored)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Inf = std::numeric_limits<float>::infinity();
    FLevelRun Plain(FLevelRun::Level(0));
    const FVector2 Home = Plain.Motion().Position;
    // Each position has a NaN or infinite coordinate and must fall back to the level's own start;
    // the finite position after the loop is used as given.
    for (const FVector2 Bad : {FVector2{NaN, 100.0f}, FVector2{100.0f, Inf}, FVector2{-Inf, NaN}})
    {
        FLevelSetUpInput Input = FLevelRun::Level(0);
        Input.StartPosition = Bad;
        FLevelRun Run(std::move(Input));
        EXPECT_EQ(Run.Motion().Position, Home);
    }
    FLevelSetUpInput Input = FLevelRun::Level(0);
    Input.StartPosition = FVector2{Home.X + 64.0f, Home.Y};
    FLevelRun Moved(std::move(Input));
    EXPECT_EQ(Moved.Motion().Position, (FVector2{Home.X + 64.0f, Home.Y}));
}

TEST(LevelRun, WithoutACraftTheArrowsMoveAFreeCamera)
{
    FLevelRun Run(FLevelRun::Level(0));
    FLevelState& State = *Run.State;
    // Without motion there is no craft, and the arrow flags pan the camera instead.
    Run.Local().Motion.reset();
    State.CameraX = 0.0;
    State.CameraY = 0.0;
    State.bCameraRight = true;
    State.bCameraUp = true;
    const int32_t Time = State.World->Time;
    // One second moves the camera 600 units right and 600 up (negative Y), while the world clock
    // stays still.
    StepLevel(State, 1000);
    EXPECT_NEAR(State.CameraX, 600.0, 1e-9);
    EXPECT_NEAR(State.CameraY, -600.0, 1e-9);
    EXPECT_EQ(State.World->Time, Time);
}

TEST(LevelRun, TheCoopDummyFollowsThePlayer)
{
    FLevelSetUpInput Input = FLevelRun::Level(0);
    Input.Cheats.bCoopDummy = true;
    FLevelRun Run(std::move(Input));
    FLevelState& State = *Run.State;
    ASSERT_EQ(State.Players.size(), 2u);
    // The dummy must be a second local (not remote) player numbered 4, placed 64 units right of
    // the local start and active after 20 frames.
    const FLevelPlayer& Dummy = State.Players[1];
    EXPECT_EQ(Dummy.PlayerNumber, 4);
    EXPECT_EQ(Dummy.Name, "Dummy");
    EXPECT_FALSE(Dummy.bRemote);
    EXPECT_EQ(Dummy.Motion->Position.X, Run.Local().PlacedObject().X + 64.0f);
    Run.Frames(20);
    EXPECT_TRUE(State.Players[1].IsActive());
}

// A partner's craft moves as its class says, even while the local craft is
// slowed by its speed toggle; without a world there is no partner.
TEST(LevelRun, ASpawnedCraftTakesItsClassMotionAndNeedsAWorld)
{
    FLevelRun Run(FLevelRun::Level(0));
    FLevelState& State = *Run.State;
    // The class values are copied before the local craft is slowed to a third of its top speed
    // with doubled turn timeout, so the partner can be compared with the unmodified class.
    const FMotionProperties Class = *Run.Local().MotionProperties;
    Run.Local().MotionProperties->SpeedMax *= 0.33333334f;
    Run.Local().MotionProperties->TurnTimeout *= 2;
    const FVector2 Beside{Run.Motion().Position.X + 64.0f, Run.Motion().Position.Y};
    FLevelPlayer* Partner = SpawnRemotePlayer(State, 1, "Bob", Beside);
    ASSERT_NE(Partner, nullptr);
    EXPECT_EQ(Partner, &State.Players.back());
    ASSERT_TRUE(Partner->IsActive());
    EXPECT_EQ(Partner->MotionProperties->SpeedMax, Class.SpeedMax);
    EXPECT_EQ(Partner->MotionProperties->TurnTimeout, Class.TurnTimeout);
    EXPECT_EQ(Partner->Motion->Position, Beside);
    // The partner's placed object index is expected at the end of the world's new placed objects.
    EXPECT_EQ(State.World->NewPlacedObjects.back(), *Partner->PlacedIndex);

    // With the world gone the spawn must return null and add neither a player nor a placed object;
    // the two players are the local one and the first partner.
    State.World.reset();
    const size_t Placed = State.Level.PlacedObjects.size();
    EXPECT_EQ(SpawnRemotePlayer(State, 2, "Cyd", Beside), nullptr);
    EXPECT_EQ(State.Players.size(), 2u);
    EXPECT_EQ(State.Level.PlacedObjects.size(), Placed);
}

TEST(LevelRun, DestroyedCraftCountsDownAndStopsTheFrame)
{
    FLevelRun Run(FLevelRun::Level(0));
    Run.Local().State.Energy = 0.0f;
    Run.Local().State.Shield = 0.0f;
    // One frame with no energy or shield starts the death countdown, removes the placed craft and
    // disables its motion.
    Run.Frames(1);
    ASSERT_TRUE(Run.Local().DeathCountdown.has_value());
    EXPECT_TRUE(Run.Local().PlacedObject().bRemoved);
    EXPECT_TRUE(Run.Motion().bDisabled);
    // 10000 / 16 + 2 is 627 frames, about 10 s, after which the countdown must have reached zero
    // or below.
    Run.Frames(10000 / 16 + 2);
    EXPECT_LE(*Run.Local().DeathCountdown, 0);
}
