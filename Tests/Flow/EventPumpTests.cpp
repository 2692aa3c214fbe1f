/*
 * Checks the event pump against a scripted input backend. The fixture drives the steady clock by
 * hand and wraps the backend's poll and wait so that each one advances it by 5 ms. It also makes
 * its own mixer the current one for the test's lifetime, so sound pausing can be read. Tests queue
 * scripted frames, which are functions that set the window's focus, keys or pending events, and
 * then call PumpEvents. They then read the script's counted waits, placements and cursor hides,
 * the game clock, the mixer, and the shared input and pump state that the bindings and the
 * snapshot read.
 */
#include "Flow/Input/ActionInput.h"
#include "Flow/Input/InputState.h"
#include "Flow/Input/KeySnapshot.h"
#include "Flow/Window/EventPump.h"
#include "Sound/Mixer/CurrentMixer.h"
#include "Sound/Mixer/Mixer.h"
#include "Support/Clock/DrivenSteadyClock.h"
#include "Support/ScriptedInput.h"

#include <gtest/gtest.h>

namespace
{
class EventPumpTest : public ::testing::Test
{
protected:
    FScopedInputState KeepInputState;
    FScopedPumpState KeepPumpState;
    // The steady clock advances 5 ms at every window poll or wait, so the
    // game clock moves like a real one while the script runs.
    int64_t SteadyNs = 1'000'000'000;
    // The clock reads SteadyNs through the captured this on every query, so changing the field
    // moves time; SteadyNs is declared first and so exists before the clock is built.
    FScopedSteadyClock Clock{[this] { return SteadyNs; }};
    FScriptedInput Script;
    Sound::FMixer Mixer;
    // Taken during member initialisation, before the constructor body installs Mixer, so the
    // destructor can put the earlier global back.
    Sound::FMixer* SavedMixer = Sound::gMixer;

    EventPumpTest()
    {
        Sound::gMixer = &Mixer;
        // Both poll and wait are wrapped, so a wait also costs steady time; that lets tests tell
        // the game clock, which must skip waits, apart from the steady clock.
        Script.Backend().PollEvents = WithTime(Script.Backend().PollEvents);
        Script.Backend().WaitEvents = WithTime(Script.Backend().WaitEvents);
    }

    ~EventPumpTest() override { Sound::gMixer = SavedMixer; }

    // The returned function holds a copy of Inner and adds 5 ms before calling it, so a pump that
    // only polls moves the steady clock by 5 ms.
    std::function<void(FPolledEvents&)> WithTime(std::function<void(FPolledEvents&)> Inner)
    {
        return [this, Inner](FPolledEvents& Out)
        {
            SteadyNs += 5'000'000;
            Inner(Out);
        };
    }

    // Reads the pause flag under the mixer's own mutex.
    bool SoundPaused()
    {
        std::lock_guard Lock(Mixer.Mutex);
        return Mixer.bPaused;
    }

