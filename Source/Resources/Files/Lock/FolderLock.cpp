#include "Resources/Files/Lock/FolderLock.h"

#include "Resources/Files/Lock/LockJudge.h"
#include "Resources/Files/Lock/LockName.h"
#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

#include <algorithm>
#include <cstdio>
#include <expected>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
constexpr std::string_view Gone = ".gone";

constexpr std::chrono::milliseconds FirstPause{1};
constexpr std::chrono::milliseconds LongestPause{20};
// Holders that others judge ended, remove, or take and give up between two
// looks are a few at most.
constexpr int TriesPerLook = 4;

// Calls Done until it says true, waiting a little longer each time; false
// when Patience ran out first. The waits are short enough that a lock that
// a save of a few milliseconds holds is seen free soon after.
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

// What has the name Path, for the player: nothing where the name is free or
// a plain file has it.
std::optional<std::string_view> NoFileKind(const std::filesystem::path& Path)
{
    using enum std::filesystem::file_type;
    std::error_code Error;
    switch (std::filesystem::symlink_status(Path, Error).type())
    {
    case none:
    case not_found:
    case regular:
        return std::nullopt;
    case directory:
        return "a folder";
    case symlink:
        return "a link";
    case fifo:
        return "a named pipe";
    case socket:
        return "a socket";
    case block:
    case character:
        return "a device";
    default:
        return "not a plain file";
    }
}

// Tells the player what stops every save of the folder, as nothing that a
// game does takes it away.
void ReportNotALockFile(const std::filesystem::path& Path, std::string_view Kind)
{
    std::fprintf(stderr, "Cannot save in %s: %s is %.*s, not a lock file. Remove it.\n",
                 FolderOf(Path).string().c_str(), Path.string().c_str(), int(Kind.size()), Kind.data());
}

// Tells the player of a lock file that an ended game left and this one may
// not remove (another user's, in a folder where only a file's owner may
// remove it): every save fails until it goes.
void ReportUnremovable(const std::filesystem::path& Path, const FLockFile& File)
{
    const std::string Owner = File.OwnerName();
    const std::string Whose = Owner.empty() ? "another user" : Owner;
    std::fprintf(stderr,
                 "Cannot save in %s: %s was left by an ended game of %s, and this user may not remove it there. "
                 "Ask %s (or the folder's owner) to remove it.\n",
                 FolderOf(Path).string().c_str(), Path.string().c_str(), Whose.c_str(), Whose.c_str());
}

// One writer taking the lock of a folder, past ended holders.
class FLockTaking
{
public:
    FLockTaking(const std::filesystem::path& InFolder, const FWriteFaults& InFaults)
        : Folder(InFolder), Faults(InFaults), Lock(InFolder, FolderLockBase, InFaults)
    {
    }

    // One look at the folder's lock: its file, held.
    std::expected<FLockFile, ENotHeld> Look() { return TakeName(Lock); }

    const std::string& Owner() const { return Lock.Owner(); }

private:
    // Tries for the name while it keeps coming free.
    std::expected<FLockFile, ENotHeld> TakeName(FNameTaker& Taker)
    {
        for (int Try = 0; Try < TriesPerLook; ++Try)
        {
            auto Found = Taker.PutName();
            if (!Found)
            {
                return std::unexpected(Found.error());
            }
            if (Found->Holder == ELockHolder::Own)
            {
                return Taker.Hold(std::move(*Found->File));
            }
            if (Found->Holder == ELockHolder::AtWork)
            {
                return std::unexpected(ENotHeld::Busy);
            }
            if (Found->Holder == ELockHolder::NotALockFile)
            {
                ReportNotALockFile(Taker.Path(), NoFileKind(Taker.Path()).value_or("not a plain file"));
                return std::unexpected(ENotHeld::Refused);
            }
            if (Found->Holder == ELockHolder::Ended)
            {
                if (const auto Removed = RemoveEndedHolder(Taker, std::move(*Found)); !Removed)
                {
                    return std::unexpected(Removed.error());
                }
            }
            // The name has come free, or nothing had it: the next try may
            // take it.
        }
        return std::unexpected(ENotHeld::Busy);
    }

    // The folder's lock goes under the break lock; an ended breaker's at
    // once.
    std::expected<void, ENotHeld> RemoveEndedHolder(const FNameTaker& Taker, FFoundLock Ended)
    {
        return &Taker == &Lock ? BreakLock(std::move(Ended)) : RemoveEnded(Taker, std::move(Ended));
    }

    // Removes an ended holder's lock file from the folder's lock name under
    // the break lock: two writers that judged it ended at once would
    // otherwise race, and the later one's removal could take the name from
    // a writer that took it in between.
    std::expected<void, ENotHeld> BreakLock(FFoundLock Ended)
    {
        FNameTaker Breaker(Folder, LockBreakBase, Faults);
        auto Held = TakeName(Breaker);
        if (!Held)
        {
            return std::unexpected(Held.error());
        }
        auto Removed = RemoveEnded(Lock, std::move(Ended));
        GiveUpName(Breaker.Path(), std::move(*Held), Breaker.Owner(), Breaker.Private(), Faults);
        return Removed;
    }

