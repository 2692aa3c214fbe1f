#pragma once

// The steps a crash-safe writer builds on, each asking the failure point
// first. A step that fails leaves nothing of its own behind.

#include "Resources/Files/WriteFaults.h"

#include <cstdint>
#include <filesystem>
#include <span>

// The folder that holds Path; "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& Path);

// The same folder without a trailing separator, so that its last component
// is its own name.
std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path& Folder);

// Whether anything has the name, a link that leads nowhere included.
bool EntryExists(const std::filesystem::path& Path);

// Creates the folder and its missing parents, flushing each parent that
// gained a folder. True when the folder exists afterwards.
bool MakeFolders(const std::filesystem::path& Folder, const FWriteFaults& Faults);

// Creates the folder, which must not exist yet.
bool MakeNewFolder(const std::filesystem::path& Folder, const FWriteFaults& Faults);

// Writes a file that must not exist yet and flushes it to the disk. On
// failure the file is removed again.
bool WriteNewFile(const std::filesystem::path& Path, std::span<const uint8_t> Bytes, const FWriteFaults& Faults);

// Gives the file From the new name To (which must not exist yet): a second
// link where the file system has links, else a flushed copy.
bool LinkOrCopyFile(const std::filesystem::path& From, const std::filesystem::path& To, const FWriteFaults& Faults);

enum class ELinkAnswer : uint8_t
{
    Linked,
    // Something has the name To.
    Taken,
    // Nothing has the name From.
    NoSource,
    // The folder gives no second names (a file system without links).
    Refused,
};

// Gives the file From the second name To, which only one caller can give
// while nothing has it.
ELinkAnswer LinkToNewName(const std::filesystem::path& From, const std::filesystem::path& To,
                          const FWriteFaults& Faults);

// Renames From to To, replacing a file at To.
bool RenameEntry(const std::filesystem::path& From, const std::filesystem::path& To, const FWriteFaults& Faults);

// Renames From to To only while nothing has the name To: the system refuses
// a taken name itself where it can, else the rename looks first (see
// RenameToFreeName).
bool RenameToNewName(const std::filesystem::path& From, const std::filesystem::path& To, const FWriteFaults& Faults);

// Swaps two entries in one step; false where that is not possible.
bool SwapEntries(const std::filesystem::path& A, const std::filesystem::path& B, const FWriteFaults& Faults);

// Makes the renames inside the folder durable. Its failure cannot undo them,
// so it is not reported.
void SyncFolder(const std::filesystem::path& Folder, const FWriteFaults& Faults);

// Removes the entry with everything below it; a link is removed, never
// followed. False when something could not be removed.
bool RemoveEntry(const std::filesystem::path& Path, const FWriteFaults& Faults);
