#pragma once

// What every option page works with: the dialog context of the menu runner
// and the few input services of the key pages. The input layer sits above
// the front end, so the game fills those from its own tables and the input
// back end (Flow/Input/OptionsInput.h); tests fill them from a script.

#include "FrontEnd/Widgets/Dialogs.h"
#include "Services/Bindings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The inputs the key capture looks at, read at one moment.
struct FCaptureSnapshot
{
    // Own key codes of the keys held now, in key table order.
    std::vector<int32_t> HeldKeys;
    // Mouse buttons 1 to 5.
    std::array<bool, 5> MouseButtons{};
    // The wheel event of the current pump: 1024 up or 1025 down.
    std::optional<int32_t> PendingWheelCode;
    // Of those held, the keys and buttons that went down since the last
    // pump: pressed anew, whatever the step before read.
    std::vector<int32_t> NewKeys;
    std::array<bool, 5> NewMouseButtons{};
};

// One row of the key pages: the action and its English label.
struct FKeyPageRow
{
    EAction Action = EAction::None;
    std::string Name;
};

struct FOptionsInput
{
    std::function<FCaptureSnapshot()> ReadCapture;
    // The display name of a binding ("LEFT SHIFT + A").
    std::function<std::string(const FInputBinding&)> BindingName;
    // The fourteen actions of the key pages, in page order.
    std::vector<FKeyPageRow> KeyRows;
};

struct FOptionsContext
{
    FDialogContext Page;
    FOptionsInput Input;
};
