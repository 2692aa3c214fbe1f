/*
 * Drives RunMenu and RunMenuLoop through a scripted host, frame by frame, and checks the chosen
 * item, the timing of idle timeouts, the sounds played, the pointer warps requested and the draw
 * commands recorded by the fixture renderer. Each Run builds a host from the current Script and
 * passes the fixture's renderer, art and sheets, a shared random, and the LastCursor slot that
 * receives the final pointer position. bMenuPointerShown is global state that some tests set, so
 * the fixture saves it on construction and restores it on destruction.
 */
#include "Core/Random.h"
#include "FrontEnd/Menus/Runner/MenuRunner.h"
#include "FrontEnd/Text/TextLayout.h"
#include "Resources/Text/LocalisedText.h"
#include "ScriptedMenuHost.h"

#include <gtest/gtest.h>

namespace
{
using MenuTest::FMenuFixture;
using MenuTest::FScriptedMenuHost;
using MenuTest::FScriptFrame;

// Row 1 has empty text and acts as a spacer; AddBack appends Back as row 3, which Escape,
// Backspace and wrapping all reach.
FMenu Page()
{
    FMenu Menu("Video", "Details");
    Menu.Items = {{"Gamma", "Screen brightness"}, {"", ""}, {"Shadows", ""}};
    Menu.AddBack("Leave this page");
    return Menu;
}

// Gives the mid-height of an item's row, since item i spans the band ending at Top + i *
// LineHeight; with LineHeight 45, item 1 gives Top + 23.
int32_t RowY(const FMenu& Menu, int32_t Item)
{
    return Menu.Top + Item * Menu.LineHeight - Menu.LineHeight / 2;
}

class MenuRunner : public ::testing::Test
{
protected:
    std::optional<uint64_t> Run(const FMenu& Menu, const FMenuCallback& Update = {})
    {
        Host = Script.Host();
        return RunMenu(Host, Fixture.Renderer, Fixture.Art, Fixture.Sheets, Menu, Random, &LastCursor, Update);
    }

    FMenuFixture Fixture;
    FScriptedMenuHost Script;
    FMenuHost Host;
    FRandom Random;
    std::optional<FMenuCursor> LastCursor;
    bool SavedPointer = bMenuPointerShown;

    ~MenuRunner() override { bMenuPointerShown = SavedPointer; }
};

TEST_F(MenuRunner, ArrowsMoveTheFocusAndEnterChooses)
{
    const FMenu Menu = Page();
    Script.CursorX = 400;
    Script.CursorY = RowY(Menu, 0);
    // The pointer starts over Gamma, so the first Down moves on from row 0.
    Script.Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bDown).Tap(&FMenuKeys::bEnter).Wait(5);
    EXPECT_EQ(Run(Menu), 3u);
    // Down from Gamma skips the spacer to Shadows, then goes on to Back.
    ASSERT_EQ(Script.CursorMoves.size(), 2u);
    // Each key move warps the pointer to y = 22 + 45 * (item - 1) + 90: 157 for Shadows and 202
    // for Back.
    EXPECT_EQ(Script.CursorMoves[0].second, 22 + 45 * 1 + 90);
    EXPECT_EQ(Script.CursorMoves[1].second, 22 + 45 * 2 + 90);
    EXPECT_EQ(Script.Sounds.back(), (std::pair<std::string, int32_t>{"bip.wav", 0}));
    // LastCursor ends at the last warped position, not at the scripted start.
    ASSERT_TRUE(LastCursor);
    EXPECT_EQ(LastCursor->Y, Script.CursorMoves[1].second);
}

TEST_F(MenuRunner, UpFromTheFirstWrapsToTheLast)
{
    Script.CursorX = 400;
    Script.CursorY = RowY(Page(), 0);
    Script.Tap(&FMenuKeys::bUp).Tap(&FMenuKeys::bUp).Tap(&FMenuKeys::bSpace);
    // The first up focuses the row under the cursor, the second wraps.
    EXPECT_EQ(Run(Page()), 3u);
}

