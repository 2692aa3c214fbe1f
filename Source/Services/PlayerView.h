#pragma once

// What the level step tells world code about each player taking part in a
// step. The records it points to belong to the game flow's level players.

#include <cstdint>
#include <string_view>
#include <vector>

struct FMotionState;
struct FPlayerState;
struct FVoiceEvent;

struct FPlayerView
{
    FMotionState* Motion = nullptr;
    // The craft's collision radius.
    float Radius = 0.0f;
    FPlayerState* State = nullptr;
    // The player's placed object: the identity enemies target and FX owners keep.
    uint64_t PlacedIndex = 0;
    std::string_view Name;
    // The first player's state for every other co-op player (shared cash and
    // inventory); null for the first player.
    FPlayerState* SharedState = nullptr;
    // Where voice requests for this player are captured; null for the player
    // of this machine.
    std::vector<FVoiceEvent>* VoiceCapture = nullptr;
};
