#include "Platform/Process/ProcessStamp.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The stamp of a child process that has ended by the time it returns; its
// parent has waited for it, unless asked to leave it unwaited for.
std::string StampOfAnEndedProcess(bool bWaitedFor = true)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0)
    {
        return {};
    }
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        const std::string Stamp = CurrentProcessStamp();
        [[maybe_unused]] const ssize_t Written = ::write(Pipe[1], Stamp.data(), Stamp.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Stamp;
    char Buffer[256];
    for (ssize_t Read = 0; (Read = ::read(Pipe[0], Buffer, sizeof(Buffer))) > 0;)
    {
        Stamp.append(Buffer, static_cast<size_t>(Read));
    }
    ::close(Pipe[0]);
    siginfo_t Ended{};
    ::waitid(P_PID, static_cast<id_t>(Child), &Ended, bWaitedFor ? WEXITED : WEXITED | WNOWAIT);
    return Stamp;
}

std::string WithWord(const std::string& Stamp, size_t Index, const std::string& Word)
{
    std::vector<std::string> Words;
    for (size_t Start = 0; Start <= Stamp.size();)
    {
        const size_t End = std::min(Stamp.find(' ', Start), Stamp.size());
        Words.push_back(Stamp.substr(Start, End - Start));
        Start = End + 1;
    }
    Words.at(Index) = Word;
    std::string Joined;
    for (const std::string& Each : Words)
    {
        Joined += (Joined.empty() ? "" : " ") + Each;
    }
    return Joined;
}
} // namespace

// The words of a stamp.
constexpr size_t BootWord = 0;
constexpr size_t NamespaceWord = 1;
constexpr size_t ClocksWord = 2;
constexpr size_t NumberWord = 3;
constexpr size_t StartWord = 4;

TEST(ProcessStamp, TellsARunningProcessFromOneThatEnded)
{
    const std::string Own = CurrentProcessStamp();
    ASSERT_FALSE(Own.empty());
    EXPECT_EQ(StampedProcessState(Own), EStampedProcess::Running);
    const std::string Ended = StampOfAnEndedProcess();
    ASSERT_FALSE(Ended.empty());
    EXPECT_EQ(StampedProcessState(Ended), EStampedProcess::Ended);
    // The same number started at another moment is another process.
    EXPECT_EQ(StampedProcessState(WithWord(Own, StartWord, "1")), EStampedProcess::Ended);
}

// A process that has ended keeps its number until its parent waits for it.
TEST(ProcessStamp, AProcessNotYetWaitedForHasEnded)
{
    const std::string Stamp = StampOfAnEndedProcess(false);
    ASSERT_FALSE(Stamp.empty());
    EXPECT_EQ(StampedProcessState(Stamp), EStampedProcess::Ended);
    ::waitpid(-1, nullptr, 0);
}

// Another boot or pid namespace, or a stamp that is not one, tells nothing.
TEST(ProcessStamp, KnowsNothingOfProcessesElsewhere)
{
    const std::string Ended = StampOfAnEndedProcess();
    ASSERT_FALSE(Ended.empty());
    for (const std::string& Stamp : {WithWord(Ended, BootWord, "another-boot"),
                                     WithWord(Ended, NamespaceWord, "pid:[1]"), WithWord(Ended, NumberWord, "0"),
                                     WithWord(Ended, NumberWord, "99999999999"), WithWord(Ended, NumberWord, "12x"),
                                     Ended + " more", std::string(), std::string(" "), std::string("no stamp")})
    {
        EXPECT_EQ(StampedProcessState(Stamp), EStampedProcess::Unknown) << Stamp;
    }
}

// A time namespace shifts the start that /proc shows by the reader's own
// clocks: a running process stamped through other clocks is not known to
// have ended by its start. One whose number is free has ended all the same.
TEST(ProcessStamp, AStartReadThroughOtherClocksTellsNothing)
{
    const std::string Own = CurrentProcessStamp();
    const std::string OtherClocks = WithWord(Own, ClocksWord, "time:[1]");
    EXPECT_EQ(StampedProcessState(OtherClocks), EStampedProcess::Unknown);
    EXPECT_EQ(StampedProcessState(WithWord(OtherClocks, StartWord, "1")), EStampedProcess::Unknown);
    EXPECT_EQ(StampedProcessState(WithWord(StampOfAnEndedProcess(), ClocksWord, "time:[1]")), EStampedProcess::Ended);
}
