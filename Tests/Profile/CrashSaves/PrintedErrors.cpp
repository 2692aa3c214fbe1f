/*
 * Points the standard error descriptor at an anonymous memory file for the length of one call,
 * then reads back whatever landed there.
 */
#include "Profile/CrashSaves/PrintedErrors.h"

#include <cstdio>
#include <sys/mman.h>
#include <unistd.h>

namespace CrashSaves
{
std::string PrintedErrors(const std::function<void()>& Call)
{
    std::fflush(stderr);
    const int Capture = ::memfd_create("printed-errors", MFD_CLOEXEC);
    const int Saved = Capture < 0 ? -1 : ::dup(STDERR_FILENO);
    // If no memory file or no copy of the stream can be had, the call still runs once, uncaught,
    // and a note is returned instead of its text.
    if (Saved < 0 || ::dup2(Capture, STDERR_FILENO) < 0)
    {
        for (const int Open : {Capture, Saved})
        {
            if (Open >= 0)
            {
                ::close(Open);
            }
        }
        Call();
        return "(the standard error stream could not be caught)";
    }
    Call();
    // The flush comes before the stream is restored, so text still buffered by stdio lands in the
    // memory file and not on the real stream.
    std::fflush(stderr);
    ::dup2(Saved, STDERR_FILENO);
    ::close(Saved);
    std::string Text;
    char Buffer[512];
    for (off_t Offset = 0;;)
    {
        // Reads by explicit offset from 0, since the writes left the file position at the end; a
        // zero or failed read ends the loop.
        const ssize_t Count = ::pread(Capture, Buffer, sizeof(Buffer), Offset);
        if (Count <= 0)
        {
            break;
        }
        Text.append(Buffer, static_cast<size_t>(Count));
        Offset += Count;
    }
    ::close(Capture);
    return Text;
}
} // namespace CrashSaves
