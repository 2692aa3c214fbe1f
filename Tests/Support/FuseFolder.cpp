#include "Support/FuseFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Fixture
{
namespace
{
// Starts a program found on the PATH with its error output to Log, in a
// process group of its own where asked; the child's id, or -1.
pid_t StartTool(std::vector<std::string> Arguments, const std::filesystem::path& Log, bool bOwnGroup)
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
        if ((bOwnGroup && ::setpgid(0, 0) != 0) || !std::freopen(Log.c_str(), "w", stderr))
        {
            ::_exit(126);
        }
        ::execvp(Argv[0], Argv.data());
        ::_exit(127);
    }
    return Child;
}

// Runs a program found on the PATH with its error output to Log; true when
// it ends with 0.
bool RunMountTool(std::vector<std::string> Arguments, const std::filesystem::path& Log)
{
    const pid_t Child = StartTool(std::move(Arguments), Log, false);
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

bool IsOnPath(const std::string& Program)
{
    const char* Path = std::getenv("PATH");
    std::istringstream Folders(Path ? Path : "");
    std::string Folder;
    while (std::getline(Folders, Folder, ':'))
    {
        if (!Folder.empty() && ::access((std::filesystem::path(Folder) / Program).c_str(), X_OK) == 0)
        {
            return true;
        }
    }
    return false;
}

std::string MissingTool(const std::string& Tool, const std::string& Package)
{
    return Tool + " is missing (" + Package + ", from scripts/install-test-deps.sh)";
}

// Debian's place of the server half of sftp, which is on no PATH.
std::optional<std::filesystem::path> SftpServer()
{
    for (const char* Place : {"/usr/lib/openssh/sftp-server", "/usr/libexec/openssh/sftp-server"})
    {
        if (::access(Place, X_OK) == 0)
        {
            return Place;
        }
    }
    return std::nullopt;
}

std::string MountTypeAt(const std::filesystem::path& Point)
{
    std::ifstream Mounts("/proc/mounts");
    std::string Line;
    while (std::getline(Mounts, Line))
    {
        std::istringstream Fields(Line);
        std::string Device;
        std::string Where;
        std::string Type;
        if (Fields >> Device >> Where >> Type && Where == Point.string())
        {
            return Type;
        }
    }
    return {};
}

// A word of a socat address: socat reads a colon, a comma and a few more as
// its own.
std::string SocatWord(const std::string& Text)
{
    std::string Word;
    for (const char Letter : Text)
    {
        if (std::string_view("\\:,!\"'()[]{}").find(Letter) != std::string_view::npos)
        {
            Word += '\\';
        }
        Word += Letter;
    }
    return Word;
}

// Waits until the mount table shows Type at Point, or Server has ended, or
// a long while has gone by with neither. The mount table tells of each
// change through a poll of its file; a table opened before the mount began
// misses none.
bool WaitForMount(int Mounts, pid_t Server, const std::filesystem::path& Point, const std::string& Type)
{
    using namespace std::chrono;
    // By the system call: glibc's own declaration of it lacks C linkage.
    const int ServerEnd = static_cast<int>(::syscall(SYS_pidfd_open, Server, 0));
    const auto GiveUp = steady_clock::now() + seconds(30);
    bool bMounted = MountTypeAt(Point) == Type;
    while (!bMounted && ServerEnd >= 0)
    {
        const auto Left = duration_cast<milliseconds>(GiveUp - steady_clock::now());
        pollfd Events[] = {{Mounts, POLLPRI, 0}, {ServerEnd, POLLIN, 0}};
        if (Left.count() <= 0 || ::poll(Events, 2, int(Left.count())) <= 0 || Events[1].revents != 0)
        {
            break;
        }
        bMounted = MountTypeAt(Point) == Type;
    }
    if (ServerEnd >= 0)
    {
        ::close(ServerEnd);
    }
    return bMounted;
}

// socat joins a local sftp-server to sshfs, which mounts in the foreground
// (-f) so that all three end when socat's process group does. Socat's
// group once the mount is made, or 0.
pid_t StartSshfs(const std::filesystem::path& Server, const std::filesystem::path& Disk,
                 const std::filesystem::path& Mount, const std::filesystem::path& Log)
{
    const int Mounts = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    const pid_t Socat = StartTool(
        {"socat", "EXEC:" + SocatWord(Server.string()),
         "EXEC:sshfs -f -o passive localhost\\:" + SocatWord(Disk.string()) + " " + SocatWord(Mount.string())},
        Log, true);
    const bool bMounted = Mounts >= 0 && Socat > 0 && WaitForMount(Mounts, Socat, Mount, "fuse.sshfs");
    if (Mounts >= 0)
    {
        ::close(Mounts);
    }
    if (!bMounted && Socat > 0)
    {
        ::kill(-Socat, SIGTERM);
        ::waitpid(Socat, nullptr, 0);
    }
    return bMounted ? Socat : 0;
}

pid_t MountSshfs(const std::filesystem::path& Disk, const std::filesystem::path& Mount, std::string& Why)
{
    for (const char* Tool : {"sshfs", "socat"})
    {
        if (!IsOnPath(Tool))
        {
            Why = MissingTool(Tool, Tool);
            return 0;
        }
    }
    const auto Server = SftpServer();
    if (!Server)
    {
        Why = MissingTool("sftp-server", "openssh-sftp-server");
        return 0;
    }
    // socat splits its command on blanks, which no escape keeps.
    if ((Disk.string() + Mount.string()).find_first_of(" \t\n") != std::string::npos)
    {
        Why = "socat cannot hand sshfs a path with blanks: " + Mount.string();
        return 0;
    }
    const std::filesystem::path Log = Disk.parent_path() / "sshfs.log";
    const pid_t Socat = StartSshfs(*Server, Disk, Mount, Log);
    if (Socat == 0)
    {
        Why = "sshfs did not mount: " + LastLineOfLog(Log);
    }
    return Socat;
}

// Where a tool fails to mount: the tool named, and its last word.
bool RunMountToolSaying(const std::string& Tool, std::vector<std::string> Arguments, const std::filesystem::path& Log,
                        std::string& Why)
{
    if (RunMountTool(std::move(Arguments), Log))
    {
        return true;
    }
    const std::string Said = LastLineOfLog(Log);
    Why = "no FUSE mount here (" + Tool + ", from scripts/install-test-deps.sh): " + (Said.empty() ? "not run" : Said);
    return false;
}

bool MountUnionfs(const std::filesystem::path& Disk, const std::filesystem::path& Mount, std::string& Why)
{
    if (!IsOnPath("unionfs"))
    {
        Why = MissingTool("unionfs", "unionfs-fuse");
        return false;
    }
    return RunMountToolSaying("unionfs-fuse", {"unionfs", Disk.string() + "=RW", Mount.string()},
                              Disk.parent_path() / "unionfs.log", Why);
}

// Without allow_other, which a user's mount may not ask for: the game runs
// as the mount's owner.
bool MountBindfs(const std::filesystem::path& Disk, const std::filesystem::path& Mount, std::string& Why)
{
    return RunMountToolSaying("bindfs", {"bindfs", "--no-allow-other", Disk.string(), Mount.string()},
                              Disk.parent_path() / "bindfs.log", Why);
}
} // namespace

