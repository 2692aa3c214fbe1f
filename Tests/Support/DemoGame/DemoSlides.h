#pragma once

// The slide archive's pictures and the intro film.

#include "Support/DemoGame/DemoEntrySet.h"

#include <cstdint>
#include <vector>

namespace DemoGame
{
void AddSlides(FEntrySet& Entries);

// A short "intro.avi" of coded pictures, with the intro music as its sound.
std::vector<uint8_t> IntroAviBytes();
} // namespace DemoGame
