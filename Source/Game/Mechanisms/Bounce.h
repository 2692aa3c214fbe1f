#pragma once

// The slow vertical hovering of placed objects whose class asks for it: a
// sine of the object's own time around an average altitude, with a phase
// drawn for each object when the world is built.

#include "Game/State/FxRecords.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct FLevel;
struct FObject;
struct FRandom;
struct FWorld;

// Tiles in view: columns ColumnMin..ColumnEnd - 1, rows RowMin..RowEnd - 1.
struct FTileRect
{
    int32_t ColumnMin = 0;
    int32_t RowMin = 0;
    int32_t ColumnEnd = 0;
    int32_t RowEnd = 0;
};

// One entry per placed object; also puts every placed object (and its
// runtime object) at its starting altitude.
std::vector<FBounce> ParseBounce(FLevel& Level, std::span<FObject> Objects, FRandom& Random);

// Direction 0 runs the time forward for ever, 1 forward up to the top of the
// swing, -1 backward down to the bottom; the altitude before the step, or
// nothing once the swing's end is reached.
std::optional<int32_t> StepBounce(FBounce& Bounce, int32_t Direction, int32_t ElapsedMs);

// Bounces the objects whose tile is in view.
void UpdateBounce(FWorld& World, FLevel& Level, std::span<FObject> Objects, int32_t ElapsedMs, FTileRect View);
