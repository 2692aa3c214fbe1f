#include "Profile/Sessions/Store/SessionSlots.h"

#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WorkSweep.h"
#include "Resources/Files/WriteSteps.h"
#include "Resources/Files/WriteTurn.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
constexpr std::string_view SteppedAside = ".old";
constexpr std::string_view BeingRemoved = ".gone";
constexpr std::string_view Backup = ".bak";

// The base of the slot's work folders: ".default" or, with a suffix,
// ".default.old".
std::string WorkBase(const std::filesystem::path& Slot, std::string_view Suffix = {})
{
    return "." + Slot.filename().string() + std::string(Suffix);
}

bool IsSlotWork(std::string_view Base)
{
    return Base.size() > 1 && Base.starts_with('.');
}

// What the base of a work folder says: the slot it belongs to, and whether
// it holds that slot stepped aside (".default.old" gives "default", yes).
struct FSlotWork
{
    std::string_view Slot;
    bool bSteppedAside = false;
};

FSlotWork SlotWorkOfBase(std::string_view Base)
{
    Base.remove_prefix(1);
    const bool bGone = Base.ends_with(BeingRemoved);
    if (bGone)
    {
        Base.remove_suffix(BeingRemoved.size());
    }
    const bool bAside = Base.ends_with(SteppedAside);
    if (bAside)
    {
        Base.remove_suffix(SteppedAside.size());
    }
    return {Base, bAside && !bGone};
}

// A fresh work folder beside the slot holding the files; its path, or
// nothing (with nothing left behind).
std::optional<std::filesystem::path> WriteWorkFolder(const FWriteOwner& Owner, const std::filesystem::path& Slot,
                                                     std::span<const FSlotFile> Files, const FWriteFaults& Faults)
{
    const std::filesystem::path Work = Owner.PathOf(WorkBase(Slot));
    if (!MakeNewFolder(Work, Faults))
    {
        return std::nullopt;
    }
    for (const FSlotFile& File : Files)
    {
        if (!WriteNewFile(Work / File.Name, File.Bytes, Faults))
        {
            Owner.Discard(Work);
            return std::nullopt;
        }
    }
    return Work;
}

bool IsWritten(std::span<const FSlotFile> Files, std::string_view Name)
{
    return std::any_of(Files.begin(), Files.end(), [Name](const FSlotFile& File) { return File.Name == Name; });
}

// What the file-by-file writer of earlier versions left in a slot when it
// was killed: a temporary name of one of the session's own files or their
// backups. Any other name is somebody's file and is carried over.
bool IsLeftByFileWriter(std::span<const FSlotFile> Files, std::string_view Name)
{
    const auto Parsed = ParseTemporaryName(Name);
    if (!Parsed)
    {
        return false;
    }
    std::string_view Base = Parsed->Base;
    if (Base.ends_with(Backup))
    {
        Base.remove_suffix(Backup.size());
    }
    return IsWritten(Files, Base);
}

// Gives an entry of the old folder the same place in the new one: a file a
// second link, a folder a new folder of second links.
bool CarryEntry(const std::filesystem::directory_entry& Entry, const std::filesystem::path& To,
                const FWriteFaults& Faults)
{
    std::error_code Error;
    if (!Entry.is_directory(Error) || Entry.is_symlink(Error))
    {
        return LinkOrCopyFile(Entry.path(), To, Faults);
    }
    if (!MakeNewFolder(To, Faults))
    {
        return false;
    }
    for (std::filesystem::directory_iterator It(Entry.path(), Error), End; !Error && It != End; It.increment(Error))
    {
        if (!CarryEntry(*It, To / It->path().filename(), Faults))
        {
            return false;
        }
    }
    SyncFolder(To, Faults);
    return !Error;
}

