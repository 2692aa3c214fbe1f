/*
 * Advances a running level by one display frame. StepLevel either holds the frame or splits its
 * real time into sub-steps (the recorded lengths during a replay), and StepLevelOnce runs each
 * sub-step in a fixed order: crafts, then objects on the object steps that time warp allows,
 * lifts, the world's weapons, the energy and death rules, births, pickups and saving plots, and
 * finally messages and scene animation. The hooks in State.Hooks let co-op or replay code join at
 * frame start, in each sub-step and at frame end. A level end decided inside a sub-step waits in
 * State.StepEnd and is returned once the frame is done. Throughout, player index 0 is the local
 * craft.
 */
#include "Flow/Level/LevelStep.h"

#include "Flow/Clock/FrameClock.h"
#include "Flow/Level/LevelState.h"
#include "Flow/Level/Sound/LevelSounds.h"
#include "Game/Ai/EnemyAi.h"
#include "Game/Ai/TurretAi.h"
#include "Game/Build/Generator.h"
#include "Game/Combat/Weapons.h"
#include "Game/Mechanisms/Bounce.h"
#include "Game/Motion/MotionCommands.h"
#include "Game/Motion/ObjectMotion.h"
#include "Game/Physics/Motion.h"
#include "Game/Pickups/Surprise.h"
#include "Game/State/ObjectBuild.h"
#include "Game/State/WorldSupport.h"
#include "Game/Step/WorldPass.h"
#include "Render/Renderer.h"
#include "Resources/Text/TextFormat.h"
#include "Services/GameClock.h"
#include "Services/ProcessGlobals.h"
#include "Sound/Positional/SoundSource.h"
#include "Sound/System/SoundSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
// Set when a craft dies and counted down in StepCraft; StepLevelOnce stops stepping the frame once
// the local craft's countdown would reach 0.
constexpr int32_t DeathCountdownMs = 10000;
// Size of the screen capture requested when a saving plot saves; the frame loop writes it with
// PendingSession.
constexpr uint32_t ThumbnailWidth = 224;
constexpr uint32_t ThumbnailHeight = 168;
// Victory lasts 4500 ms, and the gamma flashes repeat only while at least 2500 ms remain, so
// during its first 2000 ms.
constexpr int32_t VictoryTimeMs = 4500;
constexpr int32_t FlashIntervalMs = 250;
constexpr uint8_t WellDoneVoice = 39;
constexpr uint8_t YeepeeVoice = 40;
// Well-done, yeepee, come-on, ariba, laugh-1, the-best, want-more, hey.
constexpr uint8_t FastKillVoices[] = {39, 40, 42, 35, 36, 47, 48, 43};

// Packs the six movement keys for the thrust and command mapping; fire and the other actions are
// read elsewhere.
FSteeringKeys KeysOf(const FSteeringInput& Input)
{
    return {Input.bForward, Input.bBackward, Input.bTurnLeft, Input.bTurnRight, Input.bStrafeLeft, Input.bStrafeRight};
}

// The local craft takes no steering or fire while the briefing text is set, an overlay is open or
// the window lacks focus, as IsSteeringBlocked judges from these three.
bool IsLocalBlocked(const FLevelState& State)
{
    return IsSteeringBlocked(!State.Briefing.empty(), State.bOverlay, State.bFocused);
}

// Without the hook, the local craft's voices are not captured and play directly, while every other
// craft's voices go to its own list, which StepLevel clears at the start of each frame.
std::vector<FVoiceEvent>* VoiceCaptureOf(FLevelState& State, size_t Index)
{
    FLevelPlayer& Player = State.Players[Index];
    if (State.Hooks.VoiceCaptureFor)
    {
        return State.Hooks.VoiceCaptureFor(State, Player);
    }
    return Index == 0 ? nullptr : &Player.VoiceCaptures;
}

// Only reached for crafts that are not remote: any such craft other than the local one follows the
// local craft (null motion when the local craft has none), and a blocked local craft gets an
// all-default input.
FSteeringInput SteeringFor(FLevelState& State, size_t Index)
{
    FLevelPlayer& Player = State.Players[Index];
    if (Index != 0)
    {
        const FLevelPlayer& Local = State.Local();
        return FollowerSteering(Local.Motion ? &*Local.Motion : nullptr, *Player.Motion);
    }
    if (IsLocalBlocked(State))
    {
        return {};
    }
    const FSteeringView View{*Player.Motion, State.Settings.bAbsoluteCommand,
                             State.bDemo,    State.CameraX,
                             State.CameraY,  State.ViewWidth,
                             &State.Level,   State.Terrain ? &*State.Terrain : nullptr,
                             State.Objects};
    return ReadPlayerSteering(State.Steering, State.Actions, View);
}

