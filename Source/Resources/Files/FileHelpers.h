#pragma once

// Saving a file so that its previous version survives as a backup, and
// making console output reach the terminal the program was started from.

#include "Platform/Console/ParentConsole.h"
#include "Resources/Files/WriteFaults.h"

#include <cstdint>
#include <filesystem>
#include <span>

// Writes the bytes to a temporary file beside Path, flushes it to the disk,
// renames it over Path and flushes the folder, so that Path holds either the
// whole old file or the whole new one at every moment, also across a crash.
// False when not every byte reached the disk, and always for a path naming a
// directory; the old file is then untouched and no temporary file remains.
// The writer holds the lock of the folder all along (Lock/FolderLock.h), and
// first removes the temporary files of Path that ended writers left.
bool WriteFileReplacing(const std::filesystem::path& Path, std::span<const uint8_t> Bytes,
                        const FWriteFaults& Faults = {});

// As WriteFileReplacing, and the previous file stays beside the new one with
// ".bak" appended to the whole path (one generation only). The new backup is
// a second link to the old file (a copy where links are not possible), made
// under a temporary name and renamed over the old backup before the new
// file takes the live name: neither name is ever missing. A backup that
// cannot be made does not stop the write.
bool WriteFileKeepingBackup(const std::filesystem::path& Path, std::span<const uint8_t> Bytes,
                            const FWriteFaults& Faults = {});