    // Takes an ended holder's file from the taker's name. One of another
    // user's that this game may not remove stops every save until it goes.
    std::expected<void, ENotHeld> RemoveEnded(const FNameTaker& Taker, FFoundLock Ended)
    {
        std::optional<ENotHeld> Stays;
        RemoveLockName(Taker.Path(), std::move(*Ended.File), Ended.Taker, Taker.Private(), Faults,
                       [&](const FLockFile& Staying)
                       {
                           const bool bOtherUsers = Staying.IsOtherUsers();
                           if (bOtherUsers)
                           {
                               ReportUnremovable(Taker.Path(), Staying);
                           }
                           Stays = bOtherUsers ? ENotHeld::Refused : ENotHeld::Busy;
                       });
        if (Stays)
        {
            return std::unexpected(*Stays);
        }
        return {};
    }

    std::filesystem::path Folder;
    FWriteFaults Faults;
    FNameTaker Lock;
};
} // namespace

FFolderLock::FFolderLock(std::filesystem::path InFolder, std::string InOwner, FLockFile InFile, FWriteFaults InFaults)
    : LockFolder(std::move(InFolder)), Owner(std::move(InOwner)), File(std::move(InFile)), Faults(std::move(InFaults))
{
}

std::unique_ptr<FFolderLock> FFolderLock::Take(const std::filesystem::path& Folder, const FWriteFaults& Faults,
                                               std::chrono::milliseconds Patience)
{
    // The break lock is needed only once a holder has ended: the player
    // hears of what stands in its way before that.
    if (const auto Kind = NoFileKind(Folder / LockBreakBase))
    {
        ReportNotALockFile(Folder / LockBreakBase, *Kind);
        return nullptr;
    }
    FLockTaking Taking(Folder, Faults);
    std::expected<FLockFile, ENotHeld> Held = std::unexpected(ENotHeld::Busy);
    WaitUntil(Patience,
              [&]
              {
                  Held = Taking.Look();
                  return Held || Held.error() == ENotHeld::Refused;
              });
    if (!Held)
    {
        return nullptr;
    }
    return std::unique_ptr<FFolderLock>(new FFolderLock(Folder, Taking.Owner(), std::move(*Held), Faults));
}

FFolderLock::~FFolderLock()
{
    GiveUpName(LockFolder / FolderLockBase, std::move(File), Owner, PathOf(LockGoneBase), Faults);
}

std::filesystem::path FFolderLock::PathOf(std::string_view Base) const
{
    return LockFolder / TemporaryNameOf(Base, Owner);
}

bool FFolderLock::IsHeld() const
{
    return TakerAt(LockFolder / FolderLockBase) == Owner;
}

bool FFolderLock::Discard(const std::filesystem::path& Entry) const
{
    std::error_code Error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(Entry, Error)))
    {
        return RemoveEntry(Entry, Faults);
    }
    const std::string Name = Entry.filename().string();
    const auto Parsed = ParseTemporaryName(Name);
    const std::string Base = Parsed ? std::string(Parsed->Base) : "." + Name;
    const std::filesystem::path Away = PathOf(Base.ends_with(Gone) ? Base : Base + std::string(Gone));
    if (Entry != Away)
    {
        if (!RenameToNewName(Entry, Away, Faults))
        {
            return false;
        }
        SyncFolder(LockFolder, Faults);
    }
    return RemoveEntry(Away, Faults);
}

void FFolderLock::DiscardLeftovers(const std::function<bool(std::string_view Base)>& Accepts) const
{
    for (const FTemporaryEntry& Entry : ListTemporaryEntries(LockFolder))
    {
        const bool bOfTheLock =
            Entry.Base == FolderLockBase || Entry.Base == LockBreakBase || Entry.Base == LockGoneBase;
        if (bOfTheLock || Accepts(Entry.Base))
        {
            Discard(LockFolder / Entry.Name);
        }
    }
    // A break lock that a writer killed while it held it left.
    const std::filesystem::path Break = LockFolder / LockBreakBase;
    const auto FolderNow = EntryExists(Break) ? File.LastWritten() : std::nullopt;
    FFoundLock Found = FolderNow ? JudgeLockFile(Break, *FolderNow, Faults) : FFoundLock{};
    if (Found.Holder == ELockHolder::Ended)
    {
        RemoveLockName(Break, std::move(*Found.File), Found.Taker, PathOf(LockGoneBase), Faults);
    }
}

std::vector<FTemporaryEntry> ListTemporaryEntries(const std::filesystem::path& Folder)
{
    std::vector<FTemporaryEntry> Entries;
    std::error_code Error;
    for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        std::string Name = It->path().filename().string();
        if (const auto Parsed = ParseTemporaryName(Name))
        {
            std::string Base(Parsed->Base);
            Entries.push_back({std::move(Name), std::move(Base)});
        }
    }
    return Entries;
}
