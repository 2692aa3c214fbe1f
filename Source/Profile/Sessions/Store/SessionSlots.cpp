#include "Profile/Sessions/Store/SessionSlots.h"

#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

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
std::optional<std::filesystem::path> WriteWorkFolder(const FFolderLock& Lock, const std::filesystem::path& Slot,
                                                     std::span<const FSlotFile> Files, const FWriteFaults& Faults)
{
    const std::filesystem::path Work = Lock.PathOf(WorkBase(Slot));
    if (!MakeNewFolder(Work, Faults))
    {
        return std::nullopt;
    }
    for (const FSlotFile& File : Files)
    {
        if (!WriteNewFile(Work / File.Name, File.Bytes, Faults))
        {
            Lock.Discard(Work);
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
// even putting it back failed, stepped aside for the next save's recovery.
// Nothing is put in place by a writer whose lock was taken from it.
std::optional<std::filesystem::path> PutInPlace(const FFolderLock& Lock, const std::filesystem::path& Work,
                                                const std::filesystem::path& Slot, const FWriteFaults& Faults)
{
    if (!Lock.IsHeld())
    {
        return std::nullopt;
    }
    if (!EntryExists(Slot))
    {
        return RenameToNewName(Work, Slot, Faults) ? std::optional(std::filesystem::path()) : std::nullopt;
    }
    if (SwapEntries(Work, Slot, Faults))
    {
        return Work;
    }
    const std::filesystem::path Aside = Lock.PathOf(WorkBase(Slot, SteppedAside));
    if (!RenameToNewName(Slot, Aside, Faults))
    {
        return std::nullopt;
    }
    if (Lock.IsHeld() && RenameToNewName(Work, Slot, Faults))
    {
        return Aside;
    }
    PutBack(Aside, Slot, Faults);
    return std::nullopt;
}

// A folder of a slot that a save stepped aside, and when the header of the
// session it holds was written.
struct FSteppedAside
{
    std::string Slot;
    std::string Name;
    std::filesystem::file_time_type Written;
};

// Of every slot of the player folder, or of the one named; newest first: a
// copy stepped aside later holds a session saved later.
std::vector<FSteppedAside> SteppedAsideCopies(const std::filesystem::path& Player, std::string_view Only = {})
{
    std::vector<FSteppedAside> Asides;
    for (const FTemporaryEntry& Entry : ListTemporaryEntries(Player))
    {
        if (!IsSlotWork(Entry.Base))
        {
            continue;
        }
        const FSlotWork Work = SlotWorkOfBase(Entry.Base);
        if (Work.bSteppedAside && (Only.empty() || Work.Slot == Only))
        {
            std::error_code Error;
            const auto Written = std::filesystem::last_write_time(Player / Entry.Name / "last.txt", Error);
            Asides.push_back(
                {std::string(Work.Slot), Entry.Name, Error ? std::filesystem::file_time_type::min() : Written});
        }
    }
    std::ranges::sort(Asides, std::ranges::greater(), &FSteppedAside::Written);
    return Asides;
}
} // namespace

bool CreateSlotFolder(const FFolderLock& Lock, const std::filesystem::path& Slot, std::span<const FSlotFile> Files,
                      const FWriteFaults& Faults)
{
    const auto Work = WriteWorkFolder(Lock, Slot, Files, Faults);
    if (!Work)
    {
        return false;
    }
    SyncFolder(*Work, Faults);
    if (!Lock.IsHeld() || !RenameToNewName(*Work, Slot, Faults))
    {
        Lock.Discard(*Work);
        return false;
    }
    SyncFolder(FolderOf(Slot), Faults);
    return true;
}

bool ReplaceSlotFolder(const FFolderLock& Lock, const std::filesystem::path& Slot, std::span<const FSlotFile> Files,
                       const FWriteFaults& Faults)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(Slot, Error);
    if (EntryExists(Slot) && !std::filesystem::is_directory(Status))
    {
        return false;
    }
    // A slot whose old copy could not be put back is not made anew: the new
    // one would carry nothing of it.
    if (!EntryExists(Slot) && !SteppedAsideCopies(FolderOf(Slot), Slot.filename().string()).empty())
    {
        return false;
    }
    const auto Work = WriteWorkFolder(Lock, Slot, Files, Faults);
    if (!Work)
    {
        return false;
    }
    if (std::filesystem::is_directory(Status) && !CarryOldFiles(Slot, *Work, Files, Faults))
    {
        Lock.Discard(*Work);
        return false;
    }
    SyncFolder(*Work, Faults);
    const auto Old = PutInPlace(Lock, *Work, Slot, Faults);
    if (!Old)
    {
        Lock.Discard(*Work);
        return false;
    }
    SyncFolder(FolderOf(Slot), Faults);
    if (!Old->empty())
    {
        Lock.Discard(*Old);
    }
    return true;
}

void RecoverPlayerFolder(const FFolderLock& Lock, const FWriteFaults& Faults)
{
    const std::filesystem::path& Player = Lock.Folder();
    // Newest first: where a slot is missing, its newest copy comes back,
    // and the older ones go with the rest.
    for (const FSteppedAside& Aside : SteppedAsideCopies(Player))
    {
        if (!EntryExists(Player / Aside.Slot))
        {
            PutBack(Player / Aside.Name, Player / Aside.Slot, Faults);
        }
    }
    Lock.DiscardLeftovers(
        [&](std::string_view Base)
        {
            if (!IsSlotWork(Base))
            {
                return false;
            }
            // A copy that could not be put back stays for the next look.
            const FSlotWork Work = SlotWorkOfBase(Base);
            return !Work.bSteppedAside || EntryExists(Player / Work.Slot);
        });
}

std::filesystem::path SlotToRead(const std::filesystem::path& Folder)
{
    const std::filesystem::path Slot = WithoutTrailingSeparator(Folder);
    if (Slot.empty() || EntryExists(Slot))
    {
        return Folder;
    }
    const std::filesystem::path Player = FolderOf(Slot);
    const std::vector<FSteppedAside> Asides = SteppedAsideCopies(Player, Slot.filename().string());
    if (Asides.empty())
    {
        return Folder;
    }
    if (const auto Lock = FFolderLock::Take(Player, {}))
    {
        RecoverPlayerFolder(*Lock, {});
    }
    if (EntryExists(Slot))
    {
        return Folder;
    }
    const std::vector<FSteppedAside> Left = SteppedAsideCopies(Player, Slot.filename().string());
    return Left.empty() ? Folder : Player / Left.front().Name;
}

void RemoveSlotFolder(const FFolderLock& Lock, const std::filesystem::path& Slot)
{
    Lock.Discard(Slot);
}
