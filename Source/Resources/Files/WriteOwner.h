#pragma once

// The owner of one write's temporary entries in one folder. Before a writer
// makes any entry there, it makes its owner's lock file ".lock.tmp-<owner>"
// in that folder (through the draft ".lock.new.tmp-<owner>", HeldFile.h),
// and holds it until its entries have their real names or are gone. A sweep
// claims an owner before it touches anything of it, and claims only an owner
// whose holder is gone (HeldFile.h), wherever that holder ran and whatever
// its process number, this sweeper's own included; an owner with entries
// but neither a lock file nor its draft has none. The lock file goes last,
// once nothing of its owner is left in the folder.

#include "Resources/Files/HeldFile.h"
#include "Resources/Files/WriteFaults.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The base of the lock files, ".lock.tmp-<owner>", and of their drafts.
inline constexpr std::string_view OwnerLockBase = ".lock";
inline constexpr std::string_view OwnerDraftBase = ".lock.new";

class FWriteOwner
{
public:
    // A fresh owner of work in Folder, its lock file made. Nothing when the
    // folder refuses the file.
    static std::optional<FWriteOwner> Start(const std::filesystem::path& Folder, const FWriteFaults& Faults);

    // The owner of the name, while no writer at work holds it.
    static std::optional<FWriteOwner> Claim(const std::filesystem::path& Folder, std::string_view Owner,
                                            const FWriteFaults& Faults, EUnlocked Unlocked = EUnlocked::WhenOutlived);

    FWriteOwner(FWriteOwner&& Other) noexcept;
    FWriteOwner& operator=(FWriteOwner&& Other) noexcept;
    // Removes the lock file when nothing of the owner is left, else says
    // that its work is abandoned, and lets go of it.
    ~FWriteOwner();

    const std::string& Name() const { return OwnerName; }
    const std::filesystem::path& Folder() const { return OwnerFolder; }

    // Folder \ "<Base>.tmp-<owner>".
    std::filesystem::path PathOf(std::string_view Base) const;

    // The lock file of a started owner; nothing for a claim.
    const FHeldFile* LockFile() const { return bStarted && Held ? &*Held : nullptr; }

    // Removes an entry of the folder with everything below it. A folder first
    // takes a name of the owner's, "<base>.gone.tmp-<owner>" (the base of a
    // temporary name, else "." and the name): no one's late rename then
    // lands in a folder being emptied, and a removal cut short never passes
    // for the folder it was. False when anything stays.
    bool Discard(const std::filesystem::path& Entry) const;

private:
    FWriteOwner(std::optional<FHeldFile> InHeld, std::string InName, std::filesystem::path InFolder,
                FWriteFaults InFaults);
    void Finish();
    bool HasEntriesLeft() const;
    bool RemoveLockFile() const;

    std::optional<FHeldFile> Held;
    std::string OwnerName;
    std::filesystem::path OwnerFolder;
    FWriteFaults Faults;
    // A claim by its age of a lock file (or draft) that cannot be opened:
    // it goes by its name.
    std::filesystem::path ClosedFile;
    // Made by Start: the lock file is the writer's own.
    bool bStarted = false;
    // Cleared once the value has moved on.
    bool bActive = true;
};
