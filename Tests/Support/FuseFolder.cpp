#include "Support/FuseFolder.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Fixture
{
namespace
{
// Runs a program found on the PATH with its error output to Log; true when
// it ends with 0.
bool RunMountTool(std::vector<std::string> Arguments, const std::filesystem::path& Log)
{
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
    {
        Argv.push_back(Argument.data());
    }
    Argv.push_back(nullptr);
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        if (!std::freopen(Log.c_str(), "w", stderr))
        {
            ::_exit(126);
        }
        ::execvp(Argv[0], Argv.data());
        ::_exit(127);
    }
    int Status = 0;
    return Child > 0 && ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

std::string LastLineOfLog(const std::filesystem::path& Path)
{
    std::ifstream File(Path);
    std::string Line;
    std::string Last;
    while (std::getline(File, Line))
    {
        Last = Line;
    }
    return Last;
}
} // namespace

std::optional<FFuseFolder> FFuseFolder::Mount(const std::filesystem::path& Disk, const std::filesystem::path& Mount,
                                              std::string& Why)
{
    std::error_code Error;
    if (!std::filesystem::is_character_file("/dev/fuse", Error))
    {
        Why = "this machine has no /dev/fuse";
        return std::nullopt;
    }
    const std::filesystem::path Log = Disk.parent_path() / "bindfs.log";
    // Without allow_other, which a user's mount may not ask for: the game
    // runs as the mount's owner.
    if (!RunMountTool({"bindfs", "--no-allow-other", Disk.string(), Mount.string()}, Log))
    {
        const std::string Said = LastLineOfLog(Log);
        Why = "no FUSE mount here (bindfs, from scripts/install-test-deps.sh): " + (Said.empty() ? "not run" : Said);
        return std::nullopt;
    }
    return FFuseFolder(Mount);
}

FFuseFolder::FFuseFolder(FFuseFolder&& Other) noexcept : MountPoint(std::exchange(Other.MountPoint, {})) {}

FFuseFolder& FFuseFolder::operator=(FFuseFolder&& Other) noexcept
{
    if (this != &Other)
    {
        Unmount();
        MountPoint = std::exchange(Other.MountPoint, {});
    }
    return *this;
}

FFuseFolder::~FFuseFolder()
{
    Unmount();
}

void FFuseFolder::Unmount()
{
    if (!MountPoint.empty())
    {
        // Lazily: the game that used it may have ended a moment ago.
        const std::filesystem::path Log = MountPoint.parent_path() / "unmount.log";
        if (!RunMountTool({"fusermount", "-u", "-z", MountPoint.string()}, Log))
        {
            RunMountTool({"umount", "-l", MountPoint.string()}, Log);
        }
        MountPoint.clear();
    }
}

std::string FFuseFolder::Type() const
{
    std::ifstream Mounts("/proc/mounts");
    std::string Line;
    while (std::getline(Mounts, Line))
    {
        std::istringstream Fields(Line);
        std::string Device;
        std::string Point;
        std::string Type;
        if (Fields >> Device >> Point >> Type && Point == MountPoint.string())
        {
            return Type;
        }
    }
    return {};
}
} // namespace Fixture
