#pragma once

// The verification modes straight from the command line, for a start-up that
// has not opened the game archive itself: the archive is found from the game
// folder argument or beside the executable, opened, its settings entry
// checked, and the mode run.

#include <optional>

struct FPlayingOptions;

// Nothing when the line asks for no verification mode; else the exit status.
std::optional<int> RunVerificationFromCommandLine(const FPlayingOptions& Options);
