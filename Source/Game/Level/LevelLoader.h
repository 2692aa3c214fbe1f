#pragma once

// Loading a level path of the form zone\name into one FLevel: terrain, class
// libraries, placed objects with one prototype per class, patrol paths and
// terrain graphics. A saved session's level-object text replaces the ".3do".

#include "Game/Level/Level.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

class FResourceArchive;

std::expected<FLevel, std::string> LoadLevel(const FResourceArchive& Archive, std::string_view LevelPath,
                                             std::optional<std::string_view> SavedLevelText = std::nullopt);

// Appends a copy of the class's prototype at (X, Y); nothing when the class
// has no prototype. Keep the index: the list reallocates as it grows.
std::optional<size_t> SpawnPlacedObject(FLevel& Level, std::string_view ClassName, float X, float Y);

// The outcome of the process's one class-library self-check: a failed check
// asserts (naming bClassesChecked) and then refuses every load.
std::expected<void, std::string> RequireClassesChecked(bool bClassesChecked);
