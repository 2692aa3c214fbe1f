/*
 * Advances a menu page by one step of input and picks the chosen row. The pointer position is
 * copied in first, the slider is moved, and the rows under the pointer are found. A click on a
 * hovered row, then back, then select, wins in that order; failing all three, up or down keys move
 * the focus. Keyboard focus hides the shared pointer and mouse movement shows it again. The step
 * only sets the flash flag and chosen item, and the draw step reads them afterwards.
 */
#include "Core/Random.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Text/MenuArt.h"

#include <algorithm>

namespace
{
// A flash starts when the random value is a multiple of 87, about one step in 87.
constexpr uint32_t FlashOdds = 87;
constexpr int32_t SliderRepeatMs = 150;
constexpr int32_t SliderStep = 5;
// The band below the slider bar in which a held button drags it.
constexpr int32_t SliderBandTop = 92;
constexpr int32_t SliderBandBottom = 130;

bool IsChoosable(const FMenu& Menu, int64_t Item)
{
    // A row can be chosen only if it is in range and has text, so spacers and out-of-range indices
    // are both refused.
    return Item >= 0 && static_cast<uint64_t>(Item) < Menu.Items.size() && !Menu.Items[Item].Text.empty();
}

// The first item with text from Start on in steps of Step, or none.
std::optional<uint64_t> SearchFrom(const FMenu& Menu, int64_t Start, int64_t Step)
{
    // The loop ends at either end of the list without wrapping. Wrapping is left to MoveMenuFocus.
    for (int64_t Item = Start; Item >= 0 && Item < static_cast<int64_t>(Menu.Items.size()); Item += Step)
    {
        if (IsChoosable(Menu, Item))
        {
            return static_cast<uint64_t>(Item);
        }
    }
    return std::nullopt;
}

int64_t StartItem(const FMenu& Menu, const FMenuState& State, int64_t Step)
{
    const int64_t Count = static_cast<int64_t>(Menu.Items.size());
    const int32_t Y = State.CursorY;
    // A cursor below the page starts from the last row in either direction.
    if (Y > Menu.Bottom)
    {
        return Count - 1;
    }
    if (Y < Menu.Top - Menu.LineHeight || Menu.LineHeight <= 0)
    {
        return 0;
    }
    // A y inside row i's band gives Row i. For example, Top 90, LineHeight 45 and y 150 give (150
    // - 90 + 45) / 45 = 2.
    const int64_t Row = (Y - Menu.Top + Menu.LineHeight) / Menu.LineHeight;
    if (Row >= Count)
    {
        return Count - 1;
    }
    const bool bAtEnd = Step > 0 ? Row == Count - 1 : Row == 0;
    // The start is one row past the cursor's row, unless that row is already the last (going down)
    // or first (going up). Then it stays on that row.
    return bAtEnd ? Row : Row + Step;
}

void DrawFlash(const FMenuArt& Art, FMenuState& State, FRandom& Random)
{
    if (!Art.Flash)
    {
        return;
    }
    // This only marks the flash. DrawMenu draws it and clears the mark.
    if (Random.Next() % FlashOdds == 0)
    {
        ++State.FlashCount;
        State.bFlash = true;
    }
}

void StepSlider(const FMenu& Menu, FMenuState& State, const FMenuInput& Input, uint32_t ElapsedMs)
{
    if (State.SliderRepeatMs > 0)
    {
        // The repeat timer only counts down while positive, so it settles at or just below zero.
        State.SliderRepeatMs -= static_cast<int32_t>(std::min<uint32_t>(ElapsedMs, INT32_MAX));
    }
    // The drag band is fixed relative to Top. With the standard Top of 90, y must lie strictly
    // between 182 and 220.
    const bool bInBand = Menu.Left < Input.X && Input.X < Menu.Right && Menu.Top + SliderBandTop < Input.Y &&
                         Input.Y < Menu.Top + SliderBandBottom;
    if (Input.bHeld && bInBand)
    {
        // Before the bar was drawn once its length is unknown.
        if (State.bSliderLaidOut && State.SliderRightX > Menu.Left)
        {
            // For example, Left 270, bar end 470 and pointer x 370 give 100 * 100 / 200 = 50.
            const int64_t Value = int64_t{Input.X - Menu.Left} * 100 / (int64_t{State.SliderRightX} - Menu.Left);
            State.SliderValue = static_cast<int32_t>(std::clamp<int64_t>(Value, 0, 100));
        }
        // While the button is held in the band, the keys are ignored for this step, even before
        // the bar is laid out.
        return;
    }
    // A held left or right key steps the value by 5 at most once every 150 ms. A key held for 450
    // ms moves it by about 15.
    if (State.SliderRepeatMs < 1 && (Input.bLeft || Input.bRight))
    {
        State.SliderRepeatMs = SliderRepeatMs;
        State.SliderValue = std::clamp(State.SliderValue + (Input.bLeft ? -SliderStep : SliderStep), 0, 100);
    }
}

void FindRows(const FMenu& Menu, FMenuState& State)
{
    // Every row is tested and the last match wins. If no row matches, Hovered keeps its old value
    // and only RowUnderPointer is cleared.
    State.RowUnderPointer.reset();
    const int64_t X = State.CursorX, Y = State.CursorY;
    for (uint64_t Item = 0; Item < Menu.Items.size(); ++Item)
    {
        const int64_t Index = static_cast<int64_t>(Item);
        const int64_t RowBottom = Menu.Top + Index * Menu.LineHeight;
        if (Index * Menu.ItemStepX + Menu.Left < X && X < Menu.Right && RowBottom - Menu.LineHeight < Y &&
            Y < RowBottom)
        {
            State.RowUnderPointer = Item;
            // A spacer under the pointer clears Hovered, so clicking or selecting there chooses
            // nothing.
            State.Hovered = Menu.Items[Item].Text.empty() ? std::nullopt : std::optional<uint64_t>(Item);
        }
    }
}
} // namespace

