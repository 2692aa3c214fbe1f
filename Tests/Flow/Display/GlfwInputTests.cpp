// The real input path: an X server (Xvfb) delivers what xdotool sends to a
// GLFW window, and the game's pump, bindings and snapshot see it.

#include "Flow/Clock/FrameClock.h"
#include "Flow/Input/ActionInput.h"
#include "Flow/Input/InputState.h"
#include "Flow/Input/KeySnapshot.h"
#include "Flow/Window/EventPump.h"
#include "Flow/Window/VirtualScreen.h"
#include "Support/ScopedVariable.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace
{
class GlfwInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
        ASSERT_EQ(glfwInit(), GLFW_TRUE) << "no display: run this test under xvfb-run";
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        // A title of its own lets xdotool find this window among parallel runs.
        const std::string Title = "Talox input test " + std::to_string(getpid());
        Window = glfwCreateWindow(640, 480, Title.c_str(), nullptr, nullptr);
        ASSERT_NE(Window, nullptr);
        Backend = MakeGlfwInputBackend(Window);
        WindowId = FindWindowId(Title);
        ASSERT_FALSE(WindowId.empty()) << "xdotool cannot find the window";
        // Without a window manager nothing hands the window the focus.
        ASSERT_EQ(Xdotool("windowfocus --sync " + WindowId), 0) << "xdotool is missing";
        // A co-op link never waits for the window: a test that lost the
        // focus fails instead of hanging in the pump.
        PumpState.bCoopLinkOpen = true;
        ASSERT_TRUE(PumpUntil([this] { return Backend.GetWindowStatus().bFocused; }));
    }

    void TearDown() override
    {
        Backend = {};
        if (Window)
        {
            glfwDestroyWindow(Window);
        }
        glfwTerminate();
    }

    static std::string FindWindowId(const std::string& Title)
    {
        FILE* Pipe = popen(("xdotool search --sync --name '^" + Title + "$'").c_str(), "r");
        if (!Pipe)
        {
            return {};
        }
        char Line[64] = {};
        const bool bRead = std::fgets(Line, sizeof(Line), Pipe) != nullptr;
        pclose(Pipe);
        std::string Id = bRead ? std::string(Line) : std::string();
        while (!Id.empty() && (Id.back() == '\n' || Id.back() == '\r'))
        {
            Id.pop_back();
        }
        return Id;
    }

    static int Xdotool(const std::string& Arguments) { return std::system(("xdotool " + Arguments).c_str()); }

    // Pumps until the condition holds, for at most about five seconds.
    template <typename FCondition>
    bool PumpUntil(FCondition Condition)
    {
        for (int Attempt = 0; Attempt < 1000; ++Attempt)
        {
            PumpEvents(Backend);
            if (Condition())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    FScopedInputState KeepInputState;
    FScopedPumpState KeepPumpState;
    GLFWwindow* Window = nullptr;
    FInputBackend Backend;
    std::string WindowId;
};

TEST_F(GlfwInputTest, KeyPressAndMouseClickReachTheBindings)
{
    const FBindingTable Bindings = DefaultBindingTable();
    const FActionInput Actions(Backend, Bindings, EInputDevice::Keyboard);
    FKeySnapshot Snapshot(Backend);

    ASSERT_EQ(Xdotool("keydown w"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Actions.IsActionDown(EAction::Forward); }));
    EXPECT_TRUE(Snapshot.AnyNewKey());
    ASSERT_EQ(Xdotool("keyup w"), 0);
    EXPECT_TRUE(PumpUntil([&] { return !Actions.IsActionDown(EAction::Forward); }));

    ASSERT_EQ(Xdotool("keydown shift+a"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Actions.IsActionDown(EAction::Left); }));
    EXPECT_FALSE(Actions.IsActionDown(EAction::StrafeLeft));
    ASSERT_EQ(Xdotool("keyup shift+a"), 0);

    ASSERT_EQ(Xdotool("mousemove --window " + WindowId + " 100 200 mousedown 1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return Actions.IsActionDown(EAction::Fire); }));
    const FVirtualPoint Cursor = GetVirtualCursor(Backend, 640.0f);
    EXPECT_EQ(Cursor.X, 100);
    EXPECT_EQ(Cursor.Y, 200);
    EXPECT_TRUE(Snapshot.AnyNewKey());
    ASSERT_EQ(Xdotool("mouseup 1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return !Actions.IsActionDown(EAction::Fire); }));
}

// A slow frame (a software renderer on a busy machine) can outlast a quick
// tap: a key or button pressed and released between two pumps reads as held,
// and as gone down, for the pump that delivered it, and no longer.
TEST_F(GlfwInputTest, ATapBetweenTwoPumpsIsHeldForOnePump)
{
    const FBindingTable Bindings = DefaultBindingTable();
    const FActionInput Actions(Backend, Bindings, EInputDevice::Keyboard);
    const struct
    {
        std::string Tap;
        EAction Action;
        std::function<bool()> WentDown;
    } Cases[] = {{"keydown Escape keyup Escape", EAction::Menu, [&] { return Backend.KeyWentDown(GLFW_KEY_ESCAPE); }},
                 {"mousemove --window " + WindowId + " 100 200 mousedown 1 mouseup 1", EAction::Fire,
                  [&] { return Backend.MouseButtonWentDown(GLFW_MOUSE_BUTTON_LEFT); }}};
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Tap);
        ASSERT_EQ(Xdotool(Case.Tap), 0);
        EXPECT_TRUE(PumpUntil([&] { return Actions.IsActionDown(Case.Action); }));
        EXPECT_TRUE(Case.WentDown());
        PumpEvents(Backend);
        EXPECT_FALSE(Actions.IsActionDown(Case.Action));
        EXPECT_FALSE(Case.WentDown());
    }
}

// A player clicks and moves on before a slow frame polls: the click acts
// where it was made, and the pointer reads where it went from the next poll.
TEST_F(GlfwInputTest, AClickActsWhereItWasMadeThoughThePointerMovedOnBeforeThePump)
{
    ASSERT_EQ(Xdotool("mousemove --window " + WindowId + " 300 160 mousedown 1 mouseup 1 mousemove --window " +
                      WindowId + " 320 50"),
              0);
    EXPECT_TRUE(PumpUntil([&] { return Backend.IsMouseButtonDown(GLFW_MOUSE_BUTTON_LEFT); }));
    const FVirtualPoint Clicked = GetVirtualCursor(Backend, 640.0f);
    EXPECT_EQ(Clicked.X, 300);
    EXPECT_EQ(Clicked.Y, 160);
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            const FVirtualPoint Now = GetVirtualCursor(Backend, 640.0f);
            return Now.X == 320 && Now.Y == 50;
        }));
    EXPECT_FALSE(Backend.IsMouseButtonDown(GLFW_MOUSE_BUTTON_LEFT));
}

