#pragma once

// A handle on a sound that follows its source: the channel it was started
// on and the serial the channel had then. Once another sound takes the
// channel the serials differ and the handle is cleared at its next use.

#include "Sound/Positional/SoundSource.h"

#include <cstdint>
#include <optional>

struct FSoundHandle
{
    uint32_t Channel = 0;
    uint32_t Serial = 0;

    // Keeps the sound placed for the source's current position; stops it
    // (with a fade) once it is out of hearing, forgets it once it is gone.
    void Update(const std::optional<FSoundSource>& Source);
    void Clear();
};
