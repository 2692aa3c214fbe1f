// A save killed before any one of its steps, or failing at it, leaves every
// slot whole as it was or as saved: never the header of one save beside the
// level of another, never fewer complete saves than before, and nothing
// that the next save does not sweep.

#include "Platform/Process/ProcessId.h"
#include "Profile/Sessions/Store/SessionHeader.h"
#include "Profile/Sessions/Store/SessionPaths.h"
#include "Profile/Sessions/Store/SessionSlots.h"
#include "Profile/Sessions/Store/SessionStore.h"
#include "Profile/Sessions/Store/SessionThumbnail.h"
#include "Resources/Files/Lock/FolderLock.h"
#include "Resources/Files/Lock/LockJudge.h"
#include "Resources/Files/TemporaryNames.h"
#include "Support/FailingWrites.h"
#include "Support/LockTakenAway.h"
#include "Support/TempFolder.h"
#include "Support/WriteFaultRuns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <future>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using Fixture::FTempFolder;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace Fixture
{
// The file system's flags in the test's messages.
void PrintTo(ERenameFlags Flags, std::ostream* Stream)
{
    constexpr const char* Names[] = {"BothFlags", "NoSwap", "NoFlags"};
    *Stream << Names[static_cast<int>(Flags)];
}
} // namespace Fixture

namespace
{
// The version read back when the parts of a session disagree.
constexpr int Mixed = -1;

std::string LevelText(int Version)
{
    return fmt::format("level of save {}\n", Version);
}

std::vector<uint16_t> Capture(int Version)
{
    return std::vector<uint16_t>(ThumbnailPixels, static_cast<uint16_t>(Version));
}

bool Save(const std::filesystem::path& Player, bool bDefault, int Version, const FWriteFaults& Faults = {})
{
    FSession Session;
    Session.LevelPath = "cave\\t1c1";
    Session.Title = fmt::format("Save {}", Version);
    Session.PlayTimeMs = static_cast<uint32_t>(Version);
    return SaveSession(Player, bDefault, Session, LevelText(Version), Capture(Version), Faults);
}

std::string SessionFileText(const std::filesystem::path& Path)
{
    const auto Bytes = ReadSessionFile(Path);
    return Bytes ? std::string(Bytes->begin(), Bytes->end()) : std::string();
}

// The version of a loaded session, Mixed when its level text (or, for a
// numbered slot, its thumbnail) belongs to another.
int VersionOf(const FSession& Session, bool bWithThumbnail)
{
    const int Version = static_cast<int>(Session.PlayTimeMs);
    const bool bLevel = SessionFileText(SessionFilePath(Session, "3do")) == LevelText(Version);
    const bool bThumbnail = !bWithThumbnail || ReadSessionThumbnail(Session) == Capture(Version);
    return bLevel && bThumbnail ? Version : Mixed;
}

std::optional<int> DefaultVersion(const std::filesystem::path& Player)
{
    const auto Session = LoadSessionHeader(DefaultSessionFolder(Player));
    return Session ? std::optional(VersionOf(*Session, false)) : std::nullopt;
}

std::vector<int> NumberedVersions(const std::filesystem::path& Player)
{
    std::vector<int> Versions;
    for (const FSession& Session : LoadSessions(Player))
    {
        Versions.push_back(VersionOf(Session, true));
    }
    return Versions;
}

using Fixture::ELocks;
using Fixture::ERenameFlags;
using Fixture::FileSystemWith;

// What the player's file system offers of rename flags and locks.
struct FFileSystem
{
    ERenameFlags Flags = ERenameFlags::Both;
    ELocks Locks = ELocks::OpenFile;
};

std::string FileSystemName(const testing::TestParamInfo<FFileSystem>& Info)
{
    constexpr const char* LockNames[] = {"", "NoLocks"};
    return testing::PrintToString(Info.param.Flags) + LockNames[static_cast<int>(Info.param.Locks)];
}

// A save whose lock another game took from it says that it failed, and
// leaves that game's lock its own.
void ExpectFailedBesideTheTaker(const Fixture::FTakenLockRun& Run)
{
    EXPECT_FALSE(Run.bWritten);
    EXPECT_TRUE(Run.bTakerHolds);
}

class SaveCrash : public testing::TestWithParam<FFileSystem>
{
protected:
    FWriteFaults Base() const { return FileSystemWith(GetParam().Flags, GetParam().Locks); }
};

class DefaultSlotCrash : public SaveCrash
{
protected:
    // Saves 1 and 2, and what every save carries over: a file of another
    // level, a player's notes in a folder of their own, and a file whose name
    // only looks like a writer's temporary one.
    void Prepare()
    {
        if (!std::filesystem::exists(Saved))
        {
            ASSERT_TRUE(Save(Saved, true, 1));
            ASSERT_TRUE(Save(Saved, true, 2));
            for (const char* Name : CarriedFiles)
            {
                Game.WriteText(fmt::format("Saved/default/{}", Name), Name);
            }
        }
        Fixture::CopyFolder(Saved, Player);
    }

