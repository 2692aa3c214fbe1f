#pragma once

// Tests step the world headless through the game's own sub-step.

#include "Game/Step/WorldStep.h"

namespace Fixture
{
using FWorldStepper = FWorldStep;
} // namespace Fixture
