// The picture, text and credits screens run over the demo game folder as the
// player meets them: time-outs, new and held inputs, their draw lists, and
// the textures they leave behind.

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Screens/CreditsScroll.h"
#include "FrontEnd/Screens/Screens.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Resources/Gaf/GafSprites.h"
#include "Screens/ScreenFixture.h"
#include "Services/ProcessGlobals.h"
#include "Support/ArchiveBuilder.h"
#include "Support/GafBuilder.h"
#include "Support/TempFolder.h"

#include <cmath>

namespace
{
using ScreenTest::FScreenFixture;

// The text language for one scope.
class FScopedLanguage
{
public:
    // TextLanguage is set in the body, after the member initializer below has saved its old value.
    explicit FScopedLanguage(uint8_t Language) { TextLanguage = Language; }
    // Restored on every exit from the scope, an early return from a failed ASSERT included, so the
    // language cannot leak into later tests.
    ~FScopedLanguage() { TextLanguage = Saved; }
    FScopedLanguage(const FScopedLanguage&) = delete;
    FScopedLanguage& operator=(const FScopedLanguage&) = delete;

private:
    // Initialized before the constructor body runs, so it holds the language in force before this
    // scope.
    uint8_t Saved = TextLanguage;
};

class PictureScreens : public FScreenFixture
{
};

TEST_F(PictureScreens, GameOverPictureIsCentredAndEndsAfterFiveSeconds)
{
    const FGafSprites Sprites = LoadGafSprites(Archive, GameOverPicturePath).value();
    // A frame's Bitmap index counts from 1, so 1 is taken off to index Bitmaps.
    const FBitmap& Picture = Sprites.Bitmaps.at(Sprites.Animations.at(0).Frames.at(0).Bitmap - 1);
    const uint32_t TexturesBefore = Renderer.LiveTextureCount();
    const int64_t Start = Now();

    ShowPicture(Host(), Renderer, Archive, GameOverPicturePath);

    // The screen lasts at least 5000 ms and ends within one frame period after that.
    EXPECT_GE(Now() - Start, 5000);
    EXPECT_LT(Now() - Start, 5000 + FrameMs);
    ASSERT_EQ(LastDraws().size(), 1u);
    // The hot spot is added back by the sheet: the picture's corner lands centred.
    EXPECT_EQ(LastDraws()[0].X + float(Picture.X), float((640 - int32_t(Picture.Width)) / 2));
    EXPECT_EQ(LastDraws()[0].Y + float(Picture.Y), float((480 - int32_t(Picture.Height)) / 2));
    EXPECT_EQ(Renderer.LiveTextureCount(), TexturesBefore);
}

TEST_F(PictureScreens, APictureWiderThanTheScreenStartsLeftOfItRoundedTowardZero)
{
    Fixture::FGafBuilder Gaf;
    // 701 pixels is wider than the 640-unit screen; the bitmap is 3 high.
    Gaf.AddBitmap(Fixture::SolidBitmap(701, 3, 0x7C00));
    Gaf.AddAnimation(Fixture::SimpleAnimation("wide", {1}));
    Fixture::FTempFolder Folder;
    const FResourceArchive Wide = Fixture::FArchiveBuilder().Add("wide.gaf", Gaf.Build()).Open(Folder);
    // One idle frame draws the picture before the Space tap ends the screen.
    Script.QueueIdleFrames(1);
    Script.QueueKeyTap(GLFW_KEY_SPACE);
    ShowPicture(Host(), Renderer, Wide, "wide.gaf");
    ASSERT_EQ(LastDraws().size(), 1u);
    // (640 − 701) / 2 = −30.5 and (480 − 3) / 2 = 238.5, both truncated toward zero.
    EXPECT_EQ(LastDraws()[0].X, -30.0f);
    EXPECT_EQ(LastDraws()[0].Y, 238.0f);
}

TEST_F(PictureScreens, AKeyHeldAtTheStartMustBeReleasedAndPressedAgain)
{
    // The key is down before the screen opens, so its first poll already sees it held.
    HoldKey(GLFW_KEY_SPACE);
    Script.QueueIdleFrames(20);
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.erase(GLFW_KEY_SPACE); });
    Script.QueueFrame([](FScriptedInputState& State) { State.Keys.insert(GLFW_KEY_SPACE); });
    Script.QueueIdleFrames(400);

    ShowPicture(Host(), Renderer, Archive, GameOverPicturePath);

    // 20 held frames, one release and the new press: the screen ends on the 22nd poll.
    EXPECT_EQ(Polls, 22);
}

TEST_F(PictureScreens, AKeyAMouseButtonOrAGamepadButtonEndsAScreen)
{
    const std::vector<FScriptedFrame> Presses = {
        [](FScriptedInputState& State) { State.Keys.insert(GLFW_KEY_Q); },
        [](FScriptedInputState& State) { State.MouseButtons.insert(GLFW_MOUSE_BUTTON_RIGHT); },
        [](FScriptedInputState& State)
        {
            GLFWgamepadstate Pad = IdleGamepad();
            Pad.buttons[GLFW_GAMEPAD_BUTTON_A] = GLFW_PRESS;
            State.Gamepad = Pad;
        },
    };
    for (size_t Index = 0; Index < Presses.size(); ++Index)
    {
        // Each press stays held, so only the next one is new.
        Polls = 0;
        Script.QueueIdleFrames(2);
        Script.QueueFrame(Presses[Index]);
        ShowPicture(Host(), Renderer, Archive, GameOverPicturePath);
        // Two idle polls, then the new press on the third ends the screen.
        EXPECT_EQ(Polls, 3) << "press " << Index;
    }
}

