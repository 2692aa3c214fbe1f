// The demo folder's recording played through the level's frame loop, the
// replay wired into the level as the game wires it: its presses act, the
// panel runs in every recorded step and the scene by the recorded steps.

#include "../Frame/LevelLoopFixture.h"

#include "Flow/Level/Demo/DemoReplay.h"
#include "FrontEnd/Hud/PanelSlots.h"
#include "Profile/Settings/SettingsFile.h"
#include "Support/TempFolder.h"

#include <memory>
#include <ranges>

namespace
{
using LevelTest::FLoopRun;

std::vector<FDemoRecord> DemoFolderRecords()
{
    auto Records = LoadDemoRecording(LevelTest::DemoArchive());
    EXPECT_TRUE(Records.has_value());
    return Records.value_or(std::vector<FDemoRecord>{});
}

// The level "cave\demo" played with the records through Replay.
void PlayTheRecording(FRunLevelInput& Input, const std::vector<FDemoRecord>& Records,
                      const std::shared_ptr<FDemoReplay>& Replay)
{
    Input.SetUp.LevelPath = DemoGame::LevelPath(DemoGame::DemoLevelZone, DemoGame::DemoLevelFile);
    Input.SetUp.bDemo = true;
    Input.SetUp.DemoStartTimeMs = Records.front().Time;
    FLevelStepHooks& Hooks = Input.SetUp.Hooks;
    Hooks.RecordedFrameStart = [Replay](FLevelState&, uint32_t& ElapsedMs) { BeginDemoFrame(*Replay, ElapsedMs); };
    Hooks.NextRecordedStep = [Replay](FLevelState&) { return NextDemoStep(*Replay); };
    Hooks.RecordedSubStep = [Replay](FLevelState& State)
    {
        FRecordedSubStep Step;
        Step.InputBits = TakeDemoInput(*Replay, uint32_t(State.World ? State.World->Time : 0));
        if (const FDemoRecord* Record = AppliedDemoRecord(*Replay))
        {
            Step.Pose = FRecordedPose{Record->X, Record->Y, uint32_t(Record->Direction)};
        }
        Step.bEnd = (Step.InputBits & DemoInput::End) != 0;
        return Step;
    };
    Input.Hooks.DemoStepLengthMs = [Replay] { return Replay->RecordStepMs.value_or(0); };
}

class DemoLevel : public ::testing::Test
{
protected:
    std::vector<FDemoRecord> Records = DemoFolderRecords();
    std::shared_ptr<FDemoReplay> Replay = std::make_shared<FDemoReplay>(StartDemoReplay(Records));
    FLoopRun Run{0, [this](FRunLevelInput& Input) { PlayTheRecording(Input, Records, Replay); }};

    // The record that holds a press.
    const FDemoRecord& RecordWith(uint32_t Bit) const
    {
        const auto Found =
            std::ranges::find_if(Records, [Bit](const FDemoRecord& Record) { return Record.Input & Bit; });
        EXPECT_NE(Found, Records.end());
        return *Found;
    }

