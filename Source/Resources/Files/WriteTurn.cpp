/*
 * Hands out a writer's turn at a path, retrying with growing pauses until the turn is taken, found
 * unusable, or the patience runs out. Wait drives WaitUntil, which calls TryTurn on each look.
 * TryTurn tries to give the owner's lock file the turn's name. When another file already has that
 * name, TryTurn checks its holder and decides between waiting, going on without a turn, or
 * clearing a gone holder and trying again. The resulting FWriteTurn keeps the lock file pointer
 * only when it really holds the turn, and End removes the name once, from the destructor or a move
 * assignment.
 */
#include "Resources/Files/WriteTurn.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace
{
constexpr std::chrono::milliseconds FirstPause{1};
constexpr std::chrono::milliseconds LongestPause{20};
// Turns that others take and end between two looks are a few at most.
constexpr int TriesPerLook = 4;

// Taken means this writer's lock file now has the turn's name. Wait means another writer holds the
// turn, or TriesPerLook tries passed without settling it.
enum class ETry : uint8_t
{
    Taken,
    // Without a turn: none can be had here.
    GoOn,
    Wait,
};

ETry TryTurn(const std::filesystem::path& TurnPath, const FHeldFile& LockFile, const FWriteFaults& Faults)
{
    // A pass either settles the outcome or loops when the check finds no holder, or a gone holder
    // whose file could be removed. After TriesPerLook such passes the look counts as a wait.
    for (int Try = 0; Try < TriesPerLook; ++Try)
    {
        switch (LockFile.GiveSecondName(TurnPath, Faults))
        {
        case ESecondName::Given:
            return ETry::Taken;
        case ESecondName::Refused:
            return ETry::GoOn;
        case ESecondName::Taken:
            break;
        }
        const FHeldFile::FCheck Check = FHeldFile::Check(TurnPath, EUnlocked::WhenOutlived, Faults);
        switch (Check.Holder)
        {
        case FHeldFile::EHolder::AtWork:
            return ETry::Wait;
        case FHeldFile::EHolder::Closed:
            return ETry::GoOn;
        case FHeldFile::EHolder::Gone:
            // Another writer may have removed it first, and taken the turn:
            // the next look tells. One that stays where its holder is gone
            // would stop every writer: better none.
            if (!Check.File->Remove(Faults) && Check.File->IsNamed())
            {
                return ETry::GoOn;
            }
            break;
        case FHeldFile::EHolder::None:
            break;
        }
    }
    return ETry::Wait;
}
} // namespace

bool WaitUntil(std::chrono::milliseconds Patience, const std::function<bool()>& Done)
{
    const auto Deadline = std::chrono::steady_clock::now() + Patience;
    // Pauses run 1, 2, 4, 8 and 16 ms, then stay at 20 ms; the last sleep is cut to what is left
    // before the deadline.
    for (std::chrono::milliseconds Pause = FirstPause;; Pause = std::min(Pause * 2, LongestPause))
    {
        // Done is called before the deadline is checked, so even a zero Patience gets one try.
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

FWriteTurn::FWriteTurn(std::filesystem::path InPath, const FHeldFile* InLockFile, FWriteFaults InFaults)
    : Path(std::move(InPath)), LockFile(InLockFile), Faults(std::move(InFaults))
{
}

std::optional<FWriteTurn> FWriteTurn::Wait(const std::filesystem::path& TurnPath, const FWriteOwner& Owner,
                                           std::chrono::milliseconds Patience, const FWriteFaults& Faults)
{
    const FHeldFile* LockFile = Owner.LockFile();
    if (!LockFile)
    {
        return std::nullopt;
    }
    std::optional<FWriteTurn> Turn;
    // The result of WaitUntil is not needed: Turn stays empty exactly when no look settled the
    // outcome.
    WaitUntil(Patience,
              [&]
              {
                  const ETry Try = TryTurn(TurnPath, *LockFile, Faults);
                  if (Try != ETry::Wait)
                  {
                      // GoOn yields a turn with no lock file, and its End does nothing.
                      Turn = FWriteTurn(TurnPath, Try == ETry::Taken ? LockFile : nullptr, Faults);
                  }
                  return Try != ETry::Wait;
              });
    return Turn;
}

FWriteTurn::FWriteTurn(FWriteTurn&& Other) noexcept
    : Path(std::move(Other.Path)), LockFile(std::exchange(Other.LockFile, nullptr)), Faults(std::move(Other.Faults))
{
}

FWriteTurn& FWriteTurn::operator=(FWriteTurn&& Other) noexcept
{
    if (this != &Other)
    {
        // The turn this object already held is ended before it takes over the other's.
        End();
        Path = std::move(Other.Path);
        LockFile = std::exchange(Other.LockFile, nullptr);
        Faults = std::move(Other.Faults);
    }
    return *this;
}

FWriteTurn::~FWriteTurn()
{
    End();
}

void FWriteTurn::End()
{
    // A turn that stays says by its file that its holder is gone.
    const FHeldFile* Held = std::exchange(LockFile, nullptr);
    // LockFile is cleared before this point, so later calls to End do nothing. When the name
    // cannot be removed, the lock file is abandoned instead.
    if (Held && !Held->RemoveSecondName(Path, Faults))
    {
        Held->Abandon();
    }
}

void RemoveAbandonedTurn(const std::filesystem::path& TurnPath, const FWriteFaults& Faults)
{
    // Whatever file the check returns is removed and the result ignored; nothing happens when the
    // check finds no file.
    const FHeldFile::FCheck Check = FHeldFile::Check(TurnPath, EUnlocked::WhenOutlived, Faults);
    if (Check.File)
    {
        Check.File->Remove(Faults);
    }
}
