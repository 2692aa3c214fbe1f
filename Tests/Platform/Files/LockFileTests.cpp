#include "Platform/Files/LockFile.h"
#include "Support/FailingWrites.h"
#include "Support/NoFileEntries.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Fixture::FTempFolder;

namespace
{
std::optional<FLockFile> Locked(const std::filesystem::path& Path)
{
    auto File = FLockFile::Open(Path);
    if (!File || File->TryLock() != ELockAnswer::Taken)
    {
        return std::nullopt;
    }
    return std::move(*File);
}

// Whether another process, which opens the file anew, could take the lock.
bool AnotherProcessTakes(const std::filesystem::path& Path)
{
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::_exit(Locked(Path) ? 0 : 1);
    }
    int Status = 0;
    return ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

bool AnotherThreadTakes(const std::filesystem::path& Path)
{
    bool bTaken = false;
    std::jthread([&] { bTaken = Locked(Path).has_value(); }).join();
    return bTaken;
}
} // namespace

// Held, the lock refuses every other taker, in this process (on any thread)
// or another; the holder's end frees it, however it ends.
TEST(LockFile, OneHolderAtATimeUntilItEnds)
{
    FTempFolder Folder;
    const auto Path = Folder / ".lock.tmp-1-2";
    auto Created = FLockFile::Create(Path);
    ASSERT_TRUE(Created);
    std::optional<FLockFile> Held(std::move(*Created));
    ASSERT_EQ(Held->TryLock(), ELockAnswer::Taken);
    EXPECT_EQ(FLockFile::Open(Path)->TryLock(), ELockAnswer::Held);
    EXPECT_FALSE(AnotherThreadTakes(Path));
    EXPECT_FALSE(AnotherProcessTakes(Path));
    Held.reset();
    EXPECT_TRUE(AnotherProcessTakes(Path));
    EXPECT_TRUE(AnotherThreadTakes(Path));

    int Ready[2];
    ASSERT_EQ(::pipe(Ready), 0);
    const pid_t Holder = ::fork();
    if (Holder == 0)
    {
        const auto Lock = Locked(Path);
        [[maybe_unused]] const ssize_t Written = ::write(Ready[1], Lock ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char Answer = 0;
    ASSERT_EQ(::read(Ready[0], &Answer, 1), 1);
    EXPECT_EQ(Answer, 'y');
    EXPECT_FALSE(Locked(Path));
    ::kill(Holder, SIGKILL);
    ::waitpid(Holder, nullptr, 0);
    EXPECT_TRUE(Locked(Path));
    ::close(Ready[0]);
    ::close(Ready[1]);
}

// Nothing else this process opens and closes of the file drops its lock: a
// refused taker, a reader.
TEST(LockFile, StaysHeldWhateverElseThisProcessOpensAndCloses)
{
    FTempFolder Folder;
    const auto Path = Folder / "lock";
    Folder.WriteText("lock", "");
    const auto Held = Locked(Path);
    ASSERT_TRUE(Held);
    for (int Try = 0; Try < 3; ++Try)
    {
        EXPECT_FALSE(Locked(Path));
    }
    const int Reader = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Reader, 0);
    ::close(Reader);
    EXPECT_FALSE(AnotherProcessTakes(Path));
}

TEST(LockFile, ANewFileRefusesAnyNameInUse)
{
    FTempFolder Folder;
    Folder.WriteText("taken", "");
    EXPECT_EQ(FLockFile::Create(Folder / "taken").error(), ELockFileError::Exists);
    std::filesystem::create_symlink(Folder / "taken", Folder / "link");
    EXPECT_EQ(FLockFile::Create(Folder / "link").error(), ELockFileError::Exists);
    EXPECT_EQ(FLockFile::Open(Folder / "missing").error(), ELockFileError::Missing);
    EXPECT_EQ(FLockFile::Create(Folder / "missing" / "lock").error(), ELockFileError::Missing);
}

class NoFileAsALockFile : public testing::TestWithParam<Fixture::ENoFile>
{
};

// Nothing but a plain file opens, and the open never waits: a named pipe
// would keep an open for reading waiting for a writer. The open runs in a
// child that an alarm ends should it hang.
TEST_P(NoFileAsALockFile, IsRefusedAtOnceAndLeftAsItIs)
{
    FTempFolder Folder;
    const auto Path = Folder / ".lock";
    ASSERT_TRUE(Fixture::MakeNoFile(GetParam(), Path));
    EXPECT_EQ(FLockFile::Create(Path).error(), ELockFileError::Exists);
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::alarm(10);
        const auto Opened = FLockFile::Open(Path);
        ::_exit(!Opened && Opened.error() == ELockFileError::NotAFile ? 0 : 1);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status)) << "the open hung";
    EXPECT_EQ(WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, 0) << "not refused as no file";
    EXPECT_TRUE(Fixture::IsNoFileAsMade(GetParam(), Path));
}

