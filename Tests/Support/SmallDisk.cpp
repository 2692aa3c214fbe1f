/*
 * Runs a test body in a forked child that enters its own mount namespace, makes every mount
 * private and mounts a tmpfs limited in bytes and inodes over the folder. The body's report
 * travels back over a pipe, and the exit code tells the parent whether mounting failed or the body
 * ran. The parent reads the pipe to its end, then waits for the child and appends anything wrong
 * with how it ended. The filling helpers read statvfs and grow one file or make empty files until
 * the free count equals the one asked for.
 */
#include "Support/SmallDisk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Fixture
{
namespace
{
// The child's exit code when it could not mount the small disk.
constexpr int NotMountedExit = 77;
constexpr int RanExit = 0;

std::string SystemError(std::string_view What)
{
    return fmt::format("{}: {}", What, std::strerror(errno));
}

bool WriteText(const char* Path, std::string_view Text)
{
    const int File = ::open(Path, O_WRONLY | O_CLOEXEC);
    // Only a write of the whole text in one call counts as success.
    const bool bWritten = File >= 0 && ::write(File, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
    if (File >= 0)
    {
        ::close(File);
    }
    return bWritten;
}

// The super user makes a mount namespace straight away; anyone else makes
// a user namespace first, in which they are root of their own mounts.
std::string EnterOwnMountNamespace()
{
    // A super user whose unshare fails falls through to the user namespace path.
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0)
    {
        return {};
    }
    const uid_t User = ::geteuid();
    const gid_t Group = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
    {
        return SystemError("no mount namespace of its own, not even in a user namespace");
    }
    // Maps the caller's user and group to root inside the new user namespace; setgroups must be
    // denied before an unprivileged process may write gid_map.
    if (!WriteText("/proc/self/setgroups", "deny") || !WriteText("/proc/self/uid_map", fmt::format("0 {} 1", User)) ||
        !WriteText("/proc/self/gid_map", fmt::format("0 {} 1", Group)))
    {
        return SystemError("the user namespace cannot map its root");
    }
    return {};
}

// Mounts made here must not reach the namespace the child came from.
std::string MountSmallDisk(const std::filesystem::path& Folder, const FSmallDiskSize& Size)
{
    if (std::string Why = EnterOwnMountNamespace(); !Why.empty())
    {
        return Why;
    }
    // Without this, a shared root could carry the tmpfs mount to peers outside the child.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    {
        return SystemError("the mounts cannot be made private");
    }
    // Bytes 1048576 and Files 16 give "size=1048576,nr_inodes=16,mode=0755".
    const std::string Options = fmt::format("size={},nr_inodes={},mode=0755", Size.Bytes, Size.Files);
    if (::mount("talox-small-disk", Folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options.c_str()) != 0)
    {
        return SystemError("no tmpfs can be mounted");
    }
    return {};
}

void WriteAll(int Descriptor, std::string_view Text)
{
    while (!Text.empty())
    {
        const ssize_t Count = ::write(Descriptor, Text.data(), Text.size());
        // Any failure other than an interruption ends the loop and the rest of the text is lost.
        if (Count <= 0 && errno != EINTR)
        {
            return;
        }
        Text.remove_prefix(static_cast<size_t>(std::max<ssize_t>(Count, 0)));
    }
}

[[noreturn]] void RunChild(int Descriptor, const std::filesystem::path& Folder, const FSmallDiskSize& Size,
                           const std::function<std::string()>& Body)
{
    if (const std::string Why = MountSmallDisk(Folder, Size); !Why.empty())
    {
        // The exit code NotMountedExit is how the parent tells a failed mount from a body that
        // ran.
        WriteAll(Descriptor, Why);
        ::_exit(NotMountedExit);
    }
    std::string Report;
    try
    {
        // An exception becomes the report so it still reaches the parent; one not derived from
        // std::exception is not caught here.
        Report = Body();
    }
    catch (const std::exception& Error)
    {
        Report = fmt::format("the test threw: {}", Error.what());
    }
    WriteAll(Descriptor, Report);
    // _exit does not flush stdio, so buffered output is flushed by hand first.
    std::fflush(nullptr);
    ::_exit(RanExit);
}

std::string ReadAll(int Descriptor)
{
    std::string Text;
    char Buffer[4096];
    for (;;)
    {
        const ssize_t Count = ::read(Descriptor, Buffer, sizeof(Buffer));
        if (Count < 0 && errno == EINTR)
        {
            continue;
        }
        // Returns at end of file, which comes only once every write end is closed, and also on a
        // read error.
        if (Count <= 0)
        {
            return Text;
        }
        Text.append(Buffer, static_cast<size_t>(Count));
    }
}

std::optional<struct statvfs> FileSystemOf(const std::filesystem::path& Folder)
{
    struct statvfs Status
    {
    };
    return ::statvfs(Folder.c_str(), &Status) == 0 ? std::optional(Status) : std::nullopt;
}
} // namespace

