/*
 * Tests the core self-check functions and the runner that reports them. Frame sub-step cutting is
 * pinned by exact vectors. The scores check is driven through FScoreOperations, whose Insert, Read
 * and Write members the tests replace with faulty or spying versions. The runner is fed a set of
 * stub checks so that its line order, wording and exit status can be compared exactly.
 */
#include "Verify/Checks/CoreChecks.h"
#include "Verify/Checks/PathSearchCheck.h"
#include "Verify/Checks/ScoresCheck.h"
#include "Verify/Checks/VerifyGame.h"

#include "VerifyFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using testing::HasSubstr;
using namespace VerifyTest;

TEST(CoreChecks, PassOnTheGameRules)
{
    EXPECT_TRUE(CheckFrameLoopSteps());
    const FCheckOutcome Terrain = CheckTerrainCollision();
    EXPECT_TRUE(Terrain.has_value()) << Terrain.error();
    const FCheckOutcome Movement = CheckPlayerMovement();
    EXPECT_TRUE(Movement.has_value()) << Movement.error();
    const FCheckOutcome Paths = CheckPathSearch();
    EXPECT_TRUE(Paths.has_value()) << Paths.error();
}

// The fourth sub-step of 35 ms at 16 ms is 0 and is compared like the others.
TEST(CoreChecks, FrameLoopCutsEveryMillisecondIntoSubSteps)
{
    EXPECT_EQ(CutFrameIntoSubSteps(16, 35, 4), (std::vector<uint32_t>{16, 16, 3, 0}));
    // Three 10 ms sub-steps take 30 ms, leaving 5 ms for the fourth.
    EXPECT_EQ(CutFrameIntoSubSteps(10, 35, 4), (std::vector<uint32_t>{10, 10, 10, 5}));
    // A 0 ms frame still yields the requested two sub-steps, both zero.
    EXPECT_EQ(CutFrameIntoSubSteps(16, 0, 2), (std::vector<uint32_t>{0, 0}));
}

// A file planted at the old fixed name is neither read nor removed.
TEST(ScoresCheck, NeverTouchesAFileAtTheFixedName)
{
    const std::filesystem::path Planted = std::filesystem::temp_directory_path() / "opentalox-verify.sco";
    const bool bExisted = std::filesystem::exists(Planted);
    // The file is planted only when none exists, and only a file planted here is removed at the
    // end, so an existing file at that name is left as it was found.
    if (!bExisted)
    {
        Fixture::FTempFolder Scratch;
        std::filesystem::copy_file(Scratch.WriteText("planted", "not a score table"), Planted);
    }
    FScoreOperations Spy;
    std::filesystem::path Used;
    // The spy records the path the check writes to and then writes for real, so the check's round
    // trip still works.
    Spy.Write = [&](const std::filesystem::path& Path, const FScoreTable& Table)
    {
        Used = Path;
        return WriteScores(Path, Table);
    };
    EXPECT_TRUE(CheckScores(Spy));
    EXPECT_NE(Used, Planted);
    // The table goes into a folder of its own rather than straight into the temporary directory,
    // and that folder is gone once the check returns.
    EXPECT_NE(Used.parent_path(), std::filesystem::temp_directory_path());
    EXPECT_FALSE(std::filesystem::exists(Used.parent_path()));
    EXPECT_TRUE(std::filesystem::exists(Planted));
    if (!bExisted)
    {
        std::filesystem::remove(Planted);
    }
}

TEST(ScoresCheck, FailsOnAWrongRankingOrALossyFile)
{
    FScoreOperations TiesBelow;
    // Places a record in the first empty row and returns its 1-based rank, or 0 when no row is
    // empty.
    TiesBelow.Insert = [](FScoreTable& Table, const FScoreRecord& Record) -> uint32_t
    {
        // Appends after the last used row: ties and better runs rank wrongly.
        for (size_t Row = 0; Row < Table.size(); ++Row)
        {
            if (Table[Row].IsEmpty())
            {
                Table[Row] = Record;
                return static_cast<uint32_t>(Row + 1);
            }
        }
        return 0;
    };
    EXPECT_FALSE(CheckScores(TiesBelow));

    FScoreOperations Lossy;
    Lossy.Read = [](const std::filesystem::path& Path)
    {
        FScoreTable Table = ReadScores(Path);
        // Changing one value after reading makes the read table differ from the written one.
        Table[0].Values[ScoreMoney] += 1;
        return Table;
    };
    EXPECT_FALSE(CheckScores(Lossy));

    FScoreOperations Unwritable;
    Unwritable.Write = [](const std::filesystem::path&, const FScoreTable&) { return false; };
    EXPECT_FALSE(CheckScores(Unwritable));
}

FSelfCheckSet PassingChecks()
{
    FSelfCheckSet Checks;
    Checks.FrameLoopSteps = [] { return true; };
    Checks.TerrainCollision = [] { return FCheckOutcome{}; };
    Checks.PlayerMovement = [] { return FCheckOutcome{}; };
    Checks.PathSearch = [] { return FCheckOutcome{}; };
    // Report turns a fixed text into a check that always succeeds with that text; the text is
    // captured by value so it outlives the call.
    const auto Report = [](std::string Text) { return [Text] { return FCheckReport(Text); }; };
    Checks.DemoReplay = Report("replayed");
    Checks.Combat = Report("fought");
    Checks.Patrols = Report("patrolled");
    Checks.GatesAndLifts = Report("lifted");
    Checks.Sessions = Report("saved");
    Checks.Scores = [] { return true; };
    Checks.BoundKeysPage = [] { return true; };
    Checks.InventoryAndHelp = Report("listed");
    return Checks;
}

TEST(SelfCheckRunner, PrintsOneLinePerCheckInItsOrder)
{
    const FCaptured Run = CaptureOutput([] { return RunSelfChecks(PassingChecks()); });
    EXPECT_EQ(Run.Status, 0);
    // The output follows the runner's own order, not the field order: path search comes first, and
    // the frame loop, terrain and movement checks share the last line.
    EXPECT_EQ(Run.Output, "Path search: passed\n"
                          "Demo replay: replayed\n"
                          "Combat: fought\n"
                          "Patrols: patrolled\n"
                          "Gates and lifts: lifted\n"
                          "Sessions: saved\n"
                          "Scores: passed\n"
                          "Bound keys page: passed\n"
                          "Inventory and help: listed\n"
                          "Frame loop: passed, terrain collision: passed, player movement: passed\n");
}

// Any one failing check, whatever its shape, ends the mode with status 1; a
// failed report prints its message with no marker.
TEST(SelfCheckRunner, AnyFailureGivesStatusOne)
{
    FSelfCheckSet Checks = PassingChecks();
    Checks.Scores = [] { return false; };
    FCaptured Run = CaptureOutput([&] { return RunSelfChecks(Checks); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output, HasSubstr("Scores: failed\n"));

    Checks = PassingChecks();
    Checks.Patrols = [] { return FCheckReport(std::unexpected(std::string("stuck"))); };
    Run = CaptureOutput([&] { return RunSelfChecks(Checks); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output, HasSubstr("Patrols: stuck\n"));

    Checks = PassingChecks();
    // The movement check's failure appears in that shared last line, in the same lower case as the
    // other entries there.
    Checks.PlayerMovement = [] { return FCheckOutcome(std::unexpected(std::string("moved wrong"))); };
    Run = CaptureOutput([&] { return RunSelfChecks(Checks); });
    EXPECT_EQ(Run.Status, 1);
    EXPECT_THAT(Run.Output, HasSubstr("player movement: moved wrong\n"));
}
} // namespace