INSTANTIATE_TEST_SUITE_P(Entries, NoFileAsALockFile, testing::ValuesIn(Fixture::EveryNoFile),
                         [](const testing::TestParamInfo<Fixture::ENoFile>& Info)
                         { return Fixture::NameOf(Info.param); });

// Made as every saved file is (0666 less the umask), so that the players of
// a group sharing a game folder can open each other's.
TEST(LockFile, ANewFileTakesTheModeOfSavedFiles)
{
    FTempFolder Folder;
    const mode_t Kept = ::umask(002);
    const auto File = FLockFile::Create(Folder / "lock");
    ::umask(Kept);
    ASSERT_TRUE(File);
    struct stat Status
    {
    };
    ASSERT_EQ(::stat((Folder / "lock").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0664u);
}

// A test of the lock tells whether another open file holds it, without
// taking it, also through a file that may only be read (another user's):
// its holder keeps it, and once the holder ends, the file tests free.
TEST(LockFile, ATestTellsAHeldLockFromAFreeOneAndTakesNone)
{
    FTempFolder Folder;
    const auto Path = Folder / "lock";
    Folder.WriteText("lock", "text of another user");
    std::filesystem::permissions(Path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    std::optional<FLockFile> Holder = FLockFile::Open(Path).value();
    ASSERT_EQ(Holder->TryLock(), ELockAnswer::Taken);
    // As another user, who may only read the file.
    const auto TestsAs = [&](ELockAnswer Expected)
    {
        return Fixture::RunWithoutPrivileges(
            [&]
            {
                const auto File = FLockFile::Open(Path);
                return File && File->ReadText(64) == "text of another user" && File->TestLock() == Expected;
            });
    };
    EXPECT_EQ(TestsAs(ELockAnswer::Held), true);
    EXPECT_EQ(FLockFile::Open(Path)->TestLock(), ELockAnswer::Held);
    EXPECT_FALSE(Locked(Path));
    Holder.reset();
    EXPECT_EQ(TestsAs(ELockAnswer::Taken), true);
    EXPECT_TRUE(Locked(Path));
}

// A file that may not even be read opens all the same, to hold on to it:
// its time and its owner tell, its text and lock do not.
TEST(LockFile, OneThatMayNotBeReadIsHeldOnTo)
{
    FTempFolder Folder;
    const auto Path = Folder.WriteText("lock", "text of another user");
    std::filesystem::permissions(Path, std::filesystem::perms::none);
    const struct passwd* Maker = ::getpwuid(::geteuid());
    ASSERT_TRUE(Maker);
    const std::string MakerName = Maker->pw_name;
    const auto Result = Fixture::RunWithoutPrivileges(
        [&]
        {
            const auto File = FLockFile::Open(Path);
            return File && File->ReadText(64).empty() && File->TestLock() == ELockAnswer::Unsupported &&
                   File->LastWritten() && File->OwnerName() == MakerName;
        });
    EXPECT_EQ(Result, true);
}

TEST(LockFile, KeepsItsTextAndTheMomentItWasWritten)
{
    FTempFolder Folder;
    auto File = FLockFile::Create(Folder / "lock");
    ASSERT_TRUE(File);
    ASSERT_TRUE(File->WriteText("process\n"));
    ASSERT_TRUE(FLockFile::Open(Folder / "lock")->WriteText("locked\n"));
    EXPECT_EQ(FLockFile::Open(Folder / "lock")->ReadText(512), "process\nlocked\n");
    EXPECT_EQ(File->ReadText(3), "pro");
    const auto Then = std::chrono::system_clock::now() - std::chrono::hours(1);
    ASSERT_TRUE(File->SetLastWritten(Then));
    const auto Written = FLockFile::Open(Folder / "lock")->LastWritten();
    ASSERT_TRUE(Written);
    EXPECT_LT(std::chrono::abs(*Written - Then), std::chrono::seconds(1));
}
