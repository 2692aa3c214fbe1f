#pragma once

// Plays the intro film full screen: its sound on the music channel, each
// picture decoded when the game clock makes it due, the newest one converted
// to RGBA, uploaded and drawn fitted into the 640 x 480 logical screen. It
// ends with the film, at the player's first new input or when the window
// should close. Every texture is released afterwards, so callers make their
// sheets again.

#include <filesystem>

class FRenderer;
struct FInputBackend;

void PlayIntro(FInputBackend& Window, FRenderer& Renderer, const std::filesystem::path& Folder);
