/*
 * Checks the screen layer that the frame loop draws over the world: the victory colour, bloom and
 * chromatic aberration, the pause picture, the aim pointer's fade, the darkness window, the ring
 * gauges, explosion halos, and the frame captures for a saved session's thumbnail and the
 * inventory backdrop. Most tests look at the renderer's last recorded frame and pick out draws by
 * the texture of a sheet the view holds. PausedFrame pauses the state and runs a frame with zero
 * milliseconds, so values set directly on the state are drawn without the game moving them on.
 */
#include "LevelLoopFixture.h"

#include "Game/Pickups/Surprise.h"
#include "Support/TempFolder.h"

#include <cmath>

using LevelTest::FLoopRun;

namespace
{
// A frame in which no game time passes: the screen layer alone changes.
const FRecordedFrame& PausedFrame(FLoopRun& Run)
{
    // The state is left paused after this call; later frames in the same test stay paused.
    Run.State().bPaused = true;
    EXPECT_FALSE(Run.Frame(0));
    return Run.LastFrame();
}
} // namespace

TEST(ScreenLayer, VictoryColourRunsFromWhiteToBlack)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    // From near white just under 2500 ms, through 61 at 1250 ms, down to full black at 1 ms.
    for (const auto& [Timer, Offset] : std::vector<std::pair<int32_t, int32_t>>{{2499, 254}, {1250, 61}, {1, -255}})
    {
        Run.State().VictoryTimerMs = Timer;
        EXPECT_EQ(PausedFrame(Run).ColorOffset, (FColorOffset{Offset, Offset, Offset})) << Timer;
    }
}

TEST(ScreenLayer, BloomFirstThenAberrationThatRunsDown)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    // A first ordinary frame, so that the strength set next is checked over one later frame only.
    EXPECT_FALSE(Run.Frame());
    Run.State().AberrationStrength = 0.5f;
    EXPECT_FALSE(Run.Frame());
    const std::vector<FRecordedDraw>& Draws = Run.LastFrame().Draws;
    const auto Bloom = std::ranges::find(Draws, ERecordedKind::Bloom, &FRecordedDraw::Kind);
    const auto Aberration = std::ranges::find(Draws, ERecordedKind::ChromaticAberration, &FRecordedDraw::Kind);
    ASSERT_NE(Bloom, Draws.end());
    ASSERT_NE(Aberration, Draws.end());
    // Comparing iterators compares positions in the draw list, so bloom must be drawn first.
    EXPECT_LT(Bloom, Aberration);
    EXPECT_FLOAT_EQ(Aberration->Strength, 0.5f);
    // The draw uses the strength from before the step; the step then lowers it by frame time over
    // 250 ms, 0.5 - 0.064 = 0.436 after one 16 ms frame.
    EXPECT_FLOAT_EQ(Run.State().AberrationStrength, 0.5f - 16.0f / 250.0f);
}

TEST(ScreenLayer, PauseShowsItsPictureAndStopsTime)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    EXPECT_FALSE(Run.Frame());
    const int32_t Time = Run.State().World->Time;
    Run.Script.QueueKeyTap(GLFW_KEY_P);
    // The frame that takes the tap turns pause on; the following frame is the one checked for
    // stopped time.
    EXPECT_FALSE(Run.Frame());
    EXPECT_TRUE(Run.State().bPaused);
    EXPECT_FALSE(Run.Frame());
    EXPECT_EQ(Run.State().World->Time, Time);
    ASSERT_TRUE(Run.View().Sheets.Pause);
    EXPECT_TRUE(std::ranges::any_of(Run.LastFrame().Draws, [&](const FRecordedDraw& Draw)
                                    { return Draw.Texture == Run.View().Sheets.Pause->Texture; }));
}

