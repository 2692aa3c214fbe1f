// The lock of a folder: one writer at a time, a holder that has ended
// judged so only where that shows for certain, and no order of two writers'
// steps that leaves two holders or takes a lock from a writer at work.

#include "Platform/Process/ProcessStamp.h"
#include "Resources/Files/Lock/FolderLock.h"
#include "Resources/Files/Lock/LockJudge.h"
#include "Resources/Files/TemporaryNames.h"
#include "Support/FailingWrites.h"
#include "Support/FuseFolder.h"
#include "Support/NoFileEntries.h"
#include "Support/TempFolder.h"
#include "Support/WriteFaultRuns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;
using Fixture::ELocks;
using Fixture::FTempFolder;

namespace
{
// The stamp of a process that has ended.
std::string EndedStamp()
{
    const std::string Own = CurrentProcessStamp();
    const size_t Start = Own.rfind(' ');
    const size_t Number = Own.rfind(' ', Start - 1);
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::_exit(0);
    }
    ::waitpid(Child, nullptr, 0);
    return Own.substr(0, Number + 1) + std::to_string(Child) + Own.substr(Start);
}

// The lock left in Folder by a writer that was killed holding it.
void LeaveLockOfAKilledWriter(const std::filesystem::path& Folder, const FWriteFaults& Faults)
{
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        const auto Lock = FFolderLock::Take(Folder, Faults, 0ms);
        ::raise(SIGKILL);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFSIGNALED(Status));
    ASSERT_TRUE(std::filesystem::exists(Folder / ".lock"));
}

// What Call gives when another process calls it.
std::optional<bool> InAnotherProcess(const std::function<bool()>& Call)
{
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::_exit(Call() ? 1 : 0);
    }
    int Status = 0;
    if (::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status))
    {
        return std::nullopt;
    }
    return WEXITSTATUS(Status) == 1;
}

class FolderLockOn : public testing::TestWithParam<ELocks>
{
protected:
    FWriteFaults Faults() const { return Fixture::FileSystemWith(Fixture::ERenameFlags::Both, GetParam()); }

    std::unique_ptr<FFolderLock> Take(std::chrono::milliseconds Patience = 0ms) const
    {
        return FFolderLock::Take(Folder.Path(), Faults(), Patience);
    }

    std::filesystem::path LockPath() const { return Folder / ".lock"; }

    FTempFolder Folder;
};

// One holder at a time, in this process or another; the holder's end frees
// the folder and leaves nothing of the lock.
TEST_P(FolderLockOn, OneHolderAtATimeAndNothingLeftOnceItEnds)
{
    std::unique_ptr<FFolderLock> First = Take();
    ASSERT_TRUE(First);
    EXPECT_TRUE(First->IsHeld());
    EXPECT_FALSE(Take(20ms));
    EXPECT_EQ(InAnotherProcess([&] { return Take(20ms) != nullptr; }), false);
    First.reset();
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), testing::IsEmpty());
    const auto Second = Take();
    ASSERT_TRUE(Second);
    EXPECT_TRUE(Second->IsHeld());
}

// The lock file says whose it is and, where the folder takes locks, that its
// holder holds its lock here.
TEST_P(FolderLockOn, ItsTextNamesItsProcessAndWhereItsLockWasTaken)
{
    const auto Lock = Take();
    ASSERT_TRUE(Lock);
    const auto Text = Fixture::ReadWholeFile(LockPath());
    struct stat Status
    {
    };
    ASSERT_EQ(::stat(LockPath().c_str(), &Status), 0);
    const std::string Draft = Lock->PathOf("x").filename().string();
    const auto Own = ParseTemporaryName(Draft);
    ASSERT_TRUE(Own);
    std::string Expected = "process " + CurrentProcessStamp() + "\ntaker " + std::string(Own->Owner) + "\n";
    if (GetParam() == ELocks::OpenFile)
    {
        Expected += "locked " + CurrentBootId() + " " + std::to_string(Status.st_dev) + "\n";
    }
    EXPECT_EQ(std::string(Text.begin(), Text.end()), Expected);
    EXPECT_EQ(Status.st_mode & 0777, 0666u & ~0022u);
}