// Links the old folder's entries into the work folder: the previous version
// of each written file as its backup, everything else as it is. False when a
// folder stands where a file is to go, or an entry that would otherwise be
// lost cannot be carried.
bool CarryOldFiles(const std::filesystem::path& Old, const std::filesystem::path& Work,
                   std::span<const FSlotFile> Files, const FWriteFaults& Faults)
{
    std::vector<std::string> NewBackups;
    std::error_code Error;
    for (const FSlotFile& File : Files)
    {
        const auto Status = std::filesystem::status(Old / File.Name, Error);
        if (std::filesystem::is_directory(Status))
        {
            return false;
        }
        // As with any saved file, a backup that cannot be made leaves the
        // older backup in place and does not stop the save.
        const std::string BackupName = File.Name + std::string(Backup);
        if (std::filesystem::is_regular_file(Status) && LinkOrCopyFile(Old / File.Name, Work / BackupName, Faults))
        {
            NewBackups.push_back(BackupName);
        }
    }
    for (std::filesystem::directory_iterator It(Old, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        if (IsWritten(Files, Name) || std::ranges::find(NewBackups, Name) != NewBackups.end() ||
            IsLeftByFileWriter(Files, Name))
        {
            continue;
        }
        if (!CarryEntry(*It, Work / Name, Faults))
        {
            return false;
        }
    }
    return !Error;
}

bool PutBack(const std::filesystem::path& Aside, const std::filesystem::path& Slot, const FWriteFaults& Faults)
{
    if (!RenameToNewName(Aside, Slot, Faults))
    {
        return false;
    }
    SyncFolder(FolderOf(Slot), Faults);
    return true;
}

// Puts the work folder in the slot's place: where the slot exists, the two
// change places in one step, or (where the file system cannot do that) the
// slot steps aside first. The path that then holds the old folder, empty
// when there was none; nothing on failure, with the slot as it was, or, when
// even putting it back failed, stepped aside for RecoverSlotFolder.
std::optional<std::filesystem::path> PutInPlace(const FWriteOwner& Owner, const std::filesystem::path& Work,
                                                const std::filesystem::path& Slot, const FWriteFaults& Faults)
{
    if (!EntryExists(Slot))
    {
        return RenameToNewName(Work, Slot, Faults) ? std::optional(std::filesystem::path()) : std::nullopt;
    }
    if (SwapEntries(Work, Slot, Faults))
    {
        return Work;
    }
    const std::filesystem::path Aside = Owner.PathOf(WorkBase(Slot, SteppedAside));
    if (!RenameToNewName(Slot, Aside, Faults))
    {
        return std::nullopt;
    }
    if (RenameToNewName(Work, Slot, Faults))
    {
        return Aside;
    }
    PutBack(Aside, Slot, Faults);
    return std::nullopt;
}

// A folder of the slot that a save stepped aside, the save's owner, and when
// the header of the session it holds was written.
struct FSteppedAside
{
    std::string Owner;
    std::string Name;
    std::filesystem::file_time_type Written;
};

// Newest first: a copy stepped aside later holds a session saved later.
std::vector<FSteppedAside> SteppedAsideFolders(const std::filesystem::path& Slot)
{
    const std::string AsideBase = WorkBase(Slot, SteppedAside);
    const std::filesystem::path Player = FolderOf(Slot);
    std::vector<FSteppedAside> Asides;
    for (const FOwnedWork& Work : ListOwnedWork(Player))
    {
        const auto Aside = std::ranges::find(Work.Entries, AsideBase, &FTemporaryEntry::Base);
        if (Aside != Work.Entries.end())
        {
            std::error_code Error;
            const auto Written = std::filesystem::last_write_time(Player / Aside->Name / "last.txt", Error);
            Asides.push_back({Work.Owner, Aside->Name, Error ? std::filesystem::file_time_type::min() : Written});
        }
    }
    std::ranges::sort(Asides, std::ranges::greater(), &FSteppedAside::Written);
    return Asides;
}

// One look at the copies of the slot that saves stepped aside, each taken
// only once its save has ended: where the slot is missing the newest comes
// back (never an older one while the newest is at work), and where the slot
// is there, the copies go.
void SettleSteppedAside(const std::filesystem::path& Slot, EUnlocked Unlocked, const FWriteFaults& Faults)
{
    const std::filesystem::path Player = FolderOf(Slot);
    bool bNewest = true;
    for (const FSteppedAside& Aside : SteppedAsideFolders(Slot))
    {
        const bool bSlotThere = EntryExists(Slot);
        if (!bSlotThere && !std::exchange(bNewest, false))
        {
            return;
        }
        const auto Claim = FWriteOwner::Claim(Player, Aside.Owner, Faults, Unlocked);
        if (!Claim)
        {
            continue;
        }
        // A copy that cannot be put back stays for the next look.
        if (!bSlotThere)
        {
            PutBack(Player / Aside.Name, Slot, Faults);
            continue;
        }
        Claim->Discard(Player / Aside.Name);
    }
}

// Whether nothing is to be waited for: the slot is there, or no save has it
// aside.
bool IsSlotSettled(const std::filesystem::path& Slot, EUnlocked Unlocked, const FWriteFaults& Faults)
{
    SettleSteppedAside(Slot, Unlocked, Faults);
    return EntryExists(Slot) || SteppedAsideFolders(Slot).empty();
}
} // namespace

