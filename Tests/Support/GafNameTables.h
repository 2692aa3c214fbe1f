#pragma once

// Pieces of GAF name tables written by hand, for files the project's own
// writers would not make: groups of other names around the animation names,
// and padding after the names.

#include "Resources/Gaf/GafContainer.h"
#include "Resources/Gaf/GafTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Fixture
{
// The item with the given tag; throws when there is none.
FGafItem& ItemOf(std::vector<FGafItem>& Items, uint32_t Tag);

// A name group head: the count of its names and its tag.
std::vector<uint8_t> NameGroup(uint32_t Count, uint32_t Tag);
// A name record: the length of its name bytes, its number and a spare word.
std::vector<uint8_t> NameRecord(uint32_t Length, uint32_t Number, uint32_t Spare = 0);
std::vector<uint8_t> NameBytes(std::string_view Text);

// The items of a file whose name table holds a group of other names before
// and after the animation names, with padding the tools would not write.
std::vector<FGafItem> ItemsWithMixedNames(const std::vector<FGafAnimation>& Animations);
} // namespace Fixture
