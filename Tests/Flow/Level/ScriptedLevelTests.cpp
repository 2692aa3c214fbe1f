#include "LevelFixture.h"

#include "Flow/Input/ActionInput.h"
#include "Flow/Input/InputState.h"
#include "Flow/Level/SteeringActions.h"
#include "Support/ScriptedInput.h"

using LevelTest::FLevelRun;

// The player's keys and mouse, through the bindings, drive the craft.
TEST(ScriptedLevel, HeldKeysAndTheMouseButtonDriveAndFire)
{
    FScopedInputState KeepInput;
    FScriptedInput Script;
    const FBindingTable Bindings = DefaultBindingTable();
    const FActionInput Input(Script.Backend(), Bindings, EInputDevice::Keyboard);

    FLevelRun Run(FLevelRun::Level(6));
    FLevelState& State = *Run.State;
    State.Local().State.Ammo.push_back({"shell", 50.0f, 500.0f});
    const FVector2 Start = Run.Motion().Position;
    Script.PressKey(GLFW_KEY_W);
    Script.PressMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    for (uint32_t Frame = 0; Frame < 60; ++Frame)
    {
        State.Actions = ReadSteeringActions(Input, State.ViewWidth, Frame * 16);
        StepLevel(State, 16);
    }
    EXPECT_TRUE(State.Actions.bForward);
    EXPECT_TRUE(State.Actions.bFire);
    EXPECT_TRUE(Run.Local().bFireHeld);
    EXPECT_NE(Run.Motion().Position, Start);
    EXPECT_LT(State.Local().State.Ammo.back().Count, 50.0f);

    Script.ReleaseKey(GLFW_KEY_W);
    Script.ReleaseMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    State.Actions = ReadSteeringActions(Input, State.ViewWidth, 1000);
    EXPECT_FALSE(State.Actions.bForward || State.Actions.bFire);
}
