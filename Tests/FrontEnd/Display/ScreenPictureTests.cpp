// The story page, as start-up shows it, and the credits of the Extras page,
// drawn through their own frame loops in a real window and read back through
// the renderer's capture, compared with reference pictures kept beside the
// test (Reference/*.png, 160 x 120). Set TALOX_WRITE_REFERENCE=1 to write
// them anew, then look at them before keeping them.

#include "CapturingHost.h"
#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Screens/Screens.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

namespace
{
using namespace RenderTest;

class ScreenPicture : public FRenderWindow
{
protected:
    void SetUp() override
    {
        FRenderWindow::SetUp();
        ASSERT_TRUE(Archive.Open(DemoGameFolder() / "qz-data.rsc"));
    }

    FResourceArchive Archive;
};

TEST_F(ScreenPicture, StoryPage)
{
    auto Panel = LoadPanel(Archive);
    ASSERT_TRUE(Panel.has_value()) << Panel.error();
    const std::vector<uint8_t> Rgb =
        CaptureSecondFrame(Renderer,
                           [&](const FMenuHost& Host)
                           {
                               ShowTextScreen(Host, Renderer, Archive, *Panel, "common\\data\\extra\\story.tga",
                                              "common\\data\\extra\\story-en.txt", 128, 30000);
                           });
    ExpectDisplayReference("StoryPage", Rgb);
}

// Nine seconds in, the credits' first lines rise on the right, beside their
// picture, which hangs left of the middle of the screen.
TEST_F(ScreenPicture, CreditsRiseBesideTheirPicture)
{
    auto Art = LoadMenuArt(Archive);
    ASSERT_TRUE(Art.has_value()) << Art.error();
    const std::vector<uint8_t> Rgb = CaptureSecondFrame(
        Renderer, [&](const FMenuHost& Host) { RunCredits(Host, Renderer, Archive, *Art); }, 9000);
    ExpectDisplayReference("Credits", Rgb);
}
} // namespace