TEST_F(PictureScreens, MissingContentShowsNothing)
{
    ShowPicture(Host(), Renderer, Archive, "common\\data\\extra\\none.gaf");
    const FPanel Panel = LoadPanel(Archive).value();
    ShowTextScreen(Host(), Renderer, Archive, Panel, "common\\data\\extra\\none.tga",
                   "common\\data\\extra\\story-en.txt", 128, 30000);
    ShowTextScreen(Host(), Renderer, Archive, Panel, "common\\data\\extra\\story.tga", "common\\data\\extra\\none.txt",
                   128, 30000);
    // A text entry is no picture.
    ShowTextScreen(Host(), Renderer, Archive, Panel, "common\\data\\extra\\story-en.txt",
                   "common\\data\\extra\\story-en.txt", 128, 30000);
    // Each missing picture or text returns before any poll or frame, as does a picture path that
    // names a text entry.
    EXPECT_EQ(Polls, 0);
    EXPECT_TRUE(Renderer.GetRecordedFrames().empty());
}

TEST_F(PictureScreens, StoryPageTimesOutAndDrawsPictureThenText)
{
    const FPanel Panel = LoadPanel(Archive).value();
    // Built from the same text and width as the screen, so each glyph draw can be matched to its
    // command.
    const std::vector<FDrawCommand> Commands = Panel.DrawScreenText(
        std::string_view(reinterpret_cast<const char*>(Archive.Read("common\\data\\extra\\story-en.txt")->data()),
                         Archive.Read("common\\data\\extra\\story-en.txt")->size()),
        128);
    ASSERT_FALSE(Commands.empty());
    const int64_t Start = Now();

    ShowTextScreen(Host(), Renderer, Archive, Panel, "common\\data\\extra\\story.tga",
                   "common\\data\\extra\\story-en.txt", 128, 30000);

    EXPECT_GE(Now() - Start, 30000);
    EXPECT_LT(Now() - Start, 30000 + FrameMs);
    const std::vector<FRecordedDraw>& Draws = LastDraws();
    // One draw for the picture at the origin, then one for each command, in order.
    ASSERT_EQ(Draws.size(), 1 + Commands.size());
    EXPECT_EQ(Draws[0].X, 0);
    EXPECT_EQ(Draws[0].Y, 0);
    for (size_t Index = 0; Index < Commands.size(); ++Index)
    {
        const FDrawCommand& Command = Commands[Index];
        const FRecordedDraw& Draw = Draws[Index + 1];
        // Glyphs come from a texture of their own; the recorded frame is the command's 1-based
        // bitmap less 1, and the position adds the frame's offsets.
        EXPECT_NE(Draw.Texture, Draws[0].Texture);
        EXPECT_EQ(Draw.Frame, Command.Frame.Bitmap - 1);
        EXPECT_EQ(Draw.X, Command.X + float(Command.Frame.OffsetX));
        EXPECT_EQ(Draw.Y, Command.Y + float(Command.Frame.OffsetY));
        EXPECT_EQ(Draw.Diffuse, Command.Diffuse);
        EXPECT_EQ(Draw.Alpha, 1.0f);
    }
}

TEST_F(PictureScreens, EndPagesWaitForAnInputWithoutLimit)
{
    const FPanel Panel = LoadPanel(Archive).value();
    FrameMs = 100;
    // With a limit of 0 there is no timeout: 1000 idle polls of 100 ms, then Enter on poll 1001,
    // over 100 000 ms in all.
    QueueTapAfter(1000, GLFW_KEY_ENTER);
    const int64_t Start = Now();

    ShowTextScreen(Host(), Renderer, Archive, Panel, "common\\data\\extra\\theend.tga",
                   "common\\data\\extra\\theend-en.txt", 70, 0);

    EXPECT_EQ(Polls, 1001);
    EXPECT_GT(Now() - Start, 100000);
}

class CreditsScreen : public FScreenFixture
{
protected:
    const FMenuArt Art = LoadMenuArt(Archive).value();
};

