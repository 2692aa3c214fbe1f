#pragma once

// The weapons of turrets and armed mobile enemies, heard where they stand:
// each shot that left since the last frame sounds at the object through the
// positional rules, on the channels its class allows.

#include "Sound/Positional/SoundHandle.h"

#include <vector>

class FSoundSystem;
struct FLevelState;

// What the level keeps of one object's weapon sound between frames.
struct FObjectWeaponSound
{
    bool bFiring = false;
    FSoundHandle Handle;
};

// Kept per placed object; the list grows with the level's placed objects.
// Every fire-started flag it reads is cleared.
void KeepObjectWeaponSounds(FSoundSystem& Sound, FLevelState& State, std::vector<FObjectWeaponSound>& Sounds);
