// A few seconds of the first synthetic level in a real window: the craft
// flying, a fade, a wide window, the inventory page, darkness, the briefing,
// the map and the final computer, each against its reference picture.

#include "LevelFramesFixture.h"

using namespace LevelFrameTest;

TEST_F(LevelFrames, TheCraftFliesAndTheCameraFollowsAt640)
{
    StartLevel();
    ASSERT_TRUE(Loop);
    FLevelState& State = Loop->State();
    Play(10);
    CompareWithReference("Start640", CaptureFrame());
    // Out in the open, away from the level's edges, the camera keeps the
    // craft in the middle of the view.
    FMotionState& Motion = *State.Local().Motion;
    Motion.Position = OpenGround;
    Motion.WorldPosition = ScreenToWorld(Motion.Position);
    Play(1);
    const double StartCameraX = State.CameraX;
    const double StartCameraY = State.CameraY;
    const FVector2 Start = Motion.Position;
    // Forward and firing for a second.
    Script.PressKey(GLFW_KEY_W);
    Script.PressMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    Play(60);
    const FVector2 Now = Motion.Position;
    EXPECT_GT(std::hypot(Now.X - Start.X, Now.Y - Start.Y), 20.0f);
    EXPECT_NEAR(State.CameraX - StartCameraX, double(Now.X - Start.X), 2.0);
    EXPECT_NEAR(State.CameraY - StartCameraY, double(Now.Y - Start.Y), 2.0);
    Script.ReleaseKey(GLFW_KEY_W);
    Script.ReleaseMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    CompareWithReference("Flying640", CaptureFrame());
}

TEST_F(LevelFrames, AFadeDarkensTheScreen)
{
    StartLevel();
    ASSERT_TRUE(Loop);
    Play(10);
    const double Bright = Brightness(CaptureFrame());
    RideLift(Loop->State(), Loop->State().Lifts.front());
    // Two steps of the exit fade: half of the way to black.
    ClockNs += 50'000'000;
    ASSERT_FALSE(Loop->RunFrame());
    ClockNs += 34'000'000;
    const FPicture Faded = CaptureFrame();
    EXPECT_LT(Brightness(Faded), Bright * 0.75);
    CompareWithReference("Fade640", Faded);
}

TEST_F(LevelFrames, AWideWindowShowsMoreOfTheLevel)
{
    glfwSetWindowSize(Window, 854, 480);
    ASSERT_TRUE(WaitForFramebuffer(854, 480));
    StartLevel();
    ASSERT_TRUE(Loop);
    Play(10);
    EXPECT_EQ(Loop->State().ViewWidth, 854.0f);
    CompareWithReference("StartWide", CaptureFrame());
}

// The inventory page over the level as the game binds it: the darkened
// picture of the level behind the tiles, the key and the weapon beside
// their rows. Captured in the middle of the page's time.
TEST_F(LevelFrames, TheInventoryPageShowsTheKeyAndTheWeaponOverTheLevel)
{
    StartLevel();
    ASSERT_TRUE(Loop);
    FLevelState& State = Loop->State();
    const auto Key = std::ranges::find(State.Level.PlacedObjects, "key-1", &FPlacedObject::ClassName);
    ASSERT_NE(Key, State.Level.PlacedObjects.end());
    FMotionState& Motion = *State.Local().Motion;
    for (int32_t Frame = 0; Frame < 30 && State.Local().State.Inventory.empty(); ++Frame)
    {
        Motion.Position = Motion.PrevPosition = {Key->X, Key->Y};
        Motion.WorldPosition = ScreenToWorld(Motion.Position);
        Motion.Inertia = {};
        Play(1);
    }
    ASSERT_EQ(State.Local().State.Inventory.size(), 1u);

    FSettings Settings;
    FInventoryScreen Screen;
    std::optional<std::vector<uint16_t>> Picture;
    Loop->Frame().Hooks.RunInventoryOverlay = [&](FLevelState& Level, const FPanelSheets& Sheets, bool bInventory, bool,
                                                  std::optional<std::vector<uint16_t>> Capture)
    {
        Screen.Archive = &LevelTest::DemoArchive();
        Screen.Renderer = &Renderer;
        Screen.Backend = &Script.Backend();
        BindInventoryScreen(Screen, Level, &Panel, Sheets, Settings);
        const auto Poll = Script.Backend().PollEvents;
        int32_t Polls = 0;
        Script.Backend().PollEvents = [&, Poll](FPolledEvents& Out)
        {
            ClockNs += 16'000'000;
            if (++Polls == 8)
            {
                Renderer.RequestScreenCapture(ThumbWidth, ThumbHeight);
            }
            Poll(Out);
        };
        RunInventoryScreen(Screen, !bInventory, Capture);
        Script.Backend().PollEvents = Poll;
        Picture = Renderer.TakeScreenCapture();
        return std::optional<FLevelEnd>();
    };
    Script.QueueKeyTap(GLFW_KEY_I);
    Script.QueueIdleFrames(12);
    Script.QueueKeyTap(GLFW_KEY_ESCAPE);
    Play(1);
    ASSERT_TRUE(Picture) << "the page was not drawn";
    CompareWithReference("Inventory640", FPicture{ThumbWidth, ThumbHeight, std::move(*Picture)});
}

