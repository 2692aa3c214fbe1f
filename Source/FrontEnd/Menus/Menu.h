#pragma once

// One menu page (FMenu), its running state and one update step's input. The
// pages build an FMenu by value and hand it to the runner.

#include "Sound/Positional/AnimationState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FMenuItem
{
    // An empty text makes a spacer row: never hovered, focused or chosen.
    std::string Text;
    std::string Help;
};

struct FMenu
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 640;
    int32_t Bottom = 480;
    int32_t ItemStepX = 0;
    int32_t LineHeight = 45;
    std::string Header1;
    std::string Header2;
    std::string Header3;
    uint64_t TitleFont = 1;
    uint64_t HoverFont = 2;
    uint64_t ItemFont = 1;
    std::vector<FMenuItem> Items;
    std::optional<uint64_t> BackItem;
    uint64_t InitialFocus = 0;
    // Idle time after which TimeoutItem is chosen; 0 = never.
    uint32_t TimeoutMs = 0;
    uint64_t TimeoutItem = 0;
    bool bSlider = false;
    // Drawn as it is, not translated.
    std::string SliderLabel;
    uint32_t SliderStart = 0;
    // 1-based index into the art's pictures, drawn at (0, 480).
    std::optional<uint64_t> Picture;
    bool bMenuKeyGoesBack = false;

    FMenu() = default;
    // The standard options page with these two headers after "Options".
    FMenu(std::string InHeader2, std::string InHeader3);

    void AddBack(std::string Help);
};

// The options page with tighter rows and smaller fonts.
FMenu MakeCompactMenu(std::string Header2, std::string Header3);

// "{label} : {ON|OFF}", both translated.
std::string OnOffLabel(std::string_view Label, bool bOn);

struct FMenuCursor
{
    int32_t X = 0;
    int32_t Y = 0;

    bool operator==(const FMenuCursor&) const = default;
};

struct FMenuState
{
    int32_t CursorX = 0;
    int32_t CursorY = 0;
    // The last item with text under the pointer.
    std::optional<uint64_t> Hovered;
    // The row under the pointer this step, spacers included.
    std::optional<uint64_t> RowUnderPointer;
    std::optional<uint64_t> KeyFocus;
    bool bFlash = false;
    int32_t FlashCount = 0;
    FAnimationState PointerAnim;
    std::optional<uint64_t> Chosen;
    int32_t SliderValue = 0;
    int32_t SliderRepeatMs = 0;
    int32_t SliderRightX = 0;
    bool bSliderLaidOut = false;
};

// One update step's input: presses, except Left, Right and Held, which are
// held states.
struct FMenuInput
{
    int32_t X = 0;
    int32_t Y = 0;
    bool bMoved = false;
    bool bClick = false;
    bool bSelect = false;
    bool bBack = false;
    bool bUp = false;
    bool bDown = false;
    bool bLeft = false;
    bool bRight = false;
    bool bHeld = false;
};

enum class EFocusDirection : uint8_t
{
    Down = 0,
    Up = 1,
};

// Whether the mouse pointer is shown; carried from page to page. Keys that
// move the focus hide it, moving the mouse shows it.
extern bool bMenuPointerShown;

// The item a key press moves the focus to: one row from the row under the
// cursor, past spacers, wrapping at both ends.
std::optional<uint64_t> MoveMenuFocus(const FMenu& Menu, const FMenuState& State, EFocusDirection Direction);

// The centre of a row, where the cursor starts.
FMenuCursor RowCentre(const FMenu& Menu, uint64_t Item);