// A writer killed holding the lock stops nobody: its lock, or its process,
// shows that it has ended, and the next writer removes it and takes the
// folder at once.
TEST_P(FolderLockOn, AKilledHoldersLockIsTakenAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(LeaveLockOfAKilledWriter(Folder.Path(), Faults()));
    const auto Lock = Take();
    ASSERT_TRUE(Lock);
    EXPECT_TRUE(Lock->IsHeld());
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), testing::ElementsAre(".lock"));
}

// A holder's end removes only its own lock file: one that another writer
// put at the name meanwhile stays as it is.
TEST_P(FolderLockOn, AHoldersEndTouchesOnlyItsOwnLockFile)
{
    std::unique_ptr<FFolderLock> Lock = Take();
    ASSERT_TRUE(Lock);
    std::filesystem::remove(LockPath());
    Folder.WriteText(".lock", "another file");
    const auto Written = std::filesystem::last_write_time(LockPath());
    EXPECT_FALSE(Lock->IsHeld());
    Lock.reset();
    EXPECT_EQ(Fixture::ReadWholeFile(LockPath()), Fixture::Bytes("another file"));
    EXPECT_EQ(std::filesystem::last_write_time(LockPath()), Written);
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), testing::ElementsAre(".lock"));
}

// A holder that cannot remove its name says by the file's age that it has
// ended: the next writer takes the folder all the same.
TEST_P(FolderLockOn, AHolderWhoseNameStaysLeavesItForTheNext)
{
    const FWriteFaults KeepsItsName = [&](EWriteStep Step, const std::filesystem::path& Path)
    {
        return (Step == EWriteStep::Rename && Path.filename().string().starts_with(".lock.gone")) ||
               StepFails(Faults(), Step, Path);
    };
    {
        const auto Lock = FFolderLock::Take(Folder.Path(), KeepsItsName, 0ms);
        ASSERT_TRUE(Lock);
    }
    ASSERT_TRUE(std::filesystem::exists(LockPath()));
    const auto Next = Take();
    ASSERT_TRUE(Next);
    EXPECT_TRUE(Next->IsHeld());
}

// What ended takers, breakers and removers of locks left goes with the
// holder's recovery, whatever else it takes for leftovers; everything else
// in the folder stays.
TEST_P(FolderLockOn, TheHoldersRecoveryRemovesWhatEndedTakersLeft)
{
    for (const char* Name :
         {".lock.tmp-7-1", ".lock.gone.tmp-7-2", ".lock.break.tmp-7-3", ".lock.tmp-x", "qz.sco.tmp-7-4", "qz.sco"})
    {
        Folder.WriteText(Name, "left");
    }
    Folder.WriteText(".lock.break", "process " + EndedStamp() + "\n");
    const auto Lock = Take();
    ASSERT_TRUE(Lock);
    Lock->DiscardLeftovers([](std::string_view) { return false; });
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()),
                testing::ElementsAre(".lock", ".lock.tmp-x", "qz.sco", "qz.sco.tmp-7-4"));
}

