#pragma once

// The lock file that an ended game leaves at a folder's lock name when it
// ran in a pid namespace of its own or on another machine: its process is
// one that no game here can see, its lock is not noted, and only its age
// tells that it has ended. Rounds that start with one make the savers break
// it while others take the lock.

#include <filesystem>

namespace CrashSaves
{
// Writes such a file at Folder's lock name, where nothing has it, dated a
// minute past the age at which a lock file counts as stale. False when the
// name is taken or the file could not be written whole.
bool PlaceEndedLock(const std::filesystem::path& Folder);
} // namespace CrashSaves