// One craft's own motion for a sub-step. Messages of crafts other than the local one go to the
// caller's scratch list, which is never shown. A dead craft only counts down and drifts. A downed
// local-side craft coasts with no command, while a downed remote one is not moved here. Remote
// crafts still run their surprises, then stop, because their motion comes from the link.
void StepCraft(FLevelState& State, size_t Index, uint32_t Ms, FMessageList& Scratch)
{
    FLevelPlayer& Player = State.Players[Index];
    FMotionState& Motion = *Player.Motion;
    FMessageList& Messages = Index == 0 ? State.Messages : Scratch;
    if (Player.IsDead())
    {
        *Player.DeathCountdown -= static_cast<int32_t>(Ms);
        StepDownedDrift(Player.Drift, Motion, State.Level, Ms);
        return;
    }
    if (Player.IsDowned())
    {
        if (!Player.bRemote)
        {
            StepMotion(Motion, *Player.MotionProperties, {}, Ms, *State.Terrain, State.Level, State.Objects, nullptr,
                       nullptr);
        }
        return;
    }
    if (State.World)
    {
        const FScopedVoiceCapture Capture(VoiceCaptureOf(State, Index));
        UpdateSurprises(*State.World, State.Level, State.Objects, Motion, Player.ObjectId, *Player.MotionProperties,
                        Player.State, Messages, static_cast<int32_t>(Ms));
    }
    if (Player.bRemote)
    {
        return;
    }
    RegenerateCodes(Player.State, State.Level, Messages, static_cast<int32_t>(Ms));
    const FSteeringInput Input = SteeringFor(State, Index);
    Player.bThrustHeld = IsThrustHeld(KeysOf(Input), Player.State.Surprise, State.bLevelWon);
    FControlCommand Command = MapInputToCommand(KeysOf(Input), Player.State.Surprise, State.bLevelWon);
    // During a replay the local craft first takes the recorded pose, and the recorded input bits
    // then replace the live command and thrust flag.
    if (Index == 0 && State.Recorded)
    {
        if (State.Recorded->Pose)
        {
            ApplyRecordedPose(Motion, *State.Recorded->Pose);
        }
        Command = DecodeCommandFlags(State.Recorded->InputBits);
        Player.bThrustHeld = (State.Recorded->InputBits & RecordedThrustBit) != 0;
    }
    FMotionProperties Props = *Player.MotionProperties;
    // A higher turn factor shortens the turn timeout: a timeout of 100 with a factor of 2 becomes
    // 50.
    Props.TurnTimeout = static_cast<int32_t>(static_cast<float>(Props.TurnTimeout) / Input.TurnFactor);
    if (Input.bSpeedFactorSet)
    {
        Props.SpeedMax *= Input.SpeedFactor;
        Command.Strafe *= Input.SpeedFactor;
    }
    // StepMotion returns the object the craft ran into. The lift-gate check is given the local
    // player's state even when another craft hit the gate, and the local craft's voices are not
    // captured.
    if (FObject* Hit =
            StepMotion(Motion, Props, Command, Ms, *State.Terrain, State.Level, State.Objects, nullptr, nullptr))
    {
        const FScopedVoiceCapture Capture(Index == 0 ? nullptr : VoiceCaptureOf(State, Index));
        TouchLiftGate(State.Lifts, *Hit, Motion, State.Local().State, Messages);
    }
    if (State.World)
    {
        State.World->SpawnFlipperFx(Motion, Player.State.Surprise.CurrentType);
    }
    // Only the local craft moves the sound listener and publishes the world time to the global
    // clock used for the idle voice.
    if (Index == 0)
    {
        const float Altitude = Player.HasPlacedObject() ? Player.PlacedObject().Altitude : 0.0f;
        SetListenerPosition(Motion.Position.X, Motion.Position.Y, Altitude);
        if (State.World)
        {
            gWorldTimeMs = static_cast<uint32_t>(State.World->Time);
            FSoundSystem::PlayIdleVoice(gWorldTimeMs, Player.bFireHeld);
        }
    }
}

// The divider of bonus time warp: objects step on every (reload + 1)th
// sub-step while the crafts step on every one.
bool TakeObjectStep(FLevelState& State)
{
    // A client follows its own craft's warp: the host's snapshots bring the
    // others' objects.
    FLevelPlayer* Divider = &State.Local();
    // The first active craft with a nonzero warp supplies the divider; when none has one, the
    // local craft's counter is used.
    for (FLevelPlayer& Player : State.Players)
    {
        if (!bCoopClient && Player.IsActive() && Player.State.Surprise.TimeWarp != 0)
        {
            Divider = &Player;
            break;
        }
    }
    FSurpriseState& Warp = Divider->State.Surprise;
    const int32_t Count = Warp.TimeWarpCount;
    // The counter falls on every sub-step and objects step only when it was already 0. With
    // TimeWarp 2 and a counter of 0, the objects step and the counter resets to 2; the next two
    // sub-steps skip (2→1, 1→0), and the third steps again, so one sub-step in three. With
    // TimeWarp 0, every sub-step is an object step.
    Warp.TimeWarpCount = Count - 1;
    ++State.SubStepCount;
    if (Count > 0)
    {
        return false;
    }
    Warp.TimeWarpCount = Warp.TimeWarp;
    ++State.ObjectStepCount;
    return true;
}

