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
#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteOwner.h"
#include "Resources/Files/WriteTurn.h"
#include "Support/FailingWrites.h"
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

// The saves a test starts from, made once and copied for each step.
void CopyFolder(const std::filesystem::path& From, const std::filesystem::path& To)
{
    std::filesystem::remove_all(To);
    std::filesystem::copy(From, To, std::filesystem::copy_options::recursive);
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
        CopyFolder(Saved, Player);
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

// Another game saves a numbered slot in the same player folder right before
// any one step of a save of the default slot, sweeping the folder as every
// save does: the save at work keeps its lock file, its turn and every entry
// it made, and ends whole.
TEST_P(DefaultSlotCrash, AnotherGameSavingAtAnyStepTakesNothingOfTheSaveAtWork)
{
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(SaveThree, Base());
    for (size_t Step = 0; Step < Steps.size(); ++Step)
    {
        Prepare();
        const auto AnotherGameSaves = [&]
        {
            // Its work, turns included.
            std::vector<std::string> Before = Fixture::TemporaryNamesIn(Player);
            for (const char* Turn : {".default.lock", ".numbered.lock"})
            {
                if (std::filesystem::exists(Player / Turn))
                {
                    Before.emplace_back(Turn);
                }
            }
            EXPECT_TRUE(Save(Player, false, 100, Base())) << "step " << Step;
            for (const std::string& Name : Before)
            {
                EXPECT_TRUE(std::filesystem::exists(Player / Name)) << Name << " gone at step " << Step;
            }
        };
        ASSERT_TRUE(Fixture::RunMeetingAtStep(Step, SaveThree, AnotherGameSaves, Base())) << "step " << Step;
        ExpectSaved(3, 2, Step);
    }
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
        CopyFolder(Saved, Player);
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

// Where saves of new slots take no turns (the folder refuses locks), another
// game may take the number that a save chose while it wrote: the save then
// takes the next one.
TEST(SessionStore, ANumberTakenMeanwhileByAnotherGameGoesToTheNextSlot)
{
    FTempFolder Player;
    ASSERT_TRUE(Save(Player.Path(), false, 1));
    const FWriteFaults WithoutLocks = FileSystemWith(ERenameFlags::Both, ELocks::Refused);
    bool bTaken = false;
    const FWriteFaults AnotherGameSaves = [&](EWriteStep Step, const std::filesystem::path& Path)
    {
        if (!bTaken && Path == Player / "s001")
        {
            bTaken = true;
            std::filesystem::copy(Player / "s000", Path, std::filesystem::copy_options::recursive);
        }
        return StepFails(WithoutLocks, Step, Path);
    };
    ASSERT_TRUE(Save(Player.Path(), false, 2, AnotherGameSaves));
    EXPECT_THAT(NumberedVersions(Player.Path()), ElementsAre(2, 1, 1));
    EXPECT_EQ(LoadSessions(Player.Path()).front().Folder.filename(), "s002");
}

// A turn that this game may not open (another user's, made without rights
// for others) stops no save: the save goes on without a turn, as where locks
// are refused.
TEST(SessionStore, ATurnThatCannotBeOpenedStopsNoSave)
{
    FTempFolder Game;
    const std::filesystem::path Player = Game / "Pilot";
    ASSERT_TRUE(Save(Player, true, 1));
    Game.WriteText("Pilot/.default.lock", "locked\n");
    std::filesystem::permissions(Player / ".default.lock", std::filesystem::perms::none);
    std::filesystem::permissions(Game.Path(), std::filesystem::perms(0755));
    std::filesystem::permissions(Player, std::filesystem::perms::all);
    EXPECT_EQ(Fixture::RunWithoutPrivileges([&] { return Save(Player, true, 2); }), true);
    EXPECT_EQ(DefaultVersion(Player), 2);
}

// A save at work in the same player folder, of this very process, on a
// file system with each kind of locks.
// The text of a lock file that a writer without a lock on another machine
// left.
constexpr std::string_view UnlockedElsewhere = "no lock: the folder refused it\nanother-boot pid:[1] time:[1] 7 1\n";

class SavesAtWork : public testing::TestWithParam<ELocks>
{
protected:
    FWriteFaults Faults() const { return FileSystemWith(ERenameFlags::None, GetParam()); }

    // The default slot of save 1, stepped aside by a save at work.
    void StepAside()
    {
        ASSERT_TRUE(Save(Player.Path(), true, 1, Faults()));
        AtWork = FWriteOwner::Start(Player.Path(), Faults());
        ASSERT_TRUE(AtWork);
        Aside = TemporaryNameOf(".default.old", AtWork->Name());
        std::filesystem::rename(Player / "default", Player / Aside);
    }

    FTempFolder Player;
    std::optional<FWriteOwner> AtWork;
    std::string Aside;
};

std::string LocksName(const testing::TestParamInfo<ELocks>& Info)
{
    constexpr const char* Names[] = {"OpenFileLocks", "NoLocks"};
    return Names[static_cast<int>(Info.param)];
}

// Work that another save is doing in the same player folder stays, even
// one of this very process; what an ended save left there is swept, whatever
// number its names carry (this process's own included). Without locks, work
// beside the lock file of a game elsewhere (another machine's) waits until
// no save can take longer.
TEST_P(SavesAtWork, WhatEndedSavesLeftIsSweptAndNothingOfASaveAtWork)
{
    ASSERT_TRUE(Save(Player.Path(), true, 1, Faults()));
    AtWork = FWriteOwner::Start(Player.Path(), Faults());
    ASSERT_TRUE(AtWork);
    const std::string Working = TemporaryNameOf(".s004", AtWork->Name());
    const std::string Ours = std::to_string(CurrentProcessId());
    for (const std::string& Name :
         std::vector<std::string>{".default.tmp-" + Ours + "-1", ".s003.tmp-7-2", ".s000.gone.tmp-" + Ours + "-3",
                                  ".default.old.gone.tmp-7-2", Working})
    {
        Player.WriteText(Name + "/last.txt", "work");
    }
    Player.WriteText(".lock.tmp-7-2", GetParam() == ELocks::Refused ? UnlockedElsewhere : "");
    if (GetParam() == ELocks::Refused)
    {
        ASSERT_TRUE(Save(Player.Path(), true, 2, Faults()));
        EXPECT_THAT(Fixture::EntryNames(Player.Path()),
                    UnorderedElementsAre("default", Working, TemporaryNameOf(OwnerLockBase, AtWork->Name()),
                                         ".s003.tmp-7-2", ".default.old.gone.tmp-7-2", ".lock.tmp-7-2"));
        std::filesystem::last_write_time(Player / ".lock.tmp-7-2", std::filesystem::file_time_type::clock::now() -
                                                                       UnlockedWorkLifetime - std::chrono::seconds(1));
    }
    ASSERT_TRUE(Save(Player.Path(), true, 3, Faults()));
    EXPECT_THAT(Fixture::EntryNames(Player.Path()),
                UnorderedElementsAre("default", Working, TemporaryNameOf(OwnerLockBase, AtWork->Name())));
}

// A load that finds the slot stepped aside by a save at work waits for it,
// and puts it back once that save has ended without doing so, also where no
// save follows and the names carry this process's own number.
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

// A save at work that keeps the slot aside past every wait has stalled. One
// that holds its lock keeps it: a load finds no slot, and a save fails
// rather than make a new slot that would carry nothing of the old one.
// Without locks nothing tells it from a killed save: the slot is put back,
// and the stalled save's last rename will fail.
TEST_P(SavesAtWork, ASaveStalledWithTheSlotAsideKeepsItOnlyWhileItHoldsItsLock)
{
    StepAside();
    Player.WriteText(Aside + "/notes.txt", "route");
    const auto Owner = FWriteOwner::Start(Player.Path(), Faults());
    ASSERT_TRUE(Owner);
    const std::string Level = LevelText(2);
    const std::vector<FSlotFile> Files{{"last.txt", {reinterpret_cast<const uint8_t*>(Level.data()), Level.size()}}};
    const bool bSaved = ReplaceSlotFolder(*Owner, Player / "default", Files, Faults(), std::chrono::milliseconds(50));
    if (GetParam() != ELocks::Refused)
    {
        EXPECT_FALSE(bSaved);
        EXPECT_FALSE(std::filesystem::exists(Player / "default"));
        EXPECT_EQ(SessionFileText(Player / Aside / "notes.txt"), "route");
        return;
    }
    EXPECT_TRUE(bSaved);
    EXPECT_FALSE(std::filesystem::exists(Player / Aside));
    EXPECT_EQ(SessionFileText(Player / "default" / "notes.txt"), "route");
}

// Saves 1 and 2 of the default slot, each stepped aside by a save of its
// own as the saves of a folder without the rename flags do, in the order
// given. Where both saves have ended, the copy that comes back is the
// newest, whatever the names of the saves.
TEST_P(SavesAtWork, TheNewestCopyComesBackOfTwoStepsAside)
{
    auto First = FWriteOwner::Start(Player.Path(), Faults());
    auto Second = FWriteOwner::Start(Player.Path(), Faults());
    ASSERT_TRUE(First && Second);
    const std::string Names[] = {TemporaryNameOf(".default.old", First->Name()),
                                 TemporaryNameOf(".default.old", Second->Name())};
    First.reset();
    Second.reset();
    for (const bool bSwapped : {false, true})
    {
        std::filesystem::remove_all(Player.Path());
        std::filesystem::create_directory(Player.Path());
        // Save 1 waits out of the saves' way while save 2 is made.
        ASSERT_TRUE(Save(Player.Path(), true, 1, Faults()));
        std::filesystem::rename(Player / "default", Player / "held");
        ASSERT_TRUE(Save(Player.Path(), true, 2, Faults()));
        std::filesystem::rename(Player / "default", Player / Names[int(!bSwapped)]);
        std::filesystem::rename(Player / "held", Player / Names[int(bSwapped)]);
        EXPECT_EQ(DefaultVersion(Player.Path()), 2) << (bSwapped ? "swapped" : "in order");
        ASSERT_TRUE(Save(Player.Path(), true, 3, Faults()));
        EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre("default"));
    }
}

// While a save at work keeps an older copy of the slot aside, another save
// does not step the slot aside beside it: it fails and leaves the slot as it
// was, so that no recovery can ever choose between two copies.
TEST_P(SavesAtWork, NoSaveStepsTheSlotAsideWhileAnotherCopyIsAside)
{
    StepAside();
    std::filesystem::copy(Player / Aside, Player / "default", std::filesystem::copy_options::recursive);
    Player.WriteText("default/notes.txt", "route");
    EXPECT_FALSE(Save(Player.Path(), true, 2, Faults()));
    EXPECT_EQ(DefaultVersion(Player.Path()), 1);
    EXPECT_EQ(SessionFileText(Player / "default" / "notes.txt"), "route");
    EXPECT_TRUE(std::filesystem::exists(Player / Aside));
    AtWork.reset();
    ASSERT_TRUE(Save(Player.Path(), true, 2, Faults()));
    EXPECT_EQ(DefaultVersion(Player.Path()), 2);
    EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre("default"));
}

