#pragma once

// The frame loop that the full-screen players between levels share: each
// frame it stops when the window should close or the screen's own test says
// so, runs the event pump, stops at any input that was not held in the
// previous frame, then lets the screen move on and draw on the 640 x 480
// logical screen.

#include <cstdint>
#include <functional>

class FRenderer;
struct FMenuHost;

struct FScreenLoop
{
    // Asked before the pump with the game clock; true ends the screen.
    std::function<bool(int64_t)> Stop;
    // After the input test, with the game clock; also in frames the renderer skips.
    std::function<void(int64_t)> Advance;
    // Between BeginFrame and EndFrame, only when the renderer takes the frame.
    std::function<void()> Draw;
};

void RunScreenLoop(const FMenuHost& Host, FRenderer& Renderer, const FScreenLoop& Loop);