// A writer killed at any step of its way past a killed holder's lock
// (judging it, taking the break lock, removing the ended file, taking and
// giving up the lock) stops no other: the next writer takes the folder at
// once, and its recovery leaves nothing but its own lock file.
TEST_P(FolderLockOn, AWriterKilledAtAnyStepPastAnEndedLockStopsNoOther)
{
    FTempFolder Killed;
    ASSERT_NO_FATAL_FAILURE(LeaveLockOfAKilledWriter(Killed.Path(), Faults()));
    const auto Prepare = [&] { Fixture::CopyFolder(Killed.Path(), Folder.Path()); };
    const Fixture::FFaultyWrite TakeAndGiveUp = [&](const FWriteFaults& StepFaults)
    { return FFolderLock::Take(Folder.Path(), StepFaults, 0ms) != nullptr; };
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(TakeAndGiveUp, Faults());
    bool bBreakerKilled = false;
    for (size_t Step = 0; Step < Steps.size(); ++Step)
    {
        Prepare();
        ASSERT_TRUE(Fixture::RunKilledAtStep(Step, TakeAndGiveUp, Faults())) << "step " << Step;
        bBreakerKilled = bBreakerKilled || std::filesystem::exists(Folder / ".lock.break");
        const auto Next = Take();
        ASSERT_TRUE(Next) << "step " << Step;
        Next->DiscardLeftovers([](std::string_view) { return false; });
        EXPECT_THAT(Fixture::EntryNames(Folder.Path()), testing::ElementsAre(".lock")) << "step " << Step;
    }
    EXPECT_TRUE(bBreakerKilled) << "no writer was killed holding the break lock";
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FolderLockOn, testing::Values(ELocks::OpenFile, ELocks::Refused),
                         Fixture::FLocksName());

// Something that no writer makes at a lock's name, where the folder has
// links or not.
using FNoFileAtALockName = std::tuple<Fixture::ENoFile, std::string, bool>;

std::string NoFileCaseName(const testing::TestParamInfo<FNoFileAtALockName>& Info)
{
    const auto& [Entry, Name, bLinks] = Info.param;
    return Fixture::NameOf(Entry) + (Name == ".lock" ? "AtTheLock" : "AtTheBreakLock") + (bLinks ? "" : "WithoutLinks");
}

class NoFileAtALockName : public testing::TestWithParam<FNoFileAtALockName>
{
};

// It fails every save at once: no wait or game takes it away. The player
// hears what to remove, and it stays as it was.
TEST_P(NoFileAtALockName, FailsEverySaveAtOnceAndTellsWhatToRemove)
{
    const auto& [Entry, Name, bLinks] = GetParam();
    FTempFolder Folder;
    const auto Path = Folder / Name;
    ASSERT_TRUE(Fixture::MakeNoFile(Entry, Path));
    const auto Before = Fixture::EntryNames(Folder.Path());
    int Links = 0;
    const FWriteFaults Faults = [&](EWriteStep Step, const std::filesystem::path&)
    {
        Links += Step == EWriteStep::LinkFile ? 1 : 0;
        return Step == EWriteStep::LinkFile && !bLinks;
    };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FFolderLock::Take(Folder.Path(), Faults, 2s));
    const std::string Said = testing::internal::GetCapturedStderr();
    EXPECT_LE(Links, 1) << "the save tried again";
    EXPECT_THAT(Said, testing::HasSubstr(Path.string() + " is a"));
    EXPECT_THAT(Said, testing::HasSubstr("Remove it."));
    EXPECT_TRUE(Fixture::IsNoFileAsMade(Entry, Path));
    EXPECT_EQ(Fixture::EntryNames(Folder.Path()), Before);
}

INSTANTIATE_TEST_SUITE_P(Entries, NoFileAtALockName,
                         testing::Combine(testing::ValuesIn(Fixture::EveryNoFile),
                                          testing::Values(".lock", ".lock.break"), testing::Bool()),
                         NoFileCaseName);

// A lock file that another writer finds, as the judge sees it.
struct FFoundFile
{
    const char* Name;
    // The text, with "{boot}", "{device}" and "{stamp}" for this machine's
    // boot, the folder's device and this process's stamp.
    std::string Text;
    // Whether another open file holds its lock.
    bool bLocked = false;
    // How old it is by the folder's clock; below 0 when dated ahead of it.
    std::chrono::minutes Age{0};
    ELockHolder Expected = ELockHolder::AtWork;
};

void PrintTo(const FFoundFile& Found, std::ostream* Stream)
{
    *Stream << Found.Name;
}

