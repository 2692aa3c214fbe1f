// Preloaded into a test's processes, this library makes every file system
// answer lock calls as a network one may, whatever the folder really is:
//   TALOX_TEST_LOCKS=refused  every lock is refused with ENOLCK, as on an NFS
//                             mount whose lock service does not run;
//   TALOX_TEST_LOCKS=process  a lock of the open file becomes the process's
//                             record lock, as the NFS client makes of flock.
// The game's own code runs unchanged on top of it. (64-bit glibc has one
// fcntl for every file size, so it is the only entry to take over.)

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

namespace
{
enum class EShimLocks
{
    Untouched,
    Refused,
    Process,
};

EShimLocks ShimLocks()
{
    const char* Mode = std::getenv("TALOX_TEST_LOCKS");
    if (Mode && std::strcmp(Mode, "refused") == 0)
    {
        return EShimLocks::Refused;
    }
    if (Mode && std::strcmp(Mode, "process") == 0)
    {
        return EShimLocks::Process;
    }
    return EShimLocks::Untouched;
}

bool IsLockCommand(int Command)
{
    return Command == F_SETLK || Command == F_SETLKW || Command == F_GETLK || Command == F_OFD_SETLK ||
           Command == F_OFD_SETLKW || Command == F_OFD_GETLK;
}

int ProcessCommandOf(int Command)
{
    switch (Command)
    {
    case F_OFD_SETLK:
        return F_SETLK;
    case F_OFD_SETLKW:
        return F_SETLKW;
    case F_OFD_GETLK:
        return F_GETLK;
    default:
        return Command;
    }
}

using FFcntl = int (*)(int, int, ...);

int ForwardFcntl(FFcntl Next, int Handle, int Command, void* Argument)
{
    if (!Next)
    {
        errno = ENOSYS;
        return -1;
    }
    if (IsLockCommand(Command))
    {
        switch (ShimLocks())
        {
        case EShimLocks::Refused:
            errno = ENOLCK;
            return -1;
        case EShimLocks::Process:
            return Next(Handle, ProcessCommandOf(Command), Argument);
        case EShimLocks::Untouched:
            break;
        }
    }
    return Next(Handle, Command, Argument);
}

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
    return ForwardFcntl(Next, Handle, Command, Argument);
}

extern "C" int flock(int Handle, int Operation)
{
    using FFlock = int (*)(int, int);
    static const auto Next = reinterpret_cast<FFlock>(::dlsym(RTLD_NEXT, "flock"));
    if (ShimLocks() == EShimLocks::Refused || !Next)
    {
        errno = ENOLCK;
        return -1;
    }
    return Next(Handle, Operation);
}
