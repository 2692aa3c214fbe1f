#pragma once

// Building the world state of a level that has just been loaded: animated
// scenery, vertical bounces, the player's weapon slots and explosions, the
// weapons of armed objects, turrets and generator products, every FX class
// the level can start, the surprise icons and the objects' permanent FX.

#include "Game/State/FxRecords.h"
#include "Resources/BlockText/BlockText.h"

#include <expected>
#include <span>
#include <string>
#include <vector>

class FResourceArchive;
struct FLevel;
struct FObject;
struct FPlacedObject;
struct FRandom;
struct FWorld;

// The first class-library problem met ends the build with its message.
std::expected<FWorld, std::string> BuildWorld(FLevel& Level, const FPlacedObject& PlayerPlaced,
                                              const FResourceArchive& Archive, std::span<FObject> Objects,
                                              bool bDemoReplay);

// The decorations of the terrain cells whose object lies in an "anim"
// folder; draws from Random once per animated object and once per
// decoration.
std::vector<FAnimatedScenery> LoadAnimatedScenery(const FLevel& Level, const FResourceArchive& Archive,
                                                  FRandom& Random);

// Arms a seeker from the first ADD Weapon child of its class; every other
// object succeeds untouched.
std::expected<void, std::string> ParseObjectWeapons(FWorld& World, const FLevel& Level, const FPlacedObject& Placed,
                                                    FObject& Object);

// The first child "ADD Weapon" or "ADD Ammo", compared exactly; the end when
// there is none.
std::vector<FBlock>::const_iterator FindAddWeapon(const std::vector<FBlock>& Children);
std::vector<FBlock>::const_iterator FindAddAmmo(const std::vector<FBlock>& Children);