std::string Filled(std::string Text, const std::filesystem::path& Folder)
{
    struct stat Status
    {
    };
    ::stat(Folder.c_str(), &Status);
    const auto Replace = [&](const std::string& Field, const std::string& Value)
    {
        for (size_t At = Text.find(Field); At != std::string::npos; At = Text.find(Field))
        {
            Text.replace(At, Field.size(), Value);
        }
    };
    Replace("{boot}", CurrentBootId());
    Replace("{device}", std::to_string(Status.st_dev));
    Replace("{stamp}", CurrentProcessStamp());
    return Text;
}

class JudgedLockFile : public testing::TestWithParam<FFoundFile>
{
};

TEST_P(JudgedLockFile, EndsOnlyWhereThatShowsForCertain)
{
    const FFoundFile& Found = GetParam();
    FTempFolder Folder;
    const auto Path = Folder.WriteText(".lock", Filled(Found.Text, Folder.Path()));
    std::optional<FLockFile> Holder;
    if (Found.bLocked)
    {
        Holder.emplace(FLockFile::Open(Path).value());
        ASSERT_EQ(Holder->TryLock(), ELockAnswer::Taken);
    }
    const auto Now = FLockFile::Open(Path)->LastWritten().value() + Found.Age;
    const FFoundLock Judged = JudgeLockFile(Path, Now, {});
    EXPECT_EQ(Judged.Holder, Found.Expected);
    EXPECT_EQ(Judged.Taker, TakerAt(Path).value());
    ASSERT_TRUE(Judged.File);
    EXPECT_EQ(Judged.File->Identity(), FLockFile::Open(Path)->Identity());
}

const std::string Ended = EndedStamp();

INSTANTIATE_TEST_SUITE_P(
    Cases, JudgedLockFile,
    testing::Values(
        FFoundFile{"HeldHere", "process {stamp}\nlocked {boot} {device}\n", true, 0min, ELockHolder::AtWork},
        FFoundFile{"HeldOfAnEndedProcess", "process " + Ended + "\nlocked {boot} {device}\n", true, 0min,
                   ELockHolder::AtWork},
        FFoundFile{"FreeHere", "process {boot} pid:[1] time:[1] 7 1\nlocked {boot} {device}\n", false, 0min,
                   ELockHolder::Ended},
        FFoundFile{"FreeHereOfAProcessSeenRunning", "process {stamp}\nlocked {boot} {device}\n", false, 0min,
                   ELockHolder::AtWork},
        FFoundFile{"FreeOnAnotherBoot", "process {boot} pid:[1] time:[1] 7 1\nlocked another-boot {device}\n", false,
                   0min, ELockHolder::AtWork},
        FFoundFile{"FreeThroughAnotherMount", "process {boot} pid:[1] time:[1] 7 1\nlocked {boot} 1{device}\n", false,
                   0min, ELockHolder::AtWork},
        FFoundFile{"FreeOnAnotherMachineOfAnEndedNumber",
                   "process another-boot pid:[1] time:[1] 7 1\nlocked another-boot 7\n", false, 0min,
                   ELockHolder::AtWork},
        FFoundFile{"NotYetLocked", "process {stamp}\n", false, 0min, ELockHolder::AtWork},
        FFoundFile{"OfAnEndedProcess", "process " + Ended + "\n", false, 0min, ELockHolder::Ended},
        FFoundFile{"InAnotherNamespace", "process {boot} pid:[1] time:[1] 7 1\n", false, 0min, ELockHolder::AtWork},
        FFoundFile{"Unwritten", "", false, 0min, ELockHolder::AtWork},
        FFoundFile{"HalfALine", "process {stamp}\nlocked {boot}", false, 0min, ELockHolder::AtWork},
        FFoundFile{"NotYetStale", "", false, 9min, ELockHolder::AtWork},
        FFoundFile{"Stale", "", false, 11min, ELockHolder::Ended},
        FFoundFile{"StaleAndHeld", "", true, 11min, ELockHolder::AtWork},
        FFoundFile{"NotYetDatedFarAhead", "", false, -9min, ELockHolder::AtWork},
        FFoundFile{"DatedFarAhead", "", false, -11min, ELockHolder::Ended},
        FFoundFile{"DatedFarAheadAndHeld", "", true, -11min, ELockHolder::AtWork}),
    [](const testing::TestParamInfo<FFoundFile>& Info) { return std::string(Info.param.Name); });

