#include "Platform/Process/ProcessId.h"
#include "Resources/Files/FileHelpers.h"
#include "Resources/Files/Lock/FolderLock.h"
#include "Resources/Files/TemporaryNames.h"
#include "Support/FailingWrites.h"
#include "Support/LockTakenAway.h"
#include "Support/TempFolder.h"
#include "Support/WriteFaultRuns.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using Fixture::Bytes;
using Fixture::FTempFolder;
using Fixture::ReadWholeFile;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;

namespace
{
std::vector<uint8_t> Version(int Number)
{
    return Bytes("version " + std::to_string(Number));
}

// The folder anew, holding the file at version 1 and its backup at 0.
void WriteVersionsZeroAndOne(const FTempFolder& Folder, const std::filesystem::path& Path)
{
    Fixture::RemoveFolder(Folder.Path());
    std::filesystem::create_directory(Folder.Path());
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Version(0)));
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Version(1)));
}

using Fixture::ELocks;

// The writers on file systems with locks of the open file, and with no locks
// at all.
class WritersOn : public testing::TestWithParam<ELocks>
{
protected:
    FWriteFaults Faults() const { return Fixture::FileSystemWith(Fixture::ERenameFlags::Both, GetParam()); }
};
} // namespace

TEST(WriteFileKeepingBackup, CreatesANewFileWithoutBackup)
{
    FTempFolder Folder;
    EXPECT_TRUE(WriteFileKeepingBackup(Folder / "qzconf.txt", Bytes("first")));
    EXPECT_EQ(ReadWholeFile(Folder / "qzconf.txt"), Bytes("first"));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("qzconf.txt"));
}

TEST(WriteFileKeepingBackup, KeepsOneGenerationOfBackup)
{
    FTempFolder Folder;
    const auto Path = Folder / "scores.sco";
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("first")));
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("second")));
    EXPECT_EQ(ReadWholeFile(Path), Bytes("second"));
    EXPECT_EQ(ReadWholeFile(Folder / "scores.sco.bak"), Bytes("first"));

    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("")));
    EXPECT_EQ(ReadWholeFile(Path), Bytes(""));
    EXPECT_EQ(ReadWholeFile(Folder / "scores.sco.bak"), Bytes("second"));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("scores.sco", "scores.sco.bak"));
}

TEST(WriteFileKeepingBackup, RefusesADirectoryAndBacksNothingUp)
{
    FTempFolder Folder;
    std::filesystem::create_directory(Folder / "session");
    EXPECT_FALSE(WriteFileKeepingBackup(Folder / "session", Bytes("x")));
    EXPECT_TRUE(std::filesystem::is_directory(Folder / "session"));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("session"));
}

TEST(WriteFileKeepingBackup, FailsInAMissingFolderAndLeavesNothing)
{
    FTempFolder Folder;
    EXPECT_FALSE(WriteFileKeepingBackup(Folder / "missing" / "last.txt", Bytes("x")));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), testing::IsEmpty());
}

// A write that fails part-way (here: a file size limit, as a full disk would)
// must leave the last good copy untouched and no temporary file behind.
TEST(WriteFileKeepingBackup, AFailedWriteKeepsTheLastGoodCopy)
{
    FTempFolder Folder;
    const auto Path = Folder / "last.txt";
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("good")));

    rlimit Saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Saved), 0);
    const auto SavedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Saved;
    Small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    const bool bSaved = WriteFileKeepingBackup(Path, std::vector<uint8_t>(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &Saved);
    std::signal(SIGXFSZ, SavedHandler);

    EXPECT_FALSE(bSaved);
    EXPECT_EQ(ReadWholeFile(Path), Bytes("good"));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("last.txt"));
}

TEST(WriteFileKeepingBackup, ReplacesAnOldBackupThatIsADirectoryOnlyIfItCan)
{
    FTempFolder Folder;
    const auto Path = Folder / "qz.sco";
    std::filesystem::create_directories(Folder / "qz.sco.bak" / "inner");
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("one")));
    // The backup cannot be made; the new content is still saved.
    EXPECT_TRUE(WriteFileKeepingBackup(Path, Bytes("two")));
    EXPECT_EQ(ReadWholeFile(Path), Bytes("two"));
}

