#include "Profile/Sessions/Store/SessionSlots.h"

#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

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

// The slot a work folder belongs to: ".default.old" gives "default".
std::string_view SlotOfWorkBase(std::string_view Base)
{
    Base.remove_prefix(1);
    for (const std::string_view Suffix : {SteppedAside, BeingRemoved})
    {
        if (Base.ends_with(Suffix))
        {
            Base.remove_suffix(Suffix.size());
            break;
        }
    }
    return Base;
}

bool IsAbandonedName(std::string_view Name)
{
    const auto Parsed = ParseTemporaryName(Name);
    return Parsed && IsAbandonedTemporary(*Parsed);
}

// A fresh work folder beside the slot holding the files, flushed; its path,
// or nothing (with nothing left behind).
std::optional<std::filesystem::path> WriteWorkFolder(const std::filesystem::path& Slot,
                                                     std::span<const FSlotFile> Files, const FWriteFaults& Faults)
{
    const std::filesystem::path Work = FolderOf(Slot) / TemporaryName(WorkBase(Slot));
    if (!MakeNewFolder(Work, Faults))
    {
        return std::nullopt;
    }
    for (const FSlotFile& File : Files)
    {
        if (!WriteNewFile(Work / File.Name, File.Bytes, Faults))
        {
            RemoveEntry(Work, Faults);
            return std::nullopt;
        }
    }
    return Work;
}

bool IsWritten(std::span<const FSlotFile> Files, std::string_view Name)
{
    return std::any_of(Files.begin(), Files.end(), [Name](const FSlotFile& File) { return File.Name == Name; });
}

// Links the old folder's files into the work folder: the previous version of
// each written file as its backup, every other file as it is. Folders found
// there are listed in Folders, to be moved over once the slot is replaced.
// False when a folder stands where a file is to go, or a file that would
// otherwise be lost cannot be carried.
bool CarryOldFiles(const std::filesystem::path& Old, const std::filesystem::path& Work,
                   std::span<const FSlotFile> Files, std::vector<std::string>& Folders, const FWriteFaults& Faults)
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
        if (IsWritten(Files, Name) || std::ranges::find(NewBackups, Name) != NewBackups.end() || IsAbandonedName(Name))
        {
            continue;
        }
        std::error_code EntryError;
        if (It->is_directory(EntryError) && !It->is_symlink(EntryError))
        {
            Folders.push_back(Name);
        }
        else if (!LinkOrCopyFile(It->path(), Work / Name, Faults))
        {
            return false;
        }
    }
    return !Error;
}

// Puts the work folder in the slot's place: where the slot exists, the two
// change places in one step, or (where the file system cannot do that) the
// slot steps aside first. The path that then holds the old folder, empty
// when there was none; nothing on failure, with the slot as it was.
std::optional<std::filesystem::path> PutInPlace(const std::filesystem::path& Work, const std::filesystem::path& Slot,
                                                const FWriteFaults& Faults)
{
    if (!EntryExists(Slot))
    {
        return RenameToNewName(Work, Slot, Faults) ? std::optional(std::filesystem::path()) : std::nullopt;
    }
    if (SwapEntries(Work, Slot, Faults))
    {
        return Work;
    }
    // The same owner as the work folder, so a recovery knows the two belong
    // together.
    const std::string WorkName = Work.filename().string();
    const std::string_view Owner = ParseTemporaryName(WorkName)->Owner;
    const std::filesystem::path Aside = FolderOf(Slot) / TemporaryNameOf(WorkBase(Slot, SteppedAside), Owner);
    if (!RenameToNewName(Slot, Aside, Faults))
    {
        return std::nullopt;
    }
    if (RenameToNewName(Work, Slot, Faults))
    {
        return Aside;
    }
    if (!RenameToNewName(Aside, Slot, Faults))
    {
        // Without the new folder, a recovery puts the old one back.
        RemoveEntry(Work, Faults);
    }
    return std::nullopt;
}

void MoveFolders(const std::filesystem::path& From, const std::filesystem::path& To,
                 const std::vector<std::string>& Folders, const FWriteFaults& Faults)
{
    for (const std::string& Name : Folders)
    {
        RenameToNewName(From / Name, To / Name, Faults);
    }
}
} // namespace

