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

// Why a look at a lock name did not end with the name held.
enum class ENotHeld : uint8_t
{
    // Another writer holds it: a wait may help.
    Busy,
    // No wait helps: the folder refuses the lock's files, or something that
    // no writer makes has the name.
    Refused,
};

// Takes an ended holder's lock file from the name.
using FRemoveEnded = std::function<std::expected<void, ENotHeld>(FLockFile Ended)>;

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
    FNameTaker(const std::filesystem::path& Folder, std::string_view Base, std::string_view InOwner,
               const FWriteFaults& InFaults, FRemoveEnded InRemoveEnded)
        : Name(Folder / Base), DraftPath(Folder / TemporaryNameOf(Base, InOwner)), Owner(InOwner), Faults(InFaults),
          RemoveEnded(std::move(InRemoveEnded))
    {
    }
    FNameTaker(const FNameTaker&) = delete;
    FNameTaker& operator=(const FNameTaker&) = delete;

    // The draft is only ever a second name of the lock file or a look at
    // the folder's clock.
    ~FNameTaker()
    {
        if (Draft)
        {
            Draft.reset();
            RemoveEntry(DraftPath, Faults);
        }
    }

    // Tries for the name while it keeps coming free: the lock file, held.
    std::expected<FLockFile, ENotHeld> Look()
    {
        for (int Count = 0; Count < TriesPerLook; ++Count)
        {
            auto Found = PutName();
            if (!Found)
            {
                return std::unexpected(Found.error());
            }
            switch (Found->Holder)
            {
            case ELockHolder::Own:
                return Hold(std::move(*Found->File));
            case ELockHolder::None:
                continue;
            case ELockHolder::AtWork:
                return std::unexpected(ENotHeld::Busy);
            case ELockHolder::NotALockFile:
                ReportNotALockFile(Name, NoFileKind(Name).value_or("not a plain file"));
                return std::unexpected(ENotHeld::Refused);
            case ELockHolder::Ended:
                break;
            }
            if (const auto Removed = RemoveEnded(std::move(*Found->File)); !Removed)
            {
                return std::unexpected(Removed.error());
            }
        }
        return std::unexpected(ENotHeld::Busy);
    }

private:
    // Gives this writer's file the name where it is free: what then has the
    // name, this writer's own file included, judged.
    std::expected<FFoundLock, ENotHeld> PutName()
    {
        const auto FolderNow = Draft || WriteDraft() ? Draft->LastWritten() : std::nullopt;
        if (!FolderNow)
        {
            return std::unexpected(ENotHeld::Refused);
        }
        switch (LinkToNewName(DraftPath, Name, Faults))
        {
        case ELinkAnswer::NoSource:
            // The holder that this writer waited for took its draft for a
            // leftover.
            Draft.reset();
            return FFoundLock{};
        case ELinkAnswer::Refused:
        {
            auto Made = WriteLockText(Name, TakerText(Owner), Faults);
            if (Made)
            {
                return FFoundLock{ELockHolder::Own, std::move(*Made)};
            }
            if (Made.error() != ELockFileError::Exists)
            {
                return std::unexpected(ENotHeld::Refused);
            }
            break;
        }
        case ELinkAnswer::Linked:
        case ELinkAnswer::Taken:
            break;
        }
        return JudgeLockFile(Name, *FolderNow, Faults, Owner);
    }

    bool WriteDraft()
    {
        auto Written = WriteLockText(DraftPath, TakerText(Owner), Faults);
        if (Written)
        {
            Draft = std::move(*Written);
        }
        return Written.has_value();
    }

    // Takes the lock of this writer's file at the name, where the folder
    // takes locks, and notes that it holds it. A holder without its lock
    // noted stands on its process and its age alone, as where the folder
    // refuses locks.
    FLockFile Hold(FLockFile File) const
    {
        if (!StepFails(Faults, EWriteStep::Lock, Name) && File.TryLock() == ELockAnswer::Taken &&
            !StepFails(Faults, EWriteStep::WriteFile, Name))
        {
            File.WriteText(HoldLine(File.Identity()));
        }
        return File;
    }

    std::filesystem::path Name;
    std::filesystem::path DraftPath;
    std::string Owner;
    FWriteFaults Faults;
    FRemoveEnded RemoveEnded;
    std::optional<FLockFile> Draft;
};

// Gives a held lock name up: the name goes before the lock. A name that
// stays (the folder refused its removal) says by its age that its holder
// has ended, as the lock's end says it where the folder takes locks.
void GiveUpName(const std::filesystem::path& Path, FLockFile File, const std::filesystem::path& Private,
                const FWriteFaults& Faults)
{
    RemoveLockName(Path, std::move(File), Private, Faults,
                   [](const FLockFile& Staying)
                   {
                       if (const auto Written = Staying.LastWritten())
                       {
                           Staying.SetLastWritten(*Written - StaleLockAge - std::chrono::minutes(1));
                       }
                   });
}

// Removes an ended holder's lock file from the folder's lock name under the
// break lock: two writers that judged it ended at once would otherwise
// race, and the later one's removal could take the name from a writer that
// took it in between. An ended holder of the break lock goes at once.
std::expected<void, ENotHeld> BreakLock(const std::filesystem::path& Folder, std::string_view Owner,
                                        const FWriteFaults& Faults, FLockFile Ended)
{
    const std::filesystem::path Break = Folder / LockBreakBase;
    const std::filesystem::path Private = Folder / TemporaryNameOf(LockGoneBase, Owner);
    FNameTaker Breaker(Folder, LockBreakBase, Owner, Faults,
                       [&](FLockFile EndedBreaker) -> std::expected<void, ENotHeld>
                       {
                           if (RemoveLockName(Break, std::move(EndedBreaker), Private, Faults))
                           {
                               return {};
                           }
                           return std::unexpected(ENotHeld::Busy);
                       });
    auto Held = Breaker.Look();
    if (!Held)
    {
        return std::unexpected(Held.error());
    }
    RemoveLockName(Folder / FolderLockBase, std::move(Ended), Private, Faults);
    GiveUpName(Break, std::move(*Held), Private, Faults);
    return {};
}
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
    std::string Owner = DrawOwnerName();
    FNameTaker Taker(Folder, FolderLockBase, Owner, Faults,
                     [&](FLockFile Ended) { return BreakLock(Folder, Owner, Faults, std::move(Ended)); });
    std::expected<FLockFile, ENotHeld> Held = std::unexpected(ENotHeld::Busy);
    WaitUntil(Patience,
              [&]
              {
                  Held = Taker.Look();
                  return Held || Held.error() == ENotHeld::Refused;
              });
    if (!Held)
    {
        return nullptr;
    }
    std::unique_ptr<FFolderLock> Lock(new FFolderLock(Folder, std::move(Owner), std::move(*Held), Faults));
    return Lock;
}

FFolderLock::~FFolderLock()
{
    GiveUpName(LockFolder / FolderLockBase, std::move(File), PathOf(LockGoneBase), Faults);
}

std::filesystem::path FFolderLock::PathOf(std::string_view Base) const
{
    return LockFolder / TemporaryNameOf(Base, Owner);
}

bool FFolderLock::IsHeld() const
{
    return NamesFile(LockFolder / FolderLockBase, File.Identity());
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
        RemoveLockName(Break, std::move(*Found.File), PathOf(LockGoneBase), Faults);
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
