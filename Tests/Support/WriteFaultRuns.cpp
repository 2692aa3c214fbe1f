#include "Support/WriteFaultRuns.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace Fixture
{
std::vector<FWriteStepCall> RecordWriteSteps(const FFaultyWrite& Write, const FWriteFaults& Base)
{
    std::vector<FWriteStepCall> Steps;
    const FWriteFaults Recorder = [&](EWriteStep Step, const std::filesystem::path& Path)
    {
        Steps.push_back({Step, Path});
        return StepFails(Base, Step, Path);
    };
    Write(Recorder);
    return Steps;
}

bool RunFailingAtStep(size_t Index, const FFaultyWrite& Write, const FWriteFaults& Base)
{
    size_t Count = 0;
    const FWriteFaults Faults = [&](EWriteStep Step, const std::filesystem::path& Path)
    { return Count++ == Index || StepFails(Base, Step, Path); };
    return Write(Faults);
}

bool RunKilledAtStep(size_t Index, const FFaultyWrite& Write, const FWriteFaults& Base)
{
    std::fflush(nullptr);
    const pid_t Child = ::fork();
    if (Child < 0)
    {
        return false;
    }
    if (Child == 0)
    {
        size_t Count = 0;
        const FWriteFaults Faults = [&](EWriteStep Step, const std::filesystem::path& Path)
        {
            if (Count++ == Index)
            {
                ::raise(SIGKILL);
            }
            return StepFails(Base, Step, Path);
        };
        Write(Faults);
        ::_exit(0);
    }
    int Status = 0;
    return ::waitpid(Child, &Status, 0) == Child && WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL;
}

bool IsForwardStep(EWriteStep Step)
{
    return Step != EWriteStep::Remove;
}

uint64_t EndedProcessId()
{
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::_exit(0);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return static_cast<uint64_t>(Child);
}
} // namespace Fixture
