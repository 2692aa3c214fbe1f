// Games that meet a save of another game as the field has them: two saves
// of one slot stalled one after the other where the folder refuses locks
// and the rename flags (an NFS mount without its lock service), players of
// a group sharing a game folder when one of them was killed in its turn,
// and a save in a time namespace of its own. Each game is the crash-saves
// probe in a process of its own; where locks are refused, a preloaded shim
// answers so for its lock calls.

#include "Profile/CrashSaves/ProbeProcess.h"
#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Profile/CrashSaves/SaveVersions.h"
#include "Support/GroupUsers.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace CrashSaves;

namespace
{
using FEnvironment = std::vector<std::pair<std::string, std::string>>;

const FEnvironment WithoutLocks = {{"LD_PRELOAD", TALOX_LOCK_SHIM}, {"TALOX_TEST_LOCKS", "refused"}};

void ExpectSlotAt(const std::filesystem::path& Game, uint32_t Version)
{
    const FLoadedSave Loaded = LoadWriterSave(ESaveWriter::DefaultSession, Game);
    EXPECT_EQ(Loaded.State, ELoadState::Whole) << Loaded.Detail;
    EXPECT_EQ(Loaded.Version, Version);
}

void ExpectNothingLeft(ESaveWriter Writer, const std::filesystem::path& Game)
{
    for (const auto& Leftover : LeftoversIn(Writer, Game))
    {
        ADD_FAILURE() << "left behind: " << Leftover.lexically_relative(Game).string();
    }
}

bool Succeeds(const char* Command)
{
    return std::system((std::string(Command) + " >/dev/null 2>&1").c_str()) == 0;
}

// The first game stops with its version 2 in place and version 1 still
// stepped aside; the second is to step version 2 aside next. A load
// meanwhile finds version 2, and once both go on, the slot holds the newest
// version whose save reported success: never version 1 again.
TEST(StalledSaves, ALoadFindsTheNewestVersionAndNoSaveThatReportedSuccessIsUndone)
{
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    const auto Role = [&](uint32_t Version, std::optional<uint32_t> PauseAt)
    { return OneSaveRole(ESaveWriter::DefaultSession, Game, Version, PauseAt, true); };
    ASSERT_EQ(FProbeProcess({}, Role(1, std::nullopt), WithoutLocks).Wait(), 0);
    FProbeProcess First({}, Role(2, 3), WithoutLocks);
    ASSERT_TRUE(First.Printed("paused"));
    FProbeProcess Second({}, Role(3, 2), WithoutLocks);
    // Saves of one slot take turns: the second waits for the first, then
    // gives up and leaves the slot as it was.
    const bool bSecondSteppedAside = Second.Printed("paused");
    EXPECT_FALSE(bSecondSteppedAside) << "a save stepped the slot aside while an older copy was still aside";
    ExpectSlotAt(Game, 2);

    First.GoOn();
    Second.GoOn();
    EXPECT_EQ(First.Wait(), 0);
    const std::optional<int> SecondExit = Second.Wait();
    ExpectSlotAt(Game, SecondExit == 0 ? 3 : 2);
    ExpectNothingLeft(ESaveWriter::DefaultSession, Game);
}

// Two players share a game folder through their group (Support/GroupUsers.h).
class GroupFolder : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (!Fixture::CanRunAsOtherUsers())
        {
            GTEST_SKIP() << "running games as other users needs the rights of root";
        }
        std::filesystem::create_directory(Game);
        ASSERT_TRUE(Fixture::ShareWithGroup(Scratch.Path()));
    }

    FEnvironment Environment() const { return GetParam() ? FEnvironment{} : WithoutLocks; }

    std::optional<int> Save(uid_t Player, uint32_t Version) const
    {
        return FProbeProcess(Fixture::AsGroupUser(Player),
                             OneSaveRole(ESaveWriter::DefaultSession, Game, Version, std::nullopt, false),
                             Environment())
            .Wait();
    }

    // The turn and the lock files beside the slot.
    std::vector<std::filesystem::path> FilesBesideTheSlot() const
    {
        std::vector<std::filesystem::path> Files;
        for (const auto& Entry : std::filesystem::directory_iterator(PlayerFolderIn(Game)))
        {
            const std::string Name = Entry.path().filename().string();
            if (Name.ends_with(".lock") || Name.starts_with(".lock."))
            {
                Files.push_back(Entry.path());
            }
        }
        return Files;
    }

    Fixture::FTempFolder Scratch;
    std::filesystem::path Game = Scratch / "game";
};

