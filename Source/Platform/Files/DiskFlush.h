#pragma once

// Flushes by path, for file layers that hold no handle of the system's own:
// what the system keeps of a file or a folder in memory goes to the disk.

#include <filesystem>

// Every written byte of the file. True once they are on the disk.
bool FlushFileToDisk(const std::filesystem::path& Path);

// The folder's entries, which makes a rename inside it durable. A system
// that flushes no folders (or refuses it) is no failure: nothing happens.
void FlushFolderToDisk(const std::filesystem::path& Folder);