// A lock file that this game may not read tells its age only.
TEST(JudgedLockFile, OneThatMayNotBeReadEndsOnlyOnceStale)
{
    FTempFolder Folder;
    const auto Path = Folder.WriteText(".lock", "process another-boot pid:[1] time:[1] 7 1\n");
    std::filesystem::permissions(Path, std::filesystem::perms::none);
    const auto Written = FLockFile::Open(Path).value().LastWritten().value();
    const auto JudgedAs = [&](std::chrono::minutes Age, ELockHolder Expected) {
        return Fixture::RunWithoutPrivileges([&] { return JudgeLockFile(Path, Written + Age, {}).Holder == Expected; });
    };
    EXPECT_EQ(JudgedAs(0min, ELockHolder::AtWork), true);
    EXPECT_EQ(JudgedAs(11min, ELockHolder::Ended), true);
}

// A lock file is judged by its first lines alone, whatever its size: what
// lies further on is nobody's lock text, and no file is read whole.
TEST(JudgedLockFile, OnlyItsFirstLinesAreRead)
{
    FTempFolder Folder;
    std::string Text;
    for (int Line = 0; Line < 8192; ++Line)
    {
        Text += "not a lock line\n";
    }
    const auto Path = Folder.WriteText(".lock", Text + "process " + EndedStamp() + "\n");
    std::filesystem::resize_file(Path, uintmax_t(20) << 30);
    const auto Now = FLockFile::Open(Path)->LastWritten().value();
    const auto JudgedInLittleMemory = InAnotherProcess(
        [&]
        {
            const rlimit Limit{uintmax_t(1) << 30, uintmax_t(1) << 30};
            return ::setrlimit(RLIMIT_DATA, &Limit) == 0 && JudgeLockFile(Path, Now, {}).Holder == ELockHolder::AtWork;
        });
    EXPECT_EQ(JudgedInLittleMemory, true);
}

// A holder takes its lock and notes it right after the judge tested the
// lock: the judge stands on the text it read before the test, which has
// no note of a lock yet, so the holder is at work; the note read after the
// test would say, with the lock found free, that the holder has ended.
TEST(JudgedLockFile, AHolderThatTakesItsLockRightAfterTheTestIsAtWork)
{
    FTempFolder Folder;
    const auto Path = Folder.WriteText(".lock", "process " + CurrentProcessStamp() + "\n");
    std::optional<FLockFile> Holder;
    const FWriteFaults TakesItsLockThen = [&](EWriteStep Step, const std::filesystem::path&)
    {
        if (Step == EWriteStep::Lock && !Holder)
        {
            Holder.emplace(FLockFile::Open(Path).value());
            EXPECT_EQ(Holder->TryLock(), ELockAnswer::Taken);
            Holder->WriteText(HoldLine(Holder->Identity()));
        }
        return false;
    };
    const auto Now = FLockFile::Open(Path)->LastWritten().value();
    EXPECT_EQ(JudgeLockFile(Path, Now, TakesItsLockThen).Holder, ELockHolder::AtWork);
    ASSERT_TRUE(Holder) << "the judge tested no lock";
    EXPECT_EQ(JudgeLockFile(Path, Now, {}).Holder, ELockHolder::AtWork);
}

