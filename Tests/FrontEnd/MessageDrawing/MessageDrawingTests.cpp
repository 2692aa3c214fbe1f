/*
 * Tests DrawMessage and the network-failure screen with the panel and bonus fonts of the demo
 * archive. FPanelFonts loads the fonts once into a function-local static shared by all tests, and
 * View bundles them as the FMessageFonts that the drawing code takes. DrawMessage output is
 * checked as draw commands. The failure screen runs on a recording renderer through Show, and
 * GlyphsOnLine counts glyph draws near a line's baseline to tell what each frame printed.
 */
#include "FrontEnd/Menus/NetworkFailure.h"
#include "FrontEnd/MessageDrawing/MessageDrawing.h"
#include "FrontEnd/Text/MenuArt.h"
#include "FrontEnd/Text/TextLayout.h"
#include "Resources/Archive/ResourceArchive.h"
#include "ScriptedMenuHost.h"
#include "Services/ProcessGlobals.h"
#include "Support/DemoGame/DemoGame.h"
#include "Support/DemoGame/DemoGameEntries.h"

#include <gtest/gtest.h>

namespace
{
using MenuTest::FScriptedMenuHost;
using MenuTest::FScriptFrame;

// The demo's panel and bonus fonts with their glyph bitmaps.
struct FPanelFonts
{
    std::vector<FBitmap> PanelBitmaps;
    std::vector<uint32_t> PanelWidths;
    std::vector<FGafFont> PanelFonts;
    std::vector<FBitmap> BonusBitmaps;
    std::vector<uint32_t> BonusWidths;
    std::vector<FGafFont> BonusFonts;

    // A missing archive throws, failing the first test that needs the fonts.
    FPanelFonts()
    {
        FResourceArchive Archive;
        if (!Archive.Open(DemoGameFolder() / "qz-data.rsc"))
        {
            throw std::runtime_error("no demo archive");
        }
        PanelBitmaps = LoadGaf(Archive, DemoGame::PanelGafEntry).value().Bitmaps;
        PanelFonts = LoadGafFonts(Archive, DemoGame::PanelGafEntry).value();
        BonusBitmaps = LoadGaf(Archive, DemoGame::BonusFontGafEntry).value().Bitmaps;
        BonusFonts = LoadGafFonts(Archive, DemoGame::BonusFontGafEntry).value();
        // Widths are collected only after the bitmaps they are taken from are loaded.
        PanelWidths = CollectBitmapWidths(PanelBitmaps);
        BonusWidths = CollectBitmapWidths(BonusBitmaps);
    }

    FMessageFonts View() const
    {
        return {{PanelFonts, PanelBitmaps, PanelWidths}, {BonusFonts, BonusBitmaps, BonusWidths}};
    }
};

const FPanelFonts& DemoPanelFonts()
{
    // Built on first use and reused afterwards; the language guarantees this initialisation runs
    // once.
    static const FPanelFonts Fonts;
    return Fonts;
}

// Counts the non-space characters, which is the number of glyph draws a fully typed line is
// expected to make.
size_t Printed(std::string_view Text)
{
    return static_cast<size_t>(std::count_if(Text.begin(), Text.end(), [](char Char) { return Char != ' '; }));
}

TEST(MessageDrawing, TextGoesToItsFontSetAndAnimationsShowTheirFrame)
{
    const FMessageFonts Fonts = DemoPanelFonts().View();
    FMessage Text;
    Text.Text = "Key";
    // Font numbers start at 1: font 2 uses entry 1 of the chosen set, and fonts 0 and 99 draw
    // nothing.
    Text.Font = 2;
    Text.Colour = {255, 0x00FF00, 0};
    for (bool bFirst : {true, false})
    {
        Text.bFirstFontSet = bFirst;
        std::vector<FDrawCommand> Commands;
        // The last argument is the visible part of the text: "Ke" of "Key" gives two commands.
        DrawMessage(Commands, Fonts, Text, 50, 60, "Ke");
        ASSERT_EQ(Commands.size(), 2u) << "only the visible text is drawn";
        EXPECT_EQ(Commands[0].Source, bFirst ? PanelSource : BonusSource);
        const FGafFont& Font = (bFirst ? Fonts.Panel : Fonts.Bonus).Fonts[1];
        EXPECT_EQ(Commands[0].Diffuse, TextDiffuse(Font, Text.Colour));
    }
    for (uint32_t Font : {0u, 99u})
    {
        Text.Font = Font;
        std::vector<FDrawCommand> Commands;
        DrawMessage(Commands, Fonts, Text, 50, 60, "Key");
        EXPECT_TRUE(Commands.empty()) << Font;
    }

    FMessage Icon;
    Icon.Animation =
        FGafAnimation{"icon", {FGafFrame{.Bitmap = 4, .Duration = 1}, FGafFrame{.Bitmap = 9, .Duration = 1}}};
    // Two one-unit frames are advanced by 14, and the frame expected on screen is the one with
    // bitmap 9.
    Icon.AnimState = FAnimationState(*Icon.Animation);
    Icon.AnimState.Advance(*Icon.Animation, 14);
    Icon.Alpha = 102;
    for (bool bFading : {false, true})
    {
        Icon.bAlphaUsed = bFading;
        std::vector<FDrawCommand> Commands;
        DrawMessage(Commands, Fonts, Icon, 7, 8, {});
        ASSERT_EQ(Commands.size(), 1u);
        EXPECT_EQ(Commands[0].Source, SurpriseSource);
        EXPECT_EQ(Commands[0].Frame.Bitmap, 9u);
        EXPECT_EQ(Commands[0].X, 7.0f);
        // Alpha 102 out of 255 gives 0.4 when bAlphaUsed is set; otherwise the icon draws opaque.
        EXPECT_FLOAT_EQ(Commands[0].Alpha, bFading ? 0.4f : 1.0f);
    }
    // A finished animation draws nothing.
    Icon.AnimState.bFinished = true;
    std::vector<FDrawCommand> None;
    DrawMessage(None, Fonts, Icon, 7, 8, {});
    EXPECT_TRUE(None.empty());
}

class NetworkFailure : public ::testing::Test
{
protected:
    // Runs the screen; the draws of each recorded frame.
    std::vector<FRecordedFrame> Show()
    {
        // Each run uses a fresh renderer, so a live texture count of 0 afterwards means the screen
        // released what it made.
        FRenderer Renderer;
        Renderer.StartRecording();
        FMenuHost Host = Script.Host();
        ShowNetworkFailure(Host, Renderer, DemoPanelFonts().View());
        const auto Frames = Renderer.GetRecordedFrames();
        EXPECT_EQ(Renderer.LiveTextureCount(), 0u) << "the screen's sheet is released";
        return {Frames.begin(), Frames.end()};
    }

