/*
 * Moves each drifting object for one sub-step against the terrain, the other objects and one
 * chosen player, and turns player contacts into damage and pushes. MoveObjects builds one
 * FBodyGrid for the whole pass and steps each drifter through the grid overload of StepMotion.
 * That overload re-buckets the moved object, so later objects in the same pass meet earlier ones
 * at their new places. The pushes are returned in the order of Players, summed over every object
 * that touched a player and divided by that player's weight.
 */
#include "Game/Motion/ObjectMotion.h"

#include "Game/Motion/BodyGrid.h"
#include "Game/Physics/Motion.h"
#include "Game/State/ObjectTypes.h"
#include "Game/State/PlayerState.h"
#include "Services/PlayerView.h"
#include "Services/ProcessGlobals.h"

#include <optional>

namespace
{
bool IsDrifting(const FObject& Object)
{
    // Only non-mobile objects drift, and only while their inertia is active or non-zero.
    return !Object.Mobile && (Object.Motion.bInertiaActive || Object.Motion.Inertia != FVector2{});
}

// A squared distance is enough to compare nearness without a square root.
double DistanceSquared(FVector2 A, FVector2 B)
{
    const double X = static_cast<double>(A.X) - B.X;
    const double Y = static_cast<double>(A.Y) - B.Y;
    return X * X + Y * Y;
}

// Players still in play come first, then the nearest; the earlier player on
// a tie.
std::optional<size_t> PickPlayer(const FObject& Object, std::span<const FPlayerView> Players)
{
    std::optional<size_t> Best;
    bool bBestDisabled = false;
    double BestDistance = 0.0;
    for (size_t Index = 0; Index < Players.size(); ++Index)
    {
        const FPlayerView& Player = Players[Index];
        // Players missing their motion or state are never picked.
        if (Player.Motion == nullptr || Player.State == nullptr)
        {
            continue;
        }
        const bool bDisabled = Player.Motion->bDisabled != 0;
        const double Distance = DistanceSquared(Player.Motion->WorldPosition, Object.Motion.WorldPosition);
        // E.g. a disabled player at squared distance 1 loses to an enabled one at 100.
        if (!Best || (!bDisabled && bBestDisabled) || (bDisabled == bBestDisabled && Distance < BestDistance))
        {
            Best = Index;
            bBestDisabled = bDisabled;
            BestDistance = Distance;
        }
    }
    return Best;
}

// Shield first while it lasts; a shield that would fall below 0 takes its
// minimum and the rest comes off the energy.
void DamagePlayer(FPlayerState& Player, float Damage)
{
    if (Player.Shield > 0.0f)
    {
        const float Left = static_cast<float>(static_cast<double>(Player.Shield) - Damage);
        // E.g. shield 3 and damage 5 give Left -2, so the shield takes ShieldMin and the energy
        // drops by 2.
        if (Left < 0.0f)
        {
            Player.Shield = Player.ShieldMin;
            Player.Energy = static_cast<float>(static_cast<double>(Player.Energy) + Left);
        }
        else
        {
            Player.Shield = Left;
        }
        return;
    }
    Player.Energy = static_cast<float>(static_cast<double>(Player.Energy) - Damage);
}

bool CanBeHurt(const FPlayerView& Player)
{
    // While bCoopClient is set, no player is hurt here.
    return !Player.Motion->bInvisible && !Player.State->Surprise.bInvulnerable && !bCoopClient;
}
} // namespace

std::vector<FVector2> MoveObjects(std::span<FObject> Objects, uint32_t ElapsedMs, const FTerrainCollision& Terrain,
                                  const FLevel& Level, std::span<const FPlayerView> Players)
{
    // One push per player, zero until an object touches that player.
    std::vector<FVector2> Pushes(Players.size());
    FBodyGrid Bodies(Objects, Level);
    for (FObject& Object : Objects)
    {
        if (!IsDrifting(Object))
        {
            continue;
        }
        const std::optional<size_t> Picked = PickPlayer(Object, Players);
        // Carries the player's position, radius and touch-and-destroy flag into the step, and the
        // damage, push and touched flag back out.
        FPlayerContact Contact;
        if (Picked)
        {
            const FPlayerView& Player = Players[*Picked];
            Contact.X = Player.Motion->WorldPosition.X;
            Contact.Y = Player.Motion->WorldPosition.Y;
            Contact.Radius = Player.Radius;
            Contact.bTouchAndDestroy = Player.Motion->bTouchAndDestroy;
        }
        // Drifting objects step with a default command, so the command adds no thrust, turn or
        // strafe.
        StepMotion(Object.Motion, Object.Props, FControlCommand{}, ElapsedMs, Terrain, Level, Bodies, &Object,
                   Picked ? &Contact : nullptr);
        if (!Picked)
        {
            continue;
        }
        const FPlayerView& Player = Players[*Picked];
        // Damage is applied only when there is some and the player can be hurt.
        if (Contact.Damage != 0.0f && CanBeHurt(Player))
        {
            DamagePlayer(*Player.State, Contact.Damage);
        }
        // A weightless craft would take an infinite push.
        if (Player.State->Weight != 0.0f)
        {
            FVector2& Push = Pushes[*Picked];
            Push.X = static_cast<float>(Push.X + static_cast<double>(Contact.Push.X) / Player.State->Weight);
            Push.Y = static_cast<float>(Push.Y + static_cast<double>(Contact.Push.Y) / Player.State->Weight);
        }
    }
    return Pushes;
}