// The backup is the old file itself under a second name: the live name is
// never renamed away, so no moment exists in which it is missing.
TEST(WriteFileKeepingBackup, TheBackupIsTheOldFileUnderASecondName)
{
    FTempFolder Folder;
    const auto Path = Folder / "qzconf.txt";
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("old")));
    struct stat Old
    {
    };
    ASSERT_EQ(::stat(Path.c_str(), &Old), 0);
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("new")));
    struct stat Backup
    {
    };
    ASSERT_EQ(::stat((Folder / "qzconf.txt.bak").c_str(), &Backup), 0);
    EXPECT_EQ(Backup.st_ino, Old.st_ino);
    EXPECT_EQ(ReadWholeFile(Path), Bytes("new"));
    EXPECT_EQ(ReadWholeFile(Folder / "qzconf.txt.bak"), Bytes("old"));
}

TEST(WriteFileReplacing, ReplacesWithoutLeavingABackup)
{
    FTempFolder Folder;
    const auto Path = Folder / "qz.sco";
    ASSERT_TRUE(WriteFileReplacing(Path, Bytes("one")));
    ASSERT_TRUE(WriteFileReplacing(Path, Bytes("two")));
    EXPECT_EQ(ReadWholeFile(Path), Bytes("two"));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("qz.sco"));
    EXPECT_FALSE(WriteFileReplacing(Folder.Path(), Bytes("x")));
}

TEST_P(WritersOn, SeveralThreadsNeverShareATemporaryFile)
{
    FTempFolder Folder;
    const std::filesystem::path Target = Folder / "qz.sco";
    constexpr int Writers = 8;
    std::vector<std::vector<uint8_t>> Contents;
    for (int Writer = 0; Writer < Writers; ++Writer)
    {
        Contents.push_back(std::vector<uint8_t>(4096, static_cast<uint8_t>('a' + Writer)));
    }
    // A write fails only when it waited out its patience for the others: on
    // a loaded machine eight writers in a row may take that long.
    std::vector<std::chrono::steady_clock::duration> FailedAfter[Writers];
    {
        std::vector<std::jthread> Threads;
        for (int Writer = 0; Writer < Writers; ++Writer)
        {
            Threads.emplace_back(
                [&, Writer]
                {
                    for (int Round = 0; Round < 20; ++Round)
                    {
                        const auto Start = std::chrono::steady_clock::now();
                        if (!WriteFileReplacing(Target, Contents[Writer], Faults()))
                        {
                            FailedAfter[Writer].push_back(std::chrono::steady_clock::now() - Start);
                        }
                    }
                });
        }
    }
    for (const auto& Waits : FailedAfter)
    {
        EXPECT_THAT(Waits, testing::Each(testing::Ge(LockPatience)));
    }
    // Whole contents of one writer, never a mix of two.
    EXPECT_THAT(Contents, testing::Contains(ReadWholeFile(Target)));
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("qz.sco"));
}

// A folder the writer may not write to refuses the temporary file: the old
// file and its backup stay as they were.
TEST(WriteFileKeepingBackup, AReadOnlyFolderKeepsTheOldFiles)
{
    FTempFolder Folder;
    const auto Inner = Folder / "game";
    std::filesystem::create_directory(Inner);
    const auto Path = Inner / "qzconf.txt";
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("first")));
    ASSERT_TRUE(WriteFileKeepingBackup(Path, Bytes("second")));
    ::chmod(Folder.Path().c_str(), 0755);
    ::chmod(Inner.c_str(), 0555);
    ::chmod(Path.c_str(), 0644);

    const auto bWritten = Fixture::RunWithoutPrivileges([&] { return WriteFileKeepingBackup(Path, Bytes("third")); });
    ::chmod(Inner.c_str(), 0755);

    ASSERT_TRUE(bWritten.has_value());
    EXPECT_FALSE(*bWritten);
    EXPECT_EQ(ReadWholeFile(Path), Bytes("second"));
    EXPECT_EQ(ReadWholeFile(Inner / "qzconf.txt.bak"), Bytes("first"));
    EXPECT_THAT(Fixture::EntryNames(Inner), UnorderedElementsAre("qzconf.txt", "qzconf.txt.bak"));
}

