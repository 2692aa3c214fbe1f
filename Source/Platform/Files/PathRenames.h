#pragma once

// Renames that crash-safe writers build on: one that never takes a name
// already in use, and one that swaps two names in a single step, so that
// neither name is ever missing.

#include <filesystem>

// Renames From to To only while To does not exist. False when it does, or
// when the rename fails.
bool RenameWithoutReplacing(const std::filesystem::path& From, const std::filesystem::path& To);

// Swaps two existing entries of one file system in a single step. False
// when they were not swapped, also where the system or the file system has
// no such step (then a caller falls back to renames of its own).
bool SwapPaths(const std::filesystem::path& A, const std::filesystem::path& B);
