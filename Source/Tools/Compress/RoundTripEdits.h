#pragma once

// The last part of the round trip: a text, a picture and one pixel of the
// player craft's sprite sheet are edited in the extracted tree as a modder
// would, the tree is packed again, and each edit must arrive where it was
// made.

#include <filesystem>
#include <optional>
#include <string>

// None when every edit came back; else the failure line's reason.
std::optional<std::string> CheckEditsComeBack(const std::filesystem::path& GameFolder,
                                              const std::filesystem::path& Root);
