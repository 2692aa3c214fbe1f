#pragma once

// The level's camera: it follows the local craft exactly and, after the
// craft's destruction, glides toward it; explosions shake it.

#include <cstdint>
#include <optional>

struct FLevelState;

// 640 during a demo; else floor(width * 480 / height) of the framebuffer, at
// least 640 (640 for a height of 0).
float LogicalViewWidth(bool bDemo, int32_t FramebufferWidth, int32_t FramebufferHeight);

// A counter n > 0 becomes 1 - n, n < 0 becomes -n - 1, 0 stays; returns the
// new value.
int32_t NextShakeOffset(int32_t& Counter);

// Moves the camera for this frame; DeathStamp is the previous frame's time
// while the craft lies destroyed.
void MoveCamera(FLevelState& State, std::optional<uint32_t>& DeathStamp, uint32_t NowMs);