// Removing a lock file removes only the file of the taker judged: one of
// another taker at the name is left alone, and one that took the name
// between the look and the rename is put back untouched.
TEST(RemoveLockName, RemovesOnlyTheFileOfTheTakerJudged)
{
    FTempFolder Folder;
    const auto Path = Folder.WriteText(".lock", "taker 7-1\n");
    FLockFile Judged = FLockFile::Open(Path).value();
    const auto Private = Folder / ".lock.gone.tmp-7-9";
    bool bReplaced = false;
    const FWriteFaults AnotherTakesTheName = [&](EWriteStep Step, const std::filesystem::path& To)
    {
        if (Step == EWriteStep::Rename && To == Private && !bReplaced)
        {
            bReplaced = true;
            std::filesystem::remove(Path);
            Folder.WriteText(".lock", "taker 7-2\n");
        }
        return false;
    };
    EXPECT_TRUE(RemoveLockName(Path, std::move(Judged), "7-1", Private, AnotherTakesTheName));
    EXPECT_EQ(Fixture::ReadWholeFile(Path), Fixture::Bytes("taker 7-2\n"));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), testing::ElementsAre(".lock"));

    int Renames = 0;
    const FWriteFaults CountsRenames = [&](EWriteStep Step, const std::filesystem::path&)
    {
        Renames += Step == EWriteStep::Rename ? 1 : 0;
        return false;
    };
    EXPECT_TRUE(RemoveLockName(Path, FLockFile::Open(Path).value(), "7-1", Private, CountsRenames));
    EXPECT_EQ(Fixture::ReadWholeFile(Path), Fixture::Bytes("taker 7-2\n"));
    EXPECT_EQ(Renames, 0) << "another taker's file was moved";

    EXPECT_TRUE(RemoveLockName(Path, FLockFile::Open(Path).value(), "7-2", Private, {}));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), testing::IsEmpty());
}

// What another writer does at one step of a writer's way through the lock.
enum class EMeeting
{
    // Takes the lock and holds it to the end.
    TakesAndHolds,
    // Takes the lock and gives it up at once, as a whole save would.
    TakesAndGivesUp,
};

struct FStepMeeting
{
    ELocks Locks;
    EMeeting Meeting;
    // Whether a killed writer's lock is at the name first.
    bool bEndedLockFirst;
};

std::string StepMeetingName(const testing::TestParamInfo<FStepMeeting>& Info)
{
    return std::string(Info.param.Locks == ELocks::OpenFile ? "OpenFileLocks" : "NoLocks") +
           (Info.param.Meeting == EMeeting::TakesAndHolds ? "TakesAndHolds" : "TakesAndGivesUp") +
           (Info.param.bEndedLockFirst ? "PastAnEndedLock" : "");
}

class LockStepsMeetAnotherWriter : public testing::TestWithParam<FStepMeeting>
{
protected:
    FWriteFaults Faults() const { return Fixture::FileSystemWith(Fixture::ERenameFlags::Both, GetParam().Locks); }

    void SetUp() override
    {
        if (GetParam().bEndedLockFirst)
        {
            ASSERT_NO_FATAL_FAILURE(LeaveLockOfAKilledWriter(Killed.Path(), Faults()));
        }
    }

    // A fresh folder, with a copy of what the killed writer left where there
    // is one: each step starts from the same leftovers without another fork.
    void Prepare()
    {
        Second.reset();
        Fixture::CopyFolder(Killed.Path(), Folder.Path());
    }

    void Meet()
    {
        Second = FFolderLock::Take(Folder.Path(), Faults(), 0ms);
        if (GetParam().Meeting == EMeeting::TakesAndGivesUp)
        {
            Second.reset();
        }
    }

    FTempFolder Killed;
    FTempFolder Folder;
    std::unique_ptr<FFolderLock> Second;
    size_t Step = 0;
};