TEST_F(MenuRunner, EscapeAndBackspaceGoBack)
{
    // Key is a pointer to member, so each pass taps a different field of FMenuKeys; both keys pick
    // BackItem 3.
    for (bool FMenuKeys::*Key : {&FMenuKeys::bEscape, &FMenuKeys::bBackspace})
    {
        Script = {};
        Script.Tap(Key);
        EXPECT_EQ(Run(Page()), 3u);
    }
    FMenu NoBack = Page();
    NoBack.BackItem.reset();
    Script = {};
    Script.Tap(&FMenuKeys::bEscape).Wait(3);
    EXPECT_EQ(Run(NoBack), std::nullopt) << "without a back item the page runs until the window closes";
}

TEST_F(MenuRunner, MouseClickChoosesTheItemUnderIt)
{
    const FMenu Menu = Page();
    // The first click hits the spacer and the second lands at x 100, left of the rows; only the
    // third, on Shadows, chooses.
    Script.Click(400, RowY(Menu, 1)).Click(100, RowY(Menu, 0)).Click(400, RowY(Menu, 2));
    EXPECT_EQ(Run(Menu), 2u) << "the spacer row and the margin are not chosen";
}

TEST_F(MenuRunner, EnterHeldWhenThePageOpensDoesNotChoose)
{
    // Enter is already down on the first frame and stays held for two more. The page needs a
    // release before a press counts, so this run chooses nothing.
    Script.Frames[0].Keys.bEnter = true;
    Script.CursorX = 400;
    Script.CursorY = RowY(Page(), 0);
    FScriptFrame Held;
    Held.Keys.bEnter = true;
    Script.Then(Held).Then(Held).Wait(2);
    EXPECT_EQ(Run(Page()), std::nullopt);
    Script = {};
    Script.Frames[0].Keys.bEnter = true;
    Script.CursorX = 400;
    Script.CursorY = RowY(Page(), 0);
    // After the release frame, a fresh tap chooses Gamma, the row under the pointer.
    Script.Then(Held).Then({}).Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Run(Page()), 0u);
}

TEST_F(MenuRunner, TimeoutChoosesAfterIdleTimeAndInputRestartsIt)
{
    FMenu Menu = Page();
    Menu.TimeoutMs = 1000;
    Menu.TimeoutItem = 2;
    Script.Wait(200, 20);
    EXPECT_EQ(Run(Menu), 2u);
    // The first frame counts one period: 16 + 49 * 20 = 996 ms are not yet
    // the whole second, 16 + 50 * 20 are.
    EXPECT_EQ(Script.FramesPumped(), 51u);

    Script = {};
    Script.Wait(30, 20).Tap(&FMenuKeys::bLeft).Wait(200, 20);
    EXPECT_EQ(Run(Menu), 2u);
    // The press at frame 31 restarts the count; its release frame takes 16 ms.
    EXPECT_EQ(Script.FramesPumped(), 32u + 50u) << "the key press restarted the count";
    Script = {};
    // The move is a single frame, so the count restarts one frame later in the script than the
    // tap's release frame does, and the run ends on frame 31 + 50.
    Script.Wait(30, 20).MoveTo(5, 5).Wait(200, 20);
    EXPECT_EQ(Run(Menu), 2u);
    EXPECT_EQ(Script.FramesPumped(), 31u + 50u) << "a pointer move restarted the count";
}

TEST_F(MenuRunner, ALongFrameRunsPeriodStepsAndOnlyTheFirstGetsThePresses)
{
    Script.CursorX = 400;
    Script.CursorY = RowY(Page(), 0);
    FScriptFrame Long;
    Long.ElapsedMs = 40;
    Long.Keys.bDown = true;
    // Frame 1 idles, frame 2 lasts 40 ms with Down held, and the last frame asks to close.
    Script.Wait(1).Then(Long).Then({.bClose = true});
    std::vector<std::optional<uint64_t>> Focus;
    Run(Page(), [&](const FMenuState& State) { Focus.push_back(State.KeyFocus); });
    // Frame 1: one step of 16 (the first frame); frame 2: 16, 16 and 8; the
    // frame on which the window closes still runs its step.
    ASSERT_EQ(Focus.size(), 5u);
    EXPECT_EQ(Focus[0], std::nullopt);
    // The press moves focus from Gamma, under the pointer, past the spacer to Shadows.
    EXPECT_EQ(Focus[1], 2u);
    EXPECT_EQ(Focus[2], 2u) << "a second step with the press would have moved on";
    EXPECT_EQ(Focus[3], 2u);
    EXPECT_EQ(Focus[4], 2u);
}