// Pushes are handed out in order: the Nth push goes to the Nth active craft that has motion
// properties, and any such crafts past the end of the list get none.
void PushCrafts(FLevelState& State, const std::vector<FVector2>& Pushes)
{
    size_t Next = 0;
    for (FLevelPlayer& Player : State.Players)
    {
        if (!Player.IsActive() || !Player.MotionProperties || Next >= Pushes.size())
        {
            continue;
        }
        const FVector2 Push = Pushes[Next++];
        FMotionState& Motion = *Player.Motion;
        Motion.Inertia = {static_cast<float>(static_cast<double>(Motion.Inertia.X) + Push.X),
                          static_cast<float>(static_cast<double>(Motion.Inertia.Y) + Push.Y)};
        // A zero push leaves the inertia flag as it was; only a real push switches inertia on.
        if (Push != FVector2{})
        {
            Motion.bInertiaActive = 1;
        }
    }
}

// The world's final blast starts victory once: timer, flash interval, voice, engine stop and an
// electric sound when gamma effects are on. Because of the else branch, the flash interval first
// counts down on the next sub-step.
void StepVictory(FLevelState& State, uint32_t Ms)
{
    if (State.World->bFinalBlast && !State.bLevelWon)
    {
        State.bLevelWon = true;
        State.VictoryTimerMs = VictoryTimeMs;
        State.FlashIntervalMs = FlashIntervalMs;
        State.bFlash = true;
        PlayOnlyVoice(YeepeeVoice);
        StopEngineChannel();
        if (State.Settings.bGammaFx)
        {
            PlayLevelSound(ELevelSound::Electric);
        }
    }
    else if (State.VictoryTimerMs > 0 && State.Settings.bGammaFx && State.VictoryTimerMs >= 2500)
    {
        State.FlashIntervalMs -= static_cast<int32_t>(Ms);
        if (State.FlashIntervalMs < 1)
        {
            State.FlashIntervalMs = FlashIntervalMs;
            State.bFlash = true;
            PlayLevelSound(ELevelSound::Electric);
        }
    }
    // When the timer runs out, the game is won and "*" becomes the pending level, unless a lift
    // already set one.
    if (State.VictoryTimerMs > 0)
    {
        State.VictoryTimerMs -= static_cast<int32_t>(Ms);
        if (State.VictoryTimerMs <= 0 && !State.PendingNextLevel)
        {
            State.bGameWon = true;
            State.PendingNextLevel = "*";
        }
    }
}

// Each craft's money, energy and shield as they stood before the sub-step's world passes.
struct FFigures
{
    float Money = 0.0f;
    float Energy = 0.0f;
    float Shield = 0.0f;
};

// Compares each craft with its figures from before the world passes. The local craft's changes are
// printed, turned into chromatic aberration, and then cheats apply to them outside demos. After a
// win, no craft can lose energy or shield. A craft with no energy left explodes, its placed object
// is removed, and it starts the death countdown with its motion disabled.
void StepEnergyAndDeaths(FLevelState& State, const std::vector<FFigures>& Before)
{
    for (size_t I = 0; I < State.Players.size(); ++I)
    {
        FLevelPlayer& Player = State.Players[I];
        if (!Player.IsActive())
        {
            continue;
        }
        FPlayerState& Figures = Player.State;
        const FFigures& Then = Before[I];
        if (I == 0 && (Figures.Cash != Then.Money || Figures.Energy != Then.Energy || Figures.Shield != Then.Shield))
        {
            std::printf("Energy %.0f, shield %.0f, money %.0f\n", Figures.Energy, Figures.Shield, Figures.Cash);
            std::fflush(stdout);
        }
        if (State.bLevelWon)
        {
            // The clamp comes after the print, so a hit taken after victory is still logged even
            // though it is undone here.
            Figures.Energy = std::max(Then.Energy, Figures.Energy);
            Figures.Shield = std::max(Then.Shield, Figures.Shield);
        }
        if (I == 0)
        {
            const float Damage = (Then.Energy - Figures.Energy) + (Then.Shield - Figures.Shield);
            if (Damage > 0.0f)
            {
                // Damage is measured against a quarter of the maximum shield. With ShieldMax 200 a
                // 20-point hit gives 20/50 = 0.4, while a 5-point hit gives 0.1, which is raised
                // to the minimum of 0.35. The strongest hit of the frame wins.
                const float Strength = std::clamp(Damage / std::max(Figures.ShieldMax * 0.25f, 1.0f), 0.35f, 1.0f);
                State.AberrationStrength = std::max(State.AberrationStrength, Strength);
            }
            if (!State.bDemo)
            {
                ApplyCheats(State.Cheats, Figures);
            }
        }
        if (Player.IsDead())
        {
            continue;
        }
        if (State.Hooks.DownedRule)
        {
            State.Hooks.DownedRule(State, I);
        }
        // On a co-op client a craft only dies here once the link reports it dead, since the host
        // decides deaths.
        if (Player.IsDowned() || Figures.Energy > 0.0f || (bCoopClient && !Player.bRemoteDead))
        {
            continue;
        }
        FMotionState& Motion = *Player.Motion;
        const float Altitude = Player.HasPlacedObject() ? Player.PlacedObject().Altitude : 0.0f;
        State.World->SpawnPlayerExplosion(Motion.Position.X, Motion.Position.Y, Altitude, Player.ObjectId);
        if (Player.HasPlacedObject())
        {
            Player.PlacedObject().bRemoved = true;
        }
        Player.DeathCountdown = DeathCountdownMs;
        Motion.bDisabled = 1;
        if (I != 0)
        {
            continue;
        }
        PlayLevelSound(ELevelSound::Scream);
        StopEngineChannel();
        if (State.Settings.bGammaFx)
        {
            Figures.Surprise.Tint = {80, 0, 0};
        }
    }
}