TEST(ScreenLayer, AimPointerFadesThreeSecondsAfterTheMouseStops)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    EXPECT_FALSE(Run.Frame());
    FSteeringState& Steering = Run.State().Steering;
    const auto PointerAlpha = [&](uint32_t AgeMs) -> std::optional<float>
    {
        Steering.bMouseSteering = true;
        Steering.MouseTarget = std::pair{300, 200};
        // Puts the last mouse move AgeMs into the past on the same clock the loop reads.
        Steering.LastMouseMoveMs = uint32_t(ElapsedMilliseconds()) - AgeMs;
        // The list is cleared and one frame is drawn by hand, with no step, so only the pointer's
        // age differs between calls.
        Run.View().DrawList.clear();
        EXPECT_TRUE(Run.Renderer.BeginFrame(640));
        Run.Loop->DrawFrame();
        Run.Renderer.EndFrame();
        for (const FRecordedDraw& Draw : Run.LastFrame().Draws)
        {
            if (Run.View().Sheets.Cursor && Draw.Texture == Run.View().Sheets.Cursor->Texture)
            {
                return Draw.Alpha;
            }
        }
        return std::nullopt;
    };
    // 1000 ms is full alpha; 3250 ms, a quarter second past three seconds, is half alpha; at 3500
    // ms no pointer is drawn.
    EXPECT_EQ(PointerAlpha(1000), std::optional<float>(1.0f));
    EXPECT_EQ(PointerAlpha(3250), std::optional<float>(0.5f));
    EXPECT_EQ(PointerAlpha(3500), std::nullopt);
}

TEST(ScreenLayer, DarknessCoversAllButAWindowAroundTheCraft)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    FLevelState& State = Run.State();
    State.Local().State.Surprise.CurrentType = SurpriseDarken;
    FMotionState& Motion = *State.Local().Motion;
    // Centres the craft in the level, with WorldPosition kept in step with Position through
    // ScreenToWorld.
    Motion.Position = {float(State.Level.Width / 2), float(State.Level.Height / 2)};
    Motion.WorldPosition = ScreenToWorld(Motion.Position);
    const FRecordedFrame& Frame = PausedFrame(Run);
    ASSERT_TRUE(Run.View().Darkness.PixelSheet);
    const uint32_t Pixel = Run.View().Darkness.PixelSheet->Texture;
    std::vector<const FRecordedDraw*> Bands;
    for (const FRecordedDraw& Draw : Frame.Draws)
    {
        if (Draw.Texture == Pixel)
        {
            Bands.push_back(&Draw);
        }
    }
    // Top, bottom, left and right.
    ASSERT_EQ(Bands.size(), 4u);
    // Diffuse 0 draws the band black.
    EXPECT_EQ(Bands[0]->Diffuse, 0u);
    // The top band reaches down to 168 pixels above the craft.
    const FVector2 Craft = Run.State().Local().Motion->Position;
    // The craft's row rounded to the nearest pixel, less the floored camera row, less 168; a
    // pixel's slack covers rounding.
    const double Top = std::floor(double(Craft.Y) + 0.5) - std::floor(Run.State().CameraY) - 168;
    EXPECT_NEAR(Bands[0]->ScaleY, Top, 1.0);
    // The top band spans the full 640-pixel width.
    EXPECT_EQ(Bands[0]->ScaleX, 640.0f);
}

