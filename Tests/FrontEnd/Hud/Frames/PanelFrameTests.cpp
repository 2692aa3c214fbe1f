// The panel drawn by the real renderer over a black screen, at 640 wide and
// in a wide window, compared with reference pictures kept beside the test
// (Reference/*.png, captures at half size). Set TALOX_WRITE_REFERENCE=1 to
// write them anew, then look at them before keeping them.

#include "FrontEnd/Hud/Panel.h"
#include "FrontEnd/Hud/PanelFixture.h"
#include "FrontEnd/Hud/PanelSheets.h"
#include "Render/ReferencePicture.h"
#include "Render/RenderWindow.h"

namespace
{
using namespace RenderTest;

constexpr uint32_t ThumbWidth = 320;
constexpr uint32_t ThumbHeight = 240;
// Capture scaling may round a handful of edge pixels differently on another
// driver; anything more is a change in the picture.
constexpr double AllowedDifferentShare = 0.002;

FPanelStatus Status()
{
    FPanelStatus Status;
    Status.Shield = 30;
    Status.ShieldMax = 100;
    Status.Energy = 70;
    Status.EnergyMax = 100;
    Status.Money = 4250;
    Status.Ammo = 25;
    Status.Speed = 3.5f;
    Status.X = 1234;
    Status.Y = 567;
    Status.Killed = 12;
    Status.EnemiesLeft = 8;
    Status.TimeMs = 754000;
    Status.WeaponSlot = 1;
    Status.Locked = true;
    return Status;
}

const std::vector<FRadarBlip> Blips = {{72, 421, ERadarBlipKind::Player},
                                       {100, 400, ERadarBlipKind::Other},
                                       {50, 440, ERadarBlipKind::Key},
                                       {90, 380, ERadarBlipKind::Lift}};

class PanelFrames : public FRenderWindow
{
protected:
    void SetUp() override
    {
        FRenderWindow::SetUp();
        if (HasFatalFailure())
        {
            return;
        }
        Archive = PanelFixture::PanelArchive().Open();
        auto Loaded = LoadPanel(Archive);
        ASSERT_TRUE(Loaded) << Loaded.error();
        Panel = std::move(*Loaded);
        Sheets = MakePanelSheets(Renderer, &Panel);
        // Half a second of play: the lock lamp is lit, the upper left picture
        // has moved on.
        FRandom Random;
        Panel.Update(Status(), 500, Random);
    }

    // The middle 640 logical units of a frame of the panel at view Width,
    // shifted by ShiftX, as 8-bit RGB at half size.
    std::vector<uint8_t> CapturePanel(int32_t Width, float ShiftX)
    {
        FRandom Random;
        const std::vector<FDrawCommand> Commands = Panel.Draw(Status(), Blips, Width, Random);
        const FPicture Picture = DrawAndCaptureAt(
            [&](FRenderer& R)
            {
                R.SetDrawOffset(ShiftX, 0);
                SubmitPanelCommands(R, Sheets, Commands);
                R.SetDrawOffset(0, 0);
            },
            ThumbWidth, ThumbHeight, float(Width));
        return ToRgb8(Picture);
    }

    void CompareWithReference(const char* Name, const std::vector<uint8_t>& Rgb, uint32_t Width, uint32_t Height)
    {
        ExpectMatchesReference("Tests/FrontEnd/Hud/Frames/Reference", Name, Rgb, Width, Height, AllowedDifferentShare);
    }

    FResourceArchive Archive;
    FPanel Panel;
    FPanelSheets Sheets;
};

TEST_F(PanelFrames, FullPanelAt640)
{
    CompareWithReference("Panel640", CapturePanel(640, 0), ThumbWidth, ThumbHeight);
}

TEST_F(PanelFrames, FullPanelInAWideWindow)
{
    // A 16:9 window shows a view 854 units wide; the capture takes the middle
    // 640 units, so the view is taken in two shifted halves, left and right.
    glfwSetWindowSize(Window, 854, 480);
    ASSERT_TRUE(WaitForFramebuffer(854, 480));
    const std::vector<uint8_t> Left = CapturePanel(854, 107);
    const std::vector<uint8_t> Right = CapturePanel(854, -107);
    std::vector<uint8_t> Both;
    for (uint32_t Row = 0; Row < ThumbHeight; ++Row)
    {
        const size_t Start = size_t(Row) * ThumbWidth * 3;
        Both.insert(Both.end(), Left.begin() + Start, Left.begin() + Start + ThumbWidth * 3);
        Both.insert(Both.end(), Right.begin() + Start, Right.begin() + Start + ThumbWidth * 3);
    }
    CompareWithReference("PanelWide", Both, 2 * ThumbWidth, ThumbHeight);
}
} // namespace