// Adds each active craft's pending push to its inertia, then settles kill streaks. While a streak
// timer exceeds the sub-step, it only counts down. A craft with no energy keeps its timer and
// count. Otherwise a streak of two or more kills pays count × 5000, so 3 kills pay 15000.
void StepFastKills(FLevelState& State, uint32_t Ms)
{
    for (size_t I = 0; I < State.Players.size(); ++I)
    {
        FLevelPlayer& Player = State.Players[I];
        if (!Player.IsActive())
        {
            continue;
        }
        FMotionState& Motion = *Player.Motion;
        FPlayerState& Figures = Player.State;
        Motion.Inertia = {static_cast<float>(static_cast<double>(Motion.Inertia.X) + Figures.Push.X),
                          static_cast<float>(static_cast<double>(Motion.Inertia.Y) + Figures.Push.Y)};
        Figures.Push = {};
        FWeaponSet& Streak = Figures.Weapons;
        if (Streak.StreakTimer > static_cast<int32_t>(Ms))
        {
            Streak.StreakTimer -= static_cast<int32_t>(Ms);
            continue;
        }
        if (Figures.Energy <= 0.0f)
        {
            continue;
        }
        Streak.StreakTimer = 0;
        if (Streak.StreakCount > 1)
        {
            const int32_t Bonus = Streak.StreakCount * 5000;
            // The bonus is credited to the local player's figures whatever craft made the streak;
            // only the local craft's streak shows a message and a voice.
            FPlayerState& Payee = State.Local().State;
            Payee.Cash += static_cast<float>(Bonus);
            Payee.MoneyEarned += static_cast<float>(Bonus);
            if (I == 0)
            {
                FMessage Message;
                Message.Text =
                    FormatText("Well done %s !!!\nFast Kill Bonus +%d $", {State.Settings.SessionName, Bonus});
                Message.X = 100;
                Message.Y = 138;
                Message.LifeMs = 8000;
                Message.bTypewriter = true;
                Message.Font = 5;
                Message.Colour = {255, 0xFF2010, 0};
                Message.BlinkPeriodMs = 10;
                Message.bFade = true;
                State.Messages.Add(std::move(Message), EMessageAddMode::MessageAddAlways);
                const uint32_t Time = static_cast<uint32_t>(State.World->Time);
                // The world time modulo 8 picks one of the eight voices in the table.
                PlayLevelVoice(FastKillVoices[Time % 8], 500, 1000, 5000, false);
            }
        }
        Streak.StreakCount = 0;
    }
}

