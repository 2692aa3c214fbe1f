/*
 * Builds what the options pages need from the input layer: a capture snapshot of held and newly
 * pressed keys, the mouse buttons and the current wheel event, a binding-name function, and the
 * action rows of the key pages.
 */
#include "Flow/Input/OptionsInput.h"

#include "Flow/Input/InputBindings.h"
#include "Flow/Input/InputCodes.h"
#include "Flow/Input/InputState.h"

namespace
{
// The key pages show the labels from "Fire" on.
constexpr size_t FirstKeyPageLabel = 11;
} // namespace

FCaptureSnapshot ReadCaptureSnapshot(FInputBackend& Backend)
{
    FCaptureSnapshot Snapshot;
    // Keys are listed by their own codes, in key table order.
    for (const FKeyTableEntry& Entry : KeyTable)
    {
        if (Backend.IsKeyDown(Entry.GlfwKey))
        {
            Snapshot.HeldKeys.push_back(Entry.Code);
        }
        if (Backend.KeyWentDown(Entry.GlfwKey))
        {
            Snapshot.NewKeys.push_back(Entry.Code);
        }
    }
    for (int32_t Button = 0; Button < 5; ++Button)
    {
        Snapshot.MouseButtons[static_cast<size_t>(Button)] = Backend.IsMouseButtonDown(GLFW_MOUSE_BUTTON_1 + Button);
        Snapshot.NewMouseButtons[static_cast<size_t>(Button)] =
            Backend.MouseButtonWentDown(GLFW_MOUSE_BUTTON_1 + Button);
    }
    // The wheel event is visible only on the pump in which RefreshWheel set it.
    Snapshot.PendingWheelCode = InputState.PendingWheelCode;
    return Snapshot;
}

FOptionsInput MakeOptionsInput(FInputBackend& Backend)
{
    FOptionsInput Input;
    // The lambda holds Backend by reference.
    Input.ReadCapture = [&Backend] { return ReadCaptureSnapshot(Backend); };
    Input.BindingName = [](const FInputBinding& Binding) { return BindingName(Binding); };
    // If ActionLabels has 11 entries or fewer, the key pages get no rows.
    for (size_t Row = FirstKeyPageLabel; Row < ActionLabels.size(); ++Row)
    {
        Input.KeyRows.push_back({static_cast<EAction>(ActionLabels[Row].Action), std::string(ActionLabels[Row].Name)});
    }
    return Input;
}
