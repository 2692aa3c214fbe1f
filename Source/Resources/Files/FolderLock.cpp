#include "Resources/Files/FolderLock.h"

#include "Resources/Files/LockJudge.h"
#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

#include <algorithm>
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

// Makes the file Path, which must not exist yet, with this process's line:
// the file, or nothing (with nothing left) when it could not be made whole.
// The failure point hears of both steps first, so that nothing comes
// between the file's making and its text.
std::optional<FLockFile> WriteLockText(const std::filesystem::path& Path, const FWriteFaults& Faults,
                                       ELockFileError* Refusal = nullptr)
{
    if (StepFails(Faults, EWriteStep::CreateFile, Path) || StepFails(Faults, EWriteStep::WriteFile, Path))
    {
        return std::nullopt;
    }
    const std::string Text = ProcessLine();
    auto File = FLockFile::Create(Path);
    if (!File)
    {
        if (Refusal)
        {
            *Refusal = File.error();
        }
        return std::nullopt;
    }
    if (!File->WriteText(Text))
    {
        std::error_code Ignored;
        std::filesystem::remove(Path, Ignored);
        return std::nullopt;
    }
    return std::move(*File);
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

// A writer on its way to a lock name: the folder's lock, or the break of an
// ended one. Its draft, written first, takes the name by a link, or (where
// the folder has no links) the lock file is made at the name itself and the
// draft only tells the folder's clock. Both stay open until the lock is
// held: no other file takes their identity meanwhile.
struct FTaker
{
    std::filesystem::path Folder;
    std::string Owner;
    FWriteFaults Faults;
    // "<base>" and "<base>.tmp-<owner>".
    std::filesystem::path Lock;
    std::filesystem::path Draft;
    // Whether an ended holder goes only under the break lock.
    bool bBreaks = false;
    std::optional<FLockFile> DraftFile;
    std::optional<FLockFile> Made;

    FTaker(std::filesystem::path InFolder, std::string InOwner, FWriteFaults InFaults, std::string_view Base,
           bool bInBreaks)
        : Folder(std::move(InFolder)), Owner(std::move(InOwner)), Faults(std::move(InFaults)), Lock(Folder / Base),
          Draft(Folder / TemporaryNameOf(Base, Owner)), bBreaks(bInBreaks)
    {
    }

    // Where a lock file that this writer removes goes first.
    std::filesystem::path Private() const { return Folder / TemporaryNameOf(LockGoneBase, Owner); }
};

enum class ETry : uint8_t
{
    Named,
    // At once: the name may be free now.
    Again,
    // Another writer holds it.
    Wait,
    GiveUp,
};

std::optional<FLockFile> TakeName(FTaker& Taker, std::chrono::milliseconds Patience);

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

// Removes the name of an ended holder's lock file under the break lock: two
// writers that judged it ended at once would otherwise race, and the later
// one's rename could take the name from a writer that took it in between.
ETry BreakLock(const FTaker& Taker, FLockFile Ended)
{
    FTaker Breaker(Taker.Folder, Taker.Owner, Taker.Faults, LockBreakBase, false);
    auto Break = TakeName(Breaker, std::chrono::milliseconds(0));
    if (!Break)
    {
        return ETry::Wait;
    }
    RemoveLockName(Taker.Lock, std::move(Ended), Taker.Private(), Taker.Faults);
    GiveUpName(Breaker.Lock, std::move(*Break), Taker.Private(), Taker.Faults);
    return ETry::Again;
}

ETry RemoveEndedHolder(const FTaker& Taker)
{
    const auto FolderNow = Taker.DraftFile->LastWritten();
    if (!FolderNow)
    {
        return ETry::GiveUp;
    }
    FFoundLock Found = JudgeLockFile(Taker.Lock, *FolderNow, Taker.Faults);
    switch (Found.Holder)
    {
    case ELockHolder::None:
        return ETry::Again;
    case ELockHolder::AtWork:
        return ETry::Wait;
    case ELockHolder::Ended:
        break;
    }
    if (Taker.bBreaks)
    {
        return BreakLock(Taker, std::move(*Found.File));
    }
    return RemoveLockName(Taker.Lock, std::move(*Found.File), Taker.Private(), Taker.Faults) ? ETry::Again : ETry::Wait;
}

ETry TryToName(FTaker& Taker)
{
    switch (LinkToNewName(Taker.Draft, Taker.Lock, Taker.Faults))
    {
    case ELinkAnswer::Linked:
        return ETry::Named;
    case ELinkAnswer::NoSource:
        // The holder that this writer waited for took its draft for a
        // leftover.
        Taker.DraftFile = WriteLockText(Taker.Draft, Taker.Faults);
        return Taker.DraftFile ? ETry::Again : ETry::GiveUp;
    case ELinkAnswer::Refused:
    {
        ELockFileError Refusal = ELockFileError::Refused;
        Taker.Made = WriteLockText(Taker.Lock, Taker.Faults, &Refusal);
        if (Taker.Made)
        {
            return ETry::Named;
        }
        return Refusal == ELockFileError::Exists ? RemoveEndedHolder(Taker) : ETry::GiveUp;
    }
    case ELinkAnswer::Taken:
        break;
    }
    // A network folder may answer a link that it made as a failure.
    return NamesFile(Taker.Lock, Taker.DraftFile->Identity()) ? ETry::Named : RemoveEndedHolder(Taker);
}

// Tries for the name until it is named, held by another or given up.
ETry TryLook(FTaker& Taker)
{
    ETry Try = ETry::Again;
    for (int Count = 0; Count < TriesPerLook && Try == ETry::Again; ++Count)
    {
        Try = TryToName(Taker);
    }
    return Try == ETry::Again ? ETry::Wait : Try;
}

// The lock file at the name, opened through it (a file system that keeps
// its locks per name shows a lock only to those who go through the same
// one), locked where the folder takes locks, with its text saying so.
std::optional<FLockFile> HoldLockFile(const std::filesystem::path& Path, const FFileIdentity& Own,
                                      const FWriteFaults& Faults)
{
    auto File = FLockFile::Open(Path);
    if (!File || File->Identity() != Own)
    {
        return std::nullopt;
    }
    // A holder without its lock noted stands on its process and its age
    // alone, as where the folder refuses locks.
    if (!StepFails(Faults, EWriteStep::Lock, Path) && File->TryLock() == ELockAnswer::Taken &&
        !StepFails(Faults, EWriteStep::WriteFile, Path))
    {
        File->WriteText(HoldLine(Own));
    }
    return std::move(*File);
}

// The lock at the taker's name, held; nothing when the patience ran out or
// the folder refuses the lock's files.
std::optional<FLockFile> TakeName(FTaker& Taker, std::chrono::milliseconds Patience)
{
    Taker.DraftFile = WriteLockText(Taker.Draft, Taker.Faults);
    if (!Taker.DraftFile)
    {
        return std::nullopt;
    }
    ETry Try = ETry::Wait;
    WaitUntil(Patience,
              [&]
              {
                  Try = TryLook(Taker);
                  return Try != ETry::Wait;
              });
    std::optional<FLockFile> Held;
    if (Try == ETry::Named)
    {
        Held = HoldLockFile(Taker.Lock, (Taker.Made ? *Taker.Made : *Taker.DraftFile).Identity(), Taker.Faults);
    }
    // The draft is only ever a second name of the lock file or a look at the
    // folder's clock.
    Taker.DraftFile.reset();
    RemoveEntry(Taker.Draft, Taker.Faults);
    return Held;
}

} // namespace

FFolderLock::FFolderLock(std::filesystem::path InFolder, std::string InOwner, FLockFile InFile, FWriteFaults InFaults)
    : LockFolder(std::move(InFolder)), Owner(std::move(InOwner)), File(std::move(InFile)), Faults(std::move(InFaults))
{
}

std::unique_ptr<FFolderLock> FFolderLock::Take(const std::filesystem::path& Folder, const FWriteFaults& Faults,
                                               std::chrono::milliseconds Patience)
{
    std::string Owner = DrawOwnerName();
    FTaker Taker(Folder, Owner, Faults, FolderLockBase, true);
    auto Held = TakeName(Taker, Patience);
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