void StepFiring(FLevelState& State, const std::vector<FPlayerView>&)
{
    for (size_t I = 0; I < State.Players.size(); ++I)
    {
        FLevelPlayer& Player = State.Players[I];
        if (!Player.IsActive())
        {
            continue;
        }
        // Remote crafts fire as the link says, and a blocked local craft never fires. Any other
        // non-local craft is left not firing.
        bool bHeld = false;
        if (Player.IsDowned())
        {
            bHeld = false;
        }
        else if (Player.bRemote)
        {
            bHeld = Player.bRemoteFire;
        }
        else if (I == 0 && State.Recorded)
        {
            bHeld = !IsLocalBlocked(State) && (State.Recorded->InputBits & RecordedFireBit) != 0;
        }
        else if (I == 0)
        {
            bHeld = !IsLocalBlocked(State) && (State.Actions.bFire || State.Actions.bGamepadFire);
        }
        // The held flag is stored even for dead or downed crafts, because StepCraft's idle voice
        // reads it.
        Player.bFireHeld = bHeld;
        if (Player.IsDead() || Player.IsDowned() || !Player.HasPlacedObject())
        {
            continue;
        }
        // A blocked motor or a won level lets the trigger stay held without firing.
        const bool bFires = bHeld && !Player.State.Surprise.bBlockedMotor && !State.bLevelWon;
        FMessageList Scratch;
        UseWeapon(*State.World, bFires, *Player.Motion, Player.PlacedObject(), Player.ObjectId, Player.SpriteSize,
                  Player.State, I == 0 ? State.Messages : Scratch, !Player.bRemote);
    }
}

// Brings placed objects created by the world this sub-step into the level: their items, sprites,
// leg animations, enemy strength and scene animators.
void TakeBirths(FLevelState& State, FRenderer* Renderer, const FResourceArchive* Archive)
{
    FWorld& World = *State.World;
    if (World.NewPlacedObjects.empty())
    {
        return;
    }
    // The leg list is resized first so it can be indexed by any new placed index.
    State.Legs.resize(State.Level.PlacedObjects.size());
    for (const uint64_t Born : World.NewPlacedObjects)
    {
        if (std::optional<FItem> Item = ParseItem(State.Level, Born))
        {
            State.Items.push_back(std::move(*Item));
        }
        if (Renderer && Archive)
        {
            // A sprite that fails to load is reported on the error stream, and the object is still
            // born without it.
            if (auto Added = AddObjectSprites(State.Scene, *Archive, *Renderer, State.Level, Born); !Added)
            {
                std::fprintf(stderr, "%s\n", Added.error().c_str());
            }
        }
        if (FObject* Object = FindObjectByPlacedIndex(State.Objects, Born))
        {
            const std::string& Kind = State.Level.PlacedObjects[Born].SubType;
            if (Kind == "walker" || Kind == "spider")
            {
                State.Legs[Born] = StartLegAnimations(*Object, State.Level.PlacedObjects, State.Scene);
            }
            // New enemies get the same strength scaling as the level's first ones, so energy,
            // shield and maximum shield are multiplied alike.
            if (State.StrengthFactor != 1.0f && Object->IsEnemy())
            {
                Object->Energy *= State.StrengthFactor;
                Object->Shield *= State.StrengthFactor;
                Object->ShieldMax *= State.StrengthFactor;
            }
        }
        for (const FSceneSprite& Sprite : State.Scene.Sprites)
        {
            if (Sprite.PlacedIndex == Born)
            {
                if (auto Animator = MakeSceneAnimator(Sprite, State.Scene, State.Level, State.Legs))
                {
                    State.Animators.push_back(std::move(*Animator));
                }
            }
        }
    }
    // Cleared so the next sub-step handles only objects born after this one.
    World.NewPlacedObjects.clear();
}

void StepPickups(FLevelState& State)
{
    // The number of active crafts is passed on to every pickup.
    const uint64_t ActiveCount = static_cast<uint64_t>(
        std::ranges::count_if(State.Players, [](const FLevelPlayer& Player) { return Player.IsActive(); }));
    for (size_t I = 0; I < State.Players.size(); ++I)
    {
        FLevelPlayer& Player = State.Players[I];
        if (!Player.IsActive() || !Player.MotionProperties || Player.IsDead() || Player.IsDowned())
        {
            continue;
        }
        const FScopedVoiceCapture Capture(VoiceCaptureOf(State, I));
        const uint32_t Taken = static_cast<uint32_t>(
            CollectPickups(*Player.Motion, *Player.MotionProperties, Player.State, State.Items, State.Level,
                           I == 0 ? State.Messages : Player.Messages, State.World ? &*State.World : nullptr,
                           Player.ObjectId, ActiveCount, I == 0 ? nullptr : &State.Local().State));
        Player.Pickups += Taken;
        if (I == 0 && Taken != 0)
        {
            PlayLevelSound(ELevelSound::PickupHeavy);
        }
    }
}

// Only the local craft can use a saving plot. When a save happens, placed positions are synced
// before the snapshot so that the saved session holds where everything stands now, and the respawn
// point moves to the craft.
void StepSavingPlots(FLevelState& State)
{
    FLevelPlayer& Local = State.Local();
    if (!Local.IsActive() || !Local.MotionProperties)
    {
        return;
    }
    const float MoneyBefore = Local.State.Cash;
    if (!UpdateSavingPlots(State.Saving, State.SavingPlots, State.Level, *Local.Motion, Local.MotionProperties->Radius,
                           Local.State, State.Messages, static_cast<int32_t>(static_cast<uint32_t>(GameClockMs())),
                           State.Settings.SessionName))
    {
        return;
    }
    if (Local.State.Cash != MoneyBefore)
    {
        PlayLevelSound(ELevelSound::Money);
    }
    SyncPlacedPositions(State);
    State.PendingSession = SnapshotSession(State);
    State.RespawnPoint = Local.Motion->Position;
    if (State.Renderer)
    {
        State.Renderer->RequestScreenCapture(ThumbnailWidth, ThumbnailHeight);
    }
}

