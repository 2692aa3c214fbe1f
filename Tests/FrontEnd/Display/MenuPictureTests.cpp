// Menu pages of the demo art drawn in a real window and read back through
// the renderer's capture, compared with reference pictures kept beside the
// test (Reference/*.png, 160 x 120). Set TALOX_WRITE_REFERENCE=1 to write
// them anew, then look at them before keeping them.

#include "CapturingHost.h"
#include "Core/Random.h"
#include "FrontEnd/Menus/Menu.h"
#include "FrontEnd/Menus/Options/OptionsPages.h"
#include "FrontEnd/Text/MenuArt.h"
#include "Profile/Settings/Settings.h"
#include "Render/ReferencePicture.h"
#include "Render/RenderWindow.h"
#include "Resources/Archive/ResourceArchive.h"
#include "Support/DemoGame/DemoGame.h"

namespace
{
using namespace RenderTest;

class MenuPicture : public FRenderWindow
{
protected:
    void SetUp() override
    {
        FRenderWindow::SetUp();
        ASSERT_TRUE(Archive.Open(DemoGameFolder() / "qz-data.rsc"));
        auto Loaded = LoadMenuArt(Archive);
        ASSERT_TRUE(Loaded.has_value()) << Loaded.error();
        Art = std::move(*Loaded);
        Sheets = MakeMenuSheets(Renderer, Art);
    }

    void TearDown() override
    {
        bMenuPointerShown = SavedPointer;
        FRenderWindow::TearDown();
    }

    // An options page with the third row under the pointer and its help.
    std::vector<FDrawCommand> PageCommands()
    {
        FMenu Menu("Video", "Details");
        Menu.Items = {{"Gamma", ""}, {"Shadows : ON", ""}, {"Low details : OFF", "Fewer sprites on slow machines"}};
        Menu.AddBack("");
        Menu.Picture = 3;
        FMenuState State = Art.StartCursor(Menu);
        FRandom Random;
        bMenuPointerShown = true;
        Art.UpdateMenu(Menu, State, {.X = 420, .Y = 170, .bMoved = true}, Random, 16);
        State.bFlash = false;
        return Art.DrawMenu(Menu, State);
    }

    void CompareWithReference(const char* Name) { CompareWithReference(Name, PageCommands()); }

    void CompareWithReference(const char* Name, const std::vector<FDrawCommand>& Commands)
    {
        const std::vector<uint8_t> Rgb = ToRgb8(
            DrawAndCaptureAt([&](FRenderer& R) { SubmitMenuCommands(R, Sheets, Commands); }, ThumbWidth, ThumbHeight));
        ExpectDisplayReference(Name, Rgb);
    }

    FResourceArchive Archive;
    FMenuArt Art;
    FMenuSheets Sheets;
    bool SavedPointer = bMenuPointerShown;
};

TEST_F(MenuPicture, OptionsPageAt640)
{
    CompareWithReference("OptionsPage");
}

TEST_F(MenuPicture, OptionsRootWithTheControlRowUnderThePointer)
{
    const FMenu Menu = MakeOptionsRootPage();
    FMenuState State = Art.StartCursor(Menu);
    FRandom Random;
    bMenuPointerShown = true;
    const FMenuCursor Control = RowCentre(Menu, 2);
    Art.UpdateMenu(Menu, State, {.X = Control.X, .Y = Control.Y, .bMoved = true}, Random, 16);
    State.bFlash = false;
    CompareWithReference("OptionsRoot", Art.DrawMenu(Menu, State));
}

// The control page as the options run it: its picture at the lower left
// leaves the version label below it readable.
TEST_F(MenuPicture, ControlPageShowsItsPictureAboveTheVersionLabel)
{
    FSettings Settings;
    FRandom Random;
    const std::vector<uint8_t> Rgb =
        CaptureSecondFrame(Renderer,
                           [&](const FMenuHost& Host)
                           {
                               const FOptionsContext Context{{Host, Renderer, Art, Sheets, Random}, {}};
                               RunKeySettingsMenu(Context, Settings);
                           });
    ExpectDisplayReference("ControlPage", Rgb);
}

TEST_F(MenuPicture, OptionsPageInAWideWindowIsLetterboxed)
{
    glfwSetWindowSize(Window, 1000, 480);
    ASSERT_TRUE(WaitForFramebuffer(1000, 480));
    // The same page, centred between bars: the capture of the page area is
    // the same picture.
    CompareWithReference("OptionsPage");
}
} // namespace