// At every step of taking the lock (past a killed writer's, where there is
// one: judging and removing it) and of giving it up, another writer takes
// the lock: never are there two holders, nor one whose name was taken from
// it, and a lock that nobody holds stops nobody.
TEST_P(LockStepsMeetAnotherWriter, NeverTwoHoldersNorAHolderWithoutItsName)
{
    const Fixture::FFaultyWrite TakeAndGiveUp = [&](const FWriteFaults& StepFaults)
    {
        std::unique_ptr<FFolderLock> First = FFolderLock::Take(Folder.Path(), StepFaults, 50ms);
        EXPECT_FALSE(First && Second) << "step " << Step;
        EXPECT_TRUE(!First || First->IsHeld()) << "step " << Step;
        const bool bTaken = First != nullptr;
        First.reset();
        EXPECT_TRUE(!Second || Second->IsHeld()) << "step " << Step;
        return bTaken;
    };
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(TakeAndGiveUp, Faults());
    ASSERT_GE(Steps.size(), 5u);
    for (Step = 0; Step < Steps.size(); ++Step)
    {
        Prepare();
        const bool bTaken = Fixture::RunMeetingAtStep(
            Step, TakeAndGiveUp, [&] { Meet(); }, Faults());
        EXPECT_TRUE(bTaken || Second) << "step " << Step;
        if (!Second)
        {
            EXPECT_TRUE(FFolderLock::Take(Folder.Path(), Faults(), 0ms)) << "step " << Step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Meetings, LockStepsMeetAnotherWriter,
                         testing::Values(FStepMeeting{ELocks::OpenFile, EMeeting::TakesAndHolds, false},
                                         FStepMeeting{ELocks::OpenFile, EMeeting::TakesAndHolds, true},
                                         FStepMeeting{ELocks::OpenFile, EMeeting::TakesAndGivesUp, true},
                                         FStepMeeting{ELocks::Refused, EMeeting::TakesAndHolds, false},
                                         FStepMeeting{ELocks::Refused, EMeeting::TakesAndHolds, true},
                                         FStepMeeting{ELocks::Refused, EMeeting::TakesAndGivesUp, true}),
                         StepMeetingName);

// Writers that judge the same killed writer's lock at once, on a folder
// without the rename flags: at one step of the first's way a second writer
// takes the lock, judging and removing the killed one's too, and at the same
// or a later step a third: never are there two holders, nor one whose name
// was taken from it, and one of them holds the lock.
TEST(LockStepsMeetAnotherWriter, ThreeWritersPastOneEndedLockLeaveOneHolder)
{
    for (const ELocks Locks : {ELocks::OpenFile, ELocks::Refused})
    {
        const FWriteFaults Faults = Fixture::FileSystemWith(Fixture::ERenameFlags::None, Locks);
        FTempFolder Killed;
        ASSERT_NO_FATAL_FAILURE(LeaveLockOfAKilledWriter(Killed.Path(), Faults));
        FTempFolder Folder;
        const auto TakeNow = [&] { return FFolderLock::Take(Folder.Path(), Faults, 0ms); };
        const auto TakeFirst = [&](size_t SecondAt, size_t ThirdAt, size_t* Steps)
        {
            Fixture::CopyFolder(Killed.Path(), Folder.Path());
            std::unique_ptr<FFolderLock> Second;
            std::unique_ptr<FFolderLock> Third;
            size_t Count = 0;
            const FWriteFaults Meetings = [&](EWriteStep Step, const std::filesystem::path& Path)
            {
                if (StepFails(Faults, Step, Path))
                {
                    return true;
                }
                const size_t Index = Count++;
                Second = Index == SecondAt ? TakeNow() : std::move(Second);
                Third = Index == ThirdAt ? TakeNow() : std::move(Third);
                return false;
            };
            const auto First = FFolderLock::Take(Folder.Path(), Meetings, 0ms);
            const int Holders = int(First != nullptr) + int(Second != nullptr) + int(Third != nullptr);
            EXPECT_EQ(Holders, 1) << "steps " << SecondAt << " and " << ThirdAt;
            for (const auto* Holder : {First.get(), Second.get(), Third.get()})
            {
                EXPECT_TRUE(!Holder || Holder->IsHeld()) << "steps " << SecondAt << " and " << ThirdAt;
            }
            if (Steps)
            {
                *Steps = Count;
            }
        };
        size_t Steps = 0;
        TakeFirst(SIZE_MAX, SIZE_MAX, &Steps);
        ASSERT_GE(Steps, 5u);
        for (size_t SecondAt = 0; SecondAt < Steps; ++SecondAt)
        {
            for (size_t ThirdAt = SecondAt; ThirdAt < Steps; ++ThirdAt)
            {
                TakeFirst(SecondAt, ThirdAt, nullptr);
            }
        }
    }
}

// One folder through two sshfs mounts, as two machines that share a game
// folder see it: each mount numbers every name of a file apart, gives a
// name's inode number to the next file that has the name, keeps its locks
// to itself and may show a name for a while after another mount removed it.
class TwoMountsOfAFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(Scratch / "disk");
        for (const char* Name : {"first", "second"})
        {
            std::filesystem::create_directory(Scratch / Name);
            std::string Why;
            Mounts.push_back(
                Fixture::FFuseFolder::Mount(Scratch / "disk", Scratch / Name, Why, Fixture::EFuseKind::Sshfs));
            if (!Mounts.back())
            {
                GTEST_SKIP() << Why;
            }
        }
    }

    std::filesystem::path First() const { return Scratch / "first"; }
    std::filesystem::path Second() const { return Scratch / "second"; }

    FTempFolder Scratch;
    std::vector<std::optional<Fixture::FFuseFolder>> Mounts;
};

