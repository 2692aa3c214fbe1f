/*
 * Forks a child that first applies a restriction through Prepare and then runs Write. The parent
 * turns the child's exit code back into the write's result: 0 means false, 1 means true, and 3
 * means Prepare failed. A wait error, an abnormal end or any code above 1 gives nullopt.
 */
#include "Support/FailingWrites.h"

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Fixture
{
namespace
{
// The user and group "nobody" on Debian.
constexpr uid_t UnprivilegedId = 65534;

std::optional<bool> RunInChild(const std::function<bool()>& Prepare, const std::function<bool()>& Write)
{
    // Flushing every stdio stream before the fork keeps buffered output from being written twice,
    // once by each process.
    std::fflush(nullptr);
    const pid_t Child = ::fork();
    if (Child < 0)
    {
        return std::nullopt;
    }
    if (Child == 0)
    {
        // _exit skips the atexit handlers and the stdio flushing the child inherited from the
        // parent.
        if (!Prepare())
        {
            ::_exit(3);
        }
        ::_exit(Write() ? 1 : 0);
    }
    int Status = 0;
    if (::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) > 1)
    {
        return std::nullopt;
    }
    return WEXITSTATUS(Status) == 1;
}
} // namespace

std::optional<bool> RunWithFileSizeLimit(uint64_t Limit, const std::function<bool()>& Write)
{
    return RunInChild(
        [Limit]
        {
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing
            // the child, which would otherwise give nullopt.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit Small{};
            Small.rlim_cur = Limit;
            Small.rlim_max = Limit;
            return ::setrlimit(RLIMIT_FSIZE, &Small) == 0;
        },
        Write);
}

std::optional<bool> RunWithoutPrivileges(const std::function<bool()>& Write)
{
    return RunInChild(
        []
        {
            // A child that is not root already lacks the rights. The group is changed before the
            // user, because after setuid the process may no longer change its group.
            if (::geteuid() != 0)
            {
                return true;
            }
            return ::setgid(UnprivilegedId) == 0 && ::setuid(UnprivilegedId) == 0;
        },
        Write);
}
} // namespace Fixture
