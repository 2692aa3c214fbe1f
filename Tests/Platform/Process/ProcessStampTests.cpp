#include "Platform/Process/ProcessStamp.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// The stamp of a child process that has ended by the time it returns.
std::string StampOfAnEndedProcess()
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
    ::waitpid(Child, nullptr, 0);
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

TEST(ProcessStamp, TellsARunningProcessFromOneThatEnded)
{
    const std::string Own = CurrentProcessStamp();
    ASSERT_FALSE(Own.empty());
    EXPECT_EQ(StampedProcessState(Own), EStampedProcess::Running);
    const std::string Ended = StampOfAnEndedProcess();
    ASSERT_FALSE(Ended.empty());
    EXPECT_EQ(StampedProcessState(Ended), EStampedProcess::Ended);
    // The same number started at another moment is another process.
    EXPECT_EQ(StampedProcessState(WithWord(Own, 3, "1")), EStampedProcess::Ended);
}

// Another boot or namespace, or a stamp that is not one, tells nothing.
TEST(ProcessStamp, KnowsNothingOfProcessesElsewhere)
{
    const std::string Ended = StampOfAnEndedProcess();
    ASSERT_FALSE(Ended.empty());
    for (const std::string& Stamp :
         {WithWord(Ended, 0, "another-boot"), WithWord(Ended, 1, "pid:[1]"), WithWord(Ended, 2, "0"),
          WithWord(Ended, 2, "99999999999"), WithWord(Ended, 2, "12x"), Ended + " more", std::string(),
          std::string(" "), std::string("no stamp")})
    {
        EXPECT_EQ(StampedProcessState(Stamp), EStampedProcess::Unknown) << Stamp;
    }
}