    // The slot whole as saved Expected, with its backups whole as saved
    // Backup where given, and everything carried over still there.
    void ExpectSaved(int Expected, std::optional<int> Backup, size_t Step) const
    {
        const auto Version = DefaultVersion(Player);
        ASSERT_TRUE(Version) << "step " << Step;
        EXPECT_EQ(*Version, Expected) << "step " << Step;
        for (const char* Name : CarriedFiles)
        {
            EXPECT_EQ(SessionFileText(Player / "default" / Name), Name) << "step " << Step;
        }
        if (!Backup)
        {
            return;
        }
        const auto Header = ParseSessionHeader(SessionFileText(Player / "default" / "last.txt.bak"));
        ASSERT_TRUE(Header) << "step " << Step;
        EXPECT_EQ(Header->PlayTimeMs, static_cast<uint32_t>(*Backup)) << "step " << Step;
        EXPECT_EQ(SessionFileText(Player / "default" / "cave-t1c1.3do.bak"), LevelText(*Backup)) << "step " << Step;
    }

    void ExpectNothingLeft(size_t Step) const
    {
        EXPECT_THAT(Fixture::EntryNames(Player), ElementsAre("default")) << "step " << Step;
        EXPECT_THAT(Fixture::EntryNames(Player / "default"),
                    ElementsAre("cave-t1c0.3do", "cave-t1c1.3do", "cave-t1c1.3do.bak", "last.txt", "last.txt.bak",
                                "notes", "notes.tmp-2024-12"))
            << "step " << Step;
        EXPECT_THAT(Fixture::EntryNames(Player / "default" / "notes"), ElementsAre("route.txt")) << "step " << Step;
    }

    static constexpr const char* CarriedFiles[] = {"cave-t1c0.3do", "notes/route.txt", "notes.tmp-2024-12"};

