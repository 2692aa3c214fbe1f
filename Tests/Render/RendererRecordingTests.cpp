/*
 * Drives FRenderer in recording mode and checks what it keeps: each frame's draw calls together
 * with the stencil mode, draw offset and blend in force when they were made, texture ids with
 * their pixels, and screen captures. Every test calls StartRecording first. Sheets and textures
 * are created next. Draws are recorded only between BeginFrame and EndFrame, and GetRecordedFrames
 * then holds one entry per presented frame. The death test checks that asking for one texture past
 * TextureLimit ends the process with exit code 1 and a message matching "Texture limit".
 */
#include "Render/DrawCommand.h"
#include "Render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Builds a Width x Height picture filled with one 16-bit colour, with key colour 0. The pixel
// count is widened to size_t before the multiply, so the product is not taken in 32 bits.
FBitmap SolidBitmap(uint32_t Width, uint32_t Height, uint16_t Colour)
{
    FBitmap Bitmap;
    Bitmap.Width = Width;
    Bitmap.Height = Height;
    Bitmap.KeyColour = 0;
    Bitmap.Pixels.assign(size_t(Width) * Height, Colour);
    return Bitmap;
}
} // namespace

TEST(RendererRecording, KeepsEachFramesCallsWithTheStateInEffect)
{
    FRenderer Renderer;
    // Recording starts before the sheet is created, so the sheet's texture id is the same one that
    // later shows up in the recorded draw.
    Renderer.StartRecording();
    ASSERT_TRUE(Renderer.IsRecording());
    const std::vector<FBitmap> Bitmaps{SolidBitmap(4, 3, 0x7C00), SolidBitmap(2, 2, 0x03E0)};
    const FSpriteSheet Sheet = Renderer.CreateSpriteSheet(Bitmaps);
    ASSERT_EQ(Sheet.Frames.size(), 2u);
    EXPECT_EQ(Sheet.Frames[0].Width, 4u);
    EXPECT_EQ(Sheet.Frames[1].Height, 2u);

    // The logical width passed here, 800, comes back as Frame.LogicalWidth.
    ASSERT_TRUE(Renderer.BeginFrame(800));
    Renderer.SetDrawOffset(10, 20);
    Renderer.SetStencilMode(EStencilMode::Mark);
    // Recorded with the stencil mode and offset set just before it. X stays 5 while the offset's
    // 20 is kept apart as OffsetY, flip X is on and the mode is Additive.
    Renderer.DrawSprite(Sheet, 1, 5, 6, true, false, EDrawMode::Additive);
    Renderer.SetStencilMode(EStencilMode::Off);
    Renderer.DrawSprite(Sheet, 7, 0, 0); // no such frame: nothing drawn
    // An effect is recorded as an entry of its own in the draw list, here with strength 0.5.
    Renderer.ApplyChromaticAberration(0.5f);
    // The red offset 300 is expected back as 255, so the colour offset is held to at most 255; -20
    // is kept as it is.
    Renderer.SetColorOffset({300, -20, 0});
    EXPECT_EQ(Renderer.EndFrame(), EFrameResult::Presented);
    // A second EndFrame with no BeginFrame reports NotStarted and adds no frame, as the single
    // recorded frame below shows.
    EXPECT_EQ(Renderer.EndFrame(), EFrameResult::NotStarted);

    const auto Frames = Renderer.GetRecordedFrames();
    ASSERT_EQ(Frames.size(), 1u);
    const FRecordedFrame& Frame = Frames.back();
    EXPECT_EQ(Frame.LogicalWidth, 800);
    // Two entries, not three: the draw of frame 7 leaves nothing, and the colour offset is a field
    // of the frame rather than a draw.
    ASSERT_EQ(Frame.Draws.size(), 2u);
    const FRecordedDraw& Sprite = Frame.Draws[0];
    EXPECT_EQ(Sprite.Kind, ERecordedKind::Sprite);
    EXPECT_EQ(Sprite.Texture, Sheet.Texture);
    EXPECT_EQ(Sprite.Frame, 1u);
    EXPECT_EQ(Sprite.X, 5);
    EXPECT_EQ(Sprite.OffsetY, 20);
    EXPECT_TRUE(Sprite.bFlipX);
    EXPECT_EQ(Sprite.Mode, EDrawMode::Additive);
    EXPECT_EQ(Sprite.Stencil, EStencilMode::Mark);
    EXPECT_EQ(Frame.Draws[1].Kind, ERecordedKind::ChromaticAberration);
    EXPECT_EQ(Frame.Draws[1].Strength, 0.5f);
    EXPECT_EQ(Frame.ColorOffset, (FColorOffset{255, -20, 0}));
}

