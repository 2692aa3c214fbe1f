#include "Flow/Level/Coop/CoopBackground.h"

#include "Flow/Clock/FrameClock.h"
#include "Flow/Level/LevelState.h"
#include "Flow/Level/LevelStep.h"
#include "Services/GameClock.h"

#include <memory>

bool StepLevelInBackground(FLevelState& State, std::optional<FLevelEnd>& OverlayEnd, uint32_t ElapsedMs)
{
    OverlayEnd = StepLevel(State, ElapsedMs);
    const std::optional<int32_t>& Death = State.Local().DeathCountdown;
    return OverlayEnd.has_value() || State.PendingNextLevel.has_value() || (Death && *Death <= 0);
}

std::function<bool(std::optional<FLevelEnd>&)> MakeBackgroundStep(FLevelState& State)
{
    // The level loop's own timer restarts after the overlay, so the overlay
    // measures its steps on a timer of its own.
    auto Timer = std::make_shared<FDeltaTracker>();
    InitDeltaTracker(*Timer, int32_t(State.SubStepMs));
    TakeDelta(*Timer, int32_t(ElapsedMilliseconds()));
    return [&State, Timer](std::optional<FLevelEnd>& OverlayEnd)
    {
        const int32_t Elapsed = TakeDelta(*Timer, int32_t(ElapsedMilliseconds()));
        return StepLevelInBackground(State, OverlayEnd, uint32_t(Elapsed));
    };
}
