#include "Resources/Archive/FileHelpers.h"

#include "Platform/Files/NativeFile.h"
#include "Platform/Process/ProcessId.h"

#include <random>
#include <string>
#include <system_error>

namespace
{
// A clash with another writer's temporary name is a new draw, so a few are
// plenty; anything else that refuses the file refuses every name.
constexpr int TemporaryNameDraws = 4;

std::filesystem::path WithSuffix(const std::filesystem::path& Path, const std::string& Suffix)
{
    std::filesystem::path Result = Path;
    Result += Suffix;
    return Result;
}

// Writes and flushes a fresh file beside Path; its path, or empty on failure
// (nothing is left behind then).
std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& Path, std::span<const uint8_t> Bytes)
{
    std::random_device Random;
    std::filesystem::path Temporary;
    std::optional<FNativeFile> File;
    for (int Draw = 0; Draw < TemporaryNameDraws && !File; ++Draw)
    {
        Temporary = WithSuffix(Path, ".tmp-" + std::to_string(CurrentProcessId()) + "-" + std::to_string(Random()));
        File = FNativeFile::CreateForWrite(Temporary, EFileCreateMode::Exclusive);
        std::error_code Ignored;
        if (!File && !std::filesystem::exists(std::filesystem::symlink_status(Temporary, Ignored)))
        {
            return {};
        }
    }
    if (!File)
    {
        return {};
    }
    const bool bWritten = File->WriteAll(Bytes) && File->Sync();
    const bool bClosed = File->Close();
    if (bWritten && bClosed)
    {
        return Temporary;
    }
    std::error_code Ignored;
    std::filesystem::remove(Temporary, Ignored);
    return {};
}

// A rename is only durable once the folder that holds the name is flushed.
void SyncFolderOf(const std::filesystem::path& Path)
{
    std::filesystem::path Folder = Path.parent_path();
    if (Folder.empty())
    {
        Folder = ".";
    }
    FNativeFile::SyncFolder(Folder);
}

// The old file gets a second name; the live name is left alone.
void MakeBackup(const std::filesystem::path& Path)
{
    const auto Backup = WithSuffix(Path, ".bak");
    std::error_code Error;
    std::filesystem::remove(Backup, Error);
    std::filesystem::create_hard_link(Path, Backup, Error);
    if (Error)
    {
        std::filesystem::copy_file(Path, Backup, std::filesystem::copy_options::overwrite_existing, Error);
    }
}

bool ReplaceWith(const std::filesystem::path& Path, std::span<const uint8_t> Bytes, bool bKeepBackup)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(Path, Error);
    if (std::filesystem::is_directory(Status))
    {
        return false;
    }
    const std::filesystem::path Temporary = WriteTemporaryBeside(Path, Bytes);
    if (Temporary.empty())
    {
        return false;
    }
    if (bKeepBackup && std::filesystem::is_regular_file(Status))
    {
        MakeBackup(Path);
    }
    std::filesystem::rename(Temporary, Path, Error);
    if (Error)
    {
        std::error_code Ignored;
        std::filesystem::remove(Temporary, Ignored);
        return false;
    }
    SyncFolderOf(Path);
    return true;
}
} // namespace

bool WriteFileReplacing(const std::filesystem::path& Path, std::span<const uint8_t> Bytes)
{
    return ReplaceWith(Path, Bytes, false);
}

bool WriteFileKeepingBackup(const std::filesystem::path& Path, std::span<const uint8_t> Bytes)
{
    return ReplaceWith(Path, Bytes, true);
}
