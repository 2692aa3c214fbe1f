#include "LevelFixture.h"

#include "Flow/Input/ActionInput.h"
#include "Flow/Input/InputState.h"
#include "Flow/Level/SteeringActions.h"
#include "Flow/Window/EventPump.h"
#include "Support/ScriptedInput.h"

#include <cmath>

using LevelTest::FLevelRun;

namespace
{
// The player at the controls: each frame pumps the scripted window, reads the
// bound actions and runs the level step, as the frame loop does.
struct FPlayerAtControls
{
    FScopedInputState KeepInput;
    FScopedPumpState KeepPump;
    FScriptedInput Script;
    FBindingTable Bindings = DefaultBindingTable();
    FActionInput Input{Script.Backend(), Bindings, EInputDevice::Keyboard};

    void Play(FLevelState& State, uint32_t Frames)
    {
        for (uint32_t Frame = 0; Frame < Frames; ++Frame)
        {
            PumpEvents(Script.Backend());
            State.Actions = ReadSteeringActions(Input, State.ViewWidth, Frame * 16);
            StepLevel(State, 16);
        }
    }
};

int DirectionToward(FVector2 From, FVector2 To)
{
    return FindDirection(ScreenToWorld({To.X - From.X, To.Y - From.Y}));
}

int StepsApart(int A, int B)
{
    const int D = ((A - B) % 24 + 24) % 24;
    return std::min(D, 24 - D);
}
} // namespace

// The player's keys and mouse, through the bindings, drive the craft.
TEST(ScriptedLevel, HeldKeysAndTheMouseButtonDriveAndFire)
{
    FPlayerAtControls Player;
    FLevelRun Run(FLevelRun::Level(6));
    FLevelState& State = *Run.State;
    State.Local().State.Ammo = {{"shell", 50.0f, 500.0f}};
    const FVector2 Start = Run.Motion().Position;
    Player.Script.PressKey(GLFW_KEY_W);
    Player.Script.PressMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    Player.Play(State, 60);
    EXPECT_TRUE(State.Actions.bForward);
    EXPECT_TRUE(State.Actions.bFire);
    EXPECT_TRUE(Run.Local().bFireHeld);
    EXPECT_NE(Run.Motion().Position, Start);
    EXPECT_LT(State.Local().State.Ammo.back().Count, 50.0f);

    Player.Script.ReleaseKey(GLFW_KEY_W);
    Player.Script.ReleaseMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    Player.Play(State, 1);
    EXPECT_FALSE(State.Actions.bForward || State.Actions.bFire);
}

// In absolute mode an arrow names the way to go: the craft turns to it and
// drives there.
TEST(ScriptedLevel, AbsoluteModeTurnsTheCraftToTheArrowAndDrivesThere)
{
    FPlayerAtControls Player;
    FLevelRun Run(FLevelRun::Level(1));
    FLevelState& State = *Run.State;
    State.Settings.bAbsoluteCommand = true;
    const int Right = FindDirection(ScreenToWorld({1.0f, 0.0f}));
    const FVector2 Start = Run.Motion().Position;
    // The default keys turn with the shift key held; D alone strafes.
    Player.Script.PressKey(GLFW_KEY_LEFT_SHIFT);
    Player.Script.PressKey(GLFW_KEY_D);
    Player.Play(State, 120);
    EXPECT_LE(StepsApart(Run.Motion().Direction, Right), 1);
    EXPECT_GT(Run.Motion().Position.X, Start.X + 10.0f);
}

// In relative mode a mouse move makes the craft turn toward the cursor; the
// turn keys give the keyboard back.
TEST(ScriptedLevel, TheMouseTurnsTheCraftTowardTheCursor)
{
    FPlayerAtControls Player;
    FLevelRun Run(FLevelRun::Level(1));
    FLevelState& State = *Run.State;
    Player.Play(State, 1);
    const FVector2 Craft = Run.Motion().Position;
    // Far below the craft on screen; the window is twice the logical size.
    const double ScreenX = Craft.X - std::floor(State.CameraX);
    const double ScreenY = Craft.Y - std::floor(State.CameraY) + 200.0;
    Player.Script.MoveCursor(ScreenX * 2.0, ScreenY * 2.0);
    Player.Play(State, 120);
    EXPECT_TRUE(State.Steering.bMouseSteering);
    EXPECT_LE(StepsApart(Run.Motion().Direction, DirectionToward(Craft, {Craft.X, Craft.Y + 200.0f})), 1);

    // Strafing keeps the mouse steering; turning left gives the keyboard back.
    Player.Script.PressKey(GLFW_KEY_A);
    Player.Play(State, 1);
    EXPECT_TRUE(State.Steering.bMouseSteering);
    Player.Script.PressKey(GLFW_KEY_LEFT_SHIFT);
    Player.Play(State, 1);
    EXPECT_FALSE(State.Steering.bMouseSteering);
}

// A gamepad's left stick drives the craft the way it points.
TEST(ScriptedLevel, TheLeftStickDrivesTheCraft)
{
    FPlayerAtControls Player;
    FLevelRun Run(FLevelRun::Level(1));
    FLevelState& State = *Run.State;
    GLFWgamepadstate Pad{};
    Pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X] = 1.0f;
    Player.Script.SetGamepad(Pad);
    const FVector2 Start = Run.Motion().Position;
    Player.Play(State, 150);
    EXPECT_TRUE(State.Steering.bStickSteering);
    EXPECT_LE(StepsApart(Run.Motion().Direction, FindDirection(ScreenToWorld({1.0f, 0.0f}))), 1);
    EXPECT_GT(Run.Motion().Position.X, Start.X + 10.0f);
}
