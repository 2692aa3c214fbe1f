#pragma once

// A session's files change as one unit. They are written into a fresh folder
// beside the slot, ".<slot>.tmp-<owner>", flushed, and only then does that
// folder take the slot's name: a new numbered slot by one rename, the default
// slot by swapping the two folders in one step. A game killed at any moment
// therefore leaves each slot with all of its old files or all of its new
// ones, never a header of one save beside the level of another, and never a
// half-written slot that could push a complete one out.
//
// Where the file system cannot swap two folders (network and FUSE folders,
// FAT, Windows), the old slot steps aside first, as ".<slot>.old.tmp-<same
// owner>", and the new one takes its name. A save killed between the two
// renames leaves no slot for an instant; RecoverSlotFolder (run before every
// load of a slot, and by every save in the player folder) then puts the old
// folder back, so a save that did not finish changes nothing. A slot never
// steps aside while an older copy of it is still aside, so the copy that
// comes back is the newest.
//
// Every entry a save makes belongs to the save's owner (Resources/Files/
// WriteOwner.h): another game's sweep or recovery touches none of them while
// the save runs, wherever that game runs. Saves of one slot from several
// games take turns (Resources/Files/WriteTurn.h); a save or a load that
// meets the slot stepped aside by a save at work waits for it.

#include "Resources/Files/WriteFaults.h"
#include "Resources/Files/WriteOwner.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// How long a save waits for its turn, and a save or a load for a slot that a
// save at work has stepped aside. A save takes milliseconds; this is for a
// few games saving at once on a slow network folder, and short enough that
// the game's window never stays silent for long enough that the desktop
// offers to end it.
inline constexpr std::chrono::milliseconds SlotPatience{3000};

struct FSlotFile
{
    std::string Name;
    std::span<const uint8_t> Bytes;
};

// Makes Slot (in the owner's folder) a new folder holding exactly Files.
// False, with nothing left behind, when anything fails or the name is taken.
bool CreateSlotFolder(const FWriteOwner& Owner, const std::filesystem::path& Slot, std::span<const FSlotFile> Files,
                      const FWriteFaults& Faults);

// The lock file on which the saves of the default slot (or of new numbered
// slots) in a player folder take turns: ".default.lock", ".numbered.lock".
std::filesystem::path SlotTurnPath(const std::filesystem::path& PlayerFolder, bool bDefault);

// Replaces the folder Slot (or makes it) with one holding Files, each
// previous file of the same name kept beside it with ".bak" appended, and
// every other entry of the old folder, sub-folders with all they hold,
// carried over. False, with the old folder whole in its place (or stepped
// aside for RecoverSlotFolder when even putting it back failed), when
// anything fails; a folder in the way of one of the files fails the save,
// and so does a copy of the slot that another save keeps aside past
// Patience.
bool ReplaceSlotFolder(const FWriteOwner& Owner, const std::filesystem::path& Slot, std::span<const FSlotFile> Files,
                       const FWriteFaults& Faults, std::chrono::milliseconds Patience = SlotPatience);

// Puts back a slot that a save which ended half-way left stepped aside (the
// newest copy, where there are several) and removes the older copies of
// ended saves. While a save at work has the slot aside, waits for it up to
// Patience; after that, a save without a lock (on a folder that refuses
// them) has stalled and loses it (its last rename then fails, and it says
// so), while one that holds its lock keeps it.
void RecoverSlotFolder(const std::filesystem::path& Slot, const FWriteFaults& Faults,
                       std::chrono::milliseconds Patience = SlotPatience);

// In the owner's player folder: removes the turns that killed saves left,
// removes what ended saves left of their work, and settles the copies of
// slots they left stepped aside as RecoverSlotFolder does.
void TidyPlayerFolder(const FWriteOwner& Owner, const FWriteFaults& Faults);

// Takes the slot's name away in one step, then removes its content, so no
// half-removed slot is ever listed.
void RemoveSlotFolder(const FWriteOwner& Owner, const std::filesystem::path& Slot);
