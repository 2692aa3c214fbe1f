/*
 * Supplies what enemy shooters need around a shot. The world provides the weapon classes and the
 * clock for the delay test. The shooter's object provides where the shot starts. The player views
 * provide the positions for choosing a target, which favours players not disabled and then the
 * nearest.
 */
#include "Game/Ai/EnemyFiring.h"

#include "Core/Truncation.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/World.h"
#include "Services/PlayerView.h"

namespace
{
// Single precision throughout: the pick of the nearest player is made on
// these squares, and a replayed demo depends on which player it picks.
float SquaredWorldDistance(FVector2 A, FVector2 B)
{
    const float X = A.X - B.X;
    const float Y = A.Y - B.Y;
    return Y * Y + X * X;
}
} // namespace

const FWeaponClass* FindWeaponClass(const FWorld& WorldState, uint64_t ClassIndex)
{
    return ClassIndex < WorldState.WeaponClasses.size() ? &WorldState.WeaponClasses[ClassIndex] : nullptr;
}

bool WeaponMayFire(const FWorld& WorldState, const FWeaponState& Weapon, const FWeaponClass& WeaponClass)
{
    // The difference is taken in uint32. Example: last shot 1000, time 1300, delay 250 gives 300 ≥
    // 250, so the weapon may fire.
    if (Weapon.LastShotTime == 0 || Weapon.LastShotTime == WorldState.Time)
    {
        return true;
    }
    const uint32_t Delay = Weapon.DelayOverride ? *Weapon.DelayOverride : static_cast<uint32_t>(WeaponClass.Delay);
    return static_cast<uint32_t>(WorldState.Time) - static_cast<uint32_t>(Weapon.LastShotTime) >= Delay;
}

FFireOrigin EnemyFireOrigin(const FObject& Shooter, FVector2 Velocity, int32_t Direction)
{
    FFireOrigin Origin;
    Origin.Position = Shooter.Motion.Position;
    Origin.Velocity = Velocity;
    Origin.Direction = Direction;
    Origin.Altitude = TruncateToInt32(Shooter.Altitude);
    // Size is the shooter's diameter.
    Origin.Size = static_cast<float>(2.0 * Shooter.Props.Radius);
    Origin.Owner = Shooter.PlacedIndex;
    Origin.TripleSpread = 0;
    return Origin;
}

std::optional<size_t> PickPlayerNear(FVector2 WorldPosition, std::span<const FPlayerView> Players)
{
    std::optional<size_t> Best;
    uint8_t BestDisabled = 0;
    float BestDistance = 0.0f;
    for (size_t Index = 0; Index < Players.size(); ++Index)
    {
        const FMotionState* Motion = Players[Index].Motion;
        if (Motion == nullptr)
        {
            continue;
        }
        const float Distance = SquaredWorldDistance(Motion->WorldPosition, WorldPosition);
        // A smaller bDisabled wins outright. Distance breaks ties only between equals, and the
        // strict < keeps the earlier index on an exact tie.
        const bool bBetter =
            !Best || Motion->bDisabled < BestDisabled || (Motion->bDisabled == BestDisabled && Distance < BestDistance);
        if (bBetter)
        {
            Best = Index;
            BestDisabled = Motion->bDisabled;
            BestDistance = Distance;
        }
    }
    return Best;
}
