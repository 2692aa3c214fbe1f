/*
 * Returns the running process's number from the platform's own call, widened to 64 bits.
 */
#include "Platform/Process/ProcessId.h"

#if defined(_WIN32)
#include <process.h>
#else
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
