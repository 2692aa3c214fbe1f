#pragma once

// A screen run as the game runs it: the scripted input back end, the game's
// event pump and menu host, a game clock that moves one frame length per
// poll and a recording renderer.

#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/InputState.h"
#include "Flow/Menus/GameMenuHost.h"
#include "Flow/Window/EventPump.h"
#include "Render/Renderer.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/ScriptedInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ScreenTest
{
class FScreenFixture : public ::testing::Test
{
protected:
    FScopedInputState KeepInputState;
    FScopedPumpState KeepPumpState;
    int64_t SteadyNs = 1'000'000'000;
    int64_t FrameMs = 16;
    FScopedSteadyClock Clock{[this] { return SteadyNs; }};
    FScriptedInput Script;
    FRenderer Renderer;
    FResourceArchive Archive;
    // Called at every poll before the frame applies, with the poll's number.
    std::function<void(int32_t)> OnPoll;
    int32_t Polls = 0;
    // Past this many polls the window is asked to close, so that a screen
    // which waits for an input still ends.
    int32_t PollLimit = 20000;

    FScreenFixture()
    {
        Script.Backend().FixedFramePeriodMs = 16;
        const auto Poll = Script.Backend().PollEvents;
        Script.Backend().PollEvents = [this, Poll](FPolledEvents& Out)
        {
            SteadyNs += FrameMs * 1'000'000;
            ++Polls;
            if (OnPoll)
            {
                OnPoll(Polls);
            }
            if (Polls > PollLimit)
            {
                Script.State().Window.bShouldClose = true;
            }
            Poll(Out);
        };
        Renderer.StartRecording();
        if (!Archive.Open(DemoGameFolder() / "qz-data.rsc"))
        {
            ADD_FAILURE() << "no demo archive";
        }
    }

    // Made after the keys held at the start are set: the host's snapshot
    // holds them as the previous inputs.
    FMenuHost Host() { return MakeGameMenuHost(Script.Backend()); }

    int64_t Now() const { return GameClockMs(); }

    void HoldKey(int32_t Key) { Script.State().Keys.insert(Key); }

    // Frames with nothing new, then one with the key down and one released.
    void QueueTapAfter(int32_t IdleFrames, int32_t Key)
    {
        Script.QueueIdleFrames(IdleFrames);
        Script.QueueKeyTap(Key);
    }

    void QueueWheel(double Offset)
    {
        Script.QueueFrame([Offset](FScriptedInputState& State) { State.Pending.Scrolls.push_back({0.0, Offset}); });
    }

    const std::vector<FRecordedDraw>& LastDraws() const { return Renderer.GetRecordedFrames().back().Draws; }
};
} // namespace ScreenTest