FSmallDiskRun RunOnSmallDisk(const std::filesystem::path& Folder, const FSmallDiskSize& Size,
                             const std::function<std::string()>& Body)
{
    int Pipe[2];
    if (::pipe2(Pipe, O_CLOEXEC) != 0)
    {
        return {true, SystemError("no pipe to the child")};
    }
    // Flushed before forking so buffered output is not written twice, once by each process.
    std::fflush(nullptr);
    const pid_t Child = ::fork();
    if (Child == 0)
    {
        ::close(Pipe[0]);
        // RunChild never returns, so the child never runs the parent's code below.
        RunChild(Pipe[1], Folder, Size, Body);
    }
    ::close(Pipe[1]);
    if (Child < 0)
    {
        ::close(Pipe[0]);
        return {true, SystemError("no child")};
    }
    // The parent closed its own write end above; otherwise this read would never see end of file.
    FSmallDiskRun Run{true, ReadAll(Pipe[0])};
    ::close(Pipe[0]);
    int Status = 0;
    // Collects the child and gives the status that the cases below sort.
    if (::waitpid(Child, &Status, 0) != Child)
    {
        Run.Report += "\nthe child was lost";
    }
    else if (WIFEXITED(Status) && WEXITSTATUS(Status) == NotMountedExit)
    {
        Run.bMounted = false;
    }
    else if (!WIFEXITED(Status) || WEXITSTATUS(Status) != RanExit)
    {
        // A line is added only for a child killed by a signal or ending with a code other than
        // RanExit or NotMountedExit.
        Run.Report += WIFSIGNALED(Status) ? fmt::format("\nthe child died of signal {}", WTERMSIG(Status))
                                          : fmt::format("\nthe child ended with {}", WEXITSTATUS(Status));
    }
    return Run;
}

uint64_t FreeBlocksIn(const std::filesystem::path& Folder)
{
    const auto Status = FileSystemOf(Folder);
    // 0 when statvfs fails, which reads the same as a full file system.
    return Status ? uint64_t{Status->f_bavail} : 0;
}

uint64_t FreeFilesIn(const std::filesystem::path& Folder)
{
    const auto Status = FileSystemOf(Folder);
    return Status ? uint64_t{Status->f_favail} : 0;
}

bool FillLeavingBlocks(const std::filesystem::path& Filler, uint64_t FreeBlocks)
{
    const int File = ::open(Filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (File < 0)
    {
        return false;
    }
    // A second pass mends what the file system's own bookkeeping took in the
    // first.
    bool bReached = false;
    // Equality must be seen at the start of a pass, so a change made in the fourth pass is never
    // checked and gives false.
    for (int Pass = 0; Pass < 4 && !bReached; ++Pass)
    {
        const auto Status = FileSystemOf(Filler.parent_path());
        struct stat Own
        {
        };
        if (!Status || ::fstat(File, &Own) != 0)
        {
            break;
        }
        const uint64_t Free = Status->f_bavail;
        const auto Size = static_cast<uint64_t>(Own.st_size);
        // With 100 blocks free, 10 wanted and 4096-byte fragments, the file grows by 90 × 4096 =
        // 368640 bytes from its current end.
        const auto Change =
            static_cast<off_t>((Free > FreeBlocks ? Free - FreeBlocks : FreeBlocks - Free) * Status->f_frsize);
        bReached = Free == FreeBlocks;
        if (!bReached && Free > FreeBlocks && ::fallocate(File, 0, static_cast<off_t>(Size), Change) != 0)
        {
            break;
        }
        // When too few are free the file shrinks by the difference, unless it is smaller than that
        // difference.
        if (!bReached && Free < FreeBlocks &&
            (static_cast<uint64_t>(Change) > Size || ::ftruncate(File, static_cast<off_t>(Size) - Change) != 0))
        {
            break;
        }
    }
    ::close(File);
    return bReached;
}

bool FillLeavingFiles(const std::filesystem::path& Fillers, uint64_t FreeFiles)
{
    std::error_code Error;
    std::filesystem::create_directories(Fillers, Error);
    // Error is set only by create_directories, so a folder that cannot be made returns false at
    // once; otherwise the loop ends only through a return.
    for (uint64_t Made = 0; !Error; ++Made)
    {
        const uint64_t Free = FreeFilesIn(Fillers);
        if (Free == FreeFiles)
        {
            return true;
        }
        // Overshooting, for instance because the folder itself took a file entry, cannot be undone
        // here.
        if (Free < FreeFiles)
        {
            return false;
        }
        const int File =
            ::open((Fillers / std::to_string(Made)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (File < 0)
        {
            return false;
        }
        ::close(File);
    }
    return false;
}
} // namespace Fixture