// Killed before any one of its steps, or failing at it, a write leaves the
// file whole as it was or as written, with the backup one version behind
// whenever the new version is in place; the next write sweeps what a killed
// one left.
TEST_P(WritersOn, AKillOrAFailureAtAnyStepLeavesTheOldOrTheNewFileWhole)
{
    FTempFolder Folder;
    const auto Path = Folder / "qzconf.txt";
    const auto Backup = Folder / "qzconf.txt.bak";
    const auto Prepare = [&] { WriteVersionsZeroAndOne(Folder, Path); };
    const Fixture::FFaultyWrite WriteTwo = [&](const FWriteFaults& Faults)
    { return WriteFileKeepingBackup(Path, Version(2), Faults); };
    const FWriteFaults Base = Faults();
    // A backup that could not be made leaves the older one.
    const auto ExpectOldOrNew = [&](bool bNew, bool bBackupMade, size_t Step)
    {
        EXPECT_EQ(ReadWholeFile(Path), Version(bNew ? 2 : 1)) << "step " << Step;
        const auto Old = ReadWholeFile(Backup);
        EXPECT_TRUE(Old == Version(1) || (!(bNew && bBackupMade) && Old == Version(0))) << "step " << Step;
    };

    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(WriteTwo, Base);
    ASSERT_GE(Steps.size(), 6u);
    for (size_t Step = 0; Step <= Steps.size(); ++Step)
    {
        Prepare();
        ASSERT_EQ(Fixture::RunKilledAtStep(Step, WriteTwo, Base), Step < Steps.size());
        ExpectOldOrNew(ReadWholeFile(Path) == Version(2), true, Step);
        ASSERT_TRUE(WriteFileKeepingBackup(Path, Version(3), Base));
        EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("qzconf.txt", "qzconf.txt.bak")) << Step;
    }
    for (size_t Step = 0; Step < Steps.size(); ++Step)
    {
        Prepare();
        const bool bWritten = Fixture::RunFailingAtStep(Step, WriteTwo, Base);
        ExpectOldOrNew(bWritten, false, Step);
        if (Fixture::IsForwardStep(Steps[Step]))
        {
            EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("qzconf.txt", "qzconf.txt.bak"))
                << Step;
        }
    }
}

// What ended writers of the file left goes with the next write, whatever
// number its names carry (this process's own included): temporary copies
// of the file and its backup, and what they left of the folder's lock.
// Everything else stays: other files' temporary copies (their own writers
// remove them) and names that only look temporary.
TEST_P(WritersOn, TheNextWriteRemovesWhatEndedWritersOfTheFileLeft)
{
    FTempFolder Folder;
    const std::string Ours = std::to_string(CurrentProcessId());
    const std::vector<std::string> Left{"qz.sco.tmp-" + Ours + "-1", "qz.sco.bak.tmp-" + Ours + "-1", "qz.sco.tmp-7-2",
                                        ".lock.tmp-7-2", ".lock.gone.tmp-" + Ours + "-3"};
    const std::vector<std::string> Kept{"qzconf.txt.tmp-" + Ours + "-4", "qz.sco.tmp-x-5",
                                        "qz.sco.tmp-" + Ours + "-6.txt"};
    for (const std::string& Name : Left)
    {
        Folder.WriteText(Name, "left");
    }
    for (const std::string& Name : Kept)
    {
        Folder.WriteText(Name, "kept");
    }
    ASSERT_TRUE(WriteFileReplacing(Folder / "qz.sco", Bytes("scores"), Faults()));
    std::vector<std::string> Expected = Kept;
    Expected.push_back("qz.sco");
    EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAreArray(Expected));
}

