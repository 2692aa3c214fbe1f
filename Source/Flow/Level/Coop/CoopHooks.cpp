#include "Flow/Level/Coop/CoopHooks.h"

#include "Flow/Level/Coop/CoopDowned.h"
#include "Flow/Level/Coop/CoopFrame.h"
#include "Flow/Level/Coop/CoopLiftWait.h"
#include "Flow/Level/Coop/CoopPlayers.h"
#include "Flow/Level/Coop/CoopSetUp.h"
#include "Flow/Level/LevelState.h"

namespace
{
// The lift work of a sub-step with several crafts: a wait nobody stands in
// is forgotten, and a lift ready to leave rides or waits. A client never
// starts a ride.
void StepCoopLift(FLevelState& State, FLiftGate* Lift)
{
    ClearEmptyLiftWait(State);
    if (Lift != nullptr && !State.PendingNextLevel && !State.Local().IsDead() && !State.Coop.bClient)
    {
        DecideLiftRide(State, *Lift);
    }
}
} // namespace

void ApplyCoopRules(FLevelStepHooks& Hooks)
{
    Hooks.LiftWait = StepCoopLift;
    Hooks.DownedRule = [](FLevelState& State, size_t Index) { PutDownWhenOut(State, State.Players[Index]); };
    Hooks.ReviveAndRespawn = StepDownedPlayers;
}

void ApplyCoopLink(FLevelSetUpInput& Input, FCoopLink* Link)
{
    if (Link == nullptr)
    {
        return;
    }
    Input.bLink = true;
    FLevelStepHooks& Hooks = Input.Hooks;
    const FCarriedPlayer* Carried = Input.Carried;
    Hooks.SetUpPartners = [Link, Carried](FLevelState& State) { SetUpCoopPlayers(State, Link, Carried); };
    Hooks.FrameStart = ExchangeCoopFrameStart;
    Hooks.FrameEnd = ExchangeCoopFrameEnd;
    Hooks.VoiceCaptureFor = VoiceCaptureFor;
    ApplyCoopRules(Hooks);
}
