#pragma once

// The debug level list: every level of the archive, for the key that jumps
// to the next level during play.

#include <string>
#include <string_view>
#include <vector>

// The part after the last backslash, or the whole path.
std::string_view FileNameAfterBackslash(std::string_view Path);

// By file name first, then by the whole path, bytewise.
bool ComparePathsByFileName(std::string_view A, std::string_view B);

// The names ending in ".3do" without it, sorted.
std::vector<std::string> BuildDebugLevelList(const std::vector<std::string>& ArchiveNames);
