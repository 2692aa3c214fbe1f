/*
 * Steps the level's entry and exit fades on the game clock, sharing one fade clock in the frame;
 * the entry fade waits while an exit fade runs.
 */
#include "Flow/Level/Frame/Fades.h"

#include "Flow/Level/Frame/LevelFrame.h"
#include "Flow/Level/LevelState.h"
#include "Render/Renderer.h"
#include "Services/GameClock.h"

namespace
{
uint32_t FadeStepMs(const FLevelState& State)
{
    return State.Settings.bGammaFx ? 50 : 25;
}

uint32_t Now()
{
    return uint32_t(ElapsedMilliseconds());
}
} // namespace

void AdvanceEntryFade(FLevelState& State, FLevelFrame& Frame, FRenderer& Renderer)
{
    if (State.EntryFadeStep >= 5 || Frame.ExitFadeStep)
    {
        return;
    }
    const uint32_t Time = Now();
    // Unsigned subtraction keeps the elapsed time right even if the clock wraps.
    if (Time - Frame.FadeClockMs < FadeStepMs(State))
    {
        return;
    }
    Frame.FadeClockMs = Time;
    if (++State.EntryFadeStep >= 5)
    {
        Renderer.RestoreColorOffset();
    }
}

bool AdvanceExitFade(FLevelState& State, FLevelFrame& Frame)
{
    const FLevelPlayer& Local = State.Local();
    if (!State.PendingNextLevel || !Local.IsActive() || Local.IsDead() || !Local.HasPlacedObject())
    {
        return false;
    }
    const uint32_t Time = Now();
    // An empty step means no exit fade yet: it starts at 0, so step 4 comes four step lengths
    // later, 100 ms at 25 ms a step.
    if (!Frame.ExitFadeStep)
    {
        Frame.ExitFadeStep = 0;
        Frame.FadeClockMs = Time;
    }
    else if (Time - Frame.FadeClockMs >= FadeStepMs(State))
    {
        ++*Frame.ExitFadeStep;
        Frame.FadeClockMs = Time;
    }
    State.bExitFade = true;
    return *Frame.ExitFadeStep >= 4;
}
