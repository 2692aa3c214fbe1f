#include "Verify/Checks/CoreChecks.h"

#include "Flow/Clock/FrameClock.h"

std::vector<uint32_t> CutFrameIntoSubSteps(uint32_t LimitMs, uint32_t ElapsedMs, size_t Count)
{
    std::vector<uint32_t> Steps;
    uint32_t Left = ElapsedMs;
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Steps.push_back(TakeSubStep(LimitMs, Left));
    }
    return Steps;
}

bool CheckFrameLoopSteps()
{
    // One 60-Hz refresh, then the demo's 10 ms: 35 ms in four sub-steps, with
    // nothing left after the fourth.
    const bool bNormal = CutFrameIntoSubSteps(16, 35, 4) == std::vector<uint32_t>{16, 16, 3, 0};
    const bool bDemo = CutFrameIntoSubSteps(10, 35, 4) == std::vector<uint32_t>{10, 10, 10, 5};
    return bNormal && bDemo;
}
