/*
 * Records in one bit set which keys, the left and right mouse buttons and the gamepad are held,
 * and reports an input that changes from released to held between two looks.
 */
#include "Flow/Input/KeySnapshot.h"

#include "Flow/Input/InputState.h"

#include <algorithm>

namespace
{
// The gamepad as the latest pump read it: the snapshot never polls it.
bool GamepadHeld()
{
    // The sticks are ignored; only buttons and triggers count.
    const GLFWgamepadstate& Pad = InputState.GamepadState;
    const bool bButton = std::any_of(std::begin(Pad.buttons), std::end(Pad.buttons),
                                     [](unsigned char Button) { return Button == GLFW_PRESS; });
    return bButton || Pad.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] >= 0.5f ||
           Pad.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] >= 0.5f;
}
} // namespace

FKeySnapshot::FKeySnapshot(FInputBackend& Backend) : Backend(&Backend), Bits(ReadCurrent()) {}

FKeyBits FKeySnapshot::ReadCurrent() const
{
    FKeyBits Current;
    // GLFW_KEY_SPACE (32) through GLFW_KEY_LAST (348) fill bits 0..316, just below the mouse bits.
    for (int32_t Key = GLFW_KEY_SPACE; Key <= GLFW_KEY_LAST; ++Key)
    {
        Current[static_cast<size_t>(Key - GLFW_KEY_SPACE)] = Backend->IsKeyDown(Key);
    }
    Current[SnapshotMouseLeftBit] = Backend->IsMouseButtonDown(GLFW_MOUSE_BUTTON_1);
    Current[SnapshotMouseRightBit] = Backend->IsMouseButtonDown(GLFW_MOUSE_BUTTON_2);
    Current[SnapshotGamepadBit] = GamepadHeld();
    return Current;
}

bool FKeySnapshot::AnyNewKey()
{
    const FKeyBits Current = ReadCurrent();
    // Releases and inputs held throughout give no bit. The whole gamepad is a single bit, so
    // pressing a second button while another is held goes unnoticed.
    const bool bNew = (Current & ~Bits).any();
    Bits = Current;
    return bNew;
}