    // Glyph draws on the line standing at y.
    static size_t GlyphsOnLine(const FRecordedFrame& Frame, float Y)
    {
        // A draw belongs to the line at Y when its Y lies in (Y - 20, Y + 2].
        return static_cast<size_t>(std::count_if(Frame.Draws.begin(), Frame.Draws.end(),
                                                 [Y](const FRecordedDraw& Draw)
                                                 { return Draw.Y > Y - 20 && Draw.Y <= Y + 2; }));
    }

    FScriptedMenuHost Script;
};

TEST_F(NetworkFailure, TypesThreeGreenLinesAndLastsTenSeconds)
{
    // 1000 frames of 20 ms are queued; the screen ends after ten seconds, 500 of them.
    Script.Wait(1000, 20);
    const auto Frames = Show();
    // Every frame measures from the frame before: 500 frames of 20 ms.
    EXPECT_EQ(Script.FramesPumped(), 500u);
    ASSERT_EQ(Frames.size(), 500u);
    EXPECT_TRUE(Frames[0].Draws.empty()) << "a typed line shows nothing in its first update";
    const FGafFont& Font = DemoPanelFonts().PanelFonts[2];
    const uint32_t Green = TextDiffuse(Font, {255, 0x00FF00, 0});
    for (const FRecordedDraw& Draw : Frames.back().Draws)
    {
        EXPECT_EQ(Draw.Diffuse, Green);
        EXPECT_GE(Draw.X, 100.0f);
    }
    EXPECT_EQ(GlyphsOnLine(Frames.back(), 100), Printed("... GENERAL NETWORK FAILURE ..."));
    EXPECT_EQ(GlyphsOnLine(Frames.back(), 140), Printed("... DISCONNECTED ..."));
    EXPECT_EQ(GlyphsOnLine(Frames.back(), 180), Printed("... SYSTEM HALTED ..."));
    EXPECT_EQ(GlyphsOnLine(Frames.back(), 120) + GlyphsOnLine(Frames.back(), 160), 0u) << "the empty entries";
    // The second line starts 2 s after the first, the third 4 s after it.
    const auto FirstFrameWith = [&](float Y)
    {
        for (size_t Index = 0; Index < Frames.size(); ++Index)
        {
            if (GlyphsOnLine(Frames[Index], Y) != 0)
            {
                return Index;
            }
        }
        return Frames.size();
    };
    // First is the first frame showing a glyph of line one. At 20 ms a frame, 100 frames are 2 s
    // and 200 are 4 s. Five frames later, 100 ms on, the line shows one character plus two more,
    // 3.
    const size_t First = FirstFrameWith(100);
    EXPECT_EQ(FirstFrameWith(140) - First, 100u);
    EXPECT_EQ(FirstFrameWith(180) - First, 200u);
    // One more character every 50 ms.
    EXPECT_EQ(GlyphsOnLine(Frames[First + 5], 100), 3u);
}

TEST_F(NetworkFailure, AKeyHeldAtTheStartDoesNotEndItAnotherDoes)
{
    FScriptFrame Held;
    Held.Keys.bEscape = true;
    // Escape is held from the first frame through 30 more. Space joins on the next frame, and only
    // that new press ends the screen, after 31 pumps.
    Script.Frames[0] = Held;
    for (int Frame = 0; Frame < 30; ++Frame)
    {
        Script.Then(Held);
    }
    FScriptFrame Both = Held;
    Both.Keys.bSpace = true;
    Script.Then(Both).Wait(100);
    Show();
    EXPECT_EQ(Script.FramesPumped(), 31u);
}

TEST_F(NetworkFailure, AClosingWindowEndsItAtOnce)
{
    // Five idle frames come before the close, which ends the screen on the sixth pump.
    Script.Wait(5).Then({.bClose = true}).Wait(100);
    Show();
    EXPECT_EQ(Script.FramesPumped(), 6u);
}

TEST_F(NetworkFailure, RussianLinesStandInTheSamePlaces)
{
    // Puts the process-wide TextLanguage back when the test body exits.
    struct FLanguageGuard
    {
        uint8_t Saved = TextLanguage;
        ~FLanguageGuard() { TextLanguage = Saved; }
    } Guard;
    TextLanguage = 2;
    // 400 frames of 25 ms again make ten seconds.
    Script.Wait(400, 25);
    const auto Frames = Show();
    // The demo fonts have no Cyrillic glyphs: only the dots of the translated
    // lines show, six on each.
    for (float Y : {100.0f, 140.0f, 180.0f})
    {
        EXPECT_EQ(GlyphsOnLine(Frames.back(), Y), 6u) << Y;
    }
}
} // namespace
