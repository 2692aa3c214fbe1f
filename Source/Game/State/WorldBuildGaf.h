#pragma once

// The animations of one GAF file of the archive, for the readers that need
// only the animations.

#include "Resources/Gaf/GafTypes.h"

#include <string_view>
#include <vector>

class FResourceArchive;

// Empty when the entry is missing or does not decode.
std::vector<FGafAnimation> ReadGafAnimations(const FResourceArchive& Archive, std::string_view Path);
