/*
 * Holds a co-op lift until every standing craft is aboard. DecideLiftRide rides at once when only
 * one craft is active or all standing crafts are inside. Otherwise it stores the lift's index as
 * the wait and shows the waiting message, once per wait. ClearEmptyLiftWait runs before the
 * decision in each sub-step and forgets the wait when nobody is inside, so the message can show
 * again later.
 */
#include "Flow/Level/Coop/CoopLiftWait.h"

#include "Flow/Level/Coop/CoopPlayers.h"
#include "Flow/Level/LevelState.h"
#include "Flow/Level/LevelStep.h"
#include "Game/State/WorldSupport.h"

#include <cmath>

namespace
{
constexpr uint32_t LiftColour = 0xFFC040;

bool IsStanding(const FLevelPlayer& Player)
{
    return Player.IsActive() && !Player.IsDowned() && !Player.IsDead();
}
} // namespace

bool IsInLift(const FLevelState& State, const FLiftGate& Lift, const FLevelPlayer& Player)
{
    if (!Player.IsActive() || !Player.MotionProperties)
    {
        return false;
    }
    const FObject* Object = nullptr;
    // The search runs to the end, so with several matches the last one is used. With no live
    // object for the lift, nobody counts as inside.
    for (const FObject& Candidate : State.Objects)
    {
        if (Candidate.PlacedIndex == Lift.PlacedIndex)
        {
            Object = &Candidate;
        }
    }
    if (Object == nullptr)
    {
        return false;
    }
    // Inside means the craft's whole radius fits within the lift's square. For example, a lift of
    // radius 40 and a craft of radius 10 allow 30 off centre on each axis; a craft larger than the
    // lift never fits.
    const float Half = Object->Props.Radius - Player.MotionProperties->Radius;
    const FVector2 Craft = Player.Motion->WorldPosition;
    const FVector2 Centre = Object->Motion.WorldPosition;
    return Half >= std::fabs(Craft.X - Centre.X) && Half >= std::fabs(Craft.Y - Centre.Y);
}

bool AllPlayersInLift(const FLevelState& State, const FLiftGate& Lift)
{
    // Downed, dead and inactive crafts do not hold the lift.
    return std::ranges::all_of(State.Players, [&](const FLevelPlayer& Player)
                               { return !IsStanding(Player) || IsInLift(State, Lift, Player); });
}

FLevelPlayer& FindPlayerInLift(FLevelState& State, const FLiftGate& Lift)
{
    for (FLevelPlayer& Player : State.Players)
    {
        if (IsInLift(State, Lift, Player))
        {
            return Player;
        }
    }
    return State.Local();
}

bool NobodyInWaitingLift(const FLevelState& State)
{
    const std::optional<size_t> Wait = State.Coop.LiftWait;
    // A missing or out-of-range wait counts as empty.
    if (!Wait || *Wait >= State.Lifts.size())
    {
        return true;
    }
    return std::ranges::none_of(State.Players, [&](const FLevelPlayer& Player)
                                { return IsInLift(State, State.Lifts[*Wait], Player); });
}

void ClearEmptyLiftWait(FLevelState& State)
{
    if (State.Coop.LiftWait && NobodyInWaitingLift(State))
    {
        State.Coop.LiftWait.reset();
    }
}

void DecideLiftRide(FLevelState& State, FLiftGate& Lift)
{
    if (CountActivePlayers(State.Players) <= 1 || AllPlayersInLift(State, Lift))
    {
        RideLift(State, Lift);
        State.Coop.LiftWait.reset();
        return;
    }
    if (State.Coop.LiftWait)
    {
        return;
    }
    // The index comes from pointer arithmetic, so Lift must be an element of State.Lifts.
    State.Coop.LiftWait = static_cast<size_t>(&Lift - State.Lifts.data());
    ShowCoopMessage(State, FindPlayerInLift(State, Lift), "The lift waits for the others.",
                    "%s is in the lift !\nJoin them to go on.", LiftColour);
}
