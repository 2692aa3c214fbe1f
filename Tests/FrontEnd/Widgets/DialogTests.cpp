/*
 * Tests the dialog widgets by running each one on the scripted host until it returns. A test
 * writes frames into Script. Context() then builds the host and dialog context, and AskQuestion,
 * EditText or RunSlider runs until it answers or the script runs out and the window closes. Script
 * = {} resets the frames between runs in the same test. UpdateEditLine and TickTextEdit are pure
 * steps and are tested directly on an FTextEdit.
 */
#include "Core/Random.h"
#include "FrontEnd/Widgets/Dialogs.h"
#include "ScriptedMenuHost.h"

#include <gtest/gtest.h>

namespace
{
using MenuTest::FMenuFixture;
using MenuTest::FScriptedMenuHost;
using MenuTest::FScriptFrame;

// Members are built in declaration order, so the fixture's demo art and sheets exist before any
// context refers to them.
class Dialogs : public ::testing::Test
{
protected:
    // Host is rebuilt on each call, so the copy of PeriodMs is current. Assigning Script = {}
    // keeps the same object, so the callbacks' this pointer stays valid across resets.
    FDialogContext Context()
    {
        Host = Script.Host();
        return {Host, Fixture.Renderer, Fixture.Art, Fixture.Sheets, Random};
    }

    // The edited row is 1 of a three-row menu. From the cases below, an unchanged text or a cancel
    // gives nullopt.
    std::optional<std::string> Edit(std::string_view Initial, size_t MaxLength = 12, std::string_view Forbidden = "")
    {
        FMenu Menu("Players", "Name");
        Menu.Items.resize(3);
        return EditText(Context(), Menu, 1, "Name : ", Initial, MaxLength, Forbidden);
    }

    FMenuFixture Fixture;
    FScriptedMenuHost Script;
    FMenuHost Host;
    FRandom Random;
};

TEST_F(Dialogs, QuestionAnswersWithTheFirstSecondOrNothing)
{
    // The cursor starts on the first answer (row 0 of the page at y 120).
    Script.CursorX = 470;
    Script.CursorY = 98;
    Script.Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(AskQuestion(Context(), "Quit ?", "Yes, bye.", "No !"), true);
    // Each of the four runs starts from a fresh script: Enter on the first answer gives true,
    // Escape gives false, a click on the second answer gives false, and running out of frames
    // gives nullopt.
    Script = {};
    Script.Tap(&FMenuKeys::bEscape);
    EXPECT_EQ(AskQuestion(Context(), "Quit ?", "Yes, bye.", "No !"), false);
    Script = {};
    Script.Click(470, 140);
    EXPECT_EQ(AskQuestion(Context(), "Quit ?", "Yes, bye.", "No !"), false);
    Script = {};
    Script.Wait(3);
    EXPECT_EQ(AskQuestion(Context(), "Quit ?", "Yes, bye.", "No !"), std::nullopt);
}

TEST_F(Dialogs, TextEntryTakesTypedCharactersAndBackspace)
{
    // "Al" plus "ex" plus "y", then Backspace removes the y, so Enter accepts "Alex".
    Script.Type(U"ex").Type(U"y").Tap(&FMenuKeys::bBackspace).Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Edit("Al"), "Alex");
}

