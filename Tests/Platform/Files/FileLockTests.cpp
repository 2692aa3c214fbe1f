#include "Platform/Files/FileLock.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Fixture::FTempFolder;

namespace
{
// Whether a child process could take the lock at Path.
bool AnotherProcessTakes(const std::filesystem::path& Path, ELockKind Kind)
{
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::_exit(FFileLock::TryTake(Path, FFileLock::EOpen::CreateOrOpen, Kind) ? 0 : 1);
    }
    int Status = 0;
    return ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

bool AnotherThreadTakes(const std::filesystem::path& Path, ELockKind Kind)
{
    bool bTaken = false;
    std::jthread([&] { bTaken = FFileLock::TryTake(Path, FFileLock::EOpen::CreateOrOpen, Kind).has_value(); }).join();
    return bTaken;
}

std::string KindName(const testing::TestParamInfo<ELockKind>& Info)
{
    return Info.param == ELockKind::OpenFile ? "OpenFile" : "Process";
}

// Both kinds of lock mean the same: the process lock stands for what a
// network client makes of every lock.
class FileLock : public testing::TestWithParam<ELockKind>
{
protected:
    std::expected<FFileLock, ELockRefusal> Take(const std::filesystem::path& Path,
                                                FFileLock::EOpen Open = FFileLock::EOpen::CreateOrOpen) const
    {
        return FFileLock::TryTake(Path, Open, GetParam());
    }
};
} // namespace

// Held, the lock refuses every other taker, in this process (on any thread)
// or another; the holder's end frees it, however it ends.
TEST_P(FileLock, OneHolderAtATimeUntilItEnds)
{
    FTempFolder Folder;
    const auto Path = Folder / ".lock.tmp-1-2";
    std::optional<FFileLock> Held;
    auto First = Take(Path, FFileLock::EOpen::CreateNew);
    ASSERT_TRUE(First);
    Held.emplace(std::move(*First));
    EXPECT_EQ(Take(Path).error(), ELockRefusal::Held);
    EXPECT_FALSE(AnotherThreadTakes(Path, GetParam()));
    EXPECT_FALSE(AnotherProcessTakes(Path, GetParam()));
    Held.reset();
    EXPECT_TRUE(AnotherProcessTakes(Path, GetParam()));
    EXPECT_TRUE(AnotherThreadTakes(Path, GetParam()));

    int Ready[2];
    ASSERT_EQ(::pipe(Ready), 0);
    const pid_t Holder = ::fork();
    if (Holder == 0)
    {
        const auto Lock = Take(Path);
        [[maybe_unused]] const ssize_t Written = ::write(Ready[1], Lock ? "y" : "n", 1);
        ::pause();
        ::_exit(0);
    }
    char Answer = 0;
    ASSERT_EQ(::read(Ready[0], &Answer, 1), 1);
    EXPECT_EQ(Answer, 'y');
    EXPECT_FALSE(Take(Path));
    ::kill(Holder, SIGKILL);
    ::waitpid(Holder, nullptr, 0);
    EXPECT_TRUE(Take(Path));
    ::close(Ready[0]);
    ::close(Ready[1]);
}

// Where the system's lock belongs to the process, closing any handle of the
// file drops it: neither a refused taker nor anything else this process
// opens and closes may do so.
TEST_P(FileLock, StaysHeldWhateverElseThisProcessOpensAndCloses)
{
    FTempFolder Folder;
    const auto Path = Folder / "lock";
    auto Held = Take(Path, FFileLock::EOpen::CreateNew);
    ASSERT_TRUE(Held);
    for (int Try = 0; Try < 3; ++Try)
    {
        EXPECT_FALSE(Take(Path));
        EXPECT_FALSE(AnotherThreadTakes(Path, GetParam()));
    }
    const int Reader = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Reader, 0);
    ::close(Reader);
    EXPECT_FALSE(AnotherProcessTakes(Path, GetParam()));
    EXPECT_TRUE(Held->IsHeld());
}

TEST_P(FileLock, ANewLockRefusesAnyNameInUseAndNeverFollowsALink)
{
    FTempFolder Folder;
    Folder.WriteText("taken", "");
    EXPECT_EQ(Take(Folder / "taken", FFileLock::EOpen::CreateNew).error(), ELockRefusal::NoFile);
    std::filesystem::create_symlink(Folder / "elsewhere", Folder / "link");
    EXPECT_EQ(Take(Folder / "link", FFileLock::EOpen::CreateNew).error(), ELockRefusal::NoFile);
    EXPECT_EQ(Take(Folder / "link").error(), ELockRefusal::NoFile);
    EXPECT_FALSE(std::filesystem::exists(Folder / "elsewhere"));
    EXPECT_EQ(Take(Folder / "missing" / "lock").error(), ELockRefusal::NoFile);
}

// The holder removes the file while it still holds the lock; the lock of a
// name that has gone protects nothing, so the next taker makes a new one.
TEST_P(FileLock, TheHolderRemovesTheFileItLocks)
{
    FTempFolder Folder;
    const auto Path = Folder / "lock";
    auto Held = Take(Path, FFileLock::EOpen::CreateNew);
    ASSERT_TRUE(Held);
    EXPECT_TRUE(Held->RemoveFile());
    EXPECT_FALSE(std::filesystem::exists(Path));
    EXPECT_FALSE(Held->RemoveFile());
    EXPECT_TRUE(Take(Path, FFileLock::EOpen::CreateNew));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileLock, testing::Values(ELockKind::OpenFile, ELockKind::Process), KindName);
