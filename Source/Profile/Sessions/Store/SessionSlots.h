#pragma once

// A session's files change as one unit. They are written into a fresh folder
// beside the slot, ".<slot>.tmp-<process>-<random>", flushed, and only then
// does that folder take the slot's name: a new numbered slot by one rename,
// the default slot by swapping the two folders in one step. A game killed at
// any moment therefore leaves each slot with all of its old files or all of
// its new ones, never a header of one save beside the level of another, and
// never a half-written slot that could push a complete one out.
//
// Where the file system cannot swap two folders, the old slot steps aside
// first, as ".<slot>.old.tmp-<same owner>", and the new one takes its name.
// A game killed between the two renames leaves no slot for an instant;
// RecoverSlotFolder (run before every load and save of a slot) then puts the
// complete new folder in place, or the old one where no new one is left.

#include "Resources/Files/WriteFaults.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

struct FSlotFile
{
    std::string Name;
    std::span<const uint8_t> Bytes;
};

// Makes Slot a new folder holding exactly Files. False, with nothing left
// behind, when anything fails or the name is taken.
bool CreateSlotFolder(const std::filesystem::path& Slot, std::span<const FSlotFile> Files, const FWriteFaults& Faults);

// Replaces the folder Slot (or makes it) with one holding Files, each
// previous file of the same name kept beside it with ".bak" appended, and
// every other file of the old folder carried over. False, with the old
// folder untouched, when anything fails; a folder in the way of one of the
// files fails the save.
bool ReplaceSlotFolder(const std::filesystem::path& Slot, std::span<const FSlotFile> Files, const FWriteFaults& Faults);

// Puts a slot back that a killed save left stepped aside (see above). Does
// nothing while the slot exists or the save that moved it is still running.
void RecoverSlotFolder(const std::filesystem::path& Slot, const FWriteFaults& Faults);

// Recovers every slot of the player folder that a killed save left stepped
// aside, then removes what killed saves left of their work there.
void TidyPlayerFolder(const std::filesystem::path& PlayerFolder, const FWriteFaults& Faults);

// Takes the slot's name away in one step, then removes its content, so no
// half-removed slot is ever listed.
void RemoveSlotFolder(const std::filesystem::path& Slot, const FWriteFaults& Faults);
