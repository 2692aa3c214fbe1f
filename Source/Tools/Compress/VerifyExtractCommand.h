#pragma once

// The --verify-extract tool: the archive tools checking themselves on a game
// folder. Extracts into a temporary tree, packs it back and compares every
// entry byte for byte, then rebuilds every entry from its files and compares
// what the game reads from them.

#include <filesystem>

// Ends with one line of its own; 0 when every step passed, 1 at the first
// failure (the temporary tree then stays for inspection).
int VerifyExtractCommand(const std::filesystem::path& GameFolder);
