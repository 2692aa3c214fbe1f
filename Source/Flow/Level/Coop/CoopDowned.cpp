/*
 * Runs the downed state of co-op crafts, only on the host or in a solo game. PutDownWhenOut gives
 * a craft with no energy a downed countdown instead of letting it die, but only when more than one
 * craft is active. StepDownedPlayers then advances each downed craft per sub-step. It revives a
 * craft once a teammate has stayed close long enough and respawns it at the level's respawn point
 * when its countdown runs out. When nobody is left standing, it destroys every downed craft. Both
 * functions return early on a client.
 */
#include "Flow/Level/Coop/CoopDowned.h"

#include "Core/Directions.h"
#include "Flow/Level/Coop/CoopPlayers.h"
#include "Flow/Level/LevelState.h"
#include "Sound/System/SoundSystem.h"

#include <cmath>

namespace
{
constexpr int32_t DeathCountdownMs = 10000;
constexpr uint32_t DownColour = 0xFF4020;
constexpr uint32_t BackColour = 0x80FF20;
constexpr float RevivedEnergy = 0.3f;
constexpr float RespawnedEnergy = 0.5f;
// Channel 4 plays the local engine.
constexpr uint32_t EngineChannelMask = 8;

bool IsStanding(const FLevelPlayer& Player)
{
    return Player.IsActive() && !Player.IsDowned() && !Player.IsDead();
}

// Explodes the craft where it stands, at its placed object's altitude or at 0 without one. It then
// removes that object and disables the motion. Only the local craft gets the scream, the engine
// stop and, with gamma effects on, the red tint.
void Destroy(FLevelState& State, FLevelPlayer& Player)
{
    FMotionState& Motion = *Player.Motion;
    const float Altitude = Player.HasPlacedObject() ? Player.PlacedObject().Altitude : 0.0f;
    State.World->SpawnPlayerExplosion(Motion.Position.X, Motion.Position.Y, Altitude, Player.ObjectId);
    if (Player.HasPlacedObject())
    {
        Player.PlacedObject().bRemoved = true;
    }
    Player.DeathCountdown = DeathCountdownMs;
    Motion.bDisabled = 1;
    if (&Player != &State.Local())
    {
        return;
    }
    if (ActiveSoundSystem != nullptr)
    {
        ActiveSoundSystem->PlayScream();
        ActiveSoundSystem->Mixer.Stop(EngineChannelMask);
    }
    if (State.Settings.bGammaFx)
    {
        Player.State.Surprise.Tint = {80, 0, 0};
    }
}

// The common end of a revive and a respawn. It clears the countdown and revive time, re-enables
// motion and sets energy to Factor of the maximum. For example, 0.3 of a 200 maximum gives 60
// after a revive.
void BringBack(FLevelState& State, FLevelPlayer& Player, float Factor)
{
    Player.DownedCountdown.reset();
    Player.ReviveTime = 0;
    Player.Motion->bDisabled = 0;
    Player.State.Energy = Factor * Player.State.EnergyMax;
    ShowCoopMessage(State, Player, "Back in the fight !", "%s is back !", BackColour);
}

// Puts both the current and the previous position at the respawn point and clears inertia. Raising
// the life serial makes TakeRemoteCraft refuse craft states a client still sends for the old life.
void Respawn(FLevelState& State, FLevelPlayer& Player)
{
    FMotionState& Motion = *Player.Motion;
    Motion.Position = State.RespawnPoint;
    Motion.PrevPosition = State.RespawnPoint;
    Motion.WorldPosition = ScreenToWorld(State.RespawnPoint);
    Motion.Inertia = {};
    ++Player.LifeSerial;
    BringBack(State, Player, RespawnedEnergy);
}
} // namespace

// Only standing teammates count, within TeammateReach by straight-line distance; the downed craft
// itself is skipped.
bool IsTeammateNear(const FLevelState& State, const FLevelPlayer& Downed)
{
    const FVector2 Here = Downed.Motion->Position;
    return std::ranges::any_of(State.Players,
                               [&](const FLevelPlayer& Other)
                               {
                                   return &Other != &Downed && IsStanding(Other) &&
                                          std::hypot(Other.Motion->Position.X - Here.X,
                                                     Other.Motion->Position.Y - Here.Y) <= TeammateReach;
                               });
}

bool NobodyStanding(const FLevelState& State)
{
    return std::ranges::none_of(State.Players, IsStanding);
}

bool AnyoneDowned(const FLevelState& State)
{
    return std::ranges::any_of(State.Players, [](const FLevelPlayer& P) { return P.IsActive() && P.IsDowned(); });
}

// A craft already down returns true again. A client, a dead craft, a craft with energy left, or a
// game with one active craft returns false and changes nothing.
bool PutDownWhenOut(FLevelState& State, FLevelPlayer& Player)
{
    if (Player.IsDowned())
    {
        return true;
    }
    if (State.Coop.bClient || Player.IsDead() || Player.State.Energy > 0.0f || !HasSeveralPlayers(State.Players))
    {
        return false;
    }
    Player.DownedCountdown = DownedCountdownMs;
    Player.ReviveTime = 0;
    Player.Motion->bDisabled = 1;
    // Energy may have dropped below zero, so it is pinned at zero while the craft is down.
    Player.State.Energy = 0.0f;
    ShowCoopMessage(State, Player, "You are down !\nStay close to a teammate to get back up.",
                    "%s is down !\nGet close to bring them back.", DownColour);
    return true;
}

void StepDownedPlayers(FLevelState& State, uint32_t Ms)
{
    if (State.Coop.bClient || !State.World)
    {
        return;
    }
    // This is decided once before the loop. A wipe needs more than one active craft, none standing
    // and at least one downed, so one downed craft beside a dead one also triggers it.
    const bool bWipe = CountActivePlayers(State.Players) > 1 && NobodyStanding(State) && AnyoneDowned(State);
    const int32_t Elapsed = static_cast<int32_t>(Ms);
    for (FLevelPlayer& Player : State.Players)
    {
        if (!Player.IsActive() || !Player.IsDowned())
        {
            continue;
        }
        if (bWipe)
        {
            Player.DownedCountdown.reset();
            Destroy(State, Player);
            continue;
        }
        // Revive time grows only in sub-steps with a teammate close, and stepping away resets it
        // to zero. The countdown runs down either way. For example, with 16 ms sub-steps, 125
        // close sub-steps in a row reach the 2000 ms ReviveTimeMs.
        Player.ReviveTime = IsTeammateNear(State, Player) ? Player.ReviveTime + Elapsed : 0;
        *Player.DownedCountdown -= Elapsed;
        // The revive is checked first, so a craft that reaches both limits in one sub-step is
        // revived rather than respawned.
        if (Player.ReviveTime >= ReviveTimeMs)
        {
            BringBack(State, Player, RevivedEnergy);
        }
        else if (*Player.DownedCountdown <= 0)
        {
            Respawn(State, Player);
        }
    }
}