std::string LocksName(const testing::TestParamInfo<bool>& Info)
{
    return Info.param ? "WithLocks" : "WithoutLocks";
}

// Player A is killed while its save holds the turn; player B's saves go on,
// as they did before, and find every file of A's open to the group.
TEST_P(GroupFolder, APlayerKilledInItsTurnStopsNoSaveOfAnother)
{
    ASSERT_EQ(Save(Fixture::UserA, 1), 0);
    ASSERT_EQ(Save(Fixture::UserB, 2), 0);
    FProbeProcess Killed(Fixture::AsGroupUser(Fixture::UserA),
                         OneSaveRole(ESaveWriter::DefaultSession, Game, 3, 1, false), Environment());
    ASSERT_TRUE(Killed.Printed("paused"));
    const std::vector<std::filesystem::path> Beside = FilesBesideTheSlot();
    EXPECT_GE(Beside.size(), 2u);
    for (const std::filesystem::path& File : Beside)
    {
        EXPECT_TRUE(Fixture::IsGroupWritable(File)) << File.filename() << " is closed to the group";
    }
    Killed.Kill();

    for (uint32_t Version = 4; Version <= 6; ++Version)
    {
        EXPECT_EQ(Save(Fixture::UserB, Version), 0) << "player B's save of version " << Version;
    }
    ExpectSlotAt(Game, 6);
    ExpectNothingLeft(ESaveWriter::DefaultSession, Game);
}

INSTANTIATE_TEST_SUITE_P(Locks, GroupFolder, testing::Values(true, false), LocksName);

// A game in a time namespace of its own sees other start times of processes
// than this one: its save, stopped with the old slot stepped aside, keeps
// all of its work while a numbered save here sweeps the folder, and both
// end whole.
TEST(OtherClocks, ASaveInAnotherTimeNamespaceKeepsItsWork)
{
    if (!Succeeds("unshare --time --boottime 100000 --fork true"))
    {
        GTEST_SKIP() << "this machine makes no time namespaces (unshare --time needs the rights of root)";
    }
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    ASSERT_EQ(
        FProbeProcess({}, OneSaveRole(ESaveWriter::DefaultSession, Game, 1, std::nullopt, true), WithoutLocks).Wait(),
        0);
    FProbeProcess Elsewhere({"unshare", "--time", "--boottime", "100000", "--fork"},
                            OneSaveRole(ESaveWriter::DefaultSession, Game, 2, 2, true), WithoutLocks);
    ASSERT_TRUE(Elsewhere.Printed("paused"));

    EXPECT_EQ(
        FProbeProcess({}, OneSaveRole(ESaveWriter::NumberedSlots, Game, 3, std::nullopt, true), WithoutLocks).Wait(),
        0);
    Elsewhere.GoOn();
    EXPECT_EQ(Elsewhere.Wait(), 0);
    ExpectSlotAt(Game, 2);
    const FSaveVerdict Numbered = JudgeSaves(ESaveWriter::NumberedSlots, Game, {{3}, 4});
    EXPECT_EQ(Numbered.Outcome, ESaveOutcome::Old) << Numbered.Detail;
    ExpectNothingLeft(ESaveWriter::DefaultSession, Game);
}
} // namespace
