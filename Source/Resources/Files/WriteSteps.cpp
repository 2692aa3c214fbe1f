/*
 * Carries out the single disk steps that the crash-safe writers build on. Each step first asks the
 * failure point, then calls the standard filesystem library or the platform file and rename
 * wrappers, and reports errors as false or an answer value, not as exceptions. New files are made
 * by an exclusive create and flushed before they count, and a rename to a free name tries the
 * system's refusing rename before one that looks first.
 */
#include "Resources/Files/WriteSteps.h"

#include "Platform/Files/NativeFile.h"
#include "Platform/Files/PathRenames.h"

#include <functional>
#include <optional>
#include <system_error>
#include <vector>

namespace
{
// Creates Path, which must not exist yet, lets Fill write it and flushes it.
// A file that did not reach the disk whole is removed again.
bool WriteFlushedFile(const std::filesystem::path& Path, const std::function<bool(FNativeFile& File)>& Fill)
{
    // The exclusive create fails when anything already has Path, so the removal below only ever
    // removes a file this call made.
    std::optional<FNativeFile> File = FNativeFile::CreateForWrite(Path, EFileCreateMode::Exclusive);
    if (!File)
    {
        return false;
    }
    bool bWritten = Fill(*File) && File->Sync();
    // Close runs even after a failed write or sync, and a failed close also counts as an unwritten
    // file.
    bWritten = File->Close() && bWritten;
    if (!bWritten)
    {
        std::error_code Ignored;
        std::filesystem::remove(Path, Ignored);
    }
    return bWritten;
}

// The rename that refuses a taken name by itself: whether it renamed, or
// nothing where the system or the file system has none.
std::optional<bool> RenameByTheFlag(const std::filesystem::path& From, const std::filesystem::path& To,
                                    const FWriteFaults& Faults)
{
    // A fault here stands for a file system without the flag, so it leads to the fallback rather
    // than to a failure.
    if (StepFails(Faults, EWriteStep::ExclusiveRename, To))
    {
        return std::nullopt;
    }
    const EFlaggedRename Renamed = RenameRefusingTakenName(From, To);
    return Renamed == EFlaggedRename::Unsupported ? std::nullopt : std::optional(Renamed == EFlaggedRename::Done);
}
} // namespace

std::filesystem::path FolderOf(const std::filesystem::path& Path)
{
    return Path.has_parent_path() ? Path.parent_path() : std::filesystem::path(".");
}

std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path& Folder)
{
    // For "saves/" the filename is empty and "saves" is returned; "saves" stays as it is.
    return Folder.filename().empty() ? Folder.parent_path() : Folder;
}

bool EntryExists(const std::filesystem::path& Path)
{
    std::error_code Ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(Path, Ignored));
}

bool MakeFolders(const std::filesystem::path& Folder, const FWriteFaults& Faults)
{
    std::error_code Error;
    if (std::filesystem::is_directory(Folder, Error))
    {
        return true;
    }
    // The missing folders, outermost first.
    std::vector<std::filesystem::path> Missing;
    // Walks up until a parent exists: for "a/b/c" with only "a" present, Missing ends as "a/b",
    // "a/b/c". The root check stops a walk where parent_path gives the path itself.
    for (std::filesystem::path At = Folder; !At.empty() && !std::filesystem::exists(At, Error); At = At.parent_path())
    {
        Missing.insert(Missing.begin(), At);
        if (At == At.parent_path())
        {
            break;
        }
    }
    for (const std::filesystem::path& At : Missing)
    {
        if (StepFails(Faults, EWriteStep::MakeFolder, At))
        {
            return false;
        }
        std::filesystem::create_directory(At, Error);
        if (Error)
        {
            // A failed create still counts as success when Folder itself exists now, as when
            // another process made it first.
            return std::filesystem::is_directory(Folder, Error);
        }
        // The parent is flushed so that the new folder's name survives a crash.
        SyncFolder(FolderOf(At), Faults);
    }
    return std::filesystem::is_directory(Folder, Error);
}

