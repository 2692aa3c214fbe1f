/*
 * Checks the level camera: the logical view width for a window, the shake counter rundown,
 * following the craft clamped to the level edges, gliding back to the wreck after the craft dies,
 * and the free camera moved by arrow keys when the craft has no motion.
 */
#include "LevelLoopFixture.h"

#include "Flow/Level/Frame/Camera.h"

#include <cmath>

using LevelTest::FLoopRun;

TEST(LevelCamera, ViewWidthOfTheWindow)
{
    // 2560 × 480 / 1080 is about 1137.8, kept as 1137. A 4:3 window gives 640, as do the forced
    // flag and a zero height.
    EXPECT_EQ(LogicalViewWidth(false, 2560, 1080), 1137.0f);
    EXPECT_EQ(LogicalViewWidth(false, 1024, 768), 640.0f);
    EXPECT_EQ(LogicalViewWidth(true, 2560, 1080), 640.0f);
    EXPECT_EQ(LogicalViewWidth(false, 800, 0), 640.0f);
}

TEST(LevelCamera, ShakeCountersRunDownAlternating)
{
    // Each call flips the sign and shrinks the size by one, then holds at zero: 5 gives -4, 3, -2,
    // 1, 0, 0.
    for (const auto& [Start, Expected] : std::vector<std::pair<int32_t, std::vector<int32_t>>>{
             {5, {-4, 3, -2, 1, 0, 0}}, {-3, {2, -1, 0, 0}}, {0, {0}}})
    {
        int32_t Counter = Start;
        std::vector<int32_t> Got;
        for (size_t I = 0; I < Expected.size(); ++I)
        {
            Got.push_back(NextShakeOffset(Counter));
        }
        EXPECT_EQ(Got, Expected) << Start;
    }
}

TEST(LevelCamera, FollowsTheCraftInsideTheLevelAndDrawsItThere)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    FLevelState& State = Run.State();
    const float MidX = float(State.Level.Width) / 2;
    const float MidY = float(State.Level.Height) / 2;
    struct FCase
    {
        FVector2 Craft;
        double CameraX;
        double CameraY;
    };
    // Near the top left the camera stops at the level's edge.
    for (const FCase& Case :
         {FCase{{MidX, MidY}, std::floor(MidX + 0.5) - 320, double(MidY + 0.5f) - 240}, FCase{{100, 100}, 0, 0}})
    {
        FMotionState& Motion = *State.Local().Motion;
        Motion.Position = Case.Craft;
        Motion.WorldPosition = ScreenToWorld(Case.Craft);
        Motion.Inertia = {};
        State.Local().State.ShakeOffset = {0, 0};
        EXPECT_FALSE(Run.Frame(0));
        const FVector2 Now = Motion.Position;
        // The camera centres the craft at x + 0.5 - 320, clamped to between 0 and the level width
        // minus 640; at (100, 100) the clamp gives 0.
        EXPECT_NEAR(State.CameraX, std::clamp(double(Now.X) + 0.5 - 320, 0.0, double(State.Level.Width) - 640), 1e-3);
        EXPECT_NEAR(State.CameraY, std::clamp(double(Now.Y) + 0.5 - 240, 0.0, double(State.Level.Height) - 480), 1e-3);
        EXPECT_NEAR(State.CameraX, Case.CameraX, 1.0);
        // The craft's scene sprite lands where the world says.
        const FPlacedObject& Craft = State.Local().PlacedObject();
        // The craft's screen x is its world x minus the floored camera x.
        const double Expected = double(Craft.X) - std::floor(State.CameraX);
        const bool bFound = std::ranges::any_of(
            Run.LastFrame().Draws, [&](const FRecordedDraw& Draw)
            { return Draw.Stencil == EStencilMode::Unmark && std::abs(Draw.CentreX - Expected) < 1.0; });
        EXPECT_TRUE(bFound);
    }
}

TEST(LevelCamera, GlidesAfterTheCraftsDestruction)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    FLevelState& State = Run.State();
    EXPECT_FALSE(Run.Frame());
    State.Local().State.Energy = 0;
    EXPECT_FALSE(Run.Frame());
    ASSERT_TRUE(State.Local().IsDead());
    // Pull the camera away: it returns toward the wreck by 1 - exp(-t/400)
    // of the way per frame.
    const double Target = State.CameraX;
    // After 400 ms the remaining offset should be 100 × exp(-1), about 36.8.
    State.CameraX = Target + 100;
    EXPECT_FALSE(Run.Frame(400));
    EXPECT_NEAR(State.CameraX, Target + 100 * std::exp(-400.0 / 400.0), 2.0);
}

// A level without a craft has a free camera: the held arrow keys move it
// 600 pixels a second, opposite keys cancel.
TEST(LevelCamera, TheArrowKeysMoveTheFreeCamera)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    FLevelState& State = Run.State();
    // Dropping the craft's motion puts the level in free-camera mode.
    State.Local().Motion.reset();
    State.CameraX = 100.0;
    State.CameraY = 100.0;
    ASSERT_FALSE(Run.Frame().has_value());
    const double X = State.CameraX;
    const double Y = State.CameraY;
    Run.Script.PressKey(GLFW_KEY_RIGHT);
    Run.Script.PressKey(GLFW_KEY_DOWN);
    for (int Frame = 0; Frame < 10; ++Frame)
    {
        ASSERT_FALSE(Run.Frame().has_value());
    }
    // Ten frames moving 96 pixels is 0.16 s at 600 pixels a second, on each axis.
    EXPECT_NEAR(State.CameraX, X + 96.0, 1e-6);
    EXPECT_NEAR(State.CameraY, Y + 96.0, 1e-6);
    Run.Script.ReleaseKey(GLFW_KEY_RIGHT);
    Run.Script.ReleaseKey(GLFW_KEY_DOWN);
    Run.Script.PressKey(GLFW_KEY_LEFT);
    Run.Script.PressKey(GLFW_KEY_UP);
    Run.Script.PressKey(GLFW_KEY_DOWN);
    ASSERT_FALSE(Run.Frame().has_value());
    // One frame moves 9.6 pixels left, while up and down cancel, so y stays put.
    EXPECT_NEAR(State.CameraX, X + 96.0 - 9.6, 1e-6);
    EXPECT_NEAR(State.CameraY, Y + 96.0, 1e-6);
}
