/*
 * Wraps a saver's failure point so that every step passes first through one shared state, which
 * holds the saver up once at its first test of the folder's lock and takes or lets go of an
 * exclusive open-file-description lock on the marker file around the saver's own work. FState is
 * shared by the FLockWatch and by each copy of the callable that Around hands out, so its flags
 * and its first meeting outlive any copies the writers make. MetAnother reads what Watch kept once
 * the save is over.
 */
#include "Profile/CrashSaves/Probe/LockWatch.h"

#include "Profile/CrashSaves/Probe/StepTrace.h"
#include "Resources/Files/Lock/FolderLock.h"

#include <fmt/format.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace CrashSaves
{
namespace
{
// Matches by prefix, so the lock's base name and every name that begins with it count as steps on
// the lock.
bool IsLockName(const std::filesystem::path& Path)
{
    return Path.filename().string().starts_with(FolderLockBase);
}

// The exclusive lock of the whole file, taken (F_WRLCK) or let go
// (F_UNLCK), without waiting; the system call's answer.
int SetMark(int Marker, short Type)
{
    // Zeroed, so l_start and l_len are 0, which covers the whole file, and l_pid is 0, as
    // open-file-description locks require.
    struct flock Mark
    {
    };
    Mark.l_type = Type;
    Mark.l_whence = SEEK_SET;
    // F_OFD_SETLK never waits: a mark another description holds gives -1 with errno EAGAIN or
    // EACCES, which Watch reads right after.
    return static_cast<int>(::syscall(SYS_fcntl, Marker, F_OFD_SETLK, &Mark));
}
} // namespace

struct FLockWatch::FState
{
    FState(const std::filesystem::path& Marker, std::chrono::nanoseconds InHoldUp)
        : File(::open(Marker.c_str(), O_RDWR | O_CLOEXEC)), HoldUp(InHoldUp)
    {
    }
    FState(const FState&) = delete;
    FState& operator=(const FState&) = delete;
    ~FState()
    {
        if (File >= 0)
        {
            ::close(File);
        }
    }

    void Watch(EWriteStep Step, const std::filesystem::path& Path)
    {
        if (Step == EWriteStep::SyncFolder)
        {
            return;
        }
        if (IsLockName(Path))
        {
            // Only the first Lock step on the base name itself holds up, and it does so before any
            // change to the mark, so the wait falls while this saver does not count as holder.
            if (Step == EWriteStep::Lock && Path.filename() == FolderLockBase && !bHeldUp)
            {
                bHeldUp = true;
                std::this_thread::sleep_for(HoldUp);
            }
            // A step on a lock name after work is the giving up, so the mark goes first and
            // another saver may take it.
            if (bMarked)
            {
                SetMark(File, F_UNLCK);
                bMarked = false;
            }
            bOnTheLock = true;
            return;
        }
        // The first step off the lock's names after one on them starts the holding; bMarked keeps
        // later steps of the same work from taking it again.
        if (bOnTheLock && !bMarked)
        {
            bMarked = SetMark(File, F_WRLCK) == 0;
            // Only a refusal because the mark is held elsewhere counts as meeting another holder;
            // other errors leave Met empty, and only the first meeting is kept.
            if (!bMarked && (errno == EAGAIN || errno == EACCES) && Met.empty())
            {
                Met = fmt::format("at its step {} {}", WriteStepName(Step),
                                  (Path.parent_path().filename() / Path.filename()).string());
            }
        }
    }

    // -1 when the marker could not be opened, which IsReady reports.
    int File;
    std::chrono::nanoseconds HoldUp;
    bool bHeldUp = false;
    // Whether the saver has taken a step on the lock's names yet: its work
    // comes after that.
    bool bOnTheLock = false;
    bool bMarked = false;
    std::string Met;
};

FLockWatch::FLockWatch(const std::filesystem::path& Marker, std::chrono::nanoseconds HoldUp)
    : State(std::make_shared<FState>(Marker, HoldUp))
{
}

bool FLockWatch::IsReady() const
{
    return State->File >= 0;
}

FWriteFaults FLockWatch::Around(FWriteFaults Faults) const
{
    // The captured copy of State keeps FState alive as long as any copy of the failure point
    // lives.
    return [Faults = std::move(Faults), State = State](EWriteStep Step, const std::filesystem::path& Path)
    {
        State->Watch(Step, Path);
        return StepFails(Faults, Step, Path);
    };
}

std::string FLockWatch::MetAnother() const
{
    return State->Met;
}
} // namespace CrashSaves
