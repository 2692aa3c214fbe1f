#include "Platform/Files/DiskFlush.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
#if defined(_WIN32)
// The system flushes a file's buffers whichever handle asks, as long as it
// may write.
bool FlushThroughNewHandle(const std::filesystem::path& Path, DWORD Flags)
{
    const HANDLE Handle =
        ::CreateFileW(Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, Flags, nullptr);
    if (Handle == INVALID_HANDLE_VALUE)
    {
        return false;
    }
    const bool bFlushed = ::FlushFileBuffers(Handle);
    ::CloseHandle(Handle);
    return bFlushed;
}
#else
// A flush through any descriptor of a file reaches all of its data.
bool FlushThroughNewHandle(const std::filesystem::path& Path, int Flags)
{
    const int Handle = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | Flags);
    if (Handle < 0)
    {
        return false;
    }
    const bool bFlushed = ::fsync(Handle) == 0;
    ::close(Handle);
    return bFlushed;
}
#endif
} // namespace

bool FlushFileToDisk(const std::filesystem::path& Path)
{
#if defined(_WIN32)
    return FlushThroughNewHandle(Path, FILE_ATTRIBUTE_NORMAL);
#else
    return FlushThroughNewHandle(Path, 0);
#endif
}

void FlushFolderToDisk(const std::filesystem::path& Folder)
{
#if defined(_WIN32)
    FlushThroughNewHandle(Folder, FILE_FLAG_BACKUP_SEMANTICS);
#else
    FlushThroughNewHandle(Folder, O_DIRECTORY);
#endif
}
