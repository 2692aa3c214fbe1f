// The panel's commands handed to a recording renderer: each reaches the
// sheet of its source, with the mode, size and colours the renderer needs.

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelSheets.h"
#include "PanelFixture.h"
#include "Render/Renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
using namespace PanelFixture;

TEST(PanelRecording, CommandsDrawFromTheirSheets)
{
    FRenderer Renderer;
    // Recording begins before the sheets are made, so the textures they create can be looked up
    // below.
    Renderer.StartRecording();
    const FResourceArchive Archive = PanelArchive().Open();
    auto Loaded = LoadPanel(Archive);
    ASSERT_TRUE(Loaded) << Loaded.error();
    const FPanel& Panel = *Loaded;
    const FPanelSheets Sheets = MakePanelSheets(Renderer, &Panel);

    const FRecordedTexture* Colours = Renderer.GetRecordedTexture(Sheets.Sheets[size_t(EPanelSheet::Colours)].Texture);
    ASSERT_NE(Colours, nullptr);
    EXPECT_TRUE(Colours->bLive);
    // The icon sheet has one frame per icon bitmap, 3 here as in the load test.
    EXPECT_EQ(Sheets.Sheets[size_t(EPanelSheet::Colours)].Frames.size(), 4u);
    EXPECT_EQ(Sheets.Sheets[size_t(EPanelSheet::Icons)].Frames.size(), 3u);

    FPanelStatus Status;
    Status.Shield = 40;
    Status.ShieldMax = 100;
    Status.WeaponSlot = 3;
    // One lift blip, so the radar draws a coloured dot at (60, 400).
    const std::vector<FRadarBlip> Blips = {{60, 400, ERadarBlipKind::Lift}};
    FRandom Random;
    const std::vector<FDrawCommand> Commands = Panel.Draw(Status, Blips, 640, Random);
    ASSERT_TRUE(Renderer.BeginFrame(640));
    SubmitPanelCommands(Renderer, Sheets, Commands);
    Renderer.EndFrame();
    const std::vector<FRecordedDraw>& Draws = Renderer.GetRecordedFrames().back().Draws;
    // Each command becomes exactly one recorded draw, in the same order, which is what lets Find
    // use a command's index for its draw.
    ASSERT_EQ(Draws.size(), Commands.size());

    auto TextureOf = [&](EPanelSheet Sheet) { return Sheets.Sheets[size_t(Sheet)].Texture; };
    // Returns the draw of the first command with this source and bitmap number; when there is none
    // it records a failure and returns an empty draw, so the checks after it fail instead of
    // crashing.
    auto Find = [&](uint8_t Source, uint32_t Bitmap)
    {
        for (size_t Index = 0; Index < Commands.size(); ++Index)
        {
            if (Commands[Index].Source == Source && Commands[Index].Frame.Bitmap == Bitmap)
            {
                return Draws[Index];
            }
        }
        ADD_FAILURE() << "no command " << int(Source) << ":" << Bitmap;
        return FRecordedDraw{};
    };
    // The blue radar dot: frame 3 of the colour sheet.
    const FRecordedDraw Dot = Find(uint8_t(EPanelSheet::Colours), 4);
    EXPECT_EQ(Dot.Texture, TextureOf(EPanelSheet::Colours));
    // Bitmap numbers start at 1 and sheet frames at 0, so bitmap 4 is frame 3, and the icon's
    // bitmap 3 below is frame 2.
    EXPECT_EQ(Dot.Frame, 3u);
    EXPECT_EQ(Dot.X, 60);
    EXPECT_EQ(Dot.Y, 400);
    // The shield bar shows 73 of its 180 pixels.
    const FRecordedDraw Bar = Find(uint8_t(EPanelSheet::Panel), ShieldBar);
    EXPECT_EQ(Bar.Texture, TextureOf(EPanelSheet::Panel));
    EXPECT_EQ(Bar.ShownWidth, 73u);
    // The see-through lower panel is alpha-blended at half strength.
    const FRecordedDraw Lower = Find(uint8_t(EPanelSheet::Overlay), LowerPanel);
    EXPECT_EQ(Lower.Texture, TextureOf(EPanelSheet::Overlay));
    EXPECT_EQ(Lower.Mode, EDrawMode::AlphaBlend);
    // 128 out of 255 becomes the blend factor the renderer is given.
    EXPECT_FLOAT_EQ(Lower.Alpha, 128.0f / 255.0f);
    // The rocket icon, the third picture of the icon sheet.
    const FRecordedDraw Icon = Find(uint8_t(EPanelSheet::Icons), 3);
    EXPECT_EQ(Icon.Texture, TextureOf(EPanelSheet::Icons));
    EXPECT_EQ(Icon.Frame, 2u);
}

TEST(PanelRecording, WithoutAPanelOnlyTheColourSheetExists)
{
    FRenderer Renderer;
    Renderer.StartRecording();
    // With no panel, only the colour sheet has pictures to upload.
    const FPanelSheets Sheets = MakePanelSheets(Renderer, nullptr);
    for (size_t Sheet = 0; Sheet < PanelSheetCount; ++Sheet)
    {
        // Compares two truths: a sheet has no texture exactly when it is not the colour sheet.
        EXPECT_EQ(Sheets.Sheets[Sheet].Texture == NoTexture, Sheet != size_t(EPanelSheet::Colours)) << Sheet;
    }
}
} // namespace
