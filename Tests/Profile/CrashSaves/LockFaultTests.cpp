// Games that meet a save of another game as the field has them, each game
// the crash-saves probe in a process of its own: a save stalled with the
// slot stepped aside where the folder refuses locks and the rename flags
// (an NFS mount without its lock service); a save killed in a pid namespace
// of its own, where only its lock tells; players of a group sharing a
// game folder when one of them was killed in its save; a save in a time
// namespace of its own; and saves in pid namespaces of their own on FUSE
// mounts, which keep their locks per mount (as NFS with local locks, sshfs
// or CIFS without byte-range locks keep them per machine). Where locks are
// refused, a preloaded shim answers so for the probe's lock calls.
//
// In each, no save takes the folder from a live save or sweeps its work, a
// killed save stops the next one no longer than its lock or its process
// takes to tell, and no save or load waits for another game for longer than
// its patience.

#include "Profile/CrashSaves/ProbeProcess.h"
#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/CrashSaves/SaveLeftovers.h"
#include "Profile/CrashSaves/SaveVersions.h"
#include "Resources/Files/Lock/FolderLock.h"
#include "Support/FuseFolder.h"
#include "Support/GroupUsers.h"
#include "Support/TempFolder.h"
#include "Support/WriteFaultRuns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace CrashSaves;

