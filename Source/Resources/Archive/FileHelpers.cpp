#include "Resources/Archive/FileHelpers.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
std::atomic<unsigned> gTemporaryCounter{0};

std::filesystem::path WithSuffix(const std::filesystem::path& Path, const std::string& Suffix)
{
    std::filesystem::path Result = Path;
    Result += Suffix;
    return Result;
}

bool WriteAll(int File, std::span<const uint8_t> Bytes)
{
    while (!Bytes.empty())
    {
        const ssize_t Written = ::write(File, Bytes.data(), Bytes.size());
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written <= 0)
            return false;
        Bytes = Bytes.subspan(static_cast<size_t>(Written));
    }
    return true;
}

// Writes and flushes a fresh file beside Path; its path, or empty on failure
// (nothing is left behind then).
std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& Path, std::span<const uint8_t> Bytes)
{
    const auto Temporary =
        WithSuffix(Path, ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(gTemporaryCounter++));
    const int File = ::open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (File < 0)
        return {};
    const bool bWritten = WriteAll(File, Bytes) && ::fsync(File) == 0;
    const bool bClosed = ::close(File) == 0;
    if (bWritten && bClosed)
        return Temporary;
    std::error_code Ignored;
    std::filesystem::remove(Temporary, Ignored);
    return {};
}
} // namespace

bool WriteFileKeepingBackup(const std::filesystem::path& Path, std::span<const uint8_t> Bytes)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(Path, Error);
    if (std::filesystem::is_directory(Status))
        return false;
    const std::filesystem::path Temporary = WriteTemporaryBeside(Path, Bytes);
    if (Temporary.empty())
        return false;

    const auto Backup = WithSuffix(Path, ".bak");
    bool bBackedUp = false;
    if (std::filesystem::is_regular_file(Status))
    {
        std::filesystem::remove(Backup, Error);
        std::filesystem::rename(Path, Backup, Error);
        bBackedUp = !Error;
    }
    std::filesystem::rename(Temporary, Path, Error);
    if (!Error)
        return true;
    std::error_code Ignored;
    std::filesystem::remove(Temporary, Ignored);
    if (bBackedUp)
        std::filesystem::rename(Backup, Path, Ignored);
    return false;
}

void AttachParentConsole() {}
