#include "Flow/Level/Coop/CoopBackground.h"

#include "Flow/Level/LevelState.h"
#include "Flow/Level/LevelStep.h"

bool StepLevelInBackground(FLevelState& State, std::optional<FLevelEnd>& OverlayEnd, uint32_t ElapsedMs)
{
    OverlayEnd = StepLevel(State, ElapsedMs);
    const std::optional<int32_t>& Death = State.Local().DeathCountdown;
    return OverlayEnd.has_value() || State.PendingNextLevel.has_value() || (Death && *Death <= 0);
}