// A writer judges an old lock file ended; before it breaks it, a writer of
// the other mount breaks it and takes the lock. The first one's break finds
// the new holder's file at the name, leaves it, and waits for its holder:
// never two holders.
TEST_F(TwoMountsOfAFolder, AWriterLateToBreakAnEndedLockLeavesTheNewHolder)
{
    const auto Old = Scratch.WriteText("disk/.lock", "process another-boot pid:[1] time:[1] 7 1\ntaker 7-1\n");
    std::filesystem::last_write_time(Old, std::filesystem::file_time_type::clock::now() - StaleLockAge - 1min);
    std::unique_ptr<FFolderLock> Early;
    const FWriteFaults EarlyBreakerMeanwhile = [&](EWriteStep Step, const std::filesystem::path&)
    {
        if (Step == EWriteStep::Lock && !Early)
        {
            Early = FFolderLock::Take(First(), {}, 0ms);
        }
        return false;
    };
    std::unique_ptr<FFolderLock> Late = FFolderLock::Take(Second(), EarlyBreakerMeanwhile, 0ms);
    ASSERT_TRUE(Early) << "the old lock stopped the early writer";
    EXPECT_FALSE(Late) << "two holders at once";
    EXPECT_TRUE(Early->IsHeld());
    Early.reset();
    Late = FFolderLock::Take(Second(), {}, 2s);
    ASSERT_TRUE(Late);
    EXPECT_TRUE(Late->IsHeld());
}

// A holder of one mount sweeps the draft of a writer that waits for it
// through the other, with what ended takers left: the waiter goes on with
// a fresh draft, and takes the lock once the holder is done.
TEST_F(TwoMountsOfAFolder, AWaiterWhoseDraftWasSweptWaitsOn)
{
    std::unique_ptr<FFolderLock> Holder;
    int Links = 0;
    const FWriteFaults HolderMeanwhile = [&](EWriteStep Step, const std::filesystem::path&)
    {
        if (Step != EWriteStep::LinkFile)
        {
            return false;
        }
        if (++Links == 1)
        {
            Holder = FFolderLock::Take(First(), {}, 0ms);
            EXPECT_TRUE(Holder);
            Holder->DiscardLeftovers([](std::string_view) { return false; });
        }
        else if (Links == 3)
        {
            Holder.reset();
        }
        return false;
    };
    const auto Waiter = FFolderLock::Take(Second(), HolderMeanwhile, 5s);
    ASSERT_TRUE(Waiter) << "the waiter gave up";
    EXPECT_TRUE(Waiter->IsHeld());
    EXPECT_GE(Links, 3);
}
} // namespace
