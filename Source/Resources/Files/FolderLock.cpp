#include "Resources/Files/FolderLock.h"

#include "Resources/Files/LockJudge.h"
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
// Where a writer puts a lock file that it removes, its own or an ended one.
constexpr std::string_view LockGoneBase = ".lock.gone";
// The lock under which an ended holder's lock file is removed.
constexpr std::string_view LockBreakBase = ".lock.break";

constexpr std::chrono::milliseconds FirstPause{1};
constexpr std::chrono::milliseconds LongestPause{20};
// Holders that others judge ended, remove, or take and give up between two
// looks are a few at most.
constexpr int TriesPerLook = 4;

// Makes the file Path, which must not exist yet, with Text: the file, or
// why not (with nothing left) when it could not be made whole. The failure
// point hears of both steps first, so that nothing comes between the file's
// making and its text.
std::expected<FLockFile, ELockFileError> WriteLockText(const std::filesystem::path& Path, std::string_view Text,
                                                       const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::CreateFile, Path) || StepFails(Faults, EWriteStep::WriteFile, Path))
    {
        return std::unexpected(ELockFileError::Refused);
    }
    auto File = FLockFile::Create(Path);
    if (File && !File->WriteText(Text))
    {
        std::error_code Ignored;
        std::filesystem::remove(Path, Ignored);
        return std::unexpected(ELockFileError::Refused);
    }
    return File;
}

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

// Why a look at a lock name did not end with the name held.
enum class ENotHeld : uint8_t
{
    // Another writer holds it: a wait may help.
    Busy,
    // No wait helps: the folder refuses the lock's files, or something that
    // nothing a game does takes away has the name.
    Refused,
};

// A writer on its way to one lock name: the folder's lock, or the break
// lock. Its draft, "<name>.tmp-<owner>", holds the lock file's text whole
// and gives it the name by a link, which only one writer can do; where the
// folder has no links, the lock file is made at the name itself, by an
// exclusive create. Either way the file at the name is this writer's when
// its text has this writer's taker line (LockJudge.h), and its lock is
// taken through the name: where each name of a file shows as a file of its
// own, a lock taken through the draft would be a lock of another file. The
// draft also tells the folder's clock, for the age of others' lock files.
class FNameTaker
{
public:
    FNameTaker(const std::filesystem::path& Folder, std::string_view Base, const FWriteFaults& InFaults)
        : LockFolder(Folder), Name(Folder / Base), Faults(InFaults)
    {
        DrawOwner();
    }
    FNameTaker(const FNameTaker&) = delete;
    FNameTaker& operator=(const FNameTaker&) = delete;
    ~FNameTaker() { DropDraft(); }

    const std::filesystem::path& Path() const { return Name; }
    const std::string& Owner() const { return TakerOwner; }
    // Where this writer puts a lock file that it removes.
    std::filesystem::path Private() const { return LockFolder / TemporaryNameOf(LockGoneBase, TakerOwner); }

    // Gives this writer's file the name where it is free: what then has the
    // name, this writer's own file included, judged.
    std::expected<FFoundLock, ENotHeld> PutName()
    {
        const auto FolderNow = DraftDate();
        if (!FolderNow)
        {
            return std::unexpected(ENotHeld::Refused);
        }
        switch (LinkToNewName(DraftPath, Name, Faults))
        {
        case ELinkAnswer::NoSource:
            // The holder that this writer waits for swept the draft with what
            // ended takers left. The next look writes a draft of a new owner:
            // the mount may still show the old name for a while.
            Draft.reset();
            DrawOwner();
            return FFoundLock{};
        case ELinkAnswer::Refused:
            return MakeAtTheName(*FolderNow);
        case ELinkAnswer::Linked:
        case ELinkAnswer::Taken:
            return JudgeLockFile(Name, *FolderNow, Faults, TakerOwner);
        }
        return std::unexpected(ENotHeld::Refused);
    }

    // Takes the lock of this writer's own file at the name, where the folder
    // takes locks, and lets the draft go. It notes that it holds the lock
    // only where a second open of the name, made once the draft is gone,
    // finds the lock held: on some file systems (gocryptfs) a lock taken
    // while the file had two names is not seen through the name once the
    // draft goes, and a lock noted there but found free would tell others
    // that its holder has ended. A holder without its lock noted stands on
    // its process and its age alone, as where the folder refuses locks.
    FLockFile Hold(FLockFile File)
    {
        const ELockAnswer Lock = StepFails(Faults, EWriteStep::Lock, Name) ? ELockAnswer::Unsupported : File.TryLock();
        DropDraft();
        // Held: another open file holds this file's lock already (where a
        // mount gives a name's node to the next file that has the name, a
        // game that held the former file there). Others then find the lock
        // held while this writer works, and it notes nothing.
        if (Lock == ELockAnswer::Taken && IsLockSeenThrough(Name) && !StepFails(Faults, EWriteStep::WriteFile, Name))
        {
            File.WriteText(HoldLine(File.Identity()));
        }
        return File;
    }

private:
    void DrawOwner()
    {
        TakerOwner = DrawOwnerName();
        DraftPath = LockFolder / TemporaryNameOf(Name.filename().string(), TakerOwner);
    }

    // The folder's clock: the date of this writer's draft, written first
    // where there is none. Nothing where the folder refuses it.
    std::optional<std::chrono::system_clock::time_point> DraftDate()
    {
        if (!Draft)
        {
            auto Written = WriteLockText(DraftPath, TakerText(TakerOwner), Faults);
            if (!Written)
            {
                return std::nullopt;
            }
            Draft = std::move(*Written);
        }
        return Draft->LastWritten();
    }

    // Where the folder gives no second names: the lock file made at the name
    // itself, or what has the name, judged.
    std::expected<FFoundLock, ENotHeld> MakeAtTheName(std::chrono::system_clock::time_point FolderNow)
    {
        auto Made = WriteLockText(Name, TakerText(TakerOwner), Faults);
        if (Made)
        {
            return FFoundLock{ELockHolder::Own, std::move(*Made), TakerOwner};
        }
        if (Made.error() != ELockFileError::Exists)
        {
            return std::unexpected(ENotHeld::Refused);
        }
        return JudgeLockFile(Name, FolderNow, Faults, TakerOwner);
    }

    static bool IsLockSeenThrough(const std::filesystem::path& Path)
    {
        const auto Second = FLockFile::Open(Path);
        return Second && Second->TestLock() == ELockAnswer::Held;
    }

    // The draft is only ever a second name of the lock file or a look at
    // the folder's clock.
    void DropDraft()
    {
        if (Draft)
        {
            Draft.reset();
            RemoveEntry(DraftPath, Faults);
        }
    }

    std::filesystem::path LockFolder;
    std::filesystem::path Name;
    FWriteFaults Faults;
    std::string TakerOwner;
    std::filesystem::path DraftPath;
    std::optional<FLockFile> Draft;
};

// Gives a held lock name up: the name goes before the lock. A name that
// stays (the folder refused its removal) says by its age that its holder
// has ended, as the lock's end says it where the folder takes locks.
void GiveUpName(const std::filesystem::path& Path, FLockFile File, std::string_view Owner,
                const std::filesystem::path& Private, const FWriteFaults& Faults)
{
    RemoveLockName(Path, std::move(File), Owner, Private, Faults,
                   [](const FLockFile& Staying)
                   {
                       if (const auto Written = Staying.LastWritten())
                       {
                           Staying.SetLastWritten(*Written - StaleLockAge - std::chrono::minutes(1));
                       }
                   });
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
