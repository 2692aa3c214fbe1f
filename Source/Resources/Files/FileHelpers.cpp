#include "Resources/Files/FileHelpers.h"

#include "Resources/Files/TemporaryNames.h"
#include "Resources/Files/WriteSteps.h"

#include <string>
#include <system_error>

namespace
{
// A clash with another writer's temporary name is a new draw, so a few are
// plenty; anything else that refuses the file refuses every name.
constexpr int TemporaryNameDraws = 4;

std::string BackupName(const std::filesystem::path& Path)
{
    return Path.filename().string() + ".bak";
}

// Writes and flushes a fresh file beside Path; its path, or empty on failure
// (nothing is left behind then).
std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& Path, std::span<const uint8_t> Bytes,
                                           const FWriteFaults& Faults)
{
    for (int Draw = 0; Draw < TemporaryNameDraws; ++Draw)
    {
        const std::filesystem::path Temporary = FolderOf(Path) / TemporaryName(Path.filename().string());
        if (WriteNewFile(Temporary, Bytes, Faults))
        {
            return Temporary;
        }
        if (!EntryExists(Temporary))
        {
            return {};
        }
    }
    return {};
}

// The old file gets a second name, made whole under a temporary name first
// so that the old backup stays until the new one replaces it.
void ReplaceBackup(const std::filesystem::path& Path, const FWriteFaults& Faults)
{
    const std::filesystem::path Backup = FolderOf(Path) / BackupName(Path);
    // A write killed right before its last rename leaves the backup as a
    // second name of the live file already. Renaming a name over another of
    // the same file does nothing, and would leave the temporary name behind.
    std::error_code Error;
    if (std::filesystem::equivalent(Path, Backup, Error))
    {
        return;
    }
    const std::filesystem::path Temporary = FolderOf(Path) / TemporaryName(BackupName(Path));
    if (LinkOrCopyFile(Path, Temporary, Faults) && !RenameEntry(Temporary, Backup, Faults))
    {
        RemoveEntry(Temporary, Faults);
    }
}

// What earlier writers of this file left when they were killed.
void SweepTemporariesOf(const std::filesystem::path& Path, const FWriteFaults& Faults)
{
    const std::string Name = Path.filename().string();
    const std::string Backup = BackupName(Path);
    RemoveAbandonedTemporaries(
        FolderOf(Path), [&](std::string_view Base) { return Base == Name || Base == Backup; }, Faults);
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
    SweepTemporariesOf(Path, Faults);
    const std::filesystem::path Temporary = WriteTemporaryBeside(Path, Bytes, Faults);
    if (Temporary.empty())
    {
        return false;
    }
    if (bKeepBackup && std::filesystem::is_regular_file(Status))
    {
        ReplaceBackup(Path, Faults);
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