TEST_F(Dialogs, TextEntryEditingKeys)
{
    struct FCase
    {
        const char* Name;
        std::vector<FScriptFrame> Frames;
        std::optional<std::string> Expected;
    };
    // Each Key frame holds one key; the Up frame that follows releases it, so the next press is a
    // new edge.
    const auto Key = [](bool FMenuKeys::*Member)
    {
        FScriptFrame Frame;
        Frame.Keys.*Member = true;
        return Frame;
    };
    const FScriptFrame Up{};
    // Every case starts from "Al" with at most 12 characters and '/' forbidden. Left, Left moves
    // the cursor from 2 to 0, so Delete removes the A, End then appends i, giving "li". In the
    // full-text case 2 + 10 reaches 12, so only "0123456789" of the typed text fits.
    const std::vector<FCase> Cases{
        {"enter at once keeps the text: nothing", {Key(&FMenuKeys::bEnter), Up}, std::nullopt},
        {"home then type inserts at the start",
         {Key(&FMenuKeys::bHome), Up, {.Typed = U"X"}, Key(&FMenuKeys::bEnter)},
         "XAl"},
        {"left, delete removes under the cursor",
         {Key(&FMenuKeys::bLeft),
          Up,
          Key(&FMenuKeys::bLeft),
          Up,
          Key(&FMenuKeys::bDelete),
          Up,
          Key(&FMenuKeys::bEnd),
          Up,
          {.Typed = U"i"},
          Key(&FMenuKeys::bEnter)},
         "li"},
        {"typed and backspace in one frame remove the typed one",
         {[&]
          {
              FScriptFrame Both = Key(&FMenuKeys::bBackspace);
              Both.Typed = U"z";
              return Both;
          }(),
          Up, Key(&FMenuKeys::bEnter)},
         std::nullopt},
        {"trailing blanks are cut", {{.Typed = U"x \t "}, Key(&FMenuKeys::bEnter)}, "Alx"},
        {"trailing blanks alone leave the text unchanged", {{.Typed = U"  "}, Key(&FMenuKeys::bEnter)}, std::nullopt},
        {"escape cancels", {{.Typed = U"bert"}, Key(&FMenuKeys::bEscape)}, std::nullopt},
        {"forbidden and non-ASCII characters never enter",
         {{.Typed = U"b\u00e9/\x7f\tc"}, Key(&FMenuKeys::bEnter)},
         "Albc"},
        {"a full text drops more", {{.Typed = U"0123456789ABCDEF"}, Key(&FMenuKeys::bEnter)}, "Al0123456789"},
    };
    for (const FCase& Case : Cases)
    {
        Script = {};
        for (const FScriptFrame& Frame : Case.Frames)
        {
            Script.Then(Frame);
        }
        EXPECT_EQ(Edit("Al", 12, "/"), Case.Expected) << Case.Name;
    }
}

TEST_F(Dialogs, BlanksOnlyCannotBeAccepted)
{
    // Frames run 0, type, press, release and three idle ones, seven in all. More than five pumps
    // means the run went past the Enter release, so Enter did not accept the blanks.
    Script.Type(U"   ").Tap(&FMenuKeys::bEnter).Wait(3);
    EXPECT_EQ(Edit(""), std::nullopt);
    EXPECT_GT(Script.FramesPumped(), 5u) << "ENTER did not end the entry";
    Script = {};
    // Trailing blanks are cut from a non-blank text before it is accepted.
    Script.Type(U"ab  ").Tap(&FMenuKeys::bEnter);
    EXPECT_EQ(Edit(""), "ab");
}

TEST_F(Dialogs, TextEntryDrawsItsLineAndHelp)
{
    // The close frame ends the run after the typed x has been drawn once more.
    Script.Type(U"x").Wait(1).Then({.bClose = true});
    Edit("Al");
    // "Name : Alx|" in font 1 on row 1, and the help after an edit.
    size_t RowGlyphs = 0;
    for (const FRecordedDraw& Draw : Fixture.LastDraws())
    {
        // Counts draws in row 1's band (y 90 to 135, x 270 to 640). The expected string has no
        // spaces because blanks add no draw.
        RowGlyphs += Draw.Y > 90 && Draw.Y < 135 && Draw.X >= 270 && Draw.X < 640;
    }
    EXPECT_EQ(RowGlyphs, std::string("Name:Alx|").size());
}