// The lift a player is ready to ride takes a lone craft at once; with
// partners the co-op wait decides.
void StepLifts(FLevelState& State, uint32_t Ms, const std::vector<FPlayerView>& Refs)
{
    FLiftGate* Lift =
        UpdateLiftsAndGates(State.Lifts, State.Level, State.Objects, Refs, static_cast<int32_t>(Ms), State.Messages);
    const size_t Active = static_cast<size_t>(
        std::ranges::count_if(State.Players, [](const FLevelPlayer& Player) { return Player.IsActive(); }));
    if (Active > 1 && State.Hooks.LiftWait)
    {
        State.Hooks.LiftWait(State, Lift);
        return;
    }
    // A lone craft rides only while no next level is pending, it is alive and this is not a co-op
    // client. With several active crafts and no hook, nobody rides.
    if (Lift && !State.PendingNextLevel && !State.Local().IsDead() && !bCoopClient && Active <= 1)
    {
        RideLift(State, *Lift);
    }
}

// A replayed sub-step's presses, in the order the keys act: the panel, the
// map, the next weapon, then the lowest numbered weapon.
void ApplyRecordedPresses(FLevelState& State, uint32_t Bits)
{
    // Panel and map presses reach the HUD only when the frame loop has linked it.
    if ((Bits & DemoInput::CyclePanels) && State.Hud.CyclePanels)
    {
        State.Hud.CyclePanels(State);
    }
    if ((Bits & DemoInput::Map) && State.Hud.ToggleMap)
    {
        State.Hud.ToggleMap(State);
    }
    // Callers run this only while the world exists, since it is dereferenced without a check.
    FWorld& World = *State.World;
    FPlayerState& Player = State.Local().State;
    if (Bits & DemoInput::NextWeapon)
    {
        SelectWeapon(World, World.NextWeapon(Player), Player, State.Messages);
    }
    // A recorded slot equal to the current weapon is not selected again.
    if (const std::optional<uint32_t> Slot = DemoWeaponSlot(Bits); Slot && *Slot != Player.Weapons.Slot)
    {
        SelectWeapon(World, *Slot, Player, State.Messages);
    }
}

// The free camera moves 600 pixels per second: a 16-ms sub-step moves it 9.6. Opposite arrows
// cancel out.
void MoveFreeCamera(FLevelState& State, uint32_t Ms)
{
    const double Step = Ms * 600.0 / 1000.0;
    State.CameraX += (int{State.bCameraRight} - int{State.bCameraLeft}) * Step;
    State.CameraY += (int{State.bCameraDown} - int{State.bCameraUp}) * Step;
}
} // namespace

// Copies the live positions and directions of mobile objects and active crafts back into the
// level's placed-object records, for example before a session snapshot. Objects with no valid
// placed index are skipped.
void SyncPlacedPositions(FLevelState& State)
{
    for (const FObject& Object : State.Objects)
    {
        if (Object.PlacedIndex < State.Level.PlacedObjects.size() && Object.Mobile)
        {
            FPlacedObject& Placed = State.Level.PlacedObjects[Object.PlacedIndex];
            Placed.X = Object.Motion.Position.X;
            Placed.Y = Object.Motion.Position.Y;
            Placed.Dir = Object.Motion.Direction;
        }
    }
    for (FLevelPlayer& Player : State.Players)
    {
        if (Player.IsActive() && Player.HasPlacedObject())
        {
            Player.PlacedObject().X = Player.Motion->Position.X;
            Player.PlacedObject().Y = Player.Motion->Position.Y;
            Player.PlacedObject().Dir = Player.Motion->Direction;
        }
    }
}

void RideLift(FLevelState& State, FLiftGate& Lift)
{
    // A negative reward on the lift's object is a fee taken from the local player's cash; a
    // positive one is ignored here.
    if (FObject* Object = FindObjectByPlacedIndex(State.Objects, Lift.PlacedIndex); Object && Object->Reward < 0.0f)
    {
        State.Local().State.Cash += Object->Reward;
    }
    --Lift.UsageCount;
    // A lift file starting with '*' becomes the pending level unchanged; any other lift names a
    // file in the current level's zone.
    State.PendingNextLevel = (!Lift.ThreeDoFile.empty() && Lift.ThreeDoFile.front() == '*')
                                 ? Lift.ThreeDoFile
                                 : MakeZoneFilePath(State.LevelPath, Lift);
    PlayOnlyVoice(WellDoneVoice);
}

