#pragma once

// The per-level steps of --verify-levels. Each prints its own "FAIL" lines
// and reports whether the level passed it.

#include "Resources/Gaf/GafTypes.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FResourceArchive;
struct FLevel;

// Sprite files that decoded, by path; one that failed stays out, so every
// object naming it reports it again.
using FGafAnimationCache = std::map<std::string, std::vector<FGafAnimation>, std::less<>>;

// Every object's sprite file and shadow sprite file: decodes, holds the
// animations the object draws, and its first frame uses a blend the scene
// draws. Every problem is printed.
bool CheckObjectSprites(const FResourceArchive& Archive, const FLevel& Level, const std::string& Path,
                        FGafAnimationCache& Cache);

// Sprite files of the animated map decorations decode.
bool CheckAnimatedMapGafs(const FResourceArchive& Archive, const FLevel& Level, const std::string& Path);

struct FPatrolTally
{
    size_t Patrollers = 0;
    size_t WithoutPath = 0;
};

// Behaviours parse; patrollers and those whose path is missing or empty are
// counted. Nothing when a behaviour did not parse.
std::optional<FPatrolTally> CheckPatrolBehaviours(const FLevel& Level, const std::string& Path);
