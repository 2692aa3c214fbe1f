// Preloaded into a test's processes, this library makes every file system
// answer lock calls as an NFS mount whose lock service does not run: with
// TALOX_TEST_LOCKS=refused, every lock is refused with ENOLCK. The game's
// own code runs unchanged on top of it. (64-bit glibc has one fcntl for
// every file size, so it is the only entry to take over.)

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

namespace
{
bool LocksRefused()
{
    const char* Mode = std::getenv("TALOX_TEST_LOCKS");
    return Mode && std::strcmp(Mode, "refused") == 0;
}

bool IsLockCommand(int Command)
{
    return Command == F_SETLK || Command == F_SETLKW || Command == F_GETLK || Command == F_OFD_SETLK ||
           Command == F_OFD_SETLKW || Command == F_OFD_GETLK;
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
    if (!Next || (IsLockCommand(Command) && LocksRefused()))
    {
        errno = Next ? ENOLCK : ENOSYS;
        return -1;
    }
    return Next(Handle, Command, Argument);
}

extern "C" int flock(int Handle, int Operation)
{
    using FFlock = int (*)(int, int);
    static const auto Next = reinterpret_cast<FFlock>(::dlsym(RTLD_NEXT, "flock"));
    if (LocksRefused() || !Next)
    {
        errno = ENOLCK;
        return -1;
    }
    return Next(Handle, Operation);
}