    // Runs frames until the world time reaches the record's.
    void FramesUntil(const FDemoRecord& Record)
    {
        FLevelState& State = Run.State();
        for (uint32_t Frames = 0; State.World->Time < int32_t(Record.Time) && Frames < 10000; ++Frames)
        {
            // One sub-step a frame: the frame that reaches the time has not
            // applied the record yet.
            ASSERT_FALSE(Run.Frame(10).has_value()) << "the demo ended before its presses";
        }
    }
};

// At the end of the route weapon 2 is pressed, and a while later the map:
// the craft, rich with the chest it flew over, sees the map, and the panel
// shrinks to its line while it shows. The map is pressed again before the
// end, which gives the panel back its level.
TEST_F(DemoLevel, TheRecordedWeaponAndMapPressesActOnTheLevel)
{
    ASSERT_TRUE(Run.Loop);
    const FDemoRecord& WeaponPress = RecordWith(DemoInput::FirstWeapon << 1);
    const FDemoRecord& MapPress = RecordWith(DemoInput::Map);
    ASSERT_GT(MapPress.Time, WeaponPress.Time);
    FLevelState& State = Run.State();
    ASSERT_NO_FATAL_FAILURE(FramesUntil(WeaponPress));
    EXPECT_EQ(State.Local().State.Weapons.Slot, 1u);
    ASSERT_FALSE(Run.Frame().has_value());
    EXPECT_EQ(State.Local().State.Weapons.Slot, 2u);
    EXPECT_EQ(State.Local().State.Weapons.Current.ClassIndex, State.World->SlotWeapons.at(1));
    EXPECT_FALSE(Run.View().Map.bShown);
    EXPECT_GE(State.Local().State.Cash, 21000.0f) << "the route's cash pays for the map";

    ASSERT_NO_FATAL_FAILURE(FramesUntil(MapPress));
    EXPECT_FALSE(Run.View().Map.bShown);
    ASSERT_FALSE(Run.Frame().has_value());
    EXPECT_EQ(State.Local().State.Weapons.Slot, 2u);
    EXPECT_TRUE(Run.View().Map.bShown);
    EXPECT_EQ(Run.Panel.GetLevel(), 1);
    const float Cash = State.Local().State.Cash;
    ASSERT_FALSE(Run.Frame().has_value());
    EXPECT_LT(State.Local().State.Cash, Cash) << "the shown map is charged";

    const FDemoRecord& Closing = *std::ranges::find_if(Records | std::views::reverse, [](const FDemoRecord& Record)
                                                       { return (Record.Input & DemoInput::Map) != 0; });
    ASSERT_GT(Closing.Time, MapPress.Time);
    ASSERT_NO_FATAL_FAILURE(FramesUntil(Closing));
    EXPECT_TRUE(Run.View().Map.bShown) << "the cash lasts as long as the map shows";
    ASSERT_FALSE(Run.Frame().has_value());
    EXPECT_FALSE(Run.View().Map.bShown);
    EXPECT_EQ(Run.Panel.GetLevel(), 5);

    const std::optional<FLevelEnd> End = Run.FramesUntilEnd(2000);
    ASSERT_TRUE(End.has_value());
    EXPECT_EQ(End->Kind, ELevelEndKind::EndGame);
    EXPECT_EQ(Run.Panel.GetLevel(), 5);
}

// A poor craft's map press gives the notice instead of the map.
TEST_F(DemoLevel, AMapPressWithoutTheCashShowsTheNotice)
{
    ASSERT_TRUE(Run.Loop);
    ASSERT_NO_FATAL_FAILURE(FramesUntil(RecordWith(DemoInput::FirstWeapon << 1)));
    FLevelState& State = Run.State();
    State.Local().State.Cash = 0.0f;
    const FDemoRecord& Press = RecordWith(DemoInput::Map);
    ASSERT_NO_FATAL_FAILURE(FramesUntil(Press));
    ASSERT_FALSE(Run.Frame().has_value());
    EXPECT_FALSE(Run.View().Map.bShown);
    EXPECT_TRUE(
        std::ranges::any_of(State.Messages.Slots, [](const FMessageList::FSlot& Slot)
                            { return Slot.bUsed && Slot.Message.Text.find("MORE Cash") != std::string::npos; }));
}

// The panel runs in each recorded step of 10 ms, not in steps of the
// display's period; the scene animates by the frame's recorded step length,
// 0 in a frame that closed no record gap.
TEST_F(DemoLevel, PanelAndSceneRunOnTheRecordedSteps)
{
    ASSERT_TRUE(Run.Loop);
    for (uint32_t Frame = 0; Frame < 10; ++Frame)
    {
        ASSERT_FALSE(Run.Frame(20).has_value());
    }
    const FPanelSlot& Slot = Run.Panel.Slots[PanelSlot::UpperLeftAnimated];
    ASSERT_FALSE(Slot.Animation.Frames.empty());
    FAnimationState Expected = Slot.State;
    const size_t StepBefore = Replay->StepIndex;
    ASSERT_FALSE(Run.Frame(30).has_value());
    ASSERT_EQ(Replay->StepIndex - StepBefore, 3u) << "30 ms pay three recorded steps";
    for (int Step = 0; Step < 3; ++Step)
    {
        Expected.Advance(Slot.Animation, 10);
    }
    EXPECT_EQ(Slot.State.Frame, Expected.Frame);
    EXPECT_EQ(Slot.State.TimeLeft, Expected.TimeLeft);
    EXPECT_EQ(Run.View().AnimationTimeMs, 10u);

    ASSERT_FALSE(Run.Frame(5).has_value());
    EXPECT_EQ(Run.State().SubStepCount, 0u) << "5 ms pay no step";
    EXPECT_EQ(Run.View().AnimationTimeMs, 0u);
    EXPECT_EQ(Run.State().LastSubStepMs, 10u);
}

// The panel level is the player's choice and carries over from level to
// level in the one panel the game keeps for the whole run; the demo's
// presses act on that panel too. The player picks a level with the panel key
// in level 1.1, watches the demo to its end, and the next level starts at the
// level picked.
TEST(DemoAndPanels, TheNextLevelStartsWithThePanelsThePlayerHadBeforeTheDemo)
{
    const std::vector<FDemoRecord> Records = DemoFolderRecords();
    ASSERT_FALSE(Records.empty());
    // Presses of the panel key from the full panel: none, down to the upper
    // panels, down to nothing but surprise timers, and back up to the gauges.
    const std::pair<int32_t, int32_t> Choices[] = {{0, 5}, {2, 3}, {5, 0}, {7, 2}};
    for (const auto& [Presses, Picked] : Choices)
    {
        SCOPED_TRACE(testing::Message() << Presses << " presses of the panel key");
        auto Loaded = LoadPanel(LevelTest::DemoArchive());
        ASSERT_TRUE(Loaded.has_value());
        FPanel Panel = std::move(*Loaded);
        const auto WithThePanel = [&Panel](FRunLevelInput& Input) { Input.Panel = &Panel; };
        {
            FLoopRun Level{0, WithThePanel};
            ASSERT_TRUE(Level.Loop);
            for (int32_t Press = 0; Press < Presses; ++Press)
            {
                Level.Script.QueueKeyTap(GLFW_KEY_GRAVE_ACCENT);
            }
            ASSERT_FALSE(Level.FramesUntilEnd(2 * uint32_t(Presses) + 2).has_value());
            ASSERT_EQ(Panel.GetLevel(), Picked);
        }
        {
            const auto Replay = std::make_shared<FDemoReplay>(StartDemoReplay(Records));
            FLoopRun Demo{0, [&](FRunLevelInput& Input)
                          {
                              PlayTheRecording(Input, Records, Replay);
                              WithThePanel(Input);
                          }};
            ASSERT_TRUE(Demo.Loop);
            const std::optional<FLevelEnd> End = Demo.FramesUntilEnd(3000);
            ASSERT_TRUE(End.has_value());
            EXPECT_EQ(End->Kind, ELevelEndKind::EndGame);
        }
        FLoopRun Next{0, WithThePanel};
        ASSERT_TRUE(Next.Loop);
        ASSERT_FALSE(Next.Frame().has_value());
        EXPECT_EQ(Panel.GetLevel(), Picked);
    }
}

// The demo ends itself: on every difficulty the craft lives until the world
// time reaches the last record, whose Menu bit ends the level back to the
// main menu, and no failure screen ever shows.
TEST(DemoRecordingEnd, TheLastRecordEndsTheDemoWithTheCraftAliveOnEveryDifficulty)
{
    const std::vector<FDemoRecord> Records = DemoFolderRecords();
    ASSERT_FALSE(Records.empty());
    ASSERT_NE(Records.back().Input & DemoInput::End, 0u);
    const Fixture::FTempFolder GameFolder;
    for (uint64_t Difficulty = 0; Difficulty < 4; ++Difficulty)
    {
        SCOPED_TRACE(testing::Message() << "difficulty " << Difficulty);
        const auto Replay = std::make_shared<FDemoReplay>(StartDemoReplay(Records));
        FLoopRun Run{0, [&](FRunLevelInput& Input)
                     {
                         PlayTheRecording(Input, Records, Replay);
                         *Input.SetUp.UserSettings = LoadSettings(LevelTest::DemoArchive(), GameFolder.Path());
                         Input.SetUp.UserSettings->DifficultyLevel = Difficulty;
                     }};
        ASSERT_TRUE(Run.Loop);
        FLevelState& State = Run.State();
        std::optional<FLevelEnd> End;
        for (uint32_t Frame = 0; Frame < 3000 && !End && !State.Local().IsDead(); ++Frame)
        {
            End = Run.Frame();
        }
        EXPECT_FALSE(State.Local().IsDead()) << "shot down at " << State.World->Time << " ms";
        ASSERT_TRUE(End.has_value());
        EXPECT_EQ(End->Kind, ELevelEndKind::EndGame);
        EXPECT_EQ(uint32_t(State.World->Time), Records.back().Time);
    }
}
} // namespace
