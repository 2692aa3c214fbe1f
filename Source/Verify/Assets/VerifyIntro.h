#pragma once

// --verify-intro: every picture and the sound of the game folder's intro
// film decoded once.

#include <filesystem>

// Prints one line: the figures of the film, or the first problem; 0 when
// the whole film decoded, else 1.
int VerifyIntroCommand(const std::filesystem::path& GameFolder);
