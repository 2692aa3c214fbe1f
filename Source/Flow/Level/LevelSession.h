#pragma once

// What a running level saves: the session record of the level start and of
// the saving plots, and the seam to the session store that writes it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FLevelState;

struct FSessionSnapshot
{
    // Set once the store has written it.
    std::string Folder;
    std::string Level;
    std::string Title;
    uint32_t PlayTimeMs = 0;
    float Energy = 0.0f;
    float Shield = 0.0f;
    uint64_t SelectedWeapon = 0;
    uint32_t Difficulty = 0;
    int32_t Hits = 0;
    int32_t Misses = 0;
    int32_t Kills = 0;
    int32_t MoneyTotal = 0;
    int32_t Money = 0;
    // Placed indices of co-op crafts left out of the saved objects.
    std::vector<uint64_t> LeftOut;
    // Enemy strength divided back to one player's.
    float StrengthDivisor = 1.0f;
};

// A session the level starts from.
struct FSavedSession
{
    FSessionSnapshot Session;
    // The saved level text.
    std::string LevelText;
    // The slot's folder name: "default" or a numbered slot.
    std::string FolderName = "default";
    // Per placed object of the loaded level, the items the save says it
    // carries (from the session store's reading of the saved text).
    std::vector<std::vector<uint64_t>> CarriedItems;
};

// Writes a snapshot of the level into a slot (true) or reports failure.
// The level is still in the saved state while it runs.
using FSessionWriter = std::function<bool(const FSessionSnapshot&, const FLevelState&, bool bDefaultSlot)>;

FSessionSnapshot SnapshotSession(FLevelState& State);
// A failed write is one line on the error stream; true when written.
bool WriteSessionOrWarn(FLevelState& State, const FSessionSnapshot& Session, bool bDefaultSlot);
