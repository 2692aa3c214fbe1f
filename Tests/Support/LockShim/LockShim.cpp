// Preloaded into a test's processes, this library makes the file system and
// the machine answer as some that players have, with the game's own code
// running unchanged on top of it:
// - TALOX_TEST_LOCKS=refused: every lock is refused with ENOLCK, as on an
//   NFS mount whose lock service does not run;
// - TALOX_TEST_LOCKS=unseen: a test of a lock finds it free whoever holds
//   it, as on gocryptfs, where a lock taken while the file had a second
//   name does not show through its name once that name goes;
// - TALOX_TEST_CLOCK_SHIFT=SECONDS: the machine's clock runs that far ahead
//   (behind, below 0) of the clock that dates the files, as on a machine
//   whose clock is set apart from the file server's.
// (64-bit glibc has one fcntl for every file size, so it is the only entry
// of the locks to take over.)

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>

namespace
{
bool LocksAre(const char* Mode)
{
    const char* Set = std::getenv("TALOX_TEST_LOCKS");
    return Set && std::strcmp(Set, Mode) == 0;
}

bool IsLockCommand(int Command)
{
    return Command == F_SETLK || Command == F_SETLKW || Command == F_GETLK || Command == F_OFD_SETLK ||
           Command == F_OFD_SETLKW || Command == F_OFD_GETLK;
}

bool IsLockTest(int Command)
{
    return Command == F_GETLK || Command == F_OFD_GETLK;
}

time_t ClockShift()
{
    const char* Set = std::getenv("TALOX_TEST_CLOCK_SHIFT");
    return Set ? static_cast<time_t>(std::strtoll(Set, nullptr, 10)) : 0;
}

using FFcntl = int (*)(int, int, ...);

// Every command's argument is an int or a pointer, passed alike.
void* ArgumentOf(va_list& Arguments)
{
    return va_arg(Arguments, void*);
}
} // namespace

extern "C" int fcntl(int Handle, int Command, ...)
{
    va_list Arguments;
    va_start(Arguments, Command);
    void* Argument = ArgumentOf(Arguments);
    va_end(Arguments);
    static const auto Next = reinterpret_cast<FFcntl>(::dlsym(RTLD_NEXT, "fcntl"));
    if (!Next || (IsLockCommand(Command) && LocksAre("refused")))
    {
        errno = Next ? ENOLCK : ENOSYS;
        return -1;
    }
    const int Result = Next(Handle, Command, Argument);
    if (Result == 0 && IsLockTest(Command) && LocksAre("unseen"))
    {
        static_cast<struct flock*>(Argument)->l_type = F_UNLCK;
    }
    return Result;
}

extern "C" int flock(int Handle, int Operation)
{
    using FFlock = int (*)(int, int);
    static const auto Next = reinterpret_cast<FFlock>(::dlsym(RTLD_NEXT, "flock"));
    if (LocksAre("refused") || !Next)
    {
        errno = ENOLCK;
        return -1;
    }
    return Next(Handle, Operation);
}

extern "C" int clock_gettime(clockid_t Clock, struct timespec* Time)
{
    using FClockGettime = int (*)(clockid_t, struct timespec*);
    static const auto Next = reinterpret_cast<FClockGettime>(::dlsym(RTLD_NEXT, "clock_gettime"));
    if (!Next)
    {
        errno = ENOSYS;
        return -1;
    }
    const int Result = Next(Clock, Time);
    if (Result == 0 && (Clock == CLOCK_REALTIME || Clock == CLOCK_REALTIME_COARSE))
    {
        Time->tv_sec += ClockShift();
    }
    return Result;
}