// Runs one sub-step of Ms milliseconds. It returns false to stop the frame's stepping: at the end
// of a replay (setting StepEnd) or when the local death countdown runs out.
bool StepLevelOnce(FLevelState& State, uint32_t Ms)
{
    FLevelPlayer& Local = State.Local();
    // Cleared on every sub-step, so recorded input never carries over into live sub-steps.
    State.Recorded.reset();
    if (State.bDemo && State.Hooks.RecordedSubStep && State.World && Local.Motion)
    {
        State.Recorded = State.Hooks.RecordedSubStep(State);
        // Recorded presses act before any motion, as the keys would have before the sub-step.
        ApplyRecordedPresses(State, State.Recorded->InputBits);
        if (State.Recorded->bEnd)
        {
            State.StepEnd = FLevelEnd{ELevelEndKind::EndGame, {}};
            return false;
        }
    }
    // With no local craft, the level only moves the free camera; nothing else is simulated.
    if (!Local.Motion)
    {
        MoveFreeCamera(State, Ms);
        return true;
    }
    for (FLevelPlayer& Player : State.Players)
    {
        // Targeting flags are cleared at the start of each sub-step.
        Player.State.Weapons.bTargeted = false;
    }
    FMessageList Scratch;
    // The last countdown tick is spent here instead of in StepCraft, and stepping stops. Because
    // the countdown stays at or below 0, every later sub-step also returns at once.
    if (Local.DeathCountdown && *Local.DeathCountdown - static_cast<int32_t>(Ms) <= 0)
    {
        *Local.DeathCountdown -= static_cast<int32_t>(Ms);
        return false;
    }
    // Crafts move before the objects, so the player views built next see this sub-step's
    // positions.
    for (size_t I = 0; I < State.Players.size(); ++I)
    {
        if (State.Players[I].IsActive() && State.Players[I].MotionProperties)
        {
            StepCraft(State, I, Ms, Scratch);
        }
    }
    const std::vector<FPlayerView> Refs =
        BuildPlayerRefs(State.Players, State.Settings.SessionName, State.Coop.bClient);
    const bool bObjectStep = TakeObjectStep(State);
    const FTerrainCollision& Terrain = *State.Terrain;
    if (bObjectStep)
    {
        PushCrafts(State, MoveObjects(State.Objects, Ms, Terrain, State.Level, Refs));
    }
    for (size_t I = 0; I < State.Players.size(); ++I)
    {
        FLevelPlayer& Player = State.Players[I];
        if (Player.IsActive() && !Player.IsDead() && !Player.IsDowned())
        {
            // Only the local craft's shield regeneration sees the objects, and only on object
            // steps.
            RegenerateShields(I == 0 && bObjectStep ? std::span<FObject>(State.Objects) : std::span<FObject>(),
                              State.Level, Player.State);
        }
    }
    FWorld* World = State.World ? &*State.World : nullptr;
    const int32_t Elapsed = static_cast<int32_t>(Ms);
    if (bObjectStep && !State.bLevelWon)
    {
        UpdateMobileEnemies(World, State.Objects, Elapsed, Terrain, State.Level, Refs);
    }
    if (bObjectStep)
    {
        StepLifts(State, Ms, Refs);
    }
    if (World)
    {
        // Figures are taken before the world's passes, so StepEnergyAndDeaths sees only this
        // sub-step's damage.
        std::vector<FFigures> Before;
        for (const FLevelPlayer& Player : State.Players)
        {
            Before.push_back({Player.State.Cash, Player.State.Energy, Player.State.Shield});
        }
        World->Time += Elapsed;
        // After a win, generators, turrets and mobile enemies stop, while ammunition and effects
        // still finish.
        if (bObjectStep && !State.bLevelWon)
        {
            UpdateGenerators(*World, State.Level, State.Objects, Refs, Elapsed);
        }
        StepFiring(State, Refs);
        if (bObjectStep)
        {
            if (!State.bLevelWon)
            {
                UpdateTurrets(*World, Elapsed, Terrain, State.Level, State.Objects, Refs);
            }
            UpdateAmmoFxAndDeaths(*World, Ms, Terrain, State.Level, State.Objects, Refs, State.Messages);
        }
        StepFastKills(State, Ms);
        StepVictory(State, Ms);
        StepEnergyAndDeaths(State, Before);
        if (State.Hooks.ReviveAndRespawn)
        {
            State.Hooks.ReviveAndRespawn(State, Ms);
        }
        // Births come last, so objects created by any of the passes above join before the next
        // sub-step.
        TakeBirths(State, State.Renderer, State.Archive);
    }
    // A co-op client neither collects pickups nor saves; those come from the host.
    if (!bCoopClient)
    {
        StepPickups(State);
        StepSavingPlots(State);
    }
    // Messages, the visible tile window and the scene animations use the camera floored to whole
    // pixels.
    State.Messages.Update(Ms, static_cast<int32_t>(std::floor(State.CameraX)),
                          static_cast<int32_t>(std::floor(State.CameraY)));
    const FTileWindow Window = GetVisibleTileWindow(static_cast<int32_t>(std::floor(State.CameraX)),
                                                    static_cast<int32_t>(std::floor(State.CameraY)),
                                                    static_cast<int32_t>(State.ViewWidth), State.Level);
    if (World)
    {
        UpdateBounce(*World, State.Level, State.Objects, Elapsed,
                     FTileRect{Window.MinX, Window.MinY, Window.MaxX, Window.MaxY});
    }
    UpdateObjectFrames(State.Legs, State.Objects, State.Level, State.Scene, Window, Ms);
    SyncSceneAnimators(State.Animators, State.Scene, State.Objects);
    AdvanceSceneAnimators(State.Animators, State.Scene, State.Level, Window, Ms, false);
    // Low details skips the animated scenery only; object and sprite animation still run.
    if (World && !State.Settings.bLowDetails)
    {
        AdvanceMapAnimations(World->AnimatedScenery, State.Scene, Window, static_cast<uint32_t>(World->Time), Ms);
    }
    if (State.Hud.StepPanel)
    {
        State.Hud.StepPanel(State, Ms);
    }
    State.LastSubStepMs = Ms;
    return true;
}

