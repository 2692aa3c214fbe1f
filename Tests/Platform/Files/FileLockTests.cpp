#include "Platform/Files/FileLock.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using Fixture::FTempFolder;

namespace
{
// Whether a child process could take the lock at Path.
bool AnotherProcessTakes(const std::filesystem::path& Path)
{
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::_exit(FFileLock::TryTake(Path, FFileLock::EOpen::CreateOrOpen) ? 0 : 1);
    }
    int Status = 0;
    return ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}
} // namespace

// Held, the lock refuses every other taker, in this process or another; the
// holder's end frees it, however it ends.
TEST(FileLock, OneHolderAtATimeUntilItEnds)
{
    FTempFolder Folder;
    const auto Path = Folder / ".lock.tmp-1-2";
    std::optional<FFileLock> Held = FFileLock::TryTake(Path, FFileLock::EOpen::CreateNew);
    ASSERT_TRUE(Held);
    EXPECT_FALSE(FFileLock::TryTake(Path, FFileLock::EOpen::CreateOrOpen));
    EXPECT_FALSE(AnotherProcessTakes(Path));
    Held.reset();
    EXPECT_TRUE(AnotherProcessTakes(Path));

    int Ready[2];
    ASSERT_EQ(::pipe(Ready), 0);
    const pid_t Holder = ::fork();
    if (Holder == 0)
    {
        const auto Lock = FFileLock::TryTake(Path, FFileLock::EOpen::CreateOrOpen);
        [[maybe_unused]] const ssize_t Written = ::write(Ready[1], Lock ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char Answer = 0;
    ASSERT_EQ(::read(Ready[0], &Answer, 1), 1);
    EXPECT_EQ(Answer, 'y');
    EXPECT_FALSE(FFileLock::TryTake(Path, FFileLock::EOpen::CreateOrOpen));
    ::kill(Holder, SIGKILL);
    ::waitpid(Holder, nullptr, 0);
    EXPECT_TRUE(FFileLock::TryTake(Path, FFileLock::EOpen::CreateOrOpen));
    ::close(Ready[0]);
    ::close(Ready[1]);
}

TEST(FileLock, ANewLockRefusesAnyNameInUseAndNeverFollowsALink)
{
    FTempFolder Folder;
    Folder.WriteText("taken", "");
    EXPECT_FALSE(FFileLock::TryTake(Folder / "taken", FFileLock::EOpen::CreateNew));
    std::filesystem::create_symlink(Folder / "elsewhere", Folder / "link");
    EXPECT_FALSE(FFileLock::TryTake(Folder / "link", FFileLock::EOpen::CreateNew));
    EXPECT_FALSE(FFileLock::TryTake(Folder / "link", FFileLock::EOpen::CreateOrOpen));
    EXPECT_FALSE(std::filesystem::exists(Folder / "elsewhere"));
    EXPECT_FALSE(FFileLock::TryTake(Folder / "missing" / "lock", FFileLock::EOpen::CreateOrOpen));
}

// The holder removes the file while it still holds the lock; the lock of a
// name that has gone protects nothing, so the next taker makes a new one.
TEST(FileLock, TheHolderRemovesTheFileItLocks)
{
    FTempFolder Folder;
    const auto Path = Folder / "lock";
    auto Held = FFileLock::TryTake(Path, FFileLock::EOpen::CreateNew);
    ASSERT_TRUE(Held);
    EXPECT_TRUE(Held->RemoveFile());
    EXPECT_FALSE(std::filesystem::exists(Path));
    EXPECT_FALSE(Held->RemoveFile());
    EXPECT_TRUE(FFileLock::TryTake(Path, FFileLock::EOpen::CreateNew));
}
