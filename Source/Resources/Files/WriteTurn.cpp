#include "Resources/Files/WriteTurn.h"

#include "Resources/Files/WriteSteps.h"

#include <algorithm>
#include <thread>

namespace
{
constexpr std::chrono::milliseconds FirstPause{1};
constexpr std::chrono::milliseconds LongestPause{20};
} // namespace

bool WaitUntil(std::chrono::milliseconds Patience, const std::function<bool()>& Done)
{
    const auto Deadline = std::chrono::steady_clock::now() + Patience;
    for (std::chrono::milliseconds Pause = FirstPause;; Pause = std::min(Pause * 2, LongestPause))
    {
        if (Done())
        {
            return true;
        }
        const auto Now = std::chrono::steady_clock::now();
        if (Now >= Deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(Pause, Deadline - Now));
    }
}

FWriteTurn::FWriteTurn(std::optional<FFileLock> InLock, FWriteFaults InFaults)
    : Lock(std::move(InLock)), Faults(std::move(InFaults))
{
}

std::optional<FWriteTurn> FWriteTurn::Wait(const std::filesystem::path& LockPath, std::chrono::milliseconds Patience,
                                           const FWriteFaults& Faults)
{
    if (!EntryExists(LockPath) && StepFails(Faults, EWriteStep::CreateFile, LockPath))
    {
        return std::nullopt;
    }
    // Waits while another holds the turn; a file that cannot be opened ends
    // the wait with no turn.
    std::optional<FWriteTurn> Turn;
    WaitUntil(Patience,
              [&]
              {
                  auto Lock = TakeFileLock(LockPath, FFileLock::EOpen::CreateOrOpen, Faults);
                  if (Lock || Lock.error() == ELockRefusal::Unsupported)
                  {
                      Turn = FWriteTurn(Lock ? std::optional(std::move(*Lock)) : std::nullopt, Faults);
                  }
                  return Lock || Lock.error() != ELockRefusal::Held;
              });
    return Turn;
}

FWriteTurn::~FWriteTurn()
{
    if (Lock && Lock->IsHeld() && !StepFails(Faults, EWriteStep::Remove, Lock->Path()))
    {
        Lock->RemoveFile();
    }
}

void RemoveAbandonedTurn(const std::filesystem::path& LockPath, const FWriteFaults& Faults)
{
    if (!EntryExists(LockPath))
    {
        return;
    }
    auto Lock = TakeFileLock(LockPath, FFileLock::EOpen::CreateOrOpen, Faults);
    if (!Lock && Lock.error() != ELockRefusal::Unsupported)
    {
        return;
    }
    if (Lock)
    {
        if (!StepFails(Faults, EWriteStep::Remove, LockPath))
        {
            Lock->RemoveFile();
        }
        return;
    }
    // Where locks are refused nobody holds a turn: the file is only what a
    // writer killed while it tried one left.
    RemoveEntry(LockPath, Faults);
}