TEST_F(CreditsScreen, TextRisesFromTheBottomUntilItHasLeftTheTop)
{
    const std::vector<uint8_t> Text = Archive.Read("common\\data\\extra\\credits-en.txt").value();
    const std::vector<FDrawCommand> Commands =
        Art.DrawCreditsLine(std::string_view(reinterpret_cast<const char*>(Text.data()), Text.size()));
    const FGafSprites Sprites = LoadGafSprites(Archive, CreditsSpritePath).value();
    const FGafFrame& Picture = Sprites.Animations.at(0).Frames.at(0);
    // Each frame is one 16-ms step: half a unit a frame.
    size_t FirstFrame = 0;
    std::vector<float> GlyphYs;
    // At poll 2 only the first frame is recorded; its draws, picture first, give the starting
    // heights.
    OnPoll = [&](int32_t Poll)
    {
        if (Poll == 2)
        {
            FirstFrame = Renderer.GetRecordedFrames().size();
            for (const FRecordedDraw& Draw : Renderer.GetRecordedFrames().back().Draws)
            {
                GlyphYs.push_back(Draw.Y);
            }
        }
    };
    const uint32_t TexturesBefore = Renderer.LiveTextureCount();

    RunCredits(Host(), Renderer, Archive, Art);

    ASSERT_EQ(FirstFrame, 1u);
    ASSERT_GE(GlyphYs.size(), 2u);
    // The picture's draw comes first, at the screen's vertical centre plus its frame offset.
    EXPECT_EQ(GlyphYs[0], float(Picture.OffsetY + 240));
    // 479 - 0.5 truncated: the first frame puts the text 478 units down.
    const FDrawCommand& First = Commands.front();
    EXPECT_EQ(GlyphYs[1], First.Y + 478 + float(First.Frame.OffsetY));

    // Bottom is the lowest glyph edge in text units, a command's Y plus its glyph's height;
    // commands with no bitmap are skipped.
    int64_t Bottom = 0;
    for (const FDrawCommand& Command : Commands)
    {
        if (Command.Frame.Bitmap != 0)
        {
            Bottom = std::max<int64_t>(Bottom, int64_t(Command.Y) + Art.GlyphBitmaps[Command.Frame.Bitmap - 1].Height);
        }
    }
    // The screen ends at the first frame whose offset puts the bottom above 0.
    const int64_t Chunks = (479 + Bottom) * 2 + 1;
    // The offset starts at 479 and falls 0.5 a frame, so after n frames the bottom sits at 479 − n
    // / 2 + Bottom, first below 0 at n = 2 × (479 + Bottom) + 1; with Bottom 100, 1159 polls.
    EXPECT_EQ(Polls, Chunks);
    EXPECT_EQ(Renderer.LiveTextureCount(), TexturesBefore);
}

TEST_F(CreditsScreen, ScrollStepsStaySaneForAnyRefreshPeriod)
{
    struct FCase
    {
        uint32_t Period;
        uint32_t Step;
    };
    // Periods 0 and 1 give 1-ms steps, 16 keeps 16, and a very long period is capped at 1000 ms.
    for (const FCase Case : {FCase{0, 1}, FCase{1, 1}, FCase{16, 16}, FCase{1'000'000, 1000}})
    {
        FCreditsScroll Scroll = StartCreditsScroll(Case.Period);
        EXPECT_EQ(Scroll.StepMs, Case.Step);
        // However long the time passed in the first call, it moves the text one half unit, from
        // 479 to 478.5.
        AdvanceCreditsScroll(Scroll, 5000);
        EXPECT_EQ(Scroll.Offset, 478.5) << Case.Period;
        AdvanceCreditsScroll(Scroll, 5000);
        EXPECT_EQ(Scroll.Offset, 478.5) << "no time, no rise";
        AdvanceCreditsScroll(Scroll, 4000);
        EXPECT_EQ(Scroll.Offset, 478.5) << "a clock going back gives no time";
        // After the clock went back to 4000, Step + 1 ms is one whole step plus one begun: two
        // half units, 478.5 to 477.5.
        AdvanceCreditsScroll(Scroll, 4000 + Case.Step + 1);
        EXPECT_EQ(Scroll.Offset, 477.5) << "a started step counts whole";
    }

    // A period of 0 neither divides by zero nor freezes the screen.
    Script.Backend().FixedFramePeriodMs = 0;
    FMenuHost Host = this->Host();
    Host.FramePeriodMs = 0;
    RunCredits(Host, Renderer, Archive, Art);
    EXPECT_GT(Polls, 0);
    EXPECT_FALSE(Script.State().Window.bShouldClose);
}

TEST_F(CreditsScreen, SecondLanguageReadsTheFrenchText)
{
    Fixture::FTempFolder Folder;
    // A small archive with the real credits picture, a one-line English text and a three-line
    // French one.
    FResourceArchive Small = Fixture::FArchiveBuilder()
                                 .Add(std::string(CreditsSpritePath), Archive.Read(CreditsSpritePath).value())
                                 .Add("common\\data\\extra\\credits-en.txt", "A")
                                 .Add("common\\data\\extra\\credits-fr.txt", "B\nC\nD\n")
                                 .Open(Folder);
    const auto GlyphDraws = [&](uint8_t Language)
    {
        const FScopedLanguage Keep(Language);
        QueueTapAfter(1, GLFW_KEY_ESCAPE);
        RunCredits(Host(), Renderer, Small, Art);
        // One draw is taken off for the picture, leaving the glyph draws.
        return LastDraws().size() - 1;
    };
    // Language 1 reads the English text, one glyph, and 2 the French, three glyphs.
    EXPECT_EQ(GlyphDraws(1), 1u);
    EXPECT_EQ(GlyphDraws(2), 3u);
}
} // namespace
