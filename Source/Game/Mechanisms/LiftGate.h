#pragma once

// Lifts and gates: doors that open by themselves, for a key or a code, or
// when something comes near, and lifts that arrive, wait with open doors,
// carry a player to another level and leave. Each is a placed object with a
// runtime object that blocks movement while the gate is shut or the lift is
// away. The occupancy tests here serve the generators too.

#include "Resources/Gaf/GafTypes.h"
#include "Sound/Positional/AnimationState.h"
#include "Sound/Positional/SoundSource.h"

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FMessageList;
class FResourceArchive;
struct FLevel;
struct FMotionState;
struct FObject;
struct FPlayerState;
struct FPlayerView;

// Who was found near a lift or gate.
struct FOccupant
{
    // 0 none, 1 an object, 2 a player.
    uint8_t Kind = 0;
    const FPlayerView* Player = nullptr;
};

struct FLiftGate
{
    // One bit set for lifts and gates alike; each is read from one key of the
    // TYPE Lift or TYPE Gate block.
    enum ELiftGateFlag : uint32_t
    {
        Active = 0x001,
        // The lift stands here with open doors; the gate is open.
        Open = 0x002,
        // The arrive or open animation started; kept while open.
        Opening = 0x004,
        StayOpen = 0x008,
        // A lift never comes; a sensor gate waits for an occupant.
        StayClosed = 0x010,
        Sensor = 0x020,
        KeyAlwaysNeeded = 0x040,
        DestroyKey = 0x080,
        // Id is a code number, not a key number.
        NeedsCode = 0x100,
    };

    uint64_t PlacedIndex = 0;
    // Else a gate.
    bool bLift = false;
    // ELiftGateFlag bits.
    uint32_t Flags = 0;
    // Milliseconds waited in each state.
    int32_t Delay = 0;
    int32_t Countdown = 0;
    // Key or code number needed; 0 = none.
    int32_t Id = 0;
    // A lift carries players only while this is at least 1.
    int32_t UsageCount = 0;
    // The level the lift leads to, as written.
    std::string ThreeDoFile;
    // The zone of that level, as written; empty for the current zone.
    std::string Scenery;
    // 0 arrive or open, 1 leave or close.
    std::array<FGafAnimation, 2> Animations;
    uint64_t CurrentAnimation = 1;
    FAnimationState Playback;
    FSoundSource Sound;

    // Starts animation Index from frame 3, so the doors do not show their
    // closed frames again; shorter animations finish at once.
    void SetAnimation(uint64_t Index);
    // Spends the key or code of the occupant's player as the flags say.
    void UseKey(const FOccupant& Occupant, FMessageList& Messages);
};

// One entry per placed object, null where it has no runtime object; a later
// object with the same placed index wins.
using FObjectMap = std::vector<FObject*>;
FObjectMap MapByPlacedIndex(const FLevel& Level, std::span<FObject> Objects);

// zone\level of the level the lift leads to, lower case.
std::string MakeZoneFilePath(std::string_view CurrentLevelPath, const FLiftGate& Lift);

// Fails with the first lift or gate whose GAF lacks its two animations.
std::expected<std::vector<FLiftGate>, std::string> ParseLiftsAndGates(const FLevel& Level,
                                                                      const FResourceArchive& Archive,
                                                                      std::span<FObject> Objects);

// One step of every lift and gate; the lift a player boards in this step,
// or null.
FLiftGate* UpdateLiftsAndGates(std::span<FLiftGate> LiftsAndGates, FLevel& Level, std::span<FObject> Objects,
                               std::span<const FPlayerView> Players, int32_t ElapsedMs, FMessageList& Messages);
void StepGate(FLiftGate& Gate, FObject& Object, const FLevel& Level, const FObjectMap& Map,
              std::span<const FPlayerView> Players, int32_t ElapsedMs, FMessageList& Messages);
// True when a player is aboard and the ride can start.
bool StepLift(FLiftGate& Lift, FObject& Object, const FLevel& Level, const FObjectMap& Map,
              std::span<const FPlayerView> Players, int32_t ElapsedMs, FMessageList& Messages);

// A player near the tile holding the key or code Id, or for Id 0 anything
// near it that can stand in a doorway.
FOccupant FindOccupantNearTile(const FLevel& Level, const FObjectMap& Map, std::span<const FPlayerView> Players,
                               std::array<uint32_t, 2> Tile, int32_t Id);
// Something other than Self stands in Self's box.
bool IsBoxOccupied(const FLevel& Level, const FObjectMap& Map, std::span<const FPlayerView> Players,
                   const FObject& Self);

// The note shown when a player bumps into a shut gate or an absent lift.
void TouchLiftGate(std::span<const FLiftGate> LiftsAndGates, const FObject& Touched, const FMotionState& Motion,
                   const FPlayerState& FirstState, FMessageList& Messages);

// The tile of a level-pixel position: column x / 64, row y / 32.
std::array<uint32_t, 2> TileOf(float X, float Y);
// Both axes at most Reach tiles apart, differences taken as signed 32-bit.
bool IsTileNear(std::array<uint32_t, 2> A, std::array<uint32_t, 2> B, int32_t Reach);