bool CreateSlotFolder(const std::filesystem::path& Slot, std::span<const FSlotFile> Files, const FWriteFaults& Faults)
{
    const auto Work = WriteWorkFolder(Slot, Files, Faults);
    if (!Work)
    {
        return false;
    }
    SyncFolder(*Work, Faults);
    if (!RenameToNewName(*Work, Slot, Faults))
    {
        RemoveEntry(*Work, Faults);
        return false;
    }
    SyncFolder(FolderOf(Slot), Faults);
    return true;
}

bool ReplaceSlotFolder(const std::filesystem::path& Slot, std::span<const FSlotFile> Files, const FWriteFaults& Faults)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(Slot, Error);
    if (EntryExists(Slot) && !std::filesystem::is_directory(Status))
    {
        return false;
    }
    const auto Work = WriteWorkFolder(Slot, Files, Faults);
    if (!Work)
    {
        return false;
    }
    std::vector<std::string> Folders;
    if (std::filesystem::is_directory(Status) && !CarryOldFiles(Slot, *Work, Files, Folders, Faults))
    {
        RemoveEntry(*Work, Faults);
        return false;
    }
    SyncFolder(*Work, Faults);
    const auto Old = PutInPlace(*Work, Slot, Faults);
    if (!Old)
    {
        RemoveEntry(*Work, Faults);
        return false;
    }
    SyncFolder(FolderOf(Slot), Faults);
    if (!Old->empty())
    {
        MoveFolders(*Old, Slot, Folders, Faults);
        RemoveEntry(*Old, Faults);
    }
    return true;
}

void RecoverSlotFolder(const std::filesystem::path& Folder, const FWriteFaults& Faults)
{
    const std::filesystem::path Slot = WithoutTrailingSeparator(Folder);
    if (Slot.empty() || EntryExists(Slot))
    {
        return;
    }
    const std::string AsideBase = WorkBase(Slot, SteppedAside);
    std::error_code Error;
    for (std::filesystem::directory_iterator It(FolderOf(Slot), Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        const auto Parsed = ParseTemporaryName(Name);
        if (!Parsed || Parsed->Base != AsideBase || !IsAbandonedTemporary(*Parsed))
        {
            continue;
        }
        // The new folder is complete once the old one has stepped aside.
        const std::filesystem::path New = FolderOf(Slot) / TemporaryNameOf(WorkBase(Slot), Parsed->Owner);
        const std::filesystem::path Back = EntryExists(New) ? New : It->path();
        if (RenameToNewName(Back, Slot, Faults))
        {
            SyncFolder(FolderOf(Slot), Faults);
        }
        return;
    }
}

void TidyPlayerFolder(const std::filesystem::path& PlayerFolder, const FWriteFaults& Faults)
{
    std::vector<std::string> Aside;
    std::error_code Error;
    for (std::filesystem::directory_iterator It(PlayerFolder, Error), End; !Error && It != End; It.increment(Error))
    {
        const std::string Name = It->path().filename().string();
        const auto Parsed = ParseTemporaryName(Name);
        if (Parsed && Parsed->Base.starts_with('.') && Parsed->Base.ends_with(SteppedAside))
        {
            Aside.emplace_back(SlotOfWorkBase(Parsed->Base));
        }
    }
    for (const std::string& Slot : Aside)
    {
        RecoverSlotFolder(PlayerFolder / Slot, Faults);
    }
    // A slot that could not be put back keeps both of its folders for the
    // next try.
    RemoveAbandonedTemporaries(
        PlayerFolder,
        [&](std::string_view Base)
        {
            if (!Base.starts_with('.'))
            {
                return false;
            }
            const std::string_view Slot = SlotOfWorkBase(Base);
            return EntryExists(PlayerFolder / Slot) || std::ranges::find(Aside, Slot) == Aside.end();
        },
        Faults);
}

void RemoveSlotFolder(const std::filesystem::path& Slot, const FWriteFaults& Faults)
{
    const std::filesystem::path Gone = FolderOf(Slot) / TemporaryName(WorkBase(Slot, BeingRemoved));
    if (RenameToNewName(Slot, Gone, Faults))
    {
        SyncFolder(FolderOf(Slot), Faults);
        RemoveEntry(Gone, Faults);
    }
}
