#pragma once

// The owner of one write's temporary entries in one folder. Before a writer
// makes any entry there, it creates and locks the owner's lock file
// ".lock.tmp-<owner>" in that folder, and it holds the lock until its entries
// have their real names or are gone; the system drops the lock however the
// writer ends. A sweep claims an owner, taking its lock without waiting,
// before it touches anything of it:
// - a lock that can be taken belongs to a writer that has ended, wherever it
//   ran (in another pid namespace, on another machine sharing a network
//   folder) and whatever its process number, this sweeper's own included;
// - while one sweep holds it, no other sweep touches that owner's entries.
// The lock file goes last, once nothing of its owner is left in the folder.
//
// Where the folder refuses locks (an NFS mount whose lock service does not
// run), the writer works without one: its lock file says so in its content,
// with a stamp of its process, and its work counts as abandoned
// - at once where that process has certainly ended (a game of this machine
//   and pid namespace that was killed);
// - at once when the writer ended with work left, as it then dates its lock
//   file back;
// - and at the latest once the lock file is older than any write takes
//   (UnlockedWorkLifetime).
// Until then nobody touches that work, even where locks work again
// meanwhile.

#include "Platform/Files/FileLock.h"
#include "Resources/Files/WriteFaults.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The base of the lock files: ".lock.tmp-<owner>".
inline constexpr std::string_view OwnerLockBase = ".lock";

// How long the work of a writer without a lock may take at most. A write
// takes milliseconds; this leaves room for a slow network folder and a game
// stopped in a debugger, and still sweeps what a killed game left the same
// session.
inline constexpr std::chrono::minutes UnlockedWorkLifetime{10};

class FWriteOwner
{
public:
    // A fresh owner of work in Folder, its lock file made and locked (or
    // marked, where the folder refuses locks). Nothing when the folder
    // refuses the file.
    static std::optional<FWriteOwner> Start(const std::filesystem::path& Folder, const FWriteFaults& Faults);

    // What a claim takes of work without a lock.
    enum class EUnlocked : uint8_t
    {
        // Only what has outlived UnlockedWorkLifetime.
        WhenOutlived,
        // Everything: for work that the caller has waited on for long enough.
        Always,
    };

    // The owner of the name, while no running writer holds it. Its lock file
    // is made where it is missing (a writer ended before it made one, or
    // after it removed it).
    static std::optional<FWriteOwner> Claim(const std::filesystem::path& Folder, std::string_view Owner,
                                            const FWriteFaults& Faults, EUnlocked Unlocked = EUnlocked::WhenOutlived);

    FWriteOwner(FWriteOwner&& Other) noexcept;
    FWriteOwner& operator=(FWriteOwner&& Other) noexcept;
    // Removes the lock file when nothing of the owner is left, and releases
    // the lock.
    ~FWriteOwner();

    const std::string& Name() const { return OwnerName; }
    const std::filesystem::path& Folder() const { return OwnerFolder; }

    // Folder \ "<Base>.tmp-<owner>".
    std::filesystem::path PathOf(std::string_view Base) const;

    // Removes an entry of the folder with everything below it. A folder first
    // takes a name of the owner's, "<base>.gone.tmp-<owner>" (the base of a
    // temporary name, else "." and the name): no one's late rename then
    // lands in a folder being emptied, and a removal cut short never passes
    // for the folder it was. False when anything stays.
    bool Discard(const std::filesystem::path& Entry) const;

private:
    FWriteOwner(std::optional<FFileLock> InLock, std::string InName, std::filesystem::path InFolder,
                FWriteFaults InFaults);
    void Finish();
    bool HasEntriesLeft() const;

    std::optional<FFileLock> Lock;
    std::string OwnerName;
    std::filesystem::path OwnerFolder;
    FWriteFaults Faults;
    // Cleared once the value has moved on.
    bool bActive = true;
};
