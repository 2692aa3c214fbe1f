#pragma once

// One writer on its way to one of a folder's lock names (FolderLock.h): the
// folder's lock, ".lock", or the break lock, ".lock.break".
//
// Its draft, "<name>.tmp-<owner>", holds the lock file's text whole and
// gives it the name by a link, which only one writer can do; where the
// folder has no links, the lock file is made at the name itself, by an
// exclusive create. Either way the file at the name is this writer's when
// its text has this writer's taker line (LockJudge.h), and its lock is taken
// through the name: where each name of a file shows as a file of its own, a
// lock taken through the draft would be a lock of another file. The draft
// also tells the folder's clock, for the age of others' lock files.

#include "Platform/Files/LockFile.h"
#include "Resources/Files/Lock/LockJudge.h"
#include "Resources/Files/WriteFaults.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where a writer puts a lock file that it removes, its own or an ended one.
inline constexpr std::string_view LockGoneBase = ".lock.gone";
// The lock under which an ended holder's lock file is removed.
inline constexpr std::string_view LockBreakBase = ".lock.break";

// Why a look at a lock name did not end with the name held.
enum class ENotHeld : uint8_t
{
    // Another writer holds it: a wait may help.
    Busy,
    // No wait helps: the folder refuses the lock's files, or something that
    // nothing a game does takes away has the name.
    Refused,
};

class FNameTaker
{
public:
    FNameTaker(const std::filesystem::path& Folder, std::string_view Base, const FWriteFaults& InFaults);
    FNameTaker(const FNameTaker&) = delete;
    FNameTaker& operator=(const FNameTaker&) = delete;
    ~FNameTaker();

    const std::filesystem::path& Path() const { return Name; }
    const std::string& Owner() const { return TakerOwner; }
    // Where this writer puts a lock file that it removes.
    std::filesystem::path Private() const;

    // Gives this writer's file the name where it is free: what then has the
    // name, this writer's own file included, judged.
    std::expected<FFoundLock, ENotHeld> PutName();

    // Takes the lock of this writer's own file at the name, where the folder
    // takes locks, and lets the draft go. It notes that it holds the lock
    // only where a second open of the name, made once the draft is gone,
    // finds the lock held. A holder without its lock noted stands on its
    // process and its age alone, as where the folder refuses locks.
    FLockFile Hold(FLockFile File);

private:
    // Why the draft told no date.
    enum class EUndated : uint8_t
    {
        Swept,
        Refused,
    };

    void DrawOwner();
    std::expected<std::chrono::system_clock::time_point, EUndated> DraftDate();
    void ForgetSweptDraft();
    EUndated SweptDraft();
    std::expected<FFoundLock, ENotHeld> MakeAtTheName(std::chrono::system_clock::time_point FolderNow);
    void DropDraft();

    std::filesystem::path LockFolder;
    std::filesystem::path Name;
    FWriteFaults Faults;
    std::string TakerOwner;
    std::filesystem::path DraftPath;
    std::optional<FLockFile> Draft;
};

// Gives a held lock name up: the name goes before the lock. A name that
// stays (the folder refused its removal) says by its age that its holder
// has ended, as the lock's end says it where the folder takes locks.
void GiveUpName(const std::filesystem::path& Path, FLockFile File, std::string_view Owner,
                const std::filesystem::path& Private, const FWriteFaults& Faults);
