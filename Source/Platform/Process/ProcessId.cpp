#include "Platform/Process/ProcessId.h"

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/types.h>
#include <unistd.h>
#endif

uint64_t CurrentProcessId()
{
#if defined(_WIN32)
    return static_cast<uint64_t>(::_getpid());
#else
    return static_cast<uint64_t>(::getpid());
#endif
}

bool IsProcessRunning(uint64_t ProcessId)
{
#if defined(_WIN32)
    if (ProcessId == 0 || ProcessId > 0xFFFFFFFFu)
    {
        return false;
    }
    const HANDLE Process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(ProcessId));
    if (Process == nullptr)
    {
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD ExitCode = 0;
    const bool bRunning = ::GetExitCodeProcess(Process, &ExitCode) && ExitCode == STILL_ACTIVE;
    ::CloseHandle(Process);
    return bRunning;
#else
    // 0 and the negative numbers would name process groups, not a process.
    if (ProcessId == 0 || ProcessId > static_cast<uint64_t>(std::numeric_limits<pid_t>::max()))
    {
        return false;
    }
    return ::kill(static_cast<pid_t>(ProcessId), 0) == 0 || errno == EPERM;
#endif
}
