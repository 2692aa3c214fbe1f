#pragma once

// A small file that stands for the writer of a folder, and an exclusive
// advisory lock of it. The lock belongs to the open file: a second taker is
// refused also in the holder's own process, on any thread, and nothing else
// the process opens or closes drops it (open-file-description locks on
// Linux, LockFileEx on Windows; other systems count as taking no locks).
// The system drops it when the holder ends, however it ends.
//
// A lock only tells within the kernel and the mount that took it: another
// machine's lock, or one taken through another mount of a file system that
// keeps its locks per mount (FUSE, NFS without its lock service), may not
// show. Who judges a lock file reads from its text where the lock was taken.
//
// The file is never opened through a link, nor is anything but a plain file
// opened at all (a pipe at the name would keep an open waiting), and it is
// made with the mode every saved file gets (0666 less the umask).

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class ELockAnswer : uint8_t
{
    // Taken, or (for a test) free.
    Taken,
    Held,
    // The file system takes no locks at all (a network folder whose lock
    // service does not run, say).
    Unsupported,
};

enum class ELockFileError : uint8_t
{
    // Nothing has the name.
    Missing,
    // Something has the name already.
    Exists,
    // Something that is no plain file has the name: a folder, a link, a
    // pipe, a socket, a device.
    NotAFile,
    // Anything else: no rights, a folder that refuses.
    Refused,
};

// Which file a handle is open on: the same for every handle of one file.
struct FFileIdentity
{
    uint64_t Device = 0;
    uint64_t Node = 0;

    bool operator==(const FFileIdentity&) const = default;
};

class FLockFile
{
public:
#if defined(_WIN32)
    using FHandle = void*;
#else
    using FHandle = int;
#endif

    // Makes the file, which must not exist yet.
    static std::expected<FLockFile, ELockFileError> Create(const std::filesystem::path& Path);
    // Opens the file there, for reading and writing where the rights allow,
    // else for reading only (its lock can then be tested, not taken), else
    // (another user's file that may not be read) only to hold on to it: its
    // text reads empty and its lock tests as unsupported. An open file keeps
    // its identity to itself: no other file gets it meanwhile.
    static std::expected<FLockFile, ELockFileError> Open(const std::filesystem::path& Path);

    FLockFile(const FLockFile&) = delete;
    FLockFile& operator=(const FLockFile&) = delete;
    FLockFile(FLockFile&& Other) noexcept;
    FLockFile& operator=(FLockFile&& Other) noexcept;
    // Closes the file, which drops its lock.
    ~FLockFile();

    // Takes the lock without waiting.
    ELockAnswer TryLock();
    // Whether another open file holds the lock (Held), or none (Taken),
    // without taking it.
    ELockAnswer TestLock() const;

    // Up to Longest bytes from the start of the file; empty when it cannot
    // be read.
    std::string ReadText(size_t Longest) const;
    // Writes the whole text at the end of the file.
    bool WriteText(std::string_view Text);

    // When the file was last written, by the clock of the file system.
    std::optional<std::chrono::system_clock::time_point> LastWritten() const;
    bool SetLastWritten(std::chrono::system_clock::time_point Time) const;

    FFileIdentity Identity() const { return FileIdentity; }

    // Whether the file belongs to another user than this process's.
    bool IsOtherUsers() const;
    // The user the file belongs to: the name, else "user <number>"; empty
    // where the system tells none.
    std::string OwnerName() const;

private:
    FLockFile(FHandle InHandle, FFileIdentity InIdentity);
    void Close();

    FHandle Handle;
    FFileIdentity FileIdentity;
};
