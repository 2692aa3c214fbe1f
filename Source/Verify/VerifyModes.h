#pragma once

// The verification modes of the command line. They run after the game
// archive was opened and accepted, before any window or sound device exists,
// and their result is the exit status of the process.

#include <filesystem>
#include <optional>

class FResourceArchive;
struct FPlayingOptions;

// Whether the command line asks for any verification mode.
bool HasVerificationMode(const FPlayingOptions& Options);

// Runs the first mode asked for, in the order --verify-gaf, --verify-intro,
// --dump-gaf, --verify-levels, --verify-game, and gives its exit status;
// nothing when none is asked for (the game then starts).
std::optional<int> RunVerificationMode(const FPlayingOptions& Options, const FResourceArchive& Archive,
                                       const std::filesystem::path& GameFolder);
