#pragma once

// Animations for the GAF tests: named, looping from the first frame.

#include "Resources/Gaf/GafTypes.h"

#include <string>
#include <vector>

namespace GafTests
{
inline FGafAnimation Animation(std::string Name, std::vector<FGafFrame> Frames)
{
    FGafAnimation Result;
    Result.Name = std::move(Name);
    Result.Frames = std::move(Frames);
    Result.Flags = 2;
    Result.LoopStart = 1;
    return Result;
}
} // namespace GafTests
