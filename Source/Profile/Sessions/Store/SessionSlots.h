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
// renames leaves no slot for an instant; the next save in the player folder
// puts the old folder back (RecoverPlayerFolder), so a save that did not
// finish changes nothing.
//
// A save holds the lock of the player folder from its start to its end
// (Resources/Files/Lock/FolderLock.h): saves of any slots of one folder, from
// several games, run one after another, and everything temporary in the
// folder belongs to saves that have ended.

#include "Resources/Files/Lock/FolderLock.h"
#include "Resources/Files/WriteFaults.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

struct FSlotFile
{
    std::string Name;
    std::span<const uint8_t> Bytes;
};

// Makes Slot (in the locked folder) a new folder holding exactly Files.
// False, with nothing left behind, when anything fails or the name is taken.
bool CreateSlotFolder(const FFolderLock& Lock, const std::filesystem::path& Slot, std::span<const FSlotFile> Files,
                      const FWriteFaults& Faults);

// Replaces the folder Slot (or makes it) with one holding Files, each
// previous file of the same name kept beside it with ".bak" appended, and
// every other entry of the old folder, sub-folders with all they hold,
// carried over. False, with the old folder whole in its place (or stepped
// aside for the next save's recovery when even putting it back failed), when
// anything fails; a folder in the way of one of the files fails the save.
bool ReplaceSlotFolder(const FFolderLock& Lock, const std::filesystem::path& Slot, std::span<const FSlotFile> Files,
                       const FWriteFaults& Faults);

// Under the lock of the player folder: puts back the newest copy of each
// missing slot that ended saves left stepped aside, and removes the rest of
// what they left. What cannot be removed (another user's, say) stays.
void RecoverPlayerFolder(const FFolderLock& Lock, const FWriteFaults& Faults);

// The folder to read a slot from. A slot in place is read without a lock.
// One that a save left stepped aside is put back under the lock of the
// player folder, waited for up to its patience; a save that holds the lock
// past that has stalled: its old slot is read where it stands, and left
// there.
std::filesystem::path SlotToRead(const std::filesystem::path& Slot);

// Takes the slot's name away in one step, then removes its content, so no
// half-removed slot is ever listed.
void RemoveSlotFolder(const FFolderLock& Lock, const std::filesystem::path& Slot);
