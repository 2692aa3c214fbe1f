/*
 * Steps menu logic one update at a time, without a host: MoveMenuFocus on its own, and the demo
 * art's StartCursor, UpdateMenu and DrawMenu on a shared FMenuState. Each case starts from
 * StartCursor and feeds FMenuInput records with a 16 ms step. It then reads back the Chosen,
 * Hovered, KeyFocus, slider and flash fields. DrawMenu also writes to the state, laying out the
 * slider bar and clearing a pending flash, so some results depend on a draw happening between
 * updates. FPointerGuard restores the global bMenuPointerShown that these tests change.
 */
#include "Core/Random.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Text/MenuArt.h"
#include "ScriptedMenuHost.h"

#include <gtest/gtest.h>

namespace
{
using MenuTest::DemoMenuArt;

// Rows of an options page: item i spans y Top + (i-1)*45 .. Top + i*45.
FMenu ThreeRows(bool bMiddleSpacer)
{
    // The middle row is either a spacer or the Details item, and Back is marked as BackItem by
    // index.
    FMenu Menu("Video", "");
    Menu.Items = {{"Gamma", "Brightness"}, {bMiddleSpacer ? "" : "Details", ""}, {"Back", ""}};
    Menu.BackItem = 2;
    return Menu;
}

int32_t RowY(const FMenu& Menu, int32_t Item)
{
    return Menu.Top + Item * Menu.LineHeight - Menu.LineHeight / 2;
}

// Saves bMenuPointerShown on construction and writes it back on destruction, even when an
// assertion returns from the test early.
struct FPointerGuard
{
    bool Saved = bMenuPointerShown;
    ~FPointerGuard() { bMenuPointerShown = Saved; }
};

TEST(MenuFocus, MovesPastSpacersAndWraps)
{
    const FMenu Menu = ThreeRows(true);
    struct FCase
    {
        const char* Name;
        int32_t CursorY;
        std::optional<uint64_t> KeyFocus;
        EFocusDirection Direction;
        std::optional<uint64_t> Expected;
    };
    // Without KeyFocus, the row under CursorY is the starting point. So Up from an unfocused first
    // row stays put, while Up from a focused one wraps to Back. A CursorY past the last item
    // counts as the last row.
    const std::vector<FCase> Cases{
        {"down from the first skips the spacer", RowY(Menu, 0), {}, EFocusDirection::Down, 2},
        {"down on the focused last wraps", RowY(Menu, 2), 2, EFocusDirection::Down, 0},
        {"up from the last skips the spacer", RowY(Menu, 2), {}, EFocusDirection::Up, 0},
        {"up on the focused first wraps", RowY(Menu, 0), 0, EFocusDirection::Up, 2},
        {"up on the unfocused first stays", RowY(Menu, 0), {}, EFocusDirection::Up, 0},
        {"below the page starts from the last", 481, {}, EFocusDirection::Down, 2},
        {"above the page starts from the first", 0, {}, EFocusDirection::Down, 0},
        {"a row past the items counts as the last", RowY(Menu, 5), 2, EFocusDirection::Down, 0},
    };
    for (const FCase& Case : Cases)
    {
        FMenuState State;
        State.CursorY = Case.CursorY;
        State.KeyFocus = Case.KeyFocus;
        EXPECT_EQ(MoveMenuFocus(Menu, State, Case.Direction), Case.Expected) << Case.Name;
    }
    // An empty menu has nothing to focus.
    EXPECT_EQ(MoveMenuFocus(FMenu{}, FMenuState{}, EFocusDirection::Down), std::nullopt);
    FMenu Spacers;
    Spacers.Items.resize(3);
    // The cursor at y 0 is on row 1 of a page at the top; one down is row 2,
    // and with nothing to find there it stays.
    EXPECT_EQ(MoveMenuFocus(Spacers, FMenuState{}, EFocusDirection::Down), 2u);
}

TEST(MenuUpdate, ChoicesNeedAnItemWithTextUnderThePointer)
{
    FPointerGuard Guard;
    const FMenuArt& Art = DemoMenuArt();
    const FMenu Menu = ThreeRows(true);
    struct FCase
    {
        const char* Name;
        int32_t X, Y;
        FMenuInput Input;
        std::optional<uint64_t> Chosen;
    };
    // Only a click on a row with text, right of Menu.Left, chooses; Menu.Top is the border between
    // two rows. Back works anywhere but loses to a click.
    const std::vector<FCase> Cases{
        {"click on an item", 400, RowY(Menu, 0), {.bClick = true}, 0},
        {"click on the spacer", 400, RowY(Menu, 1), {.bClick = true}, std::nullopt},
        {"click on a row border", 400, Menu.Top, {.bClick = true}, std::nullopt},
        {"click left of the rows", Menu.Left, RowY(Menu, 0), {.bClick = true}, std::nullopt},
        {"back anywhere", 10, 10, {.bBack = true}, 2},
        {"select on an item", 400, RowY(Menu, 2), {.bSelect = true}, 2},
        {"click wins over back", 400, RowY(Menu, 0), {.bClick = true, .bBack = true}, 0},
    };
    for (const FCase& Case : Cases)
    {
        FRandom Random;
        FMenuState State = Art.StartCursor(Menu);
        FMenuInput Input = Case.Input;
        Input.X = Case.X;
        Input.Y = Case.Y;
        Art.UpdateMenu(Menu, State, Input, Random, 16);
        EXPECT_EQ(State.Chosen, Case.Chosen) << Case.Name;
    }
}

TEST(MenuUpdate, HoverStaysWhenThePointerLeavesTheRows)
{
    const FMenuArt& Art = DemoMenuArt();
    const FMenu Menu = ThreeRows(true);
    FRandom Random;
    FMenuState State = Art.StartCursor(Menu);
    Art.UpdateMenu(Menu, State, {.X = 400, .Y = RowY(Menu, 2)}, Random, 16);
    EXPECT_EQ(State.Hovered, 2u);
    // The spacer clears Hovered, but RowUnderPointer still reports row 1. Moving off the rows
    // later clears RowUnderPointer, while the last hover stays available for Select.
    Art.UpdateMenu(Menu, State, {.X = 400, .Y = RowY(Menu, 1)}, Random, 16);
    EXPECT_EQ(State.Hovered, std::nullopt) << "a spacer row clears the hover";
    EXPECT_EQ(State.RowUnderPointer, 1u);
    Art.UpdateMenu(Menu, State, {.X = 400, .Y = RowY(Menu, 0)}, Random, 16);
    Art.UpdateMenu(Menu, State, {.X = 100, .Y = 470, .bSelect = true}, Random, 16);
    EXPECT_EQ(State.RowUnderPointer, std::nullopt);
    EXPECT_EQ(State.Chosen, 0u) << "the last hovered item is still chosen by select";
}

TEST(MenuUpdate, KeyMoveHidesThePointerUntilTheMouseMoves)
{
    FPointerGuard Guard;
    const FMenuArt& Art = DemoMenuArt();
    const FMenu Menu = ThreeRows(false);
    FRandom Random;
    FMenuState State = Art.StartCursor(Menu);
    bMenuPointerShown = true;
    const auto Moved = Art.UpdateMenu(Menu, State, {.X = State.CursorX, .Y = State.CursorY, .bDown = true}, Random, 16);
    ASSERT_TRUE(Moved);
    // Down focuses row 1 and warps the pointer to x 270 + 415 / 4 = 373, y 22 + 90 = 112.
    EXPECT_EQ(*Moved, (FMenuCursor{270 + (640 - 270 + 45) / 4, 22 + 45 * 0 + 90}));
    EXPECT_EQ(State.KeyFocus, 1u);
    EXPECT_FALSE(bMenuPointerShown);
    // Input at the warped spot without bMoved keeps the pointer hidden; only a reported move shows
    // it again.
    Art.UpdateMenu(Menu, State, {.X = Moved->X, .Y = Moved->Y}, Random, 16);
    EXPECT_FALSE(bMenuPointerShown);
    Art.UpdateMenu(Menu, State, {.X = Moved->X + 3, .Y = Moved->Y, .bMoved = true}, Random, 16);
    EXPECT_TRUE(bMenuPointerShown);
}

TEST(MenuUpdate, SliderKeysRepeatAndClampAndDragFollowsTheBar)
{
    const FMenuArt& Art = DemoMenuArt();
    FMenu Menu("Audio", "Volume");
    Menu.Items.resize(5);
    Menu.AddBack("");
    Menu.bSlider = true;
    Menu.SliderStart = 98;
    FRandom Random;
    FMenuState State = Art.StartCursor(Menu);
    EXPECT_EQ(State.SliderValue, 98);
    // Keys change the value in steps of 5, as the later 100 to 95 shows, so 98 + 5 is clamped to
    // 100 and further Rights stay there.
    Art.UpdateMenu(Menu, State, {.bRight = true}, Random, 16);
    EXPECT_EQ(State.SliderValue, 100);
    for (int Step = 0; Step < 20; ++Step)
    {
        Art.UpdateMenu(Menu, State, {.bRight = true}, Random, 16);
    }
    EXPECT_EQ(State.SliderValue, 100);
    // Left wins over right; the repeat waits 150 ms.
    State.SliderRepeatMs = 0;
    // Clearing the repeat timer lets this press act at once instead of waiting out the 150 ms.
    Art.UpdateMenu(Menu, State, {.bLeft = true, .bRight = true}, Random, 16);
    EXPECT_EQ(State.SliderValue, 95);

    // Dragging in the band before the bar was drawn changes nothing.
    const int32_t BandY = Menu.Top + 100;
    Art.UpdateMenu(Menu, State, {.X = 300, .Y = BandY, .bHeld = true}, Random, 16);
    EXPECT_EQ(State.SliderValue, 95);
    // DrawMenu lays the bar out and records its right end, which the drag needs to map x to a
    // value; halfway along gives about 50.
    Art.DrawMenu(Menu, State);
    ASSERT_TRUE(State.bSliderLaidOut);
    ASSERT_GT(State.SliderRightX, Menu.Left);
    const int32_t Middle = Menu.Left + (State.SliderRightX - Menu.Left) / 2;
    Art.UpdateMenu(Menu, State, {.X = Middle, .Y = BandY, .bHeld = true}, Random, 16);
    EXPECT_NEAR(State.SliderValue, 50, 1);
    Art.UpdateMenu(Menu, State, {.X = 639, .Y = BandY, .bHeld = true}, Random, 16);
    EXPECT_EQ(State.SliderValue, 100) << "past the bar's end the value is clamped";
    Art.UpdateMenu(Menu, State, {.X = 639, .Y = Menu.Top + 130, .bHeld = true}, Random, 16);
    EXPECT_EQ(State.SliderValue, 100);
}

TEST(MenuUpdate, FlashesComeFromTheMenuRandomAndDrawOnce)
{
    const FMenuArt& Art = DemoMenuArt();
    const FMenu Menu = ThreeRows(false);
    FRandom Random;
    FMenuState State = Art.StartCursor(Menu);
    int32_t Steps = 0;
    // Flashes are random, so the loop updates until one triggers, capped at 100000 steps so the
    // test cannot run forever.
    while (!State.bFlash && Steps < 100000)
    {
        Art.UpdateMenu(Menu, State, {}, Random, 16);
        ++Steps;
    }
    ASSERT_TRUE(State.bFlash);
    EXPECT_EQ(State.FlashCount, 1);
    const auto IsFlash = [&](const FDrawCommand& Command)
    { return Command.Source == GlyphSource && Command.Frame.Bitmap == Art.Flash->Frames[0].Bitmap && Command.X == 0; };
    // The first draw emits the flash once at x 0 and clears bFlash, so the next draw emits none.
    const auto First = Art.DrawMenu(Menu, State);
    EXPECT_EQ(std::count_if(First.begin(), First.end(), IsFlash), 1);
    EXPECT_FALSE(State.bFlash);
    const auto Second = Art.DrawMenu(Menu, State);
    EXPECT_EQ(std::count_if(Second.begin(), Second.end(), IsFlash), 0);
}
} // namespace