TEST_F(MenuRunner, ClosingOrAbortEndsWithoutChoiceOrSound)
{
    for (bool bAbort : {false, true})
    {
        Script = {};
        Script.CursorX = 123;
        Script.CursorY = 77;
        // The Escape tap after the close or abort frame is never processed; otherwise it would
        // pick Back and play a sound.
        Script.Wait(3).Then({.bClose = !bAbort, .bAbort = bAbort}).Tap(&FMenuKeys::bEscape);
        LastCursor.reset();
        EXPECT_EQ(Run(Page()), std::nullopt);
        EXPECT_TRUE(Script.Sounds.empty());
        // LastCursor is still written on these exits and keeps the scripted position.
        EXPECT_EQ(LastCursor, (FMenuCursor{123, 77}));
    }
}

TEST_F(MenuRunner, GamepadModeStartsOnTheInitialItemAndThePadMoves)
{
    FMenu Menu = Page();
    Menu.InitialFocus = 2;
    // Gamepad activity makes the runner focus InitialFocus instead of the row under the pointer.
    Script.bGamepadActivity = true;
    bMenuPointerShown = true;
    FScriptFrame Down;
    Down.Pad.bDown = true;
    FScriptFrame Stick;
    // A negative stick Y moves the focus up, from Back to Shadows.
    Stick.Pad.StickY = -0.7f;
    FScriptFrame A;
    A.Pad.bA = true;
    Script.Then(Down).Then({}).Then(Stick).Then({}).Then(A).Then({});
    EXPECT_EQ(Run(Menu), 2u) << "down to Back, the stick up to Shadows";
    ASSERT_FALSE(Script.CursorMoves.empty());
    // The first warp goes to the initial item 2: x 270 + 185, y 45 * 2 + 90 - 22 = 158.
    EXPECT_EQ(Script.CursorMoves[0], (std::pair<int32_t, int32_t>{270 + 185, 45 * 2 + 90 - 22}));
    EXPECT_FALSE(bMenuPointerShown);
    EXPECT_TRUE(Script.bGamepadActivity) << "only a pointer move ends gamepad mode";
}

TEST_F(MenuRunner, DrawsTheItemsAtTheirPlacesWithTheHoveredOneInItsFont)
{
    const FMenu Menu = Page();
    // Moving over Shadows makes it the hovered row; the close frame ends the run after a drawn
    // page.
    Script.MoveTo(400, RowY(Menu, 2)).Then({.bClose = true});
    Run(Menu);
    const auto& Draws = Fixture.LastDraws();
    ASSERT_FALSE(Draws.empty());
    const FMenuArt& Art = Fixture.Art;
    // The background first, from the menu sheet at the origin.
    EXPECT_EQ(Draws[0].Texture, Fixture.Sheets.MenuSheet.Texture);
    // Frame indices in draw commands start at 0, while Bitmap numbers start at 1.
    EXPECT_EQ(Draws[0].Frame, Art.Background->Frames[0].Bitmap - 1);
    // Each item's glyphs: "Shadows" in the hover font, the others in the item
    // font, standing on their row's line.
    const auto GlyphsAt = [&](float Y, uint32_t Diffuse)
    {
        return std::count_if(Draws.begin(), Draws.end(),
                             [&](const FRecordedDraw& Draw)
                             {
                                 return Draw.Texture == Fixture.Sheets.GlyphSheet.Texture && Draw.Diffuse == Diffuse &&
                                        Draw.X >= 270 && Draw.Y < Y && Draw.Y > Y - 45;
                             });
    };
    const uint32_t Plain = Art.Fonts[0].Diffuse, Hover = Art.Fonts[1].Diffuse;
    ASSERT_NE(Plain, Hover);
    EXPECT_EQ(GlyphsAt(90, Plain), 5) << "Gamma";
    EXPECT_EQ(GlyphsAt(180, Hover), 7) << "Shadows";
    EXPECT_EQ(GlyphsAt(180, Plain), 0);
    EXPECT_EQ(GlyphsAt(225, Plain), 4) << "Back";
    // Exactly where the layout puts them.
    const auto Placed = LayoutGlyphs(Art.Fonts[1], "Shadows", 270, 180, Art.GlyphWidths);
    // The layout position is the glyph's origin; the drawn position subtracts the bitmap's own X
    // and Y offset.
    const FBitmap& First = Art.GlyphBitmaps[Placed[0].Bitmap - 1];
    EXPECT_TRUE(std::any_of(Draws.begin(), Draws.end(),
                            [&](const FRecordedDraw& Draw)
                            {
                                return Draw.Frame == Placed[0].Bitmap - 1 && Draw.Diffuse == Hover &&
                                       Draw.X == float(Placed[0].X - First.X) && Draw.Y == float(Placed[0].Y - First.Y);
                            }));
    // The version label in font 5 at the lower left, the pointer last.
    EXPECT_TRUE(std::any_of(Draws.begin(), Draws.end(),
                            [&](const FRecordedDraw& Draw)
                            { return Draw.Diffuse == Art.Fonts[4].Diffuse && Draw.X < 20 && Draw.Y > 440; }));
    // The pointer is drawn last, from the menu sheet, at the scripted x of 400.
    EXPECT_EQ(Draws.back().Texture, Fixture.Sheets.MenuSheet.Texture);
    EXPECT_EQ(Draws.back().X, 400.0f);
}