namespace
{
// The next sub-step's length: the recorded one while a replay has them, else
// up to Length of the real time left; none ends the frame's stepping. A
// recorded 0-ms step runs as 1 ms: the motion's per-frame factor divides by
// the step's length.
std::optional<uint32_t> NextSubStepLength(FLevelState& State, bool bRecorded, uint32_t Length, uint32_t& Left)
{
    if (bRecorded)
    {
        const FDemoStep Next = State.Hooks.NextRecordedStep(State);
        if (Next.Kind == EDemoStep::Recorded)
        {
            // A recorded 0-ms step becomes 1 ms. Any kind other than a recorded step or a wait
            // falls back to real time.
            return std::max<uint32_t>(Next.LengthMs, 1);
        }
        if (Next.Kind == EDemoStep::Wait)
        {
            return std::nullopt;
        }
    }
    if (Left == 0)
    {
        return std::nullopt;
    }
    return TakeSubStep(Length, Left);
}
} // namespace

// Runs one frame. An end returned by the frame-start hook comes back before anything else, and in
// that case the frame-end hook does not run.
std::optional<FLevelEnd> StepLevel(FLevelState& State, uint32_t ElapsedMs)
{
    if (State.Hooks.FrameStart)
    {
        if (std::optional<FLevelEnd> End = State.Hooks.FrameStart(State))
        {
            return End;
        }
    }
    for (FLevelPlayer& Player : State.Players)
    {
        Player.VoiceCaptures.clear();
    }
    // Paused, showing the briefing or entry fade without a link, or fading out, the frame gets no
    // time and runs no sub-steps.
    uint32_t Left = ElapsedMs;
    // With a link the briefing and the entry fade do not stop time: the
    // partners play on.
    const bool bShowStops = !State.bLink && (!State.Briefing.empty() || State.EntryFadeStep < 5);
    if (State.bPaused || bShowStops || State.bExitFade)
    {
        Left = 0;
    }
    State.SubStepCount = 0;
    State.ObjectStepCount = 0;
    State.StepEnd.reset();
    const bool bHeld = State.bPaused || bShowStops || State.bExitFade;
    // A held frame never takes recorded steps, so the replay stays where it is.
    const bool bRecorded = State.bDemo && !bHeld && State.Hooks.NextRecordedStep;
    // A held frame still starts the replay's frame: its record-step length
    // is cleared, and its time (none) goes to the bank.
    if (State.bDemo && State.Hooks.RecordedFrameStart)
    {
        State.Hooks.RecordedFrameStart(State, Left);
    }
    // Replays use 10-ms sub-steps; live play uses the display's period, at least 1 ms.
    const uint32_t Length = State.bDemo ? 10 : std::max<uint32_t>(State.SubStepMs, 1);
    while (std::optional<uint32_t> Step = NextSubStepLength(State, bRecorded, Length, Left))
    {
        if (!StepLevelOnce(State, *Step))
        {
            break;
        }
    }
    if (State.Hooks.FrameEnd)
    {
        State.Hooks.FrameEnd(State);
    }
    // The end is handed over once and cleared, so the next frame starts without it.
    return std::exchange(State.StepEnd, std::nullopt);
}
