#pragma once

// What a running level saves: the session header and level text of the
// level start and of the saving plots, written through the session store.

#include "Profile/Sessions/Store/Session.h"

#include <cstdint>
#include <span>
#include <string>

struct FLevelState;

// A session with the level text that goes beside it.
struct FSessionSave
{
    FSession Session;
    std::string LevelText;
};

// The running level as a save: the header from the local player's figures
// and the level text without the co-op crafts, enemies at the strength of
// one player.
FSessionSave SnapshotSession(FLevelState& State);

// Writes the save into the default or the next numbered slot of the level's
// player folder; a failure is one line on the error stream. True when every
// file was written, so that only a written session becomes the current one.
bool WriteSessionOrWarn(const FLevelState& State, const FSessionSave& Save, bool bDefaultSlot,
                        std::span<const uint16_t> Thumbnail = {});
