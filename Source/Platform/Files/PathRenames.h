#pragma once

// Renames that crash-safe writers build on: one that never takes a name
// already in use, and one that swaps two names in a single step, so that
// neither name is ever missing. Both need a flag of the rename call that
// network folders (NFS), FUSE file systems without it (sshfs, bindfs,
// ntfs-3g) and older kernels refuse; a writer then falls back to
// RenameToFreeName, or to renames of its own.

#include <cstdint>
#include <filesystem>

enum class EFlaggedRename : uint8_t
{
    Done,
    // The name is taken, or the rename failed for another reason.
    Failed,
    // The system or the file system has no such rename.
    Unsupported,
};

// Renames From to To, the system itself refusing when To exists.
EFlaggedRename RenameRefusingTakenName(const std::filesystem::path& From, const std::filesystem::path& To);

// Renames From to To only while To does not exist, without the flag. A
// folder is renamed after a look, and the system refuses to put it over a
// folder with anything in it (or over a file); only an empty folder that
// appears in between could be replaced, which loses nothing. A file gets its
// second name by a link, which refuses a taken name; where the file system
// has no links, after a look. False when To exists or the rename fails.
bool RenameToFreeName(const std::filesystem::path& From, const std::filesystem::path& To);

// Swaps two existing entries of one file system in a single step. False
// when they were not swapped, also where the system or the file system has
// no such step (then a caller falls back to renames of its own).
bool SwapPaths(const std::filesystem::path& A, const std::filesystem::path& B);
