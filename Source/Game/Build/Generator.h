#pragma once

// Generators: enemy factories, nests and hatches that open, wait, let one
// object of their product class out at their own position, close and wait
// again, until they have produced their maximum. They wait while something
// stands in their way; a damaged stressable generator works twice as fast.

#include <cstdint>
#include <span>
#include <vector>

struct FLevel;
struct FObject;
struct FPlayerView;
struct FWorld;

// At level start: a free generator opens (and gives its first birth in the
// first step), a blocked one starts closed.
void MarkBlockedGenerators(const FLevel& Level, std::span<FObject> Objects, std::span<const FPlayerView> Players);

// Once per step; births are appended to Objects (and visited in the same
// call) and their placed indices to the world's new placed objects.
void UpdateGenerators(FWorld& World, FLevel& Level, std::vector<FObject>& Objects, std::span<const FPlayerView> Players,
                      int32_t ElapsedMs);