bool MakeNewFolder(const std::filesystem::path& Folder, const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::MakeFolder, Folder))
    {
        return false;
    }
    std::error_code Error;
    // create_directory gives false without an error when the folder already exists, so an existing
    // folder counts as failure here.
    return std::filesystem::create_directory(Folder, Error) && !Error;
}

bool WriteNewFile(const std::filesystem::path& Path, std::span<const uint8_t> Bytes, const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::CreateFile, Path))
    {
        return false;
    }
    return WriteFlushedFile(Path,
                            [&](FNativeFile& File)
                            {
                                // The write and sync faults are asked inside Fill, so the file
                                // already created is removed again by WriteFlushedFile.
                                return !StepFails(Faults, EWriteStep::WriteFile, Path) && File.WriteAll(Bytes) &&
                                       !StepFails(Faults, EWriteStep::SyncFile, Path);
                            });
}

bool LinkOrCopyFile(const std::filesystem::path& From, const std::filesystem::path& To, const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::LinkFile, To))
    {
        return false;
    }
    std::error_code Error;
    std::filesystem::create_hard_link(From, To, Error);
    if (!Error)
    {
        return true;
    }
    // A failed link with To present means the name is taken; the copy is made only where the link
    // was refused.
    if (EntryExists(To))
    {
        return false;
    }
    // No links here (a FAT or network folder, say): a copy, flushed as a
    // new file would be.
    std::optional<FNativeFile> Source = FNativeFile::OpenForRead(From);
    const uintmax_t Size = std::filesystem::file_size(From, Error);
    return Source && !Error &&
           WriteFlushedFile(To, [&](FNativeFile& Copy) { return Source->CopyRangeTo(Copy, 0, Size); });
}

ELinkAnswer LinkToNewName(const std::filesystem::path& From, const std::filesystem::path& To,
                          const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::LinkFile, To))
    {
        return ELinkAnswer::Refused;
    }
    std::error_code Error;
    std::filesystem::create_hard_link(From, To, Error);
    if (!Error)
    {
        return ELinkAnswer::Linked;
    }
    // An existing To means another writer has the name, a missing From that the source is gone;
    // any other error is read as a folder without links.
    if (Error == std::errc::file_exists)
    {
        return ELinkAnswer::Taken;
    }
    return Error == std::errc::no_such_file_or_directory ? ELinkAnswer::NoSource : ELinkAnswer::Refused;
}

bool RenameEntry(const std::filesystem::path& From, const std::filesystem::path& To, const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::Rename, To))
    {
        return false;
    }
    std::error_code Error;
    std::filesystem::rename(From, To, Error);
    return !Error;
}

bool RenameToNewName(const std::filesystem::path& From, const std::filesystem::path& To, const FWriteFaults& Faults)
{
    if (const auto Renamed = RenameByTheFlag(From, To, Faults))
    {
        return *Renamed;
    }
    // Without the flag, the Rename step is asked and RenameToFreeName, which looks first, renames.
    return !StepFails(Faults, EWriteStep::Rename, To) && RenameToFreeName(From, To);
}

bool SwapEntries(const std::filesystem::path& A, const std::filesystem::path& B, const FWriteFaults& Faults)
{
    return !StepFails(Faults, EWriteStep::Swap, B) && SwapPaths(A, B);
}

void SyncFolder(const std::filesystem::path& Folder, const FWriteFaults& Faults)
{
    if (!StepFails(Faults, EWriteStep::SyncFolder, Folder))
    {
        // An empty path is synced as the current folder.
        FNativeFile::SyncFolder(Folder.empty() ? std::filesystem::path(".") : Folder);
    }
}

bool RemoveEntry(const std::filesystem::path& Path, const FWriteFaults& Faults)
{
    if (StepFails(Faults, EWriteStep::Remove, Path))
    {
        return false;
    }
    std::error_code Error;
    // remove_all removes a link, not its target, and a missing path is no error, so removing
    // nothing succeeds.
    std::filesystem::remove_all(Path, Error);
    return !Error;
}
