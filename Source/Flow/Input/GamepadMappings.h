#pragma once

// Gamepad mappings built into the program, in the SDL_GameControllerDB line
// format; GLFW keeps the lines of the running system's platform.

#include <span>
#include <string_view>

std::span<const std::string_view> BuiltInGamepadMappings();

// Hands every line to GLFW (which must be initialised).
void InstallGamepadMappings();