// The files this process has open.
size_t OpenFiles()
{
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

// A save whose turn another save keeps past its patience gives up: it says
// so and leaves the slot as it was, and keeps none of the files it looked
// at while it waited. The turn's end lets the next save in.
TEST_P(SavesAtWork, ASaveThatGetsNoTurnFailsAndLeavesTheSlot)
{
    ASSERT_TRUE(Save(Player.Path(), true, 1, Faults()));
    AtWork = FWriteOwner::Start(Player.Path(), Faults());
    ASSERT_TRUE(AtWork);
    auto Turn = FWriteTurn::Wait(SlotTurnPath(Player.Path(), true), *AtWork, SlotPatience, Faults());
    ASSERT_TRUE(Turn);
    const size_t FilesOpen = OpenFiles();
    EXPECT_FALSE(Save(Player.Path(), true, 2, Faults()));
    EXPECT_EQ(OpenFiles(), FilesOpen);
    EXPECT_EQ(DefaultVersion(Player.Path()), 1);
    Turn.reset();
    AtWork.reset();
    ASSERT_TRUE(Save(Player.Path(), true, 2, Faults()));
    EXPECT_EQ(DefaultVersion(Player.Path()), 2);
    EXPECT_THAT(Fixture::EntryNames(Player.Path()), ElementsAre("default"));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, SavesAtWork, testing::Values(ELocks::OpenFile, ELocks::Refused), LocksName);
} // namespace