namespace
{
using FEnvironment = std::vector<std::pair<std::string, std::string>>;

const FEnvironment WithoutLocks = {{"LD_PRELOAD", TALOX_LOCK_SHIM}, {"TALOX_TEST_LOCKS", "refused"}};

// The patience, and room for a process that the machine is slow to run.
constexpr uint32_t LongestWaitMs = LockPatience.count() + 1500;

const std::vector<std::string> InAPidNamespace = {"unshare", "--pid", "--fork", "--mount-proc", "--kill-child"};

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

// A save or a load of another game that gives up or ends within the
// patience.
void ExpectWithinPatience(FProbeProcess& Game, const char* What)
{
    const std::optional<uint32_t> Took = Game.PrintedTime();
    ASSERT_TRUE(Took) << What << " said nothing";
    EXPECT_LE(*Took, LongestWaitMs) << What;
}

// Saves of the versions from First to Last, one after another, each by a
// game of its own started through Launcher, after a save was killed while it
// held the folder: each succeeds, and none waits for the killed one, whose
// lock or process tells at once that it has ended.
void ExpectSavesGoOnAtOnce(const std::vector<std::string>& Launcher, const std::filesystem::path& Game, uint32_t First,
                           uint32_t Last, const FEnvironment& Environment = {})
{
    for (uint32_t Version = First; Version <= Last; ++Version)
    {
        FProbeProcess Next(Launcher, OneSaveRole(ESaveWriter::DefaultSession, Game, Version, std::nullopt, false),
                           Environment);
        const std::optional<uint32_t> Took = Next.PrintedTime();
        EXPECT_EQ(Next.Wait(), 0) << "the save of version " << Version;
        EXPECT_LT(Took.value_or(LongestWaitMs), LockPatience.count()) << "version " << Version;
    }
}

// The first game stops with its version 2 in place and version 1 still
// stepped aside, holding the folder. A second game's save waits for it and
// gives up, leaving the folder as it was; a load meanwhile finds version 1
// where it stands. Once the first goes on, the slot holds its version 2,
// and the next save goes on from there.
TEST(StalledSaves, AGameBesideAStalledSaveWaitsNoLongerThanItsPatience)
{
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    const auto Role = [&](uint32_t Version, std::optional<uint32_t> PauseAt)
    { return OneSaveRole(ESaveWriter::DefaultSession, Game, Version, PauseAt, true); };
    ASSERT_EQ(FProbeProcess({}, Role(1, std::nullopt), WithoutLocks).Wait(), 0);
    FProbeProcess First({}, Role(2, 2), WithoutLocks);
    ASSERT_TRUE(First.Printed("paused"));
    const std::vector<std::string> Work = Fixture::TemporaryNamesIn(PlayerFolderIn(Game));

    FProbeProcess Second({}, Role(3, std::nullopt), WithoutLocks);
    ExpectWithinPatience(Second, "the second save");
    EXPECT_EQ(Second.Wait(), 1) << "a save took the folder of a save at work";
    FProbeProcess Load({}, {"load", "default-session", Game.string()}, WithoutLocks);
    ExpectWithinPatience(Load, "the load");
    EXPECT_EQ(Load.Wait(), 0) << "the load found no whole version";
    EXPECT_EQ(Fixture::TemporaryNamesIn(PlayerFolderIn(Game)), Work);

    First.GoOn();
    EXPECT_EQ(First.Wait(), 0);
    ExpectSlotAt(Game, 2);
    ASSERT_EQ(FProbeProcess({}, Role(4, std::nullopt), WithoutLocks).Wait(), 0);
    ExpectSlotAt(Game, 4);
    ExpectNothingLeft(ESaveWriter::DefaultSession, Game);
}

// A game in a pid namespace of its own is killed while its save holds the
// player folder's lock, on a folder that takes locks. This game cannot see
// that process, but its lock file tells that the lock was taken on this
// boot through this same mount, and the lock is free: the saves here go on
// at once.
TEST(OtherPidNamespaces, ASaveKilledThereStopsNoSaveHere)
{
    if (!Succeeds("unshare --pid --fork --mount-proc true"))
    {
        GTEST_SKIP() << "this machine makes no pid namespaces";
    }
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    const auto Role = [&](uint32_t Version, std::optional<uint32_t> PauseAt)
    { return OneSaveRole(ESaveWriter::DefaultSession, Game, Version, PauseAt, false); };
    ASSERT_EQ(FProbeProcess({}, Role(1, std::nullopt)).Wait(), 0);
    FProbeProcess Killed(InAPidNamespace, Role(2, 1));
    ASSERT_TRUE(Killed.Printed("paused"));
    ASSERT_TRUE(std::filesystem::exists(PlayerFolderIn(Game) / ".lock"));
    Killed.Kill();

    ExpectSavesGoOnAtOnce({}, Game, 3, 5);
    ExpectSlotAt(Game, 5);
    ExpectNothingLeft(ESaveWriter::DefaultSession, Game);
}

// Two players share a game folder through their group (Support/GroupUsers.h):
// with the group's umask, and with the umask of a user who keeps his files
// to himself (022), where the other player may only read them.
struct FGroupCase
{
    const char* Name;
    bool bLocks;
    mode_t Umask;
    // The killed player's game runs in a pid namespace of its own.
    bool bOwnPidNamespace;
};

void PrintTo(const FGroupCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

class GroupFolder : public testing::TestWithParam<FGroupCase>
{
protected:
    void SetUp() override
    {
        if (!Fixture::CanRunAsOtherUsers())
        {
            GTEST_SKIP() << "running games as other users needs the rights of root";
        }
        if (GetParam().bOwnPidNamespace && !Succeeds("unshare --pid --fork --mount-proc true"))
        {
            GTEST_SKIP() << "this machine makes no pid namespaces";
        }
        // The player folder too: made by a player of umask 022, the other
        // could not write there.
        std::filesystem::create_directories(PlayerFolderIn(Game));
        ASSERT_TRUE(Fixture::ShareWithGroup(Scratch.Path()));
    }

    FEnvironment Environment() const { return GetParam().bLocks ? FEnvironment{} : WithoutLocks; }

    std::vector<std::string> AsUser(uid_t Player) const
    {
        std::vector<std::string> Launcher = GetParam().bOwnPidNamespace ? InAPidNamespace : std::vector<std::string>{};
        const std::vector<std::string> User = Fixture::AsGroupUser(Player, GetParam().Umask);
        Launcher.insert(Launcher.end(), User.begin(), User.end());
        return Launcher;
    }

    std::optional<int> Save(uid_t Player, uint32_t Version) const
    {
        return FProbeProcess(AsUser(Player),
                             OneSaveRole(ESaveWriter::DefaultSession, Game, Version, std::nullopt, false),
                             Environment())
            .Wait();
    }

    Fixture::FTempFolder Scratch;
    std::filesystem::path Game = Scratch / "game";
};

// Player A is killed while its save holds the folder; player B's saves go
// on at once, as they did before. With the group's umask every file of A's
// is open to the group; with 022, B may only read A's lock file, which
// tells all the same, and A's work that B may not remove stays where it
// is, failing no save.
TEST_P(GroupFolder, APlayerKilledInItsSaveStopsNoSaveOfAnother)
{
    ASSERT_EQ(Save(Fixture::UserA, 1), 0);
    ASSERT_EQ(Save(Fixture::UserB, 2), 0);
    FProbeProcess Killed(AsUser(Fixture::UserA), OneSaveRole(ESaveWriter::DefaultSession, Game, 3, 1, false),
                         Environment());
    ASSERT_TRUE(Killed.Printed("paused"));
    const std::filesystem::path Lock = PlayerFolderIn(Game) / ".lock";
    ASSERT_TRUE(std::filesystem::exists(Lock));
    EXPECT_EQ(Fixture::IsGroupWritable(Lock), GetParam().Umask == 002);
    Killed.Kill();

    ExpectSavesGoOnAtOnce(AsUser(Fixture::UserB), Game, 4, 6, Environment());
    ExpectSlotAt(Game, 6);
    if (GetParam().Umask == 002)
    {
        ExpectNothingLeft(ESaveWriter::DefaultSession, Game);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupFolder,
                         testing::Values(FGroupCase{"WithLocks", true, 002, false},
                                         FGroupCase{"WithoutLocks", false, 002, false},
                                         FGroupCase{"OwnFilesInAPidNamespace", true, 022, true}),
                         [](const testing::TestParamInfo<FGroupCase>& Info) { return std::string(Info.param.Name); });

// A game in a time namespace of its own sees other start times of processes
// than this one. Its save, stopped with the old slot stepped aside, keeps
// the folder and all of its work while a save here waits and gives up, and
// ends whole; killed there, it stops no save here.
TEST(OtherClocks, ASaveInAnotherTimeNamespaceKeepsItsWork)
{
    if (!Succeeds("unshare --time --boottime 100000 --fork true"))
    {
        GTEST_SKIP() << "this machine makes no time namespaces (unshare --time needs the rights of root)";
    }
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    const std::vector<std::string> ElsewhereInTime = {"unshare", "--time", "--boottime", "100000", "--fork"};
    const auto Role = [&](ESaveWriter Writer, uint32_t Version, std::optional<uint32_t> PauseAt)
    { return OneSaveRole(Writer, Game, Version, PauseAt, true); };
    ASSERT_EQ(FProbeProcess({}, Role(ESaveWriter::DefaultSession, 1, std::nullopt), WithoutLocks).Wait(), 0);
    FProbeProcess Elsewhere(ElsewhereInTime, Role(ESaveWriter::DefaultSession, 2, 2), WithoutLocks);
    ASSERT_TRUE(Elsewhere.Printed("paused"));
    const std::vector<std::string> Work = Fixture::TemporaryNamesIn(PlayerFolderIn(Game));

    EXPECT_EQ(FProbeProcess({}, Role(ESaveWriter::NumberedSlots, 3, std::nullopt), WithoutLocks).Wait(), 1);
    EXPECT_EQ(Fixture::TemporaryNamesIn(PlayerFolderIn(Game)), Work);
    Elsewhere.GoOn();
    EXPECT_EQ(Elsewhere.Wait(), 0);
    ExpectSlotAt(Game, 2);

    FProbeProcess Killed(ElsewhereInTime, Role(ESaveWriter::DefaultSession, 4, 2), WithoutLocks);
    ASSERT_TRUE(Killed.Printed("paused"));
    Killed.Kill();
    EXPECT_EQ(FProbeProcess({}, Role(ESaveWriter::NumberedSlots, 3, std::nullopt), WithoutLocks).Wait(), 0);
    ExpectSlotAt(Game, 2);
    const FSaveVerdict Numbered = JudgeSaves(ESaveWriter::NumberedSlots, Game, {{3}, 4});
    EXPECT_EQ(Numbered.Outcome, ESaveOutcome::Old) << Numbered.Detail;
    ExpectNothingLeft(ESaveWriter::DefaultSession, Game);
}

// A game on a machine whose clock runs a day ahead of the clock that dates
// the folder's files (a file server's, say) judges the age of a lock file
// by the folder's clock: the lock of a live save in a pid namespace of its
// own, where locks are refused, tells nothing but its age, and the game
// waits for it and gives up.
TEST(OtherClocks, AMachineClockADayAheadTakesNoLiveSaveForAStaleOne)
{
    if (!Succeeds("unshare --pid --fork --mount-proc true"))
    {
        GTEST_SKIP() << "this machine makes no pid namespaces";
    }
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    const auto Role = [&](uint32_t Version, std::optional<uint32_t> PauseAt)
    { return OneSaveRole(ESaveWriter::DefaultSession, Game, Version, PauseAt, true); };
    ASSERT_EQ(FProbeProcess({}, Role(1, std::nullopt), WithoutLocks).Wait(), 0);
    FProbeProcess Live(InAPidNamespace, Role(2, 1), WithoutLocks);
    ASSERT_TRUE(Live.Printed("paused"));
    const std::vector<std::string> Work = Fixture::TemporaryNamesIn(PlayerFolderIn(Game));

    FEnvironment DayAhead = WithoutLocks;
    DayAhead.emplace_back("TALOX_TEST_CLOCK_SHIFT", "86400");
    FProbeProcess Ahead({}, Role(3, std::nullopt), DayAhead);
    ExpectWithinPatience(Ahead, "the save a day ahead");
    EXPECT_EQ(Ahead.Wait(), 1) << "a save took the folder of a live save";
    EXPECT_EQ(Fixture::TemporaryNamesIn(PlayerFolderIn(Game)), Work);
    Live.GoOn();
    EXPECT_EQ(Live.Wait(), 0);
    ExpectSlotAt(Game, 2);
}

// On a file system where a lock does not show to other opens of its file's
// name (gocryptfs, where the name may lead to another node of the file), a
// holder notes no lock in its lock file, so that no game takes the lock
// found free for a save that ended: a save beside a live one in a pid
// namespace of its own waits and gives up.
TEST(UnseenLocks, ALiveSaveWhoseLockOthersDoNotSeeKeepsTheFolder)
{
    if (!Succeeds("unshare --pid --fork --mount-proc true"))
    {
        GTEST_SKIP() << "this machine makes no pid namespaces";
    }
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    const FEnvironment Unseen = {{"LD_PRELOAD", TALOX_LOCK_SHIM}, {"TALOX_TEST_LOCKS", "unseen"}};
    const auto Role = [&](uint32_t Version, std::optional<uint32_t> PauseAt)
    { return OneSaveRole(ESaveWriter::DefaultSession, Game, Version, PauseAt, false); };
    ASSERT_EQ(FProbeProcess({}, Role(1, std::nullopt), Unseen).Wait(), 0);
    FProbeProcess Live(InAPidNamespace, Role(2, 1), Unseen);
    ASSERT_TRUE(Live.Printed("paused"));
    const std::filesystem::path Player = PlayerFolderIn(Game);
    const auto Text = Fixture::ReadWholeFile(Player / ".lock");
    EXPECT_THAT(std::string(Text.begin(), Text.end()), testing::Not(testing::HasSubstr("locked ")));
    const std::vector<std::string> Work = Fixture::TemporaryNamesIn(Player);

    FProbeProcess Beside({}, Role(3, std::nullopt), Unseen);
    ExpectWithinPatience(Beside, "the save beside the live one");
    EXPECT_EQ(Beside.Wait(), 1) << "a save took the folder of a live save";
    EXPECT_EQ(Fixture::TemporaryNamesIn(Player), Work);
    Live.GoOn();
    EXPECT_EQ(Live.Wait(), 0);
    ExpectSlotAt(Game, 2);
}

// A group folder where only a file's owner may remove it (mode 3775, as a
// shared folder is often set up): player A is killed while its save holds
// the folder. Player B's save (of a numbered slot: A's own slots B may not
// replace there) fails at once and says which file stops it, whose it is,
// and what to do; once A's game saves again, B saves as before.
TEST(StickyGroupFolder, AKilledPlayersLockThatOnlyHeMayRemoveIsNamedToTheOther)
{
    if (!Fixture::CanRunAsOtherUsers())
    {
        GTEST_SKIP() << "running games as other users needs the rights of root";
    }
    Fixture::FTempFolder Scratch;
    const std::filesystem::path Game = Scratch / "game";
    const std::filesystem::path Player = PlayerFolderIn(Game);
    std::filesystem::create_directories(Player);
    ASSERT_TRUE(Fixture::ShareWithGroup(Scratch.Path()));
    for (std::filesystem::path Folder = Player; Folder != Scratch.Path(); Folder = Folder.parent_path())
    {
        std::filesystem::permissions(Folder, std::filesystem::perms::sticky_bit, std::filesystem::perm_options::add);
    }
    const auto Save = [&](const std::vector<std::string>& Launcher, ESaveWriter Writer, uint32_t Version)
    { return FProbeProcess(Launcher, OneSaveRole(Writer, Game, Version, std::nullopt, false)).Wait(); };
    const std::vector<std::string> AsA = Fixture::AsGroupUser(Fixture::UserA);
    std::vector<std::string> AsBWithItsErrors = Fixture::AsGroupUser(Fixture::UserB);
    AsBWithItsErrors.insert(AsBWithItsErrors.end(), {"sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
    ASSERT_EQ(Save(AsA, ESaveWriter::DefaultSession, 1), 0);
    ASSERT_EQ(Save(AsBWithItsErrors, ESaveWriter::NumberedSlots, 2), 0);
    FProbeProcess Killed(AsA, OneSaveRole(ESaveWriter::DefaultSession, Game, 3, 1, false));
    ASSERT_TRUE(Killed.Printed("paused"));
    Killed.Kill();

    FProbeProcess Other(AsBWithItsErrors, OneSaveRole(ESaveWriter::NumberedSlots, Game, 4, std::nullopt, false));
    const std::string Owner = "user " + std::to_string(Fixture::UserA);
    EXPECT_TRUE(Other.Printed(
        "Cannot save in " + Player.string() + ": " + (Player / ".lock").string() + " was left by an ended game of " +
        Owner + ", and this user may not remove it there. Ask " + Owner + " (or the folder's owner) to remove it."));
    EXPECT_EQ(Other.Wait(), 1);

    EXPECT_EQ(Save(AsA, ESaveWriter::DefaultSession, 5), 0);
    EXPECT_EQ(Save(AsBWithItsErrors, ESaveWriter::NumberedSlots, 6), 0);
    ExpectSlotAt(Game, 5);
}

// A game in a pid namespace of its own saves through a FUSE mount and
// stops at a rename, holding the folder; another game saves through the
// same mount, or through a second mount of the same folder (as another
// machine would), where it does not see the first one's lock.
struct FMountMeeting
{
    const char* Name;
    bool bSecondMount;
    ESaveWriter Elsewhere;
    uint32_t PauseAtRename;
    ESaveWriter Here;
};

void PrintTo(const FMountMeeting& Meeting, std::ostream* Stream)
{
    *Stream << Meeting.Name;
}

class SavesThroughFuseMounts : public testing::TestWithParam<FMountMeeting>
{
protected:
    void SetUp() override
    {
        if (!Succeeds("unshare --pid --fork --mount-proc true"))
        {
            GTEST_SKIP() << "this machine makes no pid namespaces";
        }
        const std::filesystem::path Disk = Scratch / "disk";
        std::filesystem::create_directories(Disk / "game");
        for (const char* Name : {"mount", "second-mount"})
        {
            std::filesystem::create_directory(Scratch / Name);
            std::string Why;
            Mounts.push_back(Fixture::FFuseFolder::Mount(Disk, Scratch / Name, Why));
            if (!Mounts.back())
            {
                GTEST_SKIP() << Why;
            }
        }
    }

    std::filesystem::path GameThrough(bool bSecondMount) const
    {
        return Scratch / (bSecondMount ? "second-mount" : "mount") / "game";
    }

    Fixture::FTempFolder Scratch;
    std::vector<std::optional<Fixture::FFuseFolder>> Mounts;
};

TEST_P(SavesThroughFuseMounts, NoSaveTakesTheFolderOfALiveSave)
{
    const FMountMeeting& Meeting = GetParam();
    const std::filesystem::path There = GameThrough(false);
    const std::filesystem::path Here = GameThrough(Meeting.bSecondMount);
    ASSERT_EQ(FProbeProcess({}, OneSaveRole(Meeting.Elsewhere, There, 1, std::nullopt, true)).Wait(), 0);
    FProbeProcess Elsewhere(InAPidNamespace, OneSaveRole(Meeting.Elsewhere, There, 2, Meeting.PauseAtRename, true));
    ASSERT_TRUE(Elsewhere.Printed("paused"));
    const std::filesystem::path Player = PlayerFolderIn(Here);
    const std::vector<std::string> Work = Fixture::TemporaryNamesIn(Player);
    ASSERT_FALSE(Work.empty());

    FProbeProcess Saver({}, OneSaveRole(Meeting.Here, Here, 3, std::nullopt, true));
    ExpectWithinPatience(Saver, "the save beside the live one");
    EXPECT_EQ(Saver.Wait(), 1) << "a save took the folder of a live save";
    if (Meeting.Elsewhere == ESaveWriter::DefaultSession)
    {
        FProbeProcess Load({}, {"load", "default-session", Here.string()});
        ExpectWithinPatience(Load, "the load");
        EXPECT_EQ(Load.Wait(), 0) << "the load found no whole version";
    }
    EXPECT_EQ(Fixture::TemporaryNamesIn(Player), Work) << "the live save's work was touched";

    Elsewhere.GoOn();
    EXPECT_EQ(Elsewhere.Wait(), 0);
    const FSaveVerdict Verdict = JudgeSaves(Meeting.Elsewhere, There, {{1}, 2});
    EXPECT_EQ(Verdict.Outcome, ESaveOutcome::New) << Verdict.Detail;
    EXPECT_EQ(FProbeProcess({}, OneSaveRole(Meeting.Here, Here, 3, std::nullopt, true)).Wait(), 0);
    ExpectNothingLeft(Meeting.Here, Here);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavesThroughFuseMounts,
    testing::Values(
        FMountMeeting{"OneMount", false, ESaveWriter::DefaultSession, 1, ESaveWriter::DefaultSession},
        FMountMeeting{"TwoMountsAtTheFirstRename", true, ESaveWriter::DefaultSession, 1, ESaveWriter::NumberedSlots},
        FMountMeeting{"TwoMountsWithTheSlotSteppedAside", true, ESaveWriter::DefaultSession, 2,
                      ESaveWriter::DefaultSession},
        FMountMeeting{"TwoMountsOfANumberedSlot", true, ESaveWriter::NumberedSlots, 1, ESaveWriter::DefaultSession}),
    [](const testing::TestParamInfo<FMountMeeting>& Info) { return std::string(Info.param.Name); });
} // namespace