    // Builds a frame that sets both window flags; the values are copied into the closure, so the
    // frame can run long after this call returns.
    static FScriptedFrame Window(bool bFocused, bool bIconified)
    {
        return [=](FScriptedInputState& State)
        {
            State.Window.bFocused = bFocused;
            State.Window.bIconified = bIconified;
        };
    }
};

TEST_F(EventPumpTest, SoloPlayWaitsForARestoredWindowWithoutAClockJump)
{
    // One pump with the focused window records that it once had focus; only after that does losing
    // the focus make solo play wait.
    PumpEvents(Script.Backend());
    EXPECT_TRUE(PumpState.bWindowEverFocused);
    const int64_t Before = GameClockMs();

    // Minimised at the next poll; restored but unfocused, then focused
    // during the waits that follow.
    Script.QueueFrame(Window(false, true));
    // Runs during the first wait, so it checks that the sound is already paused before the window
    // comes back.
    Script.QueueFrame([this](FScriptedInputState&) { EXPECT_TRUE(SoundPaused()); });
    Script.QueueFrame(Window(false, false));
    Script.QueueFrame(Window(true, false));
    PumpEvents(Script.Backend());

    // Three frames ran after the minimising poll, one per wait: waiting goes on until the window
    // is both restored and focused.
    EXPECT_EQ(Script.State().Waits, 3);
    EXPECT_EQ(Script.FramesLeft(), 0u);
    EXPECT_FALSE(SoundPaused());
    EXPECT_FALSE(IsGameClockFrozen());
    // The steady clock gained 20 ms (one poll and three waits), but the 15 ms spent waiting never
    // reaches the game clock.
    EXPECT_EQ(GameClockMs() - Before, 5) << "only the poll before the wait counts";
    EXPECT_TRUE(PumpState.bCursorSetupPending) << "the cursor is set up at the next pump";
    PumpEvents(Script.Backend());
    EXPECT_FALSE(PumpState.bCursorSetupPending);
}

TEST_F(EventPumpTest, ACoopLinkKeepsTheGameRunningWithTheSoundPaused)
{
    // With a co-op link open the pump never waits, so the minimised window only pauses the sound;
    // two polls give the clock its 10 ms.
    PumpState.bCoopLinkOpen = true;
    PumpEvents(Script.Backend());
    const int64_t Before = GameClockMs();
    Script.QueueFrame(Window(false, true));
    // An empty frame leaves the scripted window as it was, still minimised for the second pump.
    Script.QueueFrame({});
    PumpEvents(Script.Backend());
    EXPECT_TRUE(SoundPaused());
    PumpEvents(Script.Backend());
    EXPECT_TRUE(SoundPaused());
    EXPECT_EQ(Script.State().Waits, 0);
    EXPECT_EQ(GameClockMs() - Before, 10);

    Script.QueueFrame(Window(true, false));
    PumpEvents(Script.Backend());
    EXPECT_FALSE(SoundPaused());
    // Regaining focus clears the pump's own pause flag as well as unpausing the mixer.
    EXPECT_FALSE(PumpState.bAudioPausedByPump);
}

// The window system answers every read of the focus live, so the focus may
// go between any two reads of one pump; wherever it goes, a co-op game is
// never held.
TEST_F(EventPumpTest, ACoopGameIsNeverHeldWhateverReadOfAPumpFirstSeesTheFocusGone)
{
    PumpState.bCoopLinkOpen = true;
    PumpEvents(Script.Backend());
    FInputBackend& Backend = Script.Backend();
    int Reads = 0;
    int FocusGoesAtRead = 1000;
    bool bFocusBack = false;
    // Read copies the previous function before the assignment, so the wrapper calls the script's
    // reader and not itself.
    Backend.GetWindowStatus = [&, Read = Backend.GetWindowStatus]
    {
        // Reads before FocusGoesAtRead report focus and later ones do not, until a wait brings it
        // back; at 2, for example, read 1 is focused and reads 2 onward are not.
        Script.State().Window.bFocused = bFocusBack || ++Reads < FocusGoesAtRead;
        return Read();
    };
    // A wait, were there one, ends with the focus back.
    Backend.WaitEvents = [&, Wait = Backend.WaitEvents](FPolledEvents& Out)
    {
        bFocusBack = true;
        Wait(Out);
    };
    // With FocusGoesAtRead at 1000 the focus never goes, so this pump only counts how many status
    // reads one pump makes.
    PumpEvents(Backend);
    const int ReadsInAPump = Reads;
    ASSERT_GE(ReadsInAPump, 1);
    // Each run loses the focus at a different read, from the first to the last; any wait would
    // show in the script's Waits count.
    for (FocusGoesAtRead = 1; FocusGoesAtRead <= ReadsInAPump; ++FocusGoesAtRead)
    {
        Reads = 0;
        bFocusBack = false;
        PumpEvents(Backend);
        EXPECT_EQ(Script.State().Waits, 0) << "the focus went at read " << FocusGoesAtRead << " of " << ReadsInAPump;
    }
}

TEST_F(EventPumpTest, AWindowThatNeverHadFocusDoesNotBlock)
{
    // Unfocused from the start, so the window was never focused and the three pumps must not wait.
    Script.State().Window.bFocused = false;
    for (int Frame = 0; Frame < 3; ++Frame)
    {
        PumpEvents(Script.Backend());
    }
    EXPECT_EQ(Script.State().Waits, 0);
    EXPECT_FALSE(ShouldPauseForWindow(Script.Backend()));
    Script.State().Window.bIconified = true;
    EXPECT_TRUE(ShouldPauseForWindow(Script.Backend())) << "a minimised window waits all the same";
    Script.State().Window.bShouldClose = true;
    // A close request wins over minimising, so a closing window is never held.
    EXPECT_FALSE(ShouldPauseForWindow(Script.Backend()));
}

TEST_F(EventPumpTest, AWindowClosedDuringTheWaitEndsIt)
{
    PumpEvents(Script.Backend());
    // Losing focus after having had it makes the pump wait, and the wait then runs out of script
    // frames.
    Script.QueueFrame(Window(false, false));
    PumpEvents(Script.Backend());
    EXPECT_TRUE(Script.State().Window.bShouldClose) << "the script ran dry and closed the window";
    // A wait ended by closing still undoes the sound pause and the clock freeze.
    EXPECT_FALSE(SoundPaused());
    EXPECT_FALSE(IsGameClockFrozen());
}

TEST_F(EventPumpTest, FullScreenKeysSwitchOncePerPress)
{
    // F11, or either Alt with either Enter, toggles full screen, while Enter or Alt alone never
    // does; Placements records one entry per switch.
    const struct
    {
        std::vector<int32_t> Keys;
        size_t Switches;
    } Cases[] = {
        {{GLFW_KEY_F11}, 1},
        {{GLFW_KEY_LEFT_ALT, GLFW_KEY_ENTER}, 1},
        {{GLFW_KEY_RIGHT_ALT, GLFW_KEY_KP_ENTER}, 1},
        {{GLFW_KEY_ENTER}, 0},
        {{GLFW_KEY_LEFT_ALT}, 0},
    };
    for (const auto& Case : Cases)
    {
        // Each case gets its own script and its own pump-state scope, so a key held in one case is
        // not seen by the next.
        FScriptedInput Fresh;
        FScopedPumpState Keep;
        for (int32_t Key : Case.Keys)
        {
            Fresh.PressKey(Key);
        }
        for (int Frame = 0; Frame < 4; ++Frame)
        {
            PumpEvents(Fresh.Backend());
        }
        // Keys.front() labels a failing case in the output.
        EXPECT_EQ(Fresh.State().Placements.size(), Case.Switches) << Case.Keys.front();
    }
}

TEST_F(EventPumpTest, FullScreenAndBackRestoresTheWindowedRectangle)
{
    Script.State().Window.Rect = {100, 50, 800, 600};
    Script.PressKey(GLFW_KEY_F11);
    PumpEvents(Script.Backend());
    ASSERT_EQ(Script.State().Placements.size(), 1u);
    // Placements records each switch's argument: 0 on entering full screen and nullopt on leaving
    // it.
    EXPECT_EQ(Script.State().Placements[0], std::optional<size_t>(0));
    EXPECT_EQ(Script.State().CursorHides.back(), true) << "confined in full screen";
    // The key must be released and pressed again, because a held key switches only once per press.
    Script.ReleaseKey(GLFW_KEY_F11);
    PumpEvents(Script.Backend());
    Script.PressKey(GLFW_KEY_F11);
    PumpEvents(Script.Backend());
    const FWindowRect Rect = Script.State().Window.Rect;
    EXPECT_EQ(Script.State().Placements.back(), std::nullopt);
    // Leaving full screen puts back the exact windowed position and size saved on entry.
    EXPECT_EQ((std::array{Rect.X, Rect.Y, Rect.Width, Rect.Height}), (std::array{100, 50, 800, 600}));
    EXPECT_EQ(Script.State().CursorHides.back(), false);
}

TEST_F(EventPumpTest, WithoutWindowPlacementOnlyTheSizeIsRemembered)
{
    // With placement unsupported, the saved X and Y (7, 8) are kept from before, and only the
    // width and height take the window's current 800 by 600.
    Script.State().bCanPositionWindows = false;
    Script.State().Window.Rect = {100, 50, 800, 600};
    PumpState.SavedWindowRect = {7, 8, 1280, 960};
    Script.PressKey(GLFW_KEY_F11);
    PumpEvents(Script.Backend());
    const FWindowRect Saved = PumpState.SavedWindowRect;
    EXPECT_EQ((std::array{Saved.X, Saved.Y, Saved.Width, Saved.Height}), (std::array{7, 8, 800, 600}));
}

TEST_F(EventPumpTest, TheHookRunsEachPumpUntilItAsksToEnd)
{
    int Calls = 0;
    // The hook returns true on its second call, which sets bPumpAbort; the two later pumps no
    // longer call it, so Calls stays at 2.
    PumpState.PumpPollHook = [&Calls] { return ++Calls == 2; };
    for (int Frame = 0; Frame < 4; ++Frame)
    {
        PumpEvents(Script.Backend());
    }
    EXPECT_EQ(Calls, 2);
    EXPECT_TRUE(PumpState.bPumpAbort);
}

TEST_F(EventPumpTest, ScrollAndTypedCharactersArriveThroughThePump)
{
    Script.QueueFrame(
        [](FScriptedInputState& State)
        {
            // A positive y scroll is read as wheel code 1024.
            State.Pending.Scrolls.push_back({0.0, 1.0});
            State.Pending.Characters = U"hé";
        });
    PumpEvents(Script.Backend());
    EXPECT_EQ(InputState.PendingWheelCode, 1024);
    EXPECT_EQ(InputState.TypedCharacters, U"hé");
    // The next pump clears both, because the wheel code and the typed text last one pump.
    PumpEvents(Script.Backend());
    EXPECT_EQ(InputState.TypedCharacters, U"") << "characters belong to one pump";
    EXPECT_FALSE(InputState.PendingWheelCode.has_value());
}

// A player's frames as a level loop sees them: the pump runs, then the actions
// are read.
TEST_F(EventPumpTest, ScriptedFramesDriveTheActions)
{
    // The frames are: W held; the left button added; W released with a downward scroll; then
    // nothing. The button is never released, so Fire stays down to the end.
    const FBindingTable Bindings = DefaultBindingTable();
    const FActionInput Actions(Script.Backend(), Bindings, EInputDevice::Keyboard);
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.insert(GLFW_KEY_W); });
    Script.QueueFrame([](FScriptedInputState& State) { State.MouseButtons.insert(GLFW_MOUSE_BUTTON_1); });
    Script.QueueFrame(
        [](FScriptedInputState& State)
        {
            State.Keys.clear();
            State.Pending.Scrolls.push_back({0.0, -1.0});
        });
    Script.QueueFrame({});
    std::vector<std::array<bool, 3>> Seen;
    while (Script.FramesLeft() > 0)
    {
        PumpEvents(Script.Backend());
        Seen.push_back({Actions.IsActionDown(EAction::Forward), Actions.IsActionDown(EAction::Fire),
                        Actions.IsActionDown(EAction::NextWeapon)});
    }
    // NextWeapon is bound to wheel code 1025, so it is down only in the third pump, the one that
    // carried the scroll.
    const std::vector<std::array<bool, 3>> Expected = {
        {true, false, false}, {true, true, false}, {false, true, true}, {false, true, false}};
    EXPECT_EQ(Seen, Expected);
}

TEST_F(EventPumpTest, TapsAndClicksAreNewInputsForExactlyTheirFrames)
{
    FKeySnapshot Snapshot(Script.Backend());
    Script.QueueKeyTap(GLFW_KEY_ENTER, 2);
    Script.QueueMouseClick(GLFW_MOUSE_BUTTON_1);
    std::vector<bool> NewInput;
    while (Script.FramesLeft() > 0)
    {
        PumpEvents(Script.Backend());
        NewInput.push_back(Snapshot.AnyNewKey());
    }
    // Only the pump in which the key, and later the button, first goes down counts as new; pumps
    // where it is held or released do not.
    EXPECT_EQ(NewInput, (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(EventPumpTest, CursorSetUpIsRetriedAfterAFailedInvisibleCursor)
{
    // The backend refuses to hide the cursor, so the set-up in the first pump records one failed
    // attempt.
    Script.State().bCursorCanHide = false;
    PumpEvents(Script.Backend());
    EXPECT_EQ(Script.State().CursorHides.size(), 1u);
    // A second pump makes no new attempt; CursorHides grows only when set-up runs again.
    PumpEvents(Script.Backend());
    EXPECT_EQ(Script.State().CursorHides.size(), 1u) << "only at the next set-up";
}
} // namespace
