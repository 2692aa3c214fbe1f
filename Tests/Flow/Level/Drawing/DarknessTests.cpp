/*
 * Checks the black overlay drawn around the craft's window. FDarknessRun records one frame through
 * DrawDarkness and keeps only the draws from the darkness pixel sheet, reading each band's size
 * from the draw's scale. The first test compares those bands for several craft positions and view
 * widths. The second checks the four mirrored quadrants from the zone sheet, and that
 * ReleaseDarkness frees the textures it created.
 */
#include "../LevelFixture.h"

#include "Flow/Level/Drawing/Darkness.h"

namespace
{
struct FBand
{
    float X, Y, Width, Height;
    bool operator==(const FBand&) const = default;
};

struct FDarknessRun
{
    FRenderer Renderer;
    FDarkness Darkness;

    // Recording has to be on before Bands runs, because Bands reads the last recorded frame.
    FDarknessRun() { Renderer.StartRecording(); }

    std::vector<FBand> Bands(float X, float Y, int32_t Width)
    {
        Renderer.BeginFrame(float(Width));
        FDarknessContext Context{Darkness, Renderer, LevelTest::DemoArchive(), Width};
        DrawDarkness(Context, X, Y, 0, 0);
        Renderer.EndFrame();
        std::vector<FBand> Found;
        for (const FRecordedDraw& Draw : Renderer.GetRecordedFrames().back().Draws)
        {
            if (Draw.Texture == Darkness.PixelSheet->Texture)
            {
                Found.push_back({Draw.X, Draw.Y, Draw.ScaleX, Draw.ScaleY});
            }
        }
        return Found;
    }
};
} // namespace

TEST(Darkness, BlackBandsAroundTheWindowOfTheCraft)
{
    struct FCase
    {
        const char* Name;
        float X, Y;
        int32_t Width;
        std::vector<FBand> Bands;
    };
    // The window runs from 194 left to 178 right and 168 up to 137 down.
    const std::vector<FCase> Cases = {
        {"middle", 320, 240, 640, {{0, 0, 640, 72}, {0, 377, 640, 103}, {0, 72, 126, 305}, {498, 72, 142, 305}}},
        {"top left corner", 50, 50, 640, {{0, 187, 640, 293}, {228, 0, 412, 187}}},
        {"below the screen", 300, 700, 640, {{0, 0, 640, 532}}},
        {"wide view", 400, 240, 800, {{0, 0, 800, 72}, {0, 377, 800, 103}, {0, 72, 206, 305}, {578, 72, 222, 305}}},
    };
    // Middle case: the window spans 320 - 194 = 126 to 320 + 178 = 498, and 240 - 168 = 72 to 240
    // + 137 = 377. The bands are therefore a top band of 72, a bottom band of 480 - 377 = 103, and
    // side bands of 126 and 640 - 498 = 142, each 305 tall. At the top left, the window edges that
    // fall off screen lose their bands.
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FDarknessRun Run;
        EXPECT_EQ(Run.Bands(Case.X, Case.Y, Case.Width), Case.Bands);
    }
}

TEST(Darkness, TheVignetteIsFourMirroredQuadrants)
{
    FDarknessRun Run;
    Run.Bands(320, 240, 640);
    ASSERT_TRUE(Run.Darkness.ZoneSheet);
    std::vector<FRecordedDraw> Quadrants;
    for (const FRecordedDraw& Draw : Run.Renderer.GetRecordedFrames().back().Draws)
    {
        if (Draw.Texture == Run.Darkness.ZoneSheet->Texture)
        {
            Quadrants.push_back(Draw);
        }
    }
    ASSERT_EQ(Quadrants.size(), 4u);
    // The first quadrant starts at the window's top-left corner (126, 72). The fourth is offset by
    // 376 across and 308 down, and both of its flip flags are set.
    EXPECT_EQ(Quadrants[0].X, 126.0f);
    EXPECT_EQ(Quadrants[0].Y, 72.0f);
    EXPECT_EQ(Quadrants[3].X, 126.0f + 376.0f);
    EXPECT_EQ(Quadrants[3].Y, 72.0f + 308.0f);
    EXPECT_TRUE(Quadrants[1].bFlipX && !Quadrants[1].bFlipY);
    EXPECT_TRUE(!Quadrants[2].bFlipX && Quadrants[2].bFlipY);
    EXPECT_TRUE(Quadrants[3].bFlipX && Quadrants[3].bFlipY);
    EXPECT_GT(Run.Renderer.LiveTextureCount(), 0u);
    ReleaseDarkness(Run.Darkness, Run.Renderer);
    EXPECT_EQ(Run.Renderer.LiveTextureCount(), 0u);
}