TEST(TextEdit, TheRowShowsTwentyCharactersAroundTheCursor)
{
    FTextEdit Edit;
    // The line is 25 prompt characters, 10 text characters and the cursor character, 36 in all, so
    // a 20-character view starts at 36 - 20 = 16.
    Edit.Prompt = std::string(25, 'p');
    Edit.Text = "0123456789";
    Edit.Cursor = 10;
    FMenuItem Row;
    size_t View = 0;
    UpdateEditLine(Edit, Row, View);
    // The last 20 characters of the 36-character line, ending with the cursor.
    EXPECT_EQ(Row.Text, "ppppppppp0123456789|");
    EXPECT_EQ(View, 16u);
    EXPECT_EQ(Row.Help, "Edit your string.");
    // Moving within the view keeps it.
    Edit.Cursor = 0;
    UpdateEditLine(Edit, Row, View);
    EXPECT_EQ(View, 16u);
    EXPECT_EQ(Row.Text, "ppppppppp|0123456789");
    // Moving the cursor before the view scrolls it to the cursor.
    Edit.Prompt = "Name ";
    // "Name " plus 30 characters plus the cursor is again 36 long, so the view starts at 16 with
    // "l". Moving the cursor to 5 puts it at line position 10, before the view, so the view
    // scrolls back to 10.
    Edit.Text = "abcdefghijklmnopqrstuvwxyz0123";
    Edit.Cursor = Edit.Text.size();
    View = 0;
    UpdateEditLine(Edit, Row, View);
    EXPECT_EQ(Row.Text, "lmnopqrstuvwxyz0123|");
    Edit.Cursor = 5;
    UpdateEditLine(Edit, Row, View);
    EXPECT_EQ(View, 10u);
    EXPECT_EQ(Row.Text, "|fghijklmnopqrstuvwx");
    Edit.bEdited = true;
    UpdateEditLine(Edit, Row, View);
    EXPECT_EQ(Row.Help, "Press ENTER to validate : abcdefghijklmnopqrstuvwxyz0123");
}

TEST(TextEdit, TheCursorBlinksEveryHalfSecond)
{
    FTextEdit Edit;
    // An empty input is not accepted. A tick of exactly 500 ms keeps '|', one more millisecond
    // flips it, and 500 more flip it back.
    EXPECT_FALSE(TickTextEdit(Edit, {}, 500));
    EXPECT_EQ(Edit.CursorChar, '|');
    TickTextEdit(Edit, {}, 1);
    EXPECT_EQ(Edit.CursorChar, '.');
    TickTextEdit(Edit, {}, 500);
    EXPECT_EQ(Edit.CursorChar, '|');
}

TEST_F(Dialogs, SliderMovesWithHeldKeysAndReportsEveryStep)
{
    FScriptFrame Right;
    Right.Keys.bRight = true;
    // Twelve frames holding Right, then a release and an Escape tap. Steps are 5 from 50, and
    // Escape still returns the slider's value, 60.
    for (int Frame = 0; Frame < 12; ++Frame)
    {
        Script.Then(Right);
    }
    Script.Then({}).Tap(&FMenuKeys::bEscape);
    std::vector<int32_t> Values;
    const auto Result =
        RunSlider(Context(), "Audio", "Music", "Music", 50, [&](int32_t Value) { Values.push_back(Value); });
    EXPECT_EQ(Result, 60);
    ASSERT_GE(Values.size(), 12u);
    // 55 at the first held step, 60 once 150 ms have run down (the eleventh
    // 16-ms step).
    EXPECT_EQ(Values[0], 55);
    EXPECT_EQ(Values[9], 55);
    EXPECT_EQ(Values[10], 60);
    EXPECT_EQ(Values.back(), 60) << "called once more at the end";
}

TEST_F(Dialogs, SliderFollowsAMouseDragAndAClosedWindowGivesNothing)
{
    // The bar is laid out by the first drawn frame; the drag band lies 92..130
    // below the page top (90).
    FScriptFrame Drag;
    Drag.MoveTo = std::pair{270, 200};
    Drag.Keys.bMouseLeft = true;
    // The two idle frames let the bar be laid out before the first drag frame. The drag runs from
    // x 270 to 639, the right end, where the value is 100. The start value 10 is also reported,
    // and the script runs out without Escape, giving nullopt.
    Script.Wait(2).Then(Drag);
    for (int32_t X : {300, 400, 639})
    {
        Drag.MoveTo = std::pair{X, 200};
        Script.Then(Drag);
    }
    std::vector<int32_t> Values;
    EXPECT_EQ(RunSlider(Context(), "Video", "Gamma", "", 10, [&](int32_t Value) { Values.push_back(Value); }),
              std::nullopt);
    ASSERT_FALSE(Values.empty());
    EXPECT_EQ(Values.back(), 100) << "dragged to the right end; still reported at the end";
    EXPECT_TRUE(std::find(Values.begin(), Values.end(), 10) != Values.end());
}
} // namespace