std::optional<FFuseFolder> FFuseFolder::Mount(const std::filesystem::path& Disk, const std::filesystem::path& Mount,
                                              std::string& Why, EFuseKind Kind)
{
    std::error_code Error;
    if (!std::filesystem::is_character_file("/dev/fuse", Error))
    {
        Why = "this machine has no /dev/fuse";
        return std::nullopt;
    }
    if (Kind == EFuseKind::Sshfs)
    {
        const pid_t Server = MountSshfs(Disk, Mount, Why);
        return Server > 0 ? std::optional(FFuseFolder(Mount, Server)) : std::nullopt;
    }
    const bool bMounted = Kind == EFuseKind::Unionfs ? MountUnionfs(Disk, Mount, Why) : MountBindfs(Disk, Mount, Why);
    return bMounted ? std::optional(FFuseFolder(Mount, 0)) : std::nullopt;
}

FFuseFolder::FFuseFolder(FFuseFolder&& Other) noexcept
    : MountPoint(std::exchange(Other.MountPoint, {})), Server(std::exchange(Other.Server, 0))
{
}

FFuseFolder& FFuseFolder::operator=(FFuseFolder&& Other) noexcept
{
    if (this != &Other)
    {
        Unmount();
        MountPoint = std::exchange(Other.MountPoint, {});
        Server = std::exchange(Other.Server, 0);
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
    // socat, sshfs and the sftp-server end together: sshfs, unmounted
    // lazily, would wait for the last file to close.
    if (Server > 0)
    {
        ::kill(-Server, SIGTERM);
        ::waitpid(Server, nullptr, 0);
        Server = 0;
    }
}

std::string FFuseFolder::Type() const
{
    return MountTypeAt(MountPoint);
}
} // namespace Fixture
