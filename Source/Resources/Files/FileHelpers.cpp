#include "Resources/Files/FileHelpers.h"

#include "Resources/Files/WorkSweep.h"
#include "Resources/Files/WriteOwner.h"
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
void ReplaceBackup(const std::filesystem::path& Path, const FWriteOwner& Owner, const FWriteFaults& Faults)
{
    const std::filesystem::path Temporary = Owner.PathOf(BackupName(Path));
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
void SweepTemporariesOf(const std::filesystem::path& Path, const FWriteOwner& Owner, const FWriteFaults& Faults)
{
    const std::string Name = Path.filename().string();
    const std::string Backup = BackupName(Path);
    RemoveAbandonedWork(
        FolderOf(Path), Owner.Name(), [&](std::string_view Base) { return Base == Name || Base == Backup; }, Faults);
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
    const auto Owner = FWriteOwner::Start(FolderOf(Path), Faults);
    if (!Owner)
    {
        return false;
    }
    SweepTemporariesOf(Path, *Owner, Faults);
    const std::filesystem::path Temporary = Owner->PathOf(Path.filename().string());
    if (!WriteNewFile(Temporary, Bytes, Faults))
    {
        return false;
    }
    if (bKeepBackup && std::filesystem::is_regular_file(Status))
    {
        ReplaceBackup(Path, *Owner, Faults);
    }
    if (!RenameEntry(Temporary, Path, Faults))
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