    FTempFolder Game;
    std::filesystem::path Saved = Game / "Saved";
    std::filesystem::path Player = Game / "Pilot";
    Fixture::FFaultyWrite SaveThree = [this](const FWriteFaults& Faults) { return Save(Player, true, 3, Faults); };
};

TEST_P(DefaultSlotCrash, AKilledSaveLeavesTheOldOrTheNewSessionWhole)
{
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(SaveThree, Base());
    ASSERT_GE(Steps.size(), 8u);
    for (size_t Step = 0; Step <= Steps.size(); ++Step)
    {
        Prepare();
        ASSERT_EQ(Fixture::RunKilledAtStep(Step, SaveThree, Base()), Step < Steps.size());
        const int Version = DefaultVersion(Player) == 3 ? 3 : 2;
        ExpectSaved(Version, Version - 1, Step);
        ASSERT_TRUE(Save(Player, true, 4, Base()));
        ExpectSaved(4, Version, Step);
        ExpectNothingLeft(Step);
    }
}

TEST_P(DefaultSlotCrash, AFailedSaveSaysSoAndLeavesTheOldSessionWhole)
{
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(SaveThree, Base());
    for (size_t Step = 0; Step < Steps.size(); ++Step)
    {
        Prepare();
        const bool bSaved = Fixture::RunFailingAtStep(Step, SaveThree, Base());
        // A backup that cannot be made leaves the older one of that file, as
        // for any file written.
        const bool bBackupFails = Steps[Step].Step == EWriteStep::LinkFile;
        ExpectSaved(bSaved ? 3 : 2, bBackupFails ? std::nullopt : std::optional(bSaved ? 2 : 1), Step);
        if (Fixture::IsForwardStep(Steps[Step]))
        {
            ExpectNothingLeft(Step);
        }
    }
}

// Another game saves in the same player folder right before any one step of
// a save of the default slot. While the save at work holds the folder's
// lock, the other takes nothing of its work and waits; before, it goes
// first, recovering the folder as every save does. The save at work ends
// whole either way.
TEST_P(DefaultSlotCrash, AnotherGameSavingAtAnyStepTakesNothingOfTheSaveAtWork)
{
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(SaveThree, Base());
    for (size_t Step = 0; Step < Steps.size(); ++Step)
    {
        Prepare();
        const auto AnotherGameSaves = [&]
        {
            const std::vector<std::string> Before = Fixture::TemporaryNamesIn(Player);
            const bool bHeld = std::filesystem::exists(Player / ".lock");
            if (const auto Lock = FFolderLock::Take(Player, Base(), std::chrono::milliseconds(0)))
            {
                EXPECT_FALSE(bHeld) << "the lock of the save at work was taken at step " << Step;
                RecoverPlayerFolder(*Lock, Base());
                return;
            }
            EXPECT_THAT(Fixture::TemporaryNamesIn(Player), testing::ElementsAreArray(Before)) << "step " << Step;
        };
        ASSERT_TRUE(Fixture::RunMeetingAtStep(Step, SaveThree, AnotherGameSaves, Base())) << "step " << Step;
        ExpectSaved(3, 2, Step);
    }
}

// A save stalls right before it puts its new slot in place (where the old
// slot steps aside, right after it did) for longer than any save takes;
// another game judges it ended, takes its lock file away and takes the
// player folder's lock. The save puts nothing in place: the slot stays
// whole as it was, and the other game's lock stays its own.
TEST_P(DefaultSlotCrash, ASaveWhoseLockWasTakenPutsNothingInPlace)
{
    const auto ExpectAsItWas = [&](const Fixture::FTakenLockRun& Run)
    {
        SCOPED_TRACE(Fixture::NameOf(Run.How));
        ExpectFailedBesideTheTaker(Run);
        ExpectSaved(2, 1, Run.Step);
    };
    EXPECT_TRUE(Fixture::RunWithLockTakenBeforeNaming(
        SaveThree, Player, Player / "default", Base(), [this] { Prepare(); }, ExpectAsItWas));
}

// Where the old slot steps aside, two failures in a row (the new folder
// refused the slot's name, then the old one refused it back, say), with or
// without a kill right after them: the slot is whole as it was by the time
// the next load reads it, in the same run too, and the next save leaves
// nothing behind.
class SteppingAsideCrash : public DefaultSlotCrash
{
};

TEST_P(SteppingAsideCrash, TwoFailuresInARowLeaveTheOldSessionWhole)
{
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(SaveThree, Base());
    for (size_t First = 0; First < Steps.size(); ++First)
    {
        const size_t Pair[] = {First, First + 1};
        Prepare();
        if (Fixture::RecordWriteSteps(SaveThree, Base(), std::span(Pair, 1)).size() <= First + 1)
        {
            continue;
        }
        Prepare();
        const bool bSaved = Fixture::RunFailingAtSteps(Pair, SaveThree, Base());
        ExpectSaved(bSaved ? 3 : 2, std::nullopt, First);
        ASSERT_TRUE(Save(Player, true, 4, Base())) << First;
        ExpectNothingLeft(First);

        Prepare();
        ASSERT_TRUE(Fixture::RunKilledAtStep(First + 1, SaveThree, Base(), std::span(Pair, 1))) << First;
        ExpectSaved(DefaultVersion(Player) == 3 ? 3 : 2, std::nullopt, First);
        ASSERT_TRUE(Save(Player, true, 4, Base())) << First;
        ExpectNothingLeft(First);
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, DefaultSlotCrash,
                         testing::Values(FFileSystem{ERenameFlags::Both}, FFileSystem{ERenameFlags::NoSwap},
                                         FFileSystem{ERenameFlags::None},
                                         FFileSystem{ERenameFlags::Both, ELocks::Refused},
                                         FFileSystem{ERenameFlags::None, ELocks::Refused}),
                         FileSystemName);
INSTANTIATE_TEST_SUITE_P(FileSystems, SteppingAsideCrash,
                         testing::Values(FFileSystem{ERenameFlags::NoSwap}, FFileSystem{ERenameFlags::None},
                                         FFileSystem{ERenameFlags::None, ELocks::Refused}),
                         FileSystemName);

class NumberedSlotCrash : public SaveCrash
{
protected:
    // Seven complete saves, 1 to 7.
    void Prepare()
    {
        if (!std::filesystem::exists(Saved))
        {
            for (int Version = 1; Version <= 7; ++Version)
            {
                ASSERT_TRUE(Save(Saved, false, Version));
            }
        }
        Fixture::CopyFolder(Saved, Player);
    }

    // Each slot that loads is whole; the seven newest are Newest and the six
    // before it (a save stopped before it pruned may leave older ones too).
    void ExpectSevenNewest(int Newest, size_t Step) const
    {
        const std::vector<int> Versions = NumberedVersions(Player);
        ASSERT_GE(Versions.size(), 7u) << "step " << Step;
        for (size_t Index = 0; Index < Versions.size(); ++Index)
        {
            EXPECT_EQ(Versions[Index], Newest - static_cast<int>(Index)) << "step " << Step;
        }
    }

    void ExpectOnlySlots(size_t Step) const
    {
        for (const std::string& Name : Fixture::EntryNames(Player))
        {
            EXPECT_TRUE(SlotNumberOfName(Name) && Name.size() == 4) << Name << " at step " << Step;
        }
    }

    FTempFolder Game;
    std::filesystem::path Saved = Game / "Saved";
    std::filesystem::path Player = Game / "Pilot";
    Fixture::FFaultyWrite SaveEight = [this](const FWriteFaults& Faults) { return Save(Player, false, 8, Faults); };
};

TEST_P(NumberedSlotCrash, AKilledSaveCostsNoCompleteSave)
{
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(SaveEight, Base());
    ASSERT_GE(Steps.size(), 6u);
    for (size_t Step = 0; Step <= Steps.size(); ++Step)
    {
        Prepare();
        ASSERT_EQ(Fixture::RunKilledAtStep(Step, SaveEight, Base()), Step < Steps.size());
        const std::vector<int> Versions = NumberedVersions(Player);
        const int Newest = !Versions.empty() && Versions.front() == 8 ? 8 : 7;
        ExpectSevenNewest(Newest, Step);
        // The next save is the newest, with the six before it.
        ASSERT_TRUE(Save(Player, false, Newest + 1, Base()));
        const std::vector<int> After = NumberedVersions(Player);
        ASSERT_EQ(After.size(), 7u) << "step " << Step;
        EXPECT_EQ(std::vector<int>(After.begin() + 1, After.end()),
                  std::vector<int>(Versions.begin(), Versions.begin() + 6))
            << "step " << Step;
        EXPECT_EQ(Fixture::EntryNames(Player).size(), 7u) << "step " << Step;
        ExpectOnlySlots(Step);
    }
}

TEST_P(NumberedSlotCrash, AFailedSaveSaysSoAndCostsNoCompleteSave)
{
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(SaveEight, Base());
    for (size_t Step = 0; Step < Steps.size(); ++Step)
    {
        Prepare();
        const bool bSaved = Fixture::RunFailingAtStep(Step, SaveEight, Base());
        ExpectSevenNewest(bSaved ? 8 : 7, Step);
        if (Fixture::IsForwardStep(Steps[Step]))
        {
            ExpectOnlySlots(Step);
        }
    }
}

// The same for a new numbered slot: no eighth save comes, and none of the
// seven goes.
TEST_P(NumberedSlotCrash, ASaveWhoseLockWasTakenPutsNothingInPlace)
{
    const auto ExpectAsItWas = [&](const Fixture::FTakenLockRun& Run)
    {
        SCOPED_TRACE(Fixture::NameOf(Run.How));
        ExpectFailedBesideTheTaker(Run);
        EXPECT_THAT(NumberedVersions(Player), ElementsAre(7, 6, 5, 4, 3, 2, 1));
    };
    EXPECT_TRUE(Fixture::RunWithLockTakenBeforeNaming(
        SaveEight, Player, Player / SessionSlotName(7), Base(), [this] { Prepare(); }, ExpectAsItWas));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, NumberedSlotCrash,
                         testing::Values(FFileSystem{ERenameFlags::Both}, FFileSystem{ERenameFlags::None},
                                         FFileSystem{ERenameFlags::None, ELocks::Refused}),
                         FileSystemName);

// A slot folder that does not load (another program's interrupted save,
// say) does not count towards the seven kept.
TEST(SessionStore, OnlySlotsThatLoadCountTowardsTheSevenKept)
{
    FTempFolder Player;
    for (int Version = 1; Version <= 6; ++Version)
    {
        ASSERT_TRUE(Save(Player.Path(), false, Version));
    }
    std::filesystem::create_directory(Player / "s006");
    Player.WriteText("s006/cave-t1c1.3do", LevelText(99));
    ASSERT_TRUE(Save(Player.Path(), false, 7));
    EXPECT_THAT(NumberedVersions(Player.Path()), ElementsAre(7, 6, 5, 4, 3, 2, 1));
    EXPECT_EQ(LoadSessions(Player.Path()).front().Folder.filename(), "s007");
    EXPECT_TRUE(std::filesystem::exists(Player / "s006"));
}

// A lock file that this game may not open (another user's, made without
// rights for others) tells only its age: once no save can still be at work
// behind it, it stops no save.
TEST(SessionStore, AStaleLockFileThatCannotBeOpenedStopsNoSave)
{
    FTempFolder Game;
    const std::filesystem::path Player = Game / "Pilot";
    ASSERT_TRUE(Save(Player, true, 1));
    Game.WriteText("Pilot/.lock", "process another-boot pid:[1] time:[1] 7 1\n");
    std::filesystem::last_write_time(Player / ".lock", std::filesystem::file_time_type::clock::now() - StaleLockAge -
                                                           std::chrono::minutes(1));
    std::filesystem::permissions(Player / ".lock", std::filesystem::perms::none);
    std::filesystem::permissions(Game.Path(), std::filesystem::perms(0755));
    std::filesystem::permissions(Player, std::filesystem::perms::all);
    std::filesystem::permissions(Player / "default", std::filesystem::perms::all);
    EXPECT_EQ(Fixture::RunWithoutPrivileges([&] { return Save(Player, true, 2); }), true);
    EXPECT_EQ(DefaultVersion(Player), 2);
    EXPECT_THAT(Fixture::EntryNames(Player), ElementsAre("default"));
}

// A save at work in the same player folder, of this very process, on a
// file system with each kind of locks.
class SavesAtWork : public testing::TestWithParam<ELocks>
{
protected:
    FWriteFaults Faults() const { return FileSystemWith(ERenameFlags::None, GetParam()); }

    // The default slot of save 1, stepped aside by a save at work.
    void StepAside()
    {
        ASSERT_TRUE(Save(Player.Path(), true, 1, Faults()));
        AtWork = FFolderLock::Take(Player.Path(), Faults());
        ASSERT_TRUE(AtWork);
        Aside = AtWork->PathOf(".default.old").filename().string();
        std::filesystem::rename(Player / "default", Player / Aside);
    }

    FTempFolder Player;
    std::unique_ptr<FFolderLock> AtWork;
    std::string Aside;
};

// The files this process has open.
size_t OpenFiles()
{
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// What ended saves left in the player folder goes with the next save,
// whatever number its names carry (this process's own included): work
// folders, folders half removed, copies of a slot in place that were
// stepped aside, and what they left of the folder's lock. A leftover that
// this player may not remove (another user's) stays and fails no save.
TEST_P(SavesAtWork, TheNextSaveRecoversWhatEndedSavesLeft)
{
    ASSERT_TRUE(Save(Player.Path(), true, 1, Faults()));
    const std::string Ours = std::to_string(CurrentProcessId());
    for (const std::string& Name :
         std::vector<std::string>{".default.tmp-" + Ours + "-1", ".s003.tmp-7-2", ".s000.gone.tmp-" + Ours + "-3",
                                  ".default.old.gone.tmp-7-2", ".default.old.tmp-7-4", ".s005.tmp-7-5"})
    {
        Player.WriteText(Name + "/last.txt", "work");
        // Removable by whoever the player is, but for the last.
        std::filesystem::permissions(Player / Name, std::filesystem::perms::all);
    }
    Player.WriteText(".lock.tmp-7-2", "process another-boot pid:[1] time:[1] 7 1\n");
    Player.WriteText("notes.tmp-2024-12", "the player's");
    std::filesystem::permissions(Player / ".s005.tmp-7-5", std::filesystem::perms(0555));
    std::filesystem::permissions(Player.Path(), std::filesystem::perms::all);
    std::filesystem::permissions(Player / "default", std::filesystem::perms::all);
    EXPECT_EQ(Fixture::RunWithoutPrivileges([&] { return Save(Player.Path(), true, 2, Faults()); }), true);
    std::filesystem::permissions(Player / "default", std::filesystem::perms(0755));
    EXPECT_EQ(DefaultVersion(Player.Path()), 2);
    std::vector<std::string> Left = Fixture::EntryNames(Player.Path());
    ASSERT_EQ(Left.size(), 3u);
    EXPECT_EQ(ParseTemporaryName(Left[0]).value().Base, ".s005.gone");
    EXPECT_EQ(Left[1], "default");
    EXPECT_EQ(Left[2], "notes.tmp-2024-12");
}

// A load that finds the slot stepped aside by a save at work waits for it,
// and puts it back once that save has ended without doing so.
TEST_P(SavesAtWork, ALoadWaitsForASaveAtWorkAndPutsBackWhatItLeftSteppedAside)
{
    StepAside();
    auto Load = std::async(std::launch::async, [&] { return DefaultVersion(Player.Path()); });
    EXPECT_EQ(Load.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_TRUE(std::filesystem::exists(Player / Aside));

    AtWork.reset();
    EXPECT_EQ(Load.get(), 1);
    ASSERT_TRUE(Save(Player.Path(), true, 2, Faults()));
    EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre("default"));
}

// A save at work that keeps the slot aside past every wait has stalled, and
// keeps the folder all the same: a load reads the old slot where it stands
// and moves nothing, a save gives up and leaves the folder as it was (and
// keeps none of the files it looked at while it waited). Once the stalled
// save ends, the next save goes on from the old slot.
TEST_P(SavesAtWork, AStalledSaveKeepsTheFolder)
{
    StepAside();
    Player.WriteText(Aside + "/notes.txt", "route");
    EXPECT_EQ(DefaultVersion(Player.Path()), 1);
    const size_t FilesOpen = OpenFiles();
    EXPECT_FALSE(Save(Player.Path(), true, 2, Faults()));
    EXPECT_EQ(OpenFiles(), FilesOpen);
    EXPECT_THAT(Fixture::EntryNames(Player.Path()), UnorderedElementsAre(".lock", Aside));
    EXPECT_EQ(SessionFileText(Player / Aside / "notes.txt"), "route");

    AtWork.reset();
    ASSERT_TRUE(Save(Player.Path(), true, 2, Faults()));
    EXPECT_EQ(DefaultVersion(Player.Path()), 2);
    EXPECT_EQ(SessionFileText(Player / "default" / "notes.txt"), "route");
    EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre("default"));
}

// Two copies of the default slot stepped aside by ended saves (as where
// locks once failed): the newest comes back, whatever the names of the
// saves, for a load and for a save alike.
TEST_P(SavesAtWork, TheNewestCopyComesBackOfTwoStepsAside)
{
    const std::string Names[] = {TemporaryNameOf(".default.old", "7-1"), TemporaryNameOf(".default.old", "7-2")};
    for (const bool bSwapped : {false, true})
    {
        for (const bool bLoadFirst : {false, true})
        {
            Fixture::RemoveFolder(Player.Path());
            std::filesystem::create_directory(Player.Path());
            // Save 1 waits out of the saves' way while save 2 is made.
            ASSERT_TRUE(Save(Player.Path(), true, 1, Faults()));
            std::filesystem::rename(Player / "default", Player / "held");
            ASSERT_TRUE(Save(Player.Path(), true, 2, Faults()));
            std::filesystem::rename(Player / "default", Player / Names[int(!bSwapped)]);
            std::filesystem::rename(Player / "held", Player / Names[int(bSwapped)]);
            if (bLoadFirst)
            {
                EXPECT_EQ(DefaultVersion(Player.Path()), 2) << (bSwapped ? "swapped" : "in order");
            }
            ASSERT_TRUE(Save(Player.Path(), true, 3, Faults()));
            // Save 3 went on from save 2.
            const auto Backup = ParseSessionHeader(SessionFileText(Player / "default" / "last.txt.bak"));
            ASSERT_TRUE(Backup);
            EXPECT_EQ(Backup->PlayTimeMs, 2u) << (bSwapped ? "swapped" : "in order");
            EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre("default"));
        }
    }
}

// A copy of a missing slot that cannot be put back (the folder refused the
// rename) stays, and no save makes the slot anew beside it: the new slot
// would carry nothing of the old one. Once the copy can come back, the next
// save goes on from it.
TEST_P(SavesAtWork, ASlotWhoseCopyCannotComeBackIsNotMadeAnew)
{
    StepAside();
    Player.WriteText(Aside + "/notes.txt", "route");
    AtWork.reset();
    const FWriteFaults NoWayBack = [&](EWriteStep Step, const std::filesystem::path& Path)
    {
        const bool bRename = Step == EWriteStep::Rename || Step == EWriteStep::ExclusiveRename;
        return (bRename && Path == Player / "default") || StepFails(Faults(), Step, Path);
    };
    EXPECT_FALSE(Save(Player.Path(), true, 2, NoWayBack));
    EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre(Aside));
    ASSERT_TRUE(Save(Player.Path(), true, 2, Faults()));
    EXPECT_EQ(DefaultVersion(Player.Path()), 2);
    EXPECT_EQ(SessionFileText(Player / "default" / "notes.txt"), "route");
    EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre("default"));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SavesAtWork, testing::Values(ELocks::OpenFile, ELocks::Refused),
                         Fixture::FLocksName());
} // namespace
