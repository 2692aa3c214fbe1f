#include "Profile/CrashSaves/Probe/EndedLock.h"

#include "Resources/Files/Lock/FolderLock.h"
#include "Resources/Files/Lock/LockJudge.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace CrashSaves
{
namespace
{
// The process of a boot that is not this machine's, and its taker.
constexpr std::string_view EndedHolderText = "process 0e0e0e0e-0000-4000-8000-000000000007 pid:[1] time:[1] 7 1\n"
                                             "taker 7-1\n";
} // namespace

bool PlaceEndedLock(const std::filesystem::path& Folder)
{
    const std::filesystem::path Path = Folder / FolderLockBase;
    const int File = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (File < 0)
    {
        return false;
    }
    const bool bWritten =
        ::write(File, EndedHolderText.data(), EndedHolderText.size()) == static_cast<ssize_t>(EndedHolderText.size());
    if (::close(File) != 0 || !bWritten)
    {
        return false;
    }
    // Dated once it is closed, so that no late write dates it anew. The
    // folder's clock is this machine's: the mounts under test serve a folder
    // of its own disk.
    const auto Age = std::chrono::duration_cast<std::chrono::seconds>(StaleLockAge + std::chrono::minutes(1));
    const timespec Then{std::time(nullptr) - static_cast<time_t>(Age.count()), 0};
    const timespec Times[2] = {Then, Then};
    return ::utimensat(AT_FDCWD, Path.c_str(), Times, 0) == 0;
}
} // namespace CrashSaves
