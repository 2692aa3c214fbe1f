#include "Resources/Files/FileHelpers.h"

#include "Resources/Files/Lock/FolderLock.h"
#include "Resources/Files/WriteSteps.h"

#include <string>
#include <system_error>

namespace
{
std::string BackupName(const std::filesystem::path& Path)
{
    return Path.filename().string() + ".bak";
}

// The old file gets a second name, made whole under a temporary name first
// so that the old backup stays until the new one replaces it.
void ReplaceBackup(const std::filesystem::path& Path, const FFolderLock& Lock, const FWriteFaults& Faults)
{
    const std::filesystem::path Temporary = Lock.PathOf(BackupName(Path));
    if (!LinkOrCopyFile(Path, Temporary, Faults))
    {
        return;
    }
    // Renaming a name over another name of the same file does nothing, and
    // leaves the temporary name: so it is where the backup already is that
    // file (a write killed right before its last rename, or another writer
    // of the same file that made the same backup meanwhile).
    if (!RenameEntry(Temporary, FolderOf(Path) / BackupName(Path), Faults) || EntryExists(Temporary))
    {
        RemoveEntry(Temporary, Faults);
    }
}

// What ended writers of this file left.
void RemoveTemporariesOf(const std::filesystem::path& Path, const FFolderLock& Lock)
{
    const std::string Name = Path.filename().string();
    const std::string Backup = BackupName(Path);
    Lock.DiscardLeftovers([&](std::string_view Base) { return Base == Name || Base == Backup; });
}

bool ReplaceWith(const std::filesystem::path& Path, std::span<const uint8_t> Bytes, bool bKeepBackup,
                 const FWriteFaults& Faults)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(Path, Error);
    if (std::filesystem::is_directory(Status) || Path.filename().empty())
    {
        return false;
    }
    const auto Lock = FFolderLock::Take(FolderOf(Path), Faults);
    if (!Lock)
    {
        return false;
    }
    RemoveTemporariesOf(Path, *Lock);
    const std::filesystem::path Temporary = Lock->PathOf(Path.filename().string());
    if (!WriteNewFile(Temporary, Bytes, Faults))
    {
        return false;
    }
    if (bKeepBackup && std::filesystem::is_regular_file(Status))
    {
        ReplaceBackup(Path, *Lock, Faults);
    }
    if (!Lock->IsHeld() || !RenameEntry(Temporary, Path, Faults))
    {
        RemoveEntry(Temporary, Faults);
        return false;
    }
    SyncFolder(FolderOf(Path), Faults);
    return true;
}
} // namespace

bool WriteFileReplacing(const std::filesystem::path& Path, std::span<const uint8_t> Bytes, const FWriteFaults& Faults)
{
    return ReplaceWith(Path, Bytes, false, Faults);
}

bool WriteFileKeepingBackup(const std::filesystem::path& Path, std::span<const uint8_t> Bytes,
                            const FWriteFaults& Faults)
{
    return ReplaceWith(Path, Bytes, true, Faults);
}
