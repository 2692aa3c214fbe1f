/*
 * Applies blast damage to objects and players. UpdateFxLifetime releases an effect's damage once
 * as an FExplosion. ApplyExplosion then tests each living object and player with
 * ExplosionDamageAt. Objects take the damage through ApplyDamage; players go through HurtPlayer,
 * which charges shield before energy and may shake the camera, tint the screen and play a hurt
 * voice.
 */
#include "Game/Combat/AmmoFlight.h"

#include "Core/Directions.h"
#include "Game/Fx/Fx.h"
#include "Game/State/PlayerState.h"
#include "Game/State/World.h"
#include "Game/State/WorldSupport.h"
#include "Services/ProcessGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr uint8_t HurtVoices[] = {44, 37, 38};

bool WithinReach(uint32_t Tile, uint32_t Centre, uint32_t Reach)
{
    // Signed, so that a body left of or above the centre is not read as far away.
    return std::llabs(int64_t{Tile} - int64_t{Centre}) <= int64_t{Reach};
}

// A is the damage in hundreds, and offsets span -(A+8)..A+8, so Count is 2A+17; past A = 24 the
// span is capped at -32 with 65 values. Damage 250 gives Base -10 and Count 21.
void ShakeCamera(FWorld& WorldState, FPlayerState& State, float Damage)
{
    const int32_t A = TruncateToInt32(Damage) / 100;
    int32_t Base = -32;
    int32_t Count = 65;
    if (A + 8 <= 32)
    {
        Base = -(A + 8);
        Count = 2 * A + 17;
    }
    State.ShakeOffset[0] = Base + WorldState.ShakeRandom.Draw(Count);
    State.ShakeOffset[1] = Base + WorldState.ShakeRandom.Draw(Count);
}

// Each tint moves by 30, or by 60 from 1000 damage, and stays within -100..100. The low time bits
// pick the voice: values 0 to 2 play one, the other five values play none.
void FlashAndHurtVoice(const FPlayerView& Player, float Damage)
{
    FPlayerState& State = *Player.State;
    const int32_t Step = Damage >= 1000.0f ? 60 : 30;
    for (int32_t& Tint : State.Surprise.Tint)
    {
        Tint = std::clamp(Tint + Step, -100, 100);
    }
    const uint32_t Index = gWorldTimeMs & 7;
    if (Index < 3)
    {
        PlayWorldVoice(HurtVoices[Index], 500, 2000, 5000, Player.VoiceCapture);
    }
}

// Invisibility blocks the damage and the hurt mark, and a co-op client only marks the hurt. Shake
// and flash depend on neither, and the flash checks energy after the damage is taken.
void HurtPlayer(FWorld& WorldState, const FPlayerView& Player, float Damage)
{
    FPlayerState& State = *Player.State;
    if (!Player.Motion->bInvisible)
    {
        if (!bCoopClient)
        {
            DamagePlayerShieldFirst(State, Damage);
        }
        State.bHurt = 1;
    }
    if (Damage >= 200.0f && !WorldState.bFinalBlast)
    {
        ShakeCamera(WorldState, State, Damage);
    }
    if (Damage >= 300.0f && State.Energy > 0.0f)
    {
        FlashAndHurtVoice(Player, Damage);
    }
}
} // namespace

// A shield of 50 hit for 80 is set to ShieldMin, and 30 is taken from energy. A shield at or below
// 0 passes all the damage to energy.
void DamagePlayerShieldFirst(FPlayerState& State, float Damage)
{
    if (State.Shield > 0.0f)
    {
        State.Shield = AddF(State.Shield, -Damage);
        if (State.Shield < 0.0f)
        {
            const float Rest = State.Shield;
            State.Shield = State.ShieldMin;
            State.Energy = AddF(State.Energy, Rest);
        }
        return;
    }
    State.Energy = AddF(State.Energy, -Damage);
}

// Returns the first player near Point, else the first player, and Point itself when there are no
// players.
FVector2 FindNearbyPlayerPosition(std::span<const FPlayerView> Players, const FWorld& WorldState, FVector2 Point)
{
    if (Players.empty())
    {
        return Point;
    }
    for (const FPlayerView& Player : Players)
    {
        if (IsNearPoint(WorldState, Player.Motion->Position, Point))
        {
            return Player.Motion->Position;
        }
    }
    return Players.front().Motion->Position;
}

// Near means under 1.5 view widths apart horizontally and under 720 vertically.
bool IsNearPoint(const FWorld& WorldState, FVector2 A, FVector2 B)
{
    return std::fabs(static_cast<double>(A.X) - B.X) < 1.5 * WorldState.ViewWidth &&
           std::fabs(static_cast<double>(A.Y) - B.Y) < 720.0;
}

