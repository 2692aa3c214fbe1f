// The story page, as start-up shows it, drawn through its own frame loop in
// a real window and read back through the renderer's capture, compared with
// a reference picture kept beside the test (Reference/StoryPage.png, 160 x
// 120). Set TALOX_WRITE_REFERENCE=1 to write it anew, then look at it before
// keeping it.

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Menus/Runner/MenuHost.h"
#include "FrontEnd/Screens/Screens.h"
#include "Render/ReferencePicture.h"
#include "Render/RenderWindow.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

#include <filesystem>

namespace
{
using namespace RenderTest;

constexpr uint32_t ThumbWidth = 160;
constexpr uint32_t ThumbHeight = 120;

class ScreenPicture : public FRenderWindow
{
};

TEST_F(ScreenPicture, StoryPage)
{
    FResourceArchive Archive;
    ASSERT_TRUE(Archive.Open(DemoGameFolder() / "qz-data.rsc"));
    auto Panel = LoadPanel(Archive);
    ASSERT_TRUE(Panel.has_value()) << Panel.error();

    // Three frames: the second is captured, an input ends the third.
    int32_t Frame = 0;
    FMenuHost Host;
    Host.Pump = [&]
    {
        glfwPollEvents();
        if (++Frame == 2)
        {
            Renderer.RequestScreenCapture(ThumbWidth, ThumbHeight);
        }
    };
    Host.Read = [&]
    {
        FMenuFrameInput Input;
        Input.NowMs = Frame * 16;
        Input.bAnyNewInput = Frame >= 3;
        return Input;
    };
    ShowTextScreen(Host, Renderer, Archive, *Panel, "common\\data\\extra\\story.tga",
                   "common\\data\\extra\\story-en.txt", 128, 30000);
    ASSERT_EQ(Frame, 3);

    FPicture Picture;
    Picture.Width = ThumbWidth;
    Picture.Height = ThumbHeight;
    auto Pixels = Renderer.TakeScreenCapture();
    ASSERT_TRUE(Pixels.has_value());
    Picture.Pixels = std::move(*Pixels);
    ASSERT_EQ(Picture.Pixels.size(), size_t(ThumbWidth) * ThumbHeight);

    const std::vector<uint8_t> Rgb = ToRgb8(Picture);
    const std::filesystem::path Path =
        std::filesystem::path(TALOX_SOURCE_DIR) / "Tests/FrontEnd/Display/Reference/StoryPage.png";
    const FReferenceComparison Result = CompareWithReferencePng(Path, Rgb, ThumbWidth, ThumbHeight);
    if (Result.bWritten)
    {
        return;
    }
    ASSERT_TRUE(Result.bLoaded) << Path;
    ASSERT_EQ(Result.Width, int(ThumbWidth));
    ASSERT_EQ(Result.Height, int(ThumbHeight));
    EXPECT_LE(Result.Different, Rgb.size() / 200) << "channels off by more than one step";
}
} // namespace