TEST_F(MenuRunner, HelpOfTheHoveredItemIsDrawnWrapped)
{
    FMenu Menu = Page();
    Menu.Items[0].Help = "A long help text that cannot stand on one single line of the help box";
    Script.MoveTo(400, RowY(Menu, 0)).Then({.bClose = true});
    Run(Menu);
    const FGafFont& Font = Fixture.Art.Fonts[3];
    // The help uses font 4, and its first baseline is 360 plus the font's line height less its
    // line gap; any glyph lower than that sits on a later line.
    const float FirstLine = float(360 + Font.LineHeight - Font.LineGap);
    size_t HelpGlyphs = 0;
    float LowestY = 0;
    for (const FRecordedDraw& Draw : Fixture.LastDraws())
    {
        // Help glyphs are those in the help font right of x 400 and below y 300, and each must
        // stay left of 635.
        if (Draw.Diffuse == Font.Diffuse && Draw.X >= 400 && Draw.Y > 300)
        {
            ++HelpGlyphs;
            EXPECT_LT(Draw.X, 635.0f);
            LowestY = std::max(LowestY, Draw.Y);
        }
    }
    EXPECT_GT(HelpGlyphs, 40u);
    EXPECT_GT(LowestY, FirstLine) << "the help goes on on a second line";
}

TEST_F(MenuRunner, FlashesPlayTheirSoundOffCentre)
{
    // At roughly one flash in 87 steps, 3000 steps of 16 ms give about 34 flashes, inside the 10
    // to 80 window that allows for randomness.
    Script.Wait(3000, 16);
    Run(Page());
    const auto Flashes =
        std::count(Script.Sounds.begin(), Script.Sounds.end(), std::pair<std::string, int32_t>{"electric.wav", -32767});
    // About one step in 87 flashes.
    EXPECT_GT(Flashes, 10);
    EXPECT_LT(Flashes, 80);
}

TEST(MenuLoop, RunsTheFrameFunctionUntilItSaysSo)
{
    FMenuFixture Fixture;
    FScriptedMenuHost Script;
    Script.Wait(10, 25);
    FMenuHost Host = Script.Host();
    FRandom Random;
    std::vector<uint32_t> Elapsed;
    // The frame function receives each frame's elapsed milliseconds: 16 for the first and the
    // scripted 25 after that. Returning true ends the loop with true.
    const bool bDone = RunMenuLoop(Host, Fixture.Renderer, Fixture.Art, Fixture.Sheets, Page(), Random,
                                   [&](uint32_t Ms)
                                   {
                                       Elapsed.push_back(Ms);
                                       return Elapsed.size() == 4;
                                   });
    EXPECT_TRUE(bDone);
    EXPECT_EQ(Elapsed, (std::vector<uint32_t>{16, 25, 25, 25}));
    EXPECT_EQ(Fixture.Renderer.GetRecordedFrames().size(), 3u) << "the last frame ends before drawing";

    FScriptedMenuHost Closing;
    Closing.Wait(2);
    Host = Closing.Host();
    // A function that never finishes runs until the two scripted frames are used up, and the loop
    // then returns false.
    EXPECT_FALSE(RunMenuLoop(Host, Fixture.Renderer, Fixture.Art, Fixture.Sheets, Page(), Random,
                             [](uint32_t) { return false; }));
}
} // namespace
