#include "Platform/Console/ParentConsole.h"

#ifdef _WIN32
#include <cstdio>
#include <io.h>
#include <windows.h>
#endif

void AttachParentConsole()
{
#ifdef _WIN32
    // Output redirected into a file or pipe stays where the user sent it.
    const HANDLE Output = GetStdHandle(STD_OUTPUT_HANDLE);
    const DWORD Type = Output ? GetFileType(Output) : FILE_TYPE_UNKNOWN;
    if (Type == FILE_TYPE_DISK || Type == FILE_TYPE_PIPE)
    {
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS))
    {
        FILE* Stream = nullptr;
        freopen_s(&Stream, "CONOUT$", "w", stdout);
        freopen_s(&Stream, "CONOUT$", "w", stderr);
    }
#endif
}