TEST_F(GlfwInputTest, WheelAndTypedCharactersArriveThroughThePump)
{
    ASSERT_EQ(Xdotool("mousemove --window " + WindowId + " 50 50 click 5"), 0);
    EXPECT_TRUE(PumpUntil([] { return InputState.PendingWheelCode == 1025; }));

    std::u32string Typed;
    ASSERT_EQ(Xdotool("type --delay 1 ok"), 0);
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            Typed += InputState.TypedCharacters;
            return Typed.size() >= 2;
        }));
    EXPECT_EQ(Typed, U"ok");
}

TEST_F(GlfwInputTest, F11SwitchesToFullScreenAndBackToTheSameWindow)
{
    glfwSetWindowPos(Window, 40, 30);
    PumpUntil([&] { return Backend.GetWindowStatus().Rect.X == 40; });
    const FWindowRect Before = Backend.GetWindowStatus().Rect;
    // Held over many pumps, the key still switches only once.
    ASSERT_EQ(Xdotool("keydown F11"), 0);
    EXPECT_TRUE(PumpUntil([&] { return glfwGetWindowMonitor(Window) != nullptr; }));
    ASSERT_EQ(Xdotool("keyup F11"), 0);
    EXPECT_EQ(PumpState.SavedWindowRect.Width, 640);
    EXPECT_EQ(PumpState.SavedWindowRect.Height, 480);
    EXPECT_TRUE(PumpUntil([&] { return !PumpState.bFullscreenKeyHeld; }));
    ASSERT_EQ(Xdotool("keydown F11"), 0);
    EXPECT_TRUE(PumpUntil([&] { return glfwGetWindowMonitor(Window) == nullptr; }));
    ASSERT_EQ(Xdotool("keyup F11"), 0);
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            const FWindowRect After = Backend.GetWindowStatus().Rect;
            return After.Width == Before.Width && After.Height == Before.Height;
        }));
}

// The virtual display reports no refresh rate, which gives a 60 Hz monitor's
// period; an override still comes first.
TEST_F(GlfwInputTest, TheDisplaysRefreshRateDecidesThePeriodUnlessOverridden)
{
    FScopedVariable NoVariable(FramePeriodVariable, nullptr);
    const GLFWvidmode* Mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(Mode, nullptr);
    EXPECT_EQ(MonitorFramePeriodMs(Backend), FramePeriodForRefreshRate(Mode->refreshRate));
    Backend.FixedFramePeriodMs = 16;
    EXPECT_EQ(MonitorFramePeriodMs(Backend), 16u);
}
} // namespace
