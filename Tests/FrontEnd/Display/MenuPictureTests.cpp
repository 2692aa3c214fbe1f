// Menu pages of the demo art drawn in a real window and read back through
// the renderer's capture, compared with reference pictures kept beside the
// test (Reference/*.png, 160 x 120). Set TALOX_WRITE_REFERENCE=1 to write
// them anew, then look at them before keeping them.

#include "CapturingHost.h"
#include "Core/Random.h"
#include "FrontEnd/Menus/ExtrasMenu.h"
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

// Now and then a page flashes for one frame, with the electric sound: an arc
// of light across the whole page, added to the page's own picture, which
// shows everywhere else. Nothing of the flash sits in the top-left corner,
// where a plain grey box once stood that players took for a display fault.
TEST_F(MenuPicture, TheFlashLightsAnArcAcrossThePage)
{
    const FMenu Menu = MakeExtrasMenu(true, true);
    FMenuState State = Art.StartCursor(Menu);
    // The menu's own draw from the generator the game starts with: the same
    // step flashes every time.
    FRandom Random;
    for (int32_t Step = 0; Step < 10000 && State.FlashCount == 0; ++Step)
    {
        Art.UpdateMenu(Menu, State, {}, Random, 16);
    }
    ASSERT_TRUE(State.bFlash);
    const auto Capture = [&]
    {
        const std::vector<FDrawCommand> Commands = Art.DrawMenu(Menu, State);
        return ToRgb8(
            DrawAndCaptureAt([&](FRenderer& R) { SubmitMenuCommands(R, Sheets, Commands); }, ThumbWidth, ThumbHeight));
    };
    const std::vector<uint8_t> Flashed = Capture();
    const std::vector<uint8_t> Plain = Capture();
    ExpectDisplayReference("ExtrasFlash", Flashed);
    ASSERT_EQ(Flashed.size(), Plain.size());

    // Pixels of the picture (four units a pixel) that the flash changes.
    const auto LitIn = [&](uint32_t Left, uint32_t Top, uint32_t Width, uint32_t Height)
    {
        size_t Lit = 0;
        for (uint32_t Y = Top; Y < Top + Height; ++Y)
        {
            for (uint32_t X = Left; X < Left + Width; ++X)
            {
                const size_t Pixel = (size_t(Y) * ThumbWidth + X) * 3;
                bool bLit = false;
                for (size_t Channel = Pixel; Channel < Pixel + 3; ++Channel)
                {
                    bLit = bLit || std::abs(int(Flashed[Channel] >> 3) - int(Plain[Channel] >> 3)) > 1;
                }
                Lit += bLit;
            }
        }
        return Lit;
    };
    uint32_t LitColumns = 0;
    for (uint32_t X = 0; X < ThumbWidth; ++X)
    {
        LitColumns += LitIn(X, 0, 1, ThumbHeight) > 0;
    }
    EXPECT_EQ(LitColumns, ThumbWidth) << "the arc runs from the left edge to the right";
    EXPECT_LT(LitIn(0, 0, ThumbWidth, ThumbHeight), size_t(ThumbWidth) * ThumbHeight / 5)
        << "the page shows around the arc";
    EXPECT_EQ(LitIn(0, 0, 16, 4), 0u) << "the top-left 64 x 16 units show the page";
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
