#pragma once

// An exclusive advisory lock on a small file, held for as long as the value
// lives. The system drops it when the holder ends, however it ends, so a lock
// that can be taken belongs to nobody at work. Such locks are seen by every
// process of the machine, whatever its process number or namespace, and on a
// network folder by other machines too (through its lock manager), which a
// process number cannot tell.

#include <filesystem>
#include <optional>

class FFileLock
{
public:
    enum class EOpen
    {
        // The file must not exist yet: a fresh lock of the caller's own.
        CreateNew,
        // An existing file, or a new one where there is none.
        CreateOrOpen,
    };

    // Opens the file (never through a link) and takes the lock without
    // waiting. Nothing when the file cannot be opened or made, when another
    // holds the lock, or when the name no longer leads to the locked file (it
    // was removed or replaced meanwhile, so the lock would guard nothing).
    static std::optional<FFileLock> TryTake(const std::filesystem::path& Path, EOpen Open);

    FFileLock(const FFileLock&) = delete;
    FFileLock& operator=(const FFileLock&) = delete;
    FFileLock(FFileLock&& Other) noexcept;
    FFileLock& operator=(FFileLock&& Other) noexcept;
    ~FFileLock();

    // Removes the file while the lock is still held, so that nobody takes a
    // lock of a name that is about to go. False when it stays.
    bool RemoveFile();

    bool IsHeld() const;
    const std::filesystem::path& Path() const { return LockPath; }

private:
#if defined(_WIN32)
    using FHandle = void*;
#else
    using FHandle = int;
#endif
    FFileLock(FHandle InHandle, std::filesystem::path InPath);
    void Release();

    FHandle Handle;
    std::filesystem::path LockPath;
};