// The darken malus leaves a window round the craft: black bands beyond it,
// its four corners faded to black by the vignette, and the floor round the
// craft in its middle clear.
TEST_F(LevelFrames, DarknessLeavesTheMiddleOfItsWindowClearAndItsCornersBlack)
{
    StartLevel();
    ASSERT_TRUE(Loop);
    FLevelState& State = Loop->State();
    FMotionState& Motion = *State.Local().Motion;
    Motion.Position = Motion.PrevPosition = OpenGround;
    Motion.WorldPosition = ScreenToWorld(Motion.Position);
    Play(30);
    // A surprise takes effect half a second after it is picked up.
    StartSurprise(*State.World, State.Local().State, SurpriseDarken, State.Messages);
    Play(40);
    ASSERT_EQ(State.Local().State.Surprise.CurrentType, uint32_t(SurpriseDarken));
    const FPicture Picture = CaptureFrame();
    // Screen points of the half-size capture, relative to the craft.
    const int32_t CraftX = int32_t(std::lround(Motion.Position.X - State.CameraX));
    const int32_t CraftY = int32_t(std::lround(Motion.Position.Y - State.CameraY));
    const auto Lit = [&](int32_t Dx, int32_t Dy)
    {
        const FRgb5 Pixel = Picture.At(uint32_t(CraftX + Dx) / 2, uint32_t(CraftY + Dy) / 2);
        return Pixel.Red + Pixel.Green + Pixel.Blue > 3;
    };
    // The window runs from 194 left to 178 right and 168 up to 137 down; its
    // lower left corner is looked at above the radar's panel.
    for (const auto& [Dx, Dy] : {std::pair{-180, -150}, {164, -150}, {-180, 120}, {164, 120}})
    {
        EXPECT_FALSE(Lit(Dx, Dy)) << "window corner " << Dx << ", " << Dy;
    }
    for (const auto& [Dx, Dy] : {std::pair{-60, 0}, {60, 0}, {0, -50}, {0, 50}, {-40, -40}, {40, 40}})
    {
        EXPECT_TRUE(Lit(Dx, Dy)) << "beside the craft " << Dx << ", " << Dy;
    }
    EXPECT_FALSE(Lit(-230, 0)) << "the band left of the window";
    CompareWithReference("Darkness640", Picture);
}

// Level 1's briefing written out whole over its backdrop: every line stands
// clear of the panels round the screen's edges.
TEST_F(LevelFrames, TheBriefingStandsClearOfThePanels)
{
    StartLevel(0, true);
    ASSERT_TRUE(Loop);
    const std::string& Briefing = Loop->State().Briefing;
    ASSERT_FALSE(Briefing.empty());
    // The page writes itself out a letter a frame: the test skips ahead to
    // its last letters.
    Play(2);
    Loop->Frame().RevealCount = Briefing.size() - 2;
    Play(2);
    ASSERT_EQ(Loop->Frame().RevealCount, Briefing.size());
    CompareWithReference("Briefing640", CaptureFrame());
}

// The map of level 1 with its three marks: the craft, the lift and the
// saving plot, each in a look of its own.
TEST_F(LevelFrames, TheMapMarksTheCraftTheLiftAndThePlot)
{
    StartLevel();
    ASSERT_TRUE(Loop);
    FLevelState& State = Loop->State();
    FMotionState& Motion = *State.Local().Motion;
    Motion.Position = Motion.PrevPosition = {420, 640};
    Motion.WorldPosition = ScreenToWorld(Motion.Position);
    State.Local().State.Cash = 30000.0f;
    Play(2);
    Script.QueueKeyTap(GLFW_KEY_TAB);
    Play(3);
    ASSERT_TRUE(Loop->Frame().Map.bShown);
    // The part of the map between the plot, the craft and the lift.
    CompareWithReference("MapMarks640", Crop(CaptureFrame(), 48, 88, 136, 112));
}

// The final computer of the last level inside its ring of orbiters.
TEST_F(LevelFrames, TheFinalComputerShowsInsideItsOrbiters)
{
    StartLevel(DemoGame::CampaignLevels.size() - 1);
    ASSERT_TRUE(Loop);
    FLevelState& State = Loop->State();
    FMotionState& Motion = *State.Local().Motion;
    Motion.Position = Motion.PrevPosition = {1000, 330};
    Motion.WorldPosition = ScreenToWorld(Motion.Position);
    Play(30);
    CompareWithReference("FinalComputer640", CaptureFrame());
}