// SubmitDrawCommand turns an FDrawCommand into a renderer call. An Alpha of 0.5 with no mode set
// is expected to be recorded as AlphaBlend carrying that alpha.
TEST(RendererRecording, DrawCommandsRecordAsTheScreenWouldDrawThem)
{
    FRenderer Renderer;
    Renderer.StartRecording();
    const std::vector<FBitmap> Bitmaps{SolidBitmap(8, 8, 0x7FFF)};
    const FSpriteSheet Sheet = Renderer.CreateSpriteSheet(Bitmaps);
    FDrawCommand Command;
    Command.Frame.Bitmap = 1;
    Command.X = 100;
    Command.Y = 50;
    Command.Alpha = 0.5f;
    ASSERT_TRUE(Renderer.BeginFrame(640));
    SubmitDrawCommand(Renderer, Sheet, Command);
    Renderer.EndFrame();
    const FRecordedFrame& Frame = Renderer.GetRecordedFrames().back();
    ASSERT_EQ(Frame.Draws.size(), 1u);
    EXPECT_EQ(Frame.Draws[0].Alpha, 0.5f);
    EXPECT_EQ(Frame.Draws[0].Mode, EDrawMode::AlphaBlend);
}

// CreateTexture hands out ids that are counted while live. A released id has no recorded texture,
// and the next CreateTexture hands it out again.
TEST(RendererRecording, TexturesAreCountedReusedAndReleased)
{
    FRenderer Renderer;
    Renderer.StartRecording();
    const uint32_t First = Renderer.CreateTexture(2, 1, std::vector<uint32_t>{1, 2});
    const uint32_t Second = Renderer.CreateTexture(1, 1, std::vector<uint32_t>{3});
    EXPECT_EQ(Renderer.LiveTextureCount(), 2u);
    ASSERT_NE(Renderer.GetRecordedTexture(First), nullptr);
    EXPECT_EQ(Renderer.GetRecordedTexture(First)->Pixels, (std::vector<uint32_t>{1, 2}));
    Renderer.ReleaseTexture(First);
    EXPECT_EQ(Renderer.GetRecordedTexture(First), nullptr);
    // The freed id of First is reused before any new id is made.
    EXPECT_EQ(Renderer.CreateTexture(1, 1, std::vector<uint32_t>{4}), First);
    EXPECT_NE(First, Second);
    // A capture requested at 4 x 3 is filled by the next presented frame with 12 entries, one per
    // pixel. Taking it empties it, so a second take has no value.
    Renderer.RequestScreenCapture(4, 3);
    Renderer.BeginFrame(640);
    Renderer.EndFrame();
    const auto Capture = Renderer.TakeScreenCapture();
    ASSERT_TRUE(Capture.has_value());
    EXPECT_EQ(Capture->size(), 12u);
    EXPECT_FALSE(Renderer.TakeScreenCapture().has_value());
}

TEST(RendererRecording, ASheetOnTwoTexturesDrawsEachFrameFromItsOwn)
{
    FRenderer Renderer;
    Renderer.StartRecording();
    // A line as tall as a texture may be and one as wide: no single texture
    // holds both without wasting nearly all of it.
    const std::vector<FBitmap> Bitmaps{SolidBitmap(1, 4096, 0x7C00), SolidBitmap(4096, 1, 0x03E0)};
    FSpriteSheet Sheet = Renderer.CreateSpriteSheet(Bitmaps);
    // Sheet.Texture is the first page and MorePages holds the rest, one id each, so two pages make
    // two live textures.
    ASSERT_EQ(Sheet.MorePages.size(), 1u);
    EXPECT_EQ(Renderer.LiveTextureCount(), 2u);
    ASSERT_TRUE(Renderer.BeginFrame(640));
    // Each frame is drawn from the page that holds it: frame 0 from Sheet.Texture and frame 1 from
    // MorePages[0].
    Renderer.DrawSprite(Sheet, 0, 0, 0);
    Renderer.DrawSprite(Sheet, 1, 0, 0);
    Renderer.EndFrame();
    const FRecordedFrame& Frame = Renderer.GetRecordedFrames().back();
    ASSERT_EQ(Frame.Draws.size(), 2u);
    EXPECT_EQ(Frame.Draws[0].Texture, Sheet.Texture);
    EXPECT_EQ(Frame.Draws[1].Texture, Sheet.MorePages[0]);
    const FRecordedTexture* Wide = Renderer.GetRecordedTexture(Sheet.MorePages[0]);
    ASSERT_NE(Wide, nullptr);
    // Only the area is checked, 4098 x 3 = 12294 pixels, leaving the page's exact width and height
    // open.
    EXPECT_EQ(Wide->Width * Wide->Height, 4098u * 3);
    // ReleaseSheet frees every page and also changes the sheet itself: Texture becomes NoTexture
    // and MorePages is emptied.
    Renderer.ReleaseSheet(Sheet);
    EXPECT_EQ(Renderer.LiveTextureCount(), 0u);
    EXPECT_EQ(Sheet.Texture, NoTexture);
    EXPECT_TRUE(Sheet.MorePages.empty());
}

TEST(RendererRecordingDeathTest, TheTextureLimitEndsTheProgramAsOnTheGpu)
{
    // EXPECT_EXIT runs the block in a child process. The loop asks for TextureLimit + 1 textures,
    // one more than the limit, and the child must exit with code 1 and print text matching
    // "Texture limit".
    EXPECT_EXIT(
        {
            FRenderer Renderer;
            Renderer.StartRecording();
            for (uint32_t Index = 0; Index <= TextureLimit; ++Index)
            {
                Renderer.CreateTexture(1, 1, std::vector<uint32_t>{0});
            }
        },
        testing::ExitedWithCode(1), "Texture limit");
}
