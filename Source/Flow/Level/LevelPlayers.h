#pragma once

// The crafts of a running level and the craft a lift carries into the next
// one. The level keeps its players in a queue, the local player first; the
// level step hands the world simulation one view per active craft.

#include "Flow/CommandLine/Cheats.h"
#include "Game/Ai/EnemyDownedDrift.h"
#include "Game/Level/Level.h"
#include "Game/Messages/Messages.h"
#include "Game/Physics/MotionTypes.h"
#include "Game/State/PlayerState.h"
#include "Services/PlayerView.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FWorld;

struct FLevelPlayer
{
    std::vector<FPlacedObject>* PlacedList = nullptr;
    std::optional<size_t> PlacedIndex;
    // Owner of the craft's shots, surprises and explosions.
    uint64_t ObjectId = 0;
    // Empty for the local player, whose name is the settings' session name.
    std::string Name;
    uint8_t PlayerNumber = 0;
    // A co-op peer's craft: moved only by what the peer sends.
    bool bRemote = false;
    bool bRemoteFire = false;
    bool bRemoteDead = false;
    std::optional<FMotionProperties> MotionProperties;
    // Present while the craft exists: the record is active.
    std::optional<FMotionState> Motion;
    FPlayerState State;
    // The smaller side of the craft's current sprite frame.
    float SpriteSize = 0.0f;
    std::optional<uint32_t> HitStamp;
    // Set to 10000 ms when the craft is destroyed.
    std::optional<int32_t> DeathCountdown;
    FDownedDrift Drift;
    std::optional<int32_t> DownedCountdown;
    int32_t ReviveTime = 0;
    uint32_t LifeSerial = 0;
    bool bThrustHeld = false;
    bool bFireHeld = false;
    uint32_t Pickups = 0;
    std::vector<FVoiceEvent> VoiceCaptures;
    FMessageList Messages;

    bool HasPlacedObject() const { return PlacedList && PlacedIndex && *PlacedIndex < PlacedList->size(); }
    FPlacedObject& PlacedObject() const { return (*PlacedList)[*PlacedIndex]; }
    bool IsActive() const { return Motion.has_value(); }
    bool IsDead() const { return DeathCountdown.has_value(); }
    bool IsDowned() const { return DownedCountdown.has_value(); }
};

using FLevelPlayers = std::deque<FLevelPlayer>;
// What the world simulation sees of an active craft.
using FPlayerRef = FPlayerView;

// The craft handed to world code: one per active record with motion
// properties, in queue order. The name of the local player is the session
// name; every other craft shares the local player's money and inventory.
// Voices for every other craft are captured, and on a co-op client those of
// the local craft too: the host's copy of them is the one heard.
std::vector<FPlayerView> BuildPlayerRefs(FLevelPlayers& Players, std::string_view SessionName, bool bClient);

struct FCarriedRemote
{
    uint8_t PlayerNumber = 0;
    FPlayerState State;
};

// The weapon set that goes back in when the next level's slot table matches.
struct FCarriedWeapons
{
    FWeaponState Current;
    uint64_t Slot = 1;
    std::vector<FWeaponState> Slots;
};

// The carried weapons go back in only when the new level's slot table has
// the same shape.
void RestoreCarriedWeapons(FPlayerState& Player, const FCarriedWeapons& Weapons, const FWorld& World);

struct FCarriedPlayer
{
    FPlacedObject Placed;
    FMotionState Motion;
    FPlayerState State;
    FCarriedWeapons Weapons;
    // 1 when the level had no world.
    uint32_t WorldTimeMs = 1;
    std::vector<FCarriedRemote> Remotes;
};

// The local craft with its world time and the standing co-op crafts.
FCarriedPlayer MakeCarriedPlayer(const FLevelPlayer& Local, const FMotionState& Motion, const FPlayerState& State,
                                 const std::optional<int32_t>& WorldTimeMs, const FLevelPlayers& Players);

// God mode, infinite ammunition and money, once per sub-step.
void ApplyCheats(const FCheats& Cheats, FPlayerState& State);

enum class ELevelEndKind : uint8_t
{
    NextLevel = 0,
    RetryLevel = 1,
    EndGame = 2,
    Quit = 3,
};

struct FLevelEnd
{
    ELevelEndKind Kind = ELevelEndKind::EndGame;
    std::string Level;
};