std::optional<float> ExplosionDamageAt(const FExplosion& Blast, FVector2 Position, FVector2 WorldPosition)
{
    // Cells are TileCoordinate shifted by 6 for columns and by 5 for rows, with one cell of slack
    // beyond the zone. Only bodies that pass this cheap test get the exact distance check.
    const int32_t Zone = TruncateToInt32(Blast.DamageZone);
    const uint32_t ColumnReach = (static_cast<uint32_t>(Zone) >> 6) + 1;
    const uint32_t RowReach = (static_cast<uint32_t>(Zone) >> 5) + 1;
    if (!WithinReach(TileCoordinate(Position.X) >> 6, Blast.TileColumn, ColumnReach) ||
        !WithinReach(TileCoordinate(Position.Y) >> 5, Blast.TileRow, RowReach))
    {
        return std::nullopt;
    }
    const double Dx = static_cast<double>(WorldPosition.X) - Blast.Point.X;
    const double Dy = static_cast<double>(WorldPosition.Y) - Blast.Point.Y;
    // Kept in 64 bits: a wrapped square would read as a near body.
    const int64_t DistanceSq = TruncateToInt64(Dx * Dx + Dy * Dy);
    // Falloff is linear in the truncated distance: a zone of 100, damage of 50 and a distance of
    // 40 give 30. A zone that truncates to 0 fails here at every distance, so the division below
    // never sees 0.
    if (DistanceSq >= int64_t{Zone} * Zone)
    {
        return std::nullopt;
    }
    if (DistanceSq == 0)
    {
        return Blast.Damage;
    }
    const int64_t Distance = static_cast<int64_t>(std::sqrt(static_cast<double>(DistanceSq)));
    return static_cast<float>(static_cast<double>(Zone - Distance) / Zone * Blast.Damage);
}

void ApplyExplosion(FWorld& WorldState, const FExplosion& Blast, std::span<FObject> Objects,
                    std::span<const FPlayerView> Players, const FPlayerView* Owner, bool bPlayerFire)
{
    if (Blast.Damage == 0.0f || Blast.DamageZone == 0.0f)
    {
        return;
    }
    for (FObject& Object : Objects)
    {
        // Objects limited to direct player fire ignore blasts not flagged as player fire.
        if (!(Object.Energy > 0.0f) || (Object.bPlayerDirectFireOnly && !bPlayerFire))
        {
            continue;
        }
        if (const auto Damage = ExplosionDamageAt(Blast, Object.Motion.Position, Object.Motion.WorldPosition))
        {
            Object.ApplyDamage(*Damage);
        }
    }
    for (const FPlayerView& Player : Players)
    {
        // With an owner, only the player whose PlacedIndex matches the owner's is tested.
        if (!(Player.State->Energy > 0.0f) || Player.State->Surprise.bInvulnerable ||
            (Owner != nullptr && Owner->PlacedIndex != Player.PlacedIndex))
        {
            continue;
        }
        if (const auto Damage = ExplosionDamageAt(Blast, Player.Motion->Position, Player.Motion->WorldPosition))
        {
            HurtPlayer(WorldState, Player, *Damage);
        }
    }
}

bool UpdateFxLifetime(FFx& Fx, FPassContext& Context)
{
    FWorld& World = Context.World;
    if (Fx.ClassIndex >= World.FxClasses.size())
    {
        return true;
    }
    const FFxClass& Class = World.FxClasses[Fx.ClassIndex];
    // Damage is released once, either at half the animation's frames or when a positive
    // DamageDelay runs out, and the delay counts down meanwhile. With ten frames it is released at
    // frame 5. Zeroing Damage afterwards stops a repeat.
    if (Fx.Damage != 0.0f)
    {
        bool bApply = Fx.Animation.Frame >= Class.Animation.Frames.size() / 2;
        if (!bApply && Fx.DamageDelay >= 1)
        {
            bApply = Context.ElapsedMs >= Fx.DamageDelay;
            if (!bApply)
            {
                Fx.DamageDelay -= Context.ElapsedMs;
            }
        }
        if (bApply)
        {
            Fx.DamageDelay = -1;
            const FPlayerView* Owner = Fx.bHasOwner ? FindPlayerByPlacedIndex(Context.Players, Fx.Owner) : nullptr;
            const FExplosion Blast{ScreenToWorld({Fx.X, Fx.Y}), TileCoordinate(Fx.X) >> 6, TileCoordinate(Fx.Y) >> 5,
                                   Fx.Damage, Fx.DamageZone};
            ApplyExplosion(World, Blast, Context.Objects, Context.Players, Owner, false);
            Fx.Damage = 0.0f;
        }
    }
    // Age grows before SpawnThing so the creation timers see the new age.
    Fx.Age += Context.ElapsedMs;
    SpawnThing(World, Context.Level, Class.Creates, Fx.CreateTimers, Fx.Age, Fx.X, Fx.Y, Fx.Altitude, World.Things);
    UpdateFxAnimation(Fx, Class, Context.ElapsedMs, false);
    return Fx.Animation.bFinished;
}