TEST(WorldEffects, RingGaugesWithTwoCraftsAndHalosOfExplosions)
{
    FLoopRun Run(0, [](FRunLevelInput& Input) { Input.SetUp.Cheats.bCoopDummy = true; });
    ASSERT_TRUE(Run.Loop);
    ASSERT_EQ(Run.State().Players.size(), 2u);
    EXPECT_FALSE(Run.Frame());
    ASSERT_TRUE(Run.View().Sheets.Ring);
    const uint32_t Ring = Run.View().Sheets.Ring->Texture;
    std::vector<const FRecordedDraw*> Rings;
    for (const FRecordedDraw& Draw : Run.LastFrame().Draws)
    {
        if (Draw.Texture == Ring)
        {
            Rings.push_back(&Draw);
        }
    }
    // Energy (green) and shield (red) around each craft, a third of their size.
    ASSERT_EQ(Rings.size(), 4u);
    EXPECT_EQ(Rings[0]->Diffuse, 0x58C858u);
    EXPECT_EQ(Rings[1]->Diffuse, 0xD84A38u);
    EXPECT_EQ(Rings[0]->Mode, EDrawMode::Soft);
    EXPECT_FLOAT_EQ(Rings[0]->ScaleX, 0.33333334f);
    const FPlayerState& Local = Run.State().Local().State;
    // The ring frame is the clamped energy ratio scaled to 32 and rounded: full energy gives frame
    // 32, half gives 16.
    EXPECT_EQ(Rings[0]->Frame, uint64_t(std::lroundf(std::clamp(Local.Energy / Local.EnergyMax, 0.0f, 1.0f) * 32)));

    // The craft blows up: its explosion lights a halo.
    Run.State().Local().State.Energy = 0;
    EXPECT_FALSE(Run.Frame());
    const uint32_t Halo = Run.View().Sheets.Halo.Texture;
    EXPECT_TRUE(std::ranges::any_of(Run.LastFrame().Draws, [&](const FRecordedDraw& Draw)
                                    { return Draw.Texture == Halo && Draw.Mode == EDrawMode::Screen; }));
}

TEST(FrameCaptures, ASavedSessionGetsItsThumbnailAndTheInventoryItsBackdrop)
{
    FLoopRun Run;
    ASSERT_TRUE(Run.Loop);
    Fixture::FTempFolder Folder;
    Run.State().Settings.PlayerFolder = Folder / "Tester";
    Run.State().PendingSession = SnapshotSession(Run.State());
    EXPECT_FALSE(Run.Frame());
    // The frame takes the pending session and clears it once written.
    EXPECT_FALSE(Run.State().PendingSession);
    // The numbered slot holds the 224 x 168 picture as a 16-bit TGA.
    std::string Level = Run.State().LevelPath;
    // Backslashes in the level path become dashes in the file name.
    std::ranges::replace(Level, '\\', '-');
    const std::filesystem::path Thumbnail = Folder / "Tester" / "s000" / (Level + ".tga");
    ASSERT_TRUE(std::filesystem::exists(Thumbnail));
    // An 18-byte TGA header plus 224 x 168 pixels at 2 bytes each: 18 + 75264 = 75282 bytes.
    EXPECT_EQ(std::filesystem::file_size(Thumbnail), 18u + 224u * 168u * 2u);

    // The frame that asks for the inventory neither moves nor draws the
    // messages; the screen goes to the overlay.
    std::optional<size_t> Backdrop;
    Run.View().Hooks.RunInventoryOverlay =
        [&](FLevelState&, const FPanelSheets&, bool, bool, std::optional<std::vector<uint16_t>> Pixels)
    {
        Backdrop = Pixels ? Pixels->size() : 0;
        return std::optional<FLevelEnd>();
    };
    FMessage Note;
    Note.Text = "12345";
    Note.X = 100;
    Note.Y = 200;
    Note.LifeMs = 5000;
    Note.bFirstFontSet = true;
    Note.Font = 1;
    Run.State().Messages.Add(Note, MessageAddAlways);
    // A zero-millisecond frame counts the draws with the note shown, one per digit.
    EXPECT_FALSE(Run.Frame(0));
    const size_t WithMessages = Run.LastFrame().Draws.size();
    Run.Script.QueueKeyTap(GLFW_KEY_I);
    EXPECT_FALSE(Run.Frame(0));
    // The backdrop is the whole 640 x 480 window, 307200 pixels.
    EXPECT_EQ(Backdrop, std::optional<size_t>(640 * 480));
    // The note's five digits are missing from this frame.
    EXPECT_EQ(Run.LastFrame().Draws.size() + 5, WithMessages);
}
