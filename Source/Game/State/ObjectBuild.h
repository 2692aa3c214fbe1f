#pragma once

// Runtime objects from placed objects: which placed objects get one, and
// how their class chain fills it.

#include "Game/State/ObjectTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct FLevel;

// Empty when the words are malformed; an empty text gives 0.
std::optional<EBehaviourFlags> ParseBehaviour(std::string_view Text);

// Nothing for objects that stay scenery.
std::optional<FObject> BuildObject(const FLevel& Level, uint64_t PlacedIndex);
// In placed-object order.
std::vector<FObject> BuildAllObjects(const FLevel& Level);
