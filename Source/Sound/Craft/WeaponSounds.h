#pragma once

// The sounds a weapon class names, as the sound system plays them for a
// craft's weapon. Each name is a lower-cased file of the sound folder, empty
// for none; the views point into the weapon class, which outlives the call.

#include <string_view>

struct FWeaponSounds
{
    std::string_view FireSound;
    // Played once when firing begins, before the fire sound.
    std::string_view FireStartSound;
    std::string_view FireEndSound;
    std::string_view NoAmmoSound;
    // The fire sound loops while the trigger is held.
    bool bFireSoundLoop = false;
};
