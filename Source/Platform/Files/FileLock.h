#pragma once

// An exclusive advisory lock on a small file, held for as long as the value
// lives. The system drops it when the holder ends, however it ends, so a lock
// that can be taken belongs to nobody at work. Such locks are seen by every
// process of the machine, whatever its process number or namespace, and on a
// network folder by other machines too (through its lock manager), which a
// process number cannot tell.
//
// A lock has one holder per open file, on every file system: a second taker
// is refused also in the holder's own process, on any thread, and nothing
// else the process opens or closes drops it. Where the system's lock belongs
// to the whole process (record locks, and what a network client makes of the
// others), this process's own table of held files keeps that promise.

#include <cstdint>
#include <expected>
#include <filesystem>

enum class ELockKind : uint8_t
{
    // A lock of the open file: open-file-description locks on Linux,
    // LockFileEx on Windows, flock elsewhere. Where the system has no such
    // lock, the process's record lock stands in.
    OpenFile,
    // The process's whole-file record lock (fcntl), as a network client
    // turns every lock into; on Windows the same as OpenFile.
    Process,
};

enum class ELockRefusal : uint8_t
{
    // Another holder has it, or the name no longer leads to the file that
    // was locked (it was removed or replaced meanwhile, so the lock would
    // guard nothing).
    Held,
    // The file system takes no locks at all (a network folder whose lock
    // service does not run, say). A file that the call made is removed again.
    Unsupported,
    // The file cannot be opened or made, or a link stands at the name.
    NoFile,
};

// Which file a handle is open on: the same for every handle of one file.
struct FFileIdentity
{
    uint64_t Device = 0;
    uint64_t Node = 0;

    bool operator==(const FFileIdentity&) const = default;
};

class FFileLock
{
public:
#if defined(_WIN32)
    using FHandle = void*;
#else
    using FHandle = int;
#endif

    enum class EOpen
    {
        // The file must not exist yet: a fresh lock of the caller's own.
        CreateNew,
        // An existing file, or a new one where there is none.
        CreateOrOpen,
    };

    // Opens the file (never through a link) and takes the lock without
    // waiting.
    static std::expected<FFileLock, ELockRefusal> TryTake(const std::filesystem::path& Path, EOpen Open,
                                                          ELockKind Kind = ELockKind::OpenFile);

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
    FFileLock(FHandle InHandle, FFileIdentity InIdentity, std::filesystem::path InPath);
    void Release();

    FHandle Handle;
    FFileIdentity Identity;
    std::filesystem::path LockPath;
};
