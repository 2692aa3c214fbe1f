#pragma once

// The small file that stands for a writer at work in a folder: the lock file
// of a write's owner (WriteOwner.h), which is also, under a second name, the
// turn of the writes of one thing (WriteTurn.h).
//
// It appears at its name whole: it is made under a draft name, locked where
// the folder takes locks, given a text that says whether it holds a lock and
// names its process (ProcessStamp.h), and only then takes its name. Another
// game judges it from the very file it opens, never from an earlier look:
// - a locked one's holder is gone once its lock can be taken (the system
//   drops a lock however its holder ends, wherever it ran), but where its
//   stamp shows its process still running: a file system that gives each
//   name of a file a lock of its own (FUSE file systems that go by paths)
//   keeps the lock with the name it was taken through. That one, and one
//   without
//   a lock (the folder refused it), count as gone once the stamp shows that
//   the process has ended, once the holder dated the file back on leaving
//   work behind, and at the latest once the file is older than any write
//   takes (UnlockedWorkLifetime). Until then nobody touches it, also where
//   locks work again meanwhile (NFS refuses them for a while when its lock
//   service restarts).
// - a file without a text is a draft that its writer did not get to write:
//   nothing stands on it, and its writer tries another name.

#include "Platform/Files/LockFile.h"
#include "Resources/Files/WriteFaults.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

// How long the work of a writer without a lock may take at most. A write
// takes milliseconds; this leaves room for a slow network folder and a game
// stopped in a debugger, and still sweeps what a killed game left the same
// session.
inline constexpr std::chrono::minutes UnlockedWorkLifetime{10};

// How a judge counts a holder without a lock that is not known to be gone.
enum class EUnlocked : uint8_t
{
    // At work until it has outlived UnlockedWorkLifetime.
    WhenOutlived,
    // Gone: for a holder that the caller has waited on for long enough.
    Always,
};

// Whether a second name could be given to a held file.
enum class ESecondName : uint8_t
{
    Given,
    Taken,
    // The folder gives no second names (a file system without links).
    Refused,
};

class FHeldFile
{
public:
    // Makes the file at Path, a name that no other writer gives, through
    // Draft. Nothing when either name is taken or the folder refuses the
    // file.
    static std::optional<FHeldFile> Make(const std::filesystem::path& Path, const std::filesystem::path& Draft,
                                         const FWriteFaults& Faults);

    enum class EHolder : uint8_t
    {
        // Nothing has the name.
        None,
        AtWork,
        Gone,
        // The file cannot be opened (another user's, say).
        Closed,
    };

    struct FCheck;

    static FCheck Check(const std::filesystem::path& Path, EUnlocked Unlocked, const FWriteFaults& Faults);

    // Whether the file at Path, which cannot be opened, is older than any
    // write takes.
    static bool HasOutlivedWork(const std::filesystem::path& Path);

    // Removes the file's name; only while it still leads to this file.
    bool Remove(const FWriteFaults& Faults) const;
    // Whether the name still leads to this file.
    bool IsNamed() const;

    // Gives the file a second name, a link, which one writer at a time can
    // give; its holder removes it before it lets go of the file.
    ESecondName GiveSecondName(const std::filesystem::path& Name, const FWriteFaults& Faults) const;
    bool RemoveSecondName(const std::filesystem::path& Name, const FWriteFaults& Faults) const;

    // Says that the holder has left work behind, by an age past any write's
    // (a lock says so by its end as well).
    void Abandon() const;

private:
    FHeldFile(std::filesystem::path InPath, FLockFile InFile);

    std::filesystem::path Path;
    // Holds the file's lock, where it has one.
    FLockFile File;
};

struct FHeldFile::FCheck
{
    EHolder Holder = EHolder::None;
    // Where the holder is gone: the file, locked by the judge where it had
    // been locked.
    std::optional<FHeldFile> File;
};
