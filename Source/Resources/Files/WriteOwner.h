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

#include "Platform/Files/FileLock.h"
#include "Resources/Files/WriteFaults.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The base of the lock files: ".lock.tmp-<owner>".
inline constexpr std::string_view OwnerLockBase = ".lock";

class FWriteOwner
{
public:
    // A fresh owner of work in Folder, its lock file made and locked. Nothing
    // when the folder refuses the file.
    static std::optional<FWriteOwner> Start(const std::filesystem::path& Folder, const FWriteFaults& Faults);

    // The owner of the name, while no running writer holds it. Its lock file
    // is made where it is missing (a writer ended before it made one, or
    // after it removed it).
    static std::optional<FWriteOwner> Claim(const std::filesystem::path& Folder, std::string_view Owner,
                                            const FWriteFaults& Faults);

    FWriteOwner(FWriteOwner&&) noexcept = default;
    FWriteOwner& operator=(FWriteOwner&&) noexcept = default;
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
    FWriteOwner(FFileLock InLock, std::string InName, std::filesystem::path InFolder, FWriteFaults InFaults);
    bool HasEntriesLeft() const;

    FFileLock Lock;
    std::string OwnerName;
    std::filesystem::path OwnerFolder;
    FWriteFaults Faults;
};
