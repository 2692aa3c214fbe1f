/*
 * Runs SetUpLevel on levels made by Fixture::FLevelBuilder instead of campaign data: a level
 * without a player start, one whose craft class has no parseable motion, and set-ups whose level
 * or saved session cannot be read. FBuiltLevel keeps the temporary player folder, settings,
 * archive and renderer alive with the resulting state, and turns a set-up error into a test
 * failure with a null State. The start save is checked by reading a session header from the
 * player's default folder.
 */
#include "Flow/Level/LevelState.h"
#include "Flow/Level/LevelStep.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Render/Renderer.h"
#include "Support/LevelBuilder.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Members are destroyed in reverse order, so State goes first and the temporary folder last.
struct FBuiltLevel
{
    Fixture::FTempFolder Folder;
    FSettings Settings;
    FResourceArchive Archive;
    FRenderer Renderer;
    std::unique_ptr<FLevelState> State;

    explicit FBuiltLevel(const Fixture::FLevelBuilder& Builder) : Archive(Builder.Open())
    {
        Renderer.StartRecording();
        Settings.PlayerFolder = Folder / "Tester";
        FLevelSetUpInput Input;
        Input.LevelPath = Builder.LevelPath();
        Input.UserSettings = &Settings;
        // On failure the error text is reported and State stays null, which is why each test
        // asserts State before using it.
        auto Made = SetUpLevel(Renderer, Archive, std::move(Input));
        if (Made)
        {
            State = std::move(*Made);
        }
        else
        {
            ADD_FAILURE() << Made.error();
        }
    }

    // True when a readable session header exists in the default folder under the player folder.
    bool bStartSaved() const { return LoadSessionHeader(Settings.PlayerFolder / "default").has_value(); }
};
} // namespace

// Without a placed craft the set-up skips the craft and the world but still
// runs every later step: the level runs with a free camera.
TEST(LevelSetUp, ALevelWithoutAPlayerRunsWithAFreeCamera)
{
    Fixture::FLevelBuilder Builder("cave", "t1c1");
    Builder.Grid(30, 40).NoPlayerStart();
    FBuiltLevel Level(Builder);
    ASSERT_TRUE(Level.State);
    FLevelState& State = *Level.State;
    // The builder's start flag is off, so there is no placed craft, no motion and no world, yet a
    // start session with zero play time is still written.
    EXPECT_FALSE(State.Local().HasPlacedObject());
    EXPECT_FALSE(State.Local().Motion.has_value());
    EXPECT_FALSE(State.World.has_value());
    EXPECT_TRUE(Level.bStartSaved());
    ASSERT_TRUE(State.CurrentSession.has_value());
    EXPECT_EQ(State.CurrentSession->PlayTimeMs, 0u);
    EXPECT_EQ(State.CameraX, 0.0);
    EXPECT_EQ(State.CameraY, 0.0);
    State.bCameraDown = true;
    // Half a second pans the camera 300 units down (positive Y) from its start at the origin.
    StepLevel(State, 500);
    EXPECT_NEAR(State.CameraY, 300.0, 1e-9);
}

// The builder's craft class has no weight: its motion cannot be parsed.
TEST(LevelSetUp, AnUncontrollableCraftLeavesNoWorldButTheLevelRuns)
{
    Fixture::FLevelBuilder Builder("cave", "t1c1");
    Builder.Grid(30, 40).PlayerStart(300.0f, 300.0f);
    FBuiltLevel Level(Builder);
    ASSERT_TRUE(Level.State);
    FLevelState& State = *Level.State;
    EXPECT_TRUE(State.Local().HasPlacedObject());
    EXPECT_FALSE(State.Local().Motion.has_value());
    EXPECT_FALSE(State.World.has_value());
    EXPECT_TRUE(Level.bStartSaved());
    EXPECT_TRUE(State.SavingPlots.empty());
    // With a placed craft at X 300, the camera starts 320 units left of it.
    EXPECT_EQ(State.CameraX, 300.0 - 320.0);
    // The level runs on with a free camera.
    State.bCameraRight = true;
    StepLevel(State, 100);
    EXPECT_NEAR(State.CameraX, 300.0 - 320.0 + 60.0, 1e-9);
}

TEST(LevelSetUp, AMissingLevelOrSaveIsAnError)
{
    Fixture::FLevelBuilder Builder;
    const FResourceArchive Archive = Builder.Open();
    FRenderer Renderer;
    Renderer.StartRecording();
    FSettings Settings;
    FLevelSetUpInput Input;
    Input.UserSettings = &Settings;
    Input.LevelPath = "cave\\nowhere";
    // The path names no level in the archive, so SetUpLevel must fail with the load error prefix.
    const auto Made = SetUpLevel(Renderer, Archive, Input);
    ASSERT_FALSE(Made.has_value());
    EXPECT_TRUE(Made.error().starts_with("Cannot load level: ")) << Made.error();

    Fixture::FTempFolder Folder;
    FSession Gone;
    // The session points at a folder that was never written in an empty temporary folder; the
    // error must name that exact path.
    Gone.Folder = Folder / "s000";
    Gone.LevelPath = Builder.LevelPath();
    Input.LevelPath = Builder.LevelPath();
    Input.Saved = &Gone;
    const auto FromGone = SetUpLevel(Renderer, Archive, Input);
    ASSERT_FALSE(FromGone.has_value());
    EXPECT_EQ(FromGone.error(), "Cannot read the session in " + Gone.Folder.string());
}