// Another game writes in the folder right before any one step of a write:
// while the write holds the folder's lock, the other takes nothing of its
// work and writes nothing; the write ends whole either way.
TEST_P(WritersOn, AnotherWriterAtAnyStepOfAWriteTakesNothingOfIt)
{
    FTempFolder Folder;
    const auto Path = Folder / "qzconf.txt";
    const Fixture::FFaultyWrite WriteTwo = [&](const FWriteFaults& Faults)
    { return WriteFileKeepingBackup(Path, Version(2), Faults); };
    const auto Prepare = [&]
    {
        Fixture::RemoveFolder(Folder.Path());
        std::filesystem::create_directory(Folder.Path());
        ASSERT_TRUE(WriteFileKeepingBackup(Path, Version(1)));
    };
    Prepare();
    const auto Steps = Fixture::RecordWriteSteps(WriteTwo, Faults());
    for (size_t Step = 0; Step < Steps.size(); ++Step)
    {
        Prepare();
        const auto AnotherWriter = [&]
        {
            // What another game's write does first: it takes the lock and
            // removes what it takes for leftovers.
            const std::vector<std::string> Before = Fixture::TemporaryNamesIn(Folder.Path());
            if (const auto Lock = FFolderLock::Take(Folder.Path(), Faults(), std::chrono::milliseconds(0)))
            {
                Lock->DiscardLeftovers([](std::string_view) { return true; });
                return;
            }
            EXPECT_THAT(Fixture::TemporaryNamesIn(Folder.Path()), UnorderedElementsAreArray(Before)) << "step " << Step;
        };
        ASSERT_TRUE(Fixture::RunMeetingAtStep(Step, WriteTwo, AnotherWriter, Faults())) << "step " << Step;
        EXPECT_EQ(ReadWholeFile(Path), Version(2)) << "step " << Step;
        EXPECT_EQ(ReadWholeFile(Folder / "qzconf.txt.bak"), Version(1)) << "step " << Step;
        EXPECT_THAT(Fixture::EntryNames(Folder.Path()), UnorderedElementsAre("qzconf.txt", "qzconf.txt.bak")) << Step;
    }
}

// A write stalls right before its last rename for longer than any save
// takes; another game judges it ended, takes its lock file away and takes
// the folder's lock. The write puts nothing in place: the file stays whole
// as it was, and the other game's lock stays its own.
TEST_P(WritersOn, AWriteWhoseLockWasTakenPutsNothingInPlace)
{
    FTempFolder Folder;
    const auto Path = Folder / "qzconf.txt";
    for (const bool bKeepBackup : {false, true})
    {
        SCOPED_TRACE(bKeepBackup ? "keeping a backup" : "replacing");
        const Fixture::FFaultyWrite WriteTwo = [&](const FWriteFaults& Faults)
        {
            return bKeepBackup ? WriteFileKeepingBackup(Path, Version(2), Faults)
                               : WriteFileReplacing(Path, Version(2), Faults);
        };
        const auto ExpectAsItWas = [&](const Fixture::FTakenLockRun& Run)
        {
            SCOPED_TRACE(Fixture::NameOf(Run.How));
            EXPECT_FALSE(Run.bWritten);
            EXPECT_TRUE(Run.bTakerHolds);
            EXPECT_EQ(ReadWholeFile(Path), Version(1));
        };
        EXPECT_TRUE(Fixture::RunWithLockTakenBeforeNaming(
            WriteTwo, Folder.Path(), Path, Faults(), [&] { WriteVersionsZeroAndOne(Folder, Path); }, ExpectAsItWas));
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, WritersOn, testing::Values(ELocks::OpenFile, ELocks::Refused),
                         Fixture::FLocksName());

TEST(TemporaryNames, NameTheirBaseAndOwner)
{
    const std::string Owner = DrawOwnerName();
    EXPECT_THAT(Owner, testing::StartsWith(std::to_string(CurrentProcessId()) + "-"));
    EXPECT_NE(DrawOwnerName(), Owner);
    const std::string Name = TemporaryNameOf(".default", Owner);
    const auto Parsed = ParseTemporaryName(Name);
    ASSERT_TRUE(Parsed);
    EXPECT_EQ(Parsed->Base, ".default");
    EXPECT_EQ(Parsed->Owner, Owner);
    EXPECT_EQ(ParseTemporaryName("a.tmp-b.tmp-99999999999999999999999-1")->Base, "a.tmp-b");

    for (const char* Other : {"qz.sco", "qz.sco.tmp-", "qz.sco.tmp-12", "qz.sco.tmp-12-", "qz.sco.tmp--3",
                              "qz.sco.tmp-1x-2", "qz.sco.tmp-1-2x"})
    {
        EXPECT_FALSE(ParseTemporaryName(Other)) << Other;
    }
}

TEST(AttachParentConsole, LeavesRedirectedOutputWhereItGoes)
{
    testing::internal::CaptureStdout();
    AttachParentConsole();
    std::printf("still captured\n");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still captured\n");
}