std::optional<uint64_t> MoveMenuFocus(const FMenu& Menu, const FMenuState& State, EFocusDirection Direction)
{
    if (Menu.Items.empty())
    {
        return std::nullopt;
    }
    const int64_t Step = Direction == EFocusDirection::Down ? 1 : -1;
    const int64_t Item = StartItem(Menu, State, Step);
    // If the start row already has the keyboard focus, the search moves past it, so repeated
    // presses keep moving.
    const bool bAlreadyFocused = State.KeyFocus && static_cast<int64_t>(*State.KeyFocus) == Item;
    if (!bAlreadyFocused && IsChoosable(Menu, Item))
    {
        return static_cast<uint64_t>(Item);
    }
    if (auto Found = SearchFrom(Menu, Item + Step, Step))
    {
        return Found;
    }
    // After the end of the list, the search wraps to the first row going down or the last going
    // up.
    const int64_t WrapStart = Step > 0 ? 0 : static_cast<int64_t>(Menu.Items.size()) - 1;
    if (auto Found = SearchFrom(Menu, WrapStart, Step))
    {
        return Found;
    }
    // If no row has text, the start row is returned as it is, even though it cannot be chosen.
    return static_cast<uint64_t>(Item);
}

FMenuState FMenuArt::StartCursor(const FMenu& Menu) const
{
    FMenuState State;
    // The cursor starts at the centre of InitialFocus's row. The slider value is capped at
    // INT32_MAX before narrowing.
    const FMenuCursor Cursor = RowCentre(Menu, Menu.InitialFocus);
    State.CursorX = Cursor.X;
    State.CursorY = Cursor.Y;
    State.SliderValue = static_cast<int32_t>(std::min<uint32_t>(Menu.SliderStart, INT32_MAX));
    if (Pointer)
    {
        State.PointerAnim = FAnimationState(*Pointer);
    }
    return State;
}

std::optional<FMenuCursor> FMenuArt::UpdateMenu(const FMenu& Menu, FMenuState& State, const FMenuInput& Input,
                                                FRandom& Random, uint32_t ElapsedMs) const
{
    // The flash roll happens every step, whatever the input.
    DrawFlash(*this, State, Random);
    State.CursorX = Input.X;
    State.CursorY = Input.Y;
    if (Menu.bSlider)
    {
        StepSlider(Menu, State, Input, ElapsedMs);
    }
    FindRows(Menu, State);
    // The pointer animation only advances while the pointer is shown.
    if (bMenuPointerShown && Pointer)
    {
        State.PointerAnim.Advance(*Pointer, static_cast<int32_t>(std::min<uint32_t>(ElapsedMs, INT32_MAX)));
    }

    // Click beats back, and back beats select. A click or select with nothing hovered falls
    // through to back or to the keys.
    if (Input.bClick && State.Hovered)
    {
        State.Chosen = State.Hovered;
    }
    else if (Input.bBack && Menu.BackItem)
    {
        State.Chosen = Menu.BackItem;
    }
    else if (Input.bSelect && State.Hovered)
    {
        State.Chosen = State.Hovered;
    }
    else
    {
        if (Input.bUp || Input.bDown)
        {
            // Down wins when both up and down are pressed.
            const auto Focus = MoveMenuFocus(Menu, State, Input.bDown ? EFocusDirection::Down : EFocusDirection::Up);
            if (Focus)
            {
                bMenuPointerShown = false;
                State.KeyFocus = Focus;
                const int32_t Row = static_cast<int32_t>(*Focus);
                // The returned point is the focused row's vertical centre. With the standard page,
                // row 2 gives x 373 (270 + 415 / 4) and y 157.
                return FMenuCursor{Menu.Left + (Menu.Right - Menu.Left + Menu.LineHeight) / 4,
                                   Menu.LineHeight / 2 + Menu.LineHeight * (Row - 1) + Menu.Top};
            }
        }
        // Any mouse movement shows the pointer again after keys hid it.
        if (!bMenuPointerShown && Input.bMoved)
        {
            bMenuPointerShown = true;
        }
    }
    return std::nullopt;
}