std::filesystem::path SlotTurnPath(const std::filesystem::path& PlayerFolder, bool bDefault)
{
    return PlayerFolder / (bDefault ? ".default.lock" : ".numbered.lock");
}

bool CreateSlotFolder(const FWriteOwner& Owner, const std::filesystem::path& Slot, std::span<const FSlotFile> Files,
                      const FWriteFaults& Faults)
{
    const auto Work = WriteWorkFolder(Owner, Slot, Files, Faults);
    if (!Work)
    {
        return false;
    }
    SyncFolder(*Work, Faults);
    if (!RenameToNewName(*Work, Slot, Faults))
    {
        Owner.Discard(*Work);
        return false;
    }
    SyncFolder(FolderOf(Slot), Faults);
    return true;
}

bool ReplaceSlotFolder(const FWriteOwner& Owner, const std::filesystem::path& Slot, std::span<const FSlotFile> Files,
                       const FWriteFaults& Faults, std::chrono::milliseconds Patience)
{
    // One copy aside at a time, so that the one a recovery puts back is
    // the newest. A new slot made beside the old one stepped aside would
    // carry nothing of it, and the old one would be swept later with the
    // player's files.
    RecoverSlotFolder(Slot, Faults, Patience);
    if (!SteppedAsideFolders(Slot).empty())
    {
        return false;
    }
    std::error_code Error;
    const auto Status = std::filesystem::status(Slot, Error);
    if (EntryExists(Slot) && !std::filesystem::is_directory(Status))
    {
        return false;
    }
    const auto Work = WriteWorkFolder(Owner, Slot, Files, Faults);
    if (!Work)
    {
        return false;
    }
    if (std::filesystem::is_directory(Status) && !CarryOldFiles(Slot, *Work, Files, Faults))
    {
        Owner.Discard(*Work);
        return false;
    }
    SyncFolder(*Work, Faults);
    const auto Old = PutInPlace(Owner, *Work, Slot, Faults);
    if (!Old)
    {
        Owner.Discard(*Work);
        return false;
    }
    SyncFolder(FolderOf(Slot), Faults);
    if (!Old->empty())
    {
        Owner.Discard(*Old);
    }
    return true;
}

void RecoverSlotFolder(const std::filesystem::path& Folder, const FWriteFaults& Faults,
                       std::chrono::milliseconds Patience)
{
    const std::filesystem::path Slot = WithoutTrailingSeparator(Folder);
    if (Slot.empty())
    {
        return;
    }
    if (!WaitUntil(Patience, [&] { return IsSlotSettled(Slot, EUnlocked::WhenOutlived, Faults); }))
    {
        SettleSteppedAside(Slot, EUnlocked::Always, Faults);
    }
}

void TidyPlayerFolder(const FWriteOwner& Owner, const FWriteFaults& Faults)
{
    const std::filesystem::path& Player = Owner.Folder();
    // The turn that this save holds is at work, and stays.
    RemoveAbandonedTurn(SlotTurnPath(Player, true), Faults);
    RemoveAbandonedTurn(SlotTurnPath(Player, false), Faults);
    std::vector<std::filesystem::path> SlotsAside;
    SweepAbandonedWork(
        Player, Owner.Name(), IsSlotWork,
        [&](const FWriteOwner& Claim, std::span<const FTemporaryEntry> Entries)
        {
            for (const FTemporaryEntry& Entry : Entries)
            {
                const FSlotWork Work = SlotWorkOfBase(Entry.Base);
                if (Work.bSteppedAside)
                {
                    SlotsAside.push_back(Player / Work.Slot);
                    continue;
                }
                Claim.Discard(Player / Entry.Name);
            }
        },
        Faults);
    // Copies stepped aside are settled slot by slot, newest first.
    std::ranges::sort(SlotsAside);
    const auto [First, Last] = std::ranges::unique(SlotsAside);
    SlotsAside.erase(First, Last);
    for (const std::filesystem::path& Slot : SlotsAside)
    {
        SettleSteppedAside(Slot, EUnlocked::WhenOutlived, Faults);
    }
}

void RemoveSlotFolder(const FWriteOwner& Owner, const std::filesystem::path& Slot)
{
    Owner.Discard(Slot);
}
