#pragma once

// The patrol paths of a level (".3dp"): CREATE-PATH blocks of points.

#include "Game/Level/Level.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "x, y" with both sides whole ints.
std::optional<FPathPoint> ParsePathPoint(std::string_view Text);

// Errors begin with "<level path>.3dp".
std::expected<std::vector<FPatrolPath>, std::string> ReadPatrolPaths(const FBlock& Root, std::string_view LevelPath);
