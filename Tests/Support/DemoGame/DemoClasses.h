#pragma once

// The class libraries every demo level shares: the player's craft, its
// weapons, one enemy class of each kind, turrets, items, keys, a gate, a
// lift, saving plots, mines, a surprise box and a generator, plus one
// scenery class per zone in the zone's own library.

#include "Support/LevelBuilder.h"

#include <string>
#include <string_view>
#include <vector>

namespace DemoGame
{
// The GAF (archive path below "common\data\") and colour of one drawn class.
struct FSpriteClass
{
    std::string GafName;
    // Sub-type deciding how many directions are drawn.
    std::string_view Kind;
    uint32_t Rgb;
};

// The final computer's own picture, below "common\data\" as the classes name it.
inline constexpr std::string_view FinalComputerGaf = "object\\final-pc\\final-pc.gaf";

// Every sprite GAF the classes name.
const std::vector<FSpriteClass>& SpriteClasses();

// The enemy classes, one per kind, that levels place.
const std::vector<std::string>& EnemyClassNames();

// Replaces the builder's classes with the demo set for its zone.
void AddDemoClasses(Fixture::FLevelBuilder& Builder);
} // namespace DemoGame
