#pragma once

// The --extract tool: the game's archives as a tree of editable files with
// its Manifest.json.

#include <filesystem>
#include <optional>

// Input is a game folder (its qz-data.rsc and qz-slide.rsc are extracted) or
// one archive file; the output folder defaults to "Extracted" beside it.
// Prints one line per archive, one per failed entry and a summary; returns
// the exit status: 1 when anything failed, else 0. Threads 0 uses every core.
int ExtractCommand(const std::filesystem::path& Input, const std::optional<std::filesystem::path>& Output,
                   unsigned Threads = 0);
