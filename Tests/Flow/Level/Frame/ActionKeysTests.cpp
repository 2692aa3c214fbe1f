/*
 * Drives the level loop with scripted keys and mouse presses. FLoopRun queues taps and idle
 * frames, then FramesUntilEnd runs frames and returns a level end if one occurs. The tests cover P
 * closing the map instead of pausing, the panel and speed keys, fire closing the briefing, and the
 * debug jump.
 */
#include "LevelLoopFixture.h"

using LevelTest::FLoopRun;

TEST(ActionKeys, PauseWhileTheMapShowsClosesTheMapInstead)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    // The map charges cash while it shows, so the balance is set high enough to watch it drop.
    Run.State().Local().State.Cash = 30000.0f;
    Run.Script.QueueKeyTap(GLFW_KEY_TAB);
    Run.Script.QueueIdleFrames(1);
    Run.Script.QueueKeyTap(GLFW_KEY_P);
    EXPECT_FALSE(Run.FramesUntilEnd(2));
    EXPECT_TRUE(Run.View().Map.bShown);
    EXPECT_EQ(Run.Panel.GetLevel(), 1);
    // The map costs 30 a sub-step and 30 a drawn frame.
    EXPECT_LT(Run.State().Local().State.Cash, 30000.0f);
    // With the map up, P closes the map and releases its picture, leaves the game unpaused, and
    // brings the panel to level 5.
    EXPECT_FALSE(Run.FramesUntilEnd(3));
    EXPECT_FALSE(Run.View().Map.bShown);
    EXPECT_FALSE(Run.State().bPaused);
    EXPECT_EQ(Run.Panel.GetLevel(), 5);
    EXPECT_FALSE(Run.View().Map.Picture);
}

TEST(ActionKeys, PanelsSpeedAndWeapons)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    FLevelState& State = Run.State();
    const float FullSpeed = State.Local().MotionProperties->SpeedMax;
    Run.Script.QueueKeyTap(GLFW_KEY_GRAVE_ACCENT);
    Run.Script.QueueIdleFrames(1);
    Run.Script.QueueKeyTap(GLFW_KEY_LEFT_ALT);
    EXPECT_FALSE(Run.FramesUntilEnd(4));
    EXPECT_NE(Run.Panel.GetLevel(), 5);
    // Left Alt cuts the maximum speed to a third; a second tap restores it.
    EXPECT_FLOAT_EQ(State.Local().MotionProperties->SpeedMax, FullSpeed * 0.33333334f);
    Run.Script.QueueKeyTap(GLFW_KEY_LEFT_ALT);
    EXPECT_FALSE(Run.FramesUntilEnd(2));
    EXPECT_FLOAT_EQ(State.Local().MotionProperties->SpeedMax, FullSpeed);
}

TEST(ActionKeys, FireClosesTheBriefingOnThePress)
{
    FLoopRun Run(0, [](FRunLevelInput& Input) { Input.bShowBriefing = true; });
    ASSERT_TRUE(Run.Loop);
    FLevelState& State = Run.State();
    State.Briefing = "A briefing that takes many frames to reveal.";
    EXPECT_FALSE(Run.FramesUntilEnd(3));
    // The briefing reveals one step per frame here: three frames give a count of three.
    EXPECT_EQ(Run.View().RevealCount, 3u);
    // Game time stands while the briefing shows.
    const int32_t Time = State.World->Time;
    EXPECT_FALSE(Run.Frame());
    EXPECT_EQ(State.World->Time, Time);
    Run.Script.PressMouseButton(GLFW_MOUSE_BUTTON_LEFT);
    EXPECT_FALSE(Run.Frame());
    EXPECT_TRUE(State.Briefing.empty());
    // The level's name rises once the briefing is gone.
    EXPECT_TRUE(std::ranges::any_of(State.Messages.Slots, [&](const FMessageList::FSlot& Slot)
                                    { return Slot.bUsed && Slot.Message.Text == State.Level.Name; }));
}

TEST(ActionKeys, TheDebugJumpWrapsAndNeedsAList)
{
    // N on level 23 ends the level with level 0 next, so the jump wraps around the list.
    FLoopRun Last(23);
    ASSERT_TRUE(Last.Loop);
    Last.Script.QueueKeyTap(GLFW_KEY_N);
    const std::optional<FLevelEnd> End = Last.FramesUntilEnd(2);
    ASSERT_TRUE(End);
    EXPECT_EQ(End->Level, LevelTest::LevelPath(0));

    // With an empty level list, N ends nothing within three frames.
    FLoopRun NoList(0, [](FRunLevelInput& Input) { Input.LevelList.clear(); });
    ASSERT_TRUE(NoList.Loop);
    NoList.Script.QueueKeyTap(GLFW_KEY_N);
    EXPECT_FALSE(NoList.FramesUntilEnd(3));
}
