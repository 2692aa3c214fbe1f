/*
 * Places the camera each frame. FollowCraft aims it at the local craft, and MoveCamera then clamps
 * it to the tile map and applies the shake. DeathStamp, held by the caller, carries the previous
 * frame's time only while the craft is destroyed.
 */
#include "Flow/Level/Frame/Camera.h"

#include "Flow/Level/LevelState.h"
#include "Flow/Level/LevelStep.h"

#include <algorithm>
#include <cmath>

namespace
{
// The point the camera wants: the craft in the middle, inside the level.
std::pair<double, double> CameraTarget(const FLevelState& State, const FMotionState& Motion)
{
    const int32_t W = static_cast<int32_t>(State.ViewWidth);
    const double MaxX = std::max(0.0, double(State.Level.Width) - W);
    const double MaxY = std::max(0.0, double(State.Level.Height) - 480.0);
    // W / 2 is integer division. With an 854-wide view and a craft at X 1000, X is 1000.5 - 427 =
    // 573.5 before the clamp.
    const double X = std::clamp(double(Motion.Position.X) + 0.5 - double(W / 2), 0.0, MaxX);
    const double Y = std::clamp(double(Motion.Position.Y) + 0.5 - 240.0, 0.0, MaxY);
    return {X, Y};
}

void FollowCraft(FLevelState& State, std::optional<uint32_t>& DeathStamp, uint32_t NowMs)
{
    FLevelPlayer& Local = State.Local();
    if (!Local.Motion)
    {
        return;
    }
    SyncPlacedPositions(State);
    const auto [TargetX, TargetY] = CameraTarget(State, *Local.Motion);
    if (Local.IsDead() && DeathStamp)
    {
        // Each frame closes 1 - exp(-dt / 400) of the gap, so 16 ms closes about 4 percent. The
        // first destroyed frame has no stamp yet and snaps straight to the target.
        const double Share = 1.0 - std::exp(-double(NowMs - *DeathStamp) / 400.0);
        State.CameraX += (TargetX - State.CameraX) * Share;
        State.CameraY += (TargetY - State.CameraY) * Share;
    }
    else
    {
        State.CameraX = TargetX;
        State.CameraY = TargetY;
    }
    DeathStamp = Local.IsDead() ? std::optional<uint32_t>(NowMs) : std::nullopt;
}
} // namespace

float LogicalViewWidth(bool bDemo, int32_t FramebufferWidth, int32_t FramebufferHeight)
{
    // A 1920 by 1080 framebuffer gives floor(853.3) = 853; a 4:3 framebuffer gives 640.
    if (bDemo || FramebufferHeight <= 0)
    {
        return 640.0f;
    }
    const double Width = std::floor(double(FramebufferWidth) * 480.0 / double(FramebufferHeight));
    return static_cast<float>(std::max(Width, 640.0));
}

int32_t NextShakeOffset(int32_t& Counter)
{
    if (Counter > 0)
    {
        Counter = 1 - Counter;
    }
    else if (Counter < 0)
    {
        Counter = -Counter - 1;
    }
    return Counter;
}

void MoveCamera(FLevelState& State, std::optional<uint32_t>& DeathStamp, uint32_t NowMs)
{
    FollowCraft(State, DeathStamp, NowMs);
    // Each map column is 64 px wide and each row 32 px high.
    const double MaxX = std::max(0.0, double(State.Level.MapColumns) * 64.0 - State.ViewWidth);
    const double MaxY = std::max(0.0, double(State.Level.MapRows) * 32.0 - 480.0);
    State.CameraX = std::clamp(State.CameraX, 0.0, MaxX);
    State.CameraY = std::clamp(State.CameraY, 0.0, MaxY);
    // The shake is subtracted after the clamp, so it can push the view slightly past the edge. A
    // counter of 3 gives offsets -2, 1, then 0 over three frames, switching sides as it dies down.
    std::array<int32_t, 2>& Shake = State.Local().State.ShakeOffset;
    State.CameraX -= NextShakeOffset(Shake[0]);
    State.CameraY -= NextShakeOffset(Shake[1]);
}
