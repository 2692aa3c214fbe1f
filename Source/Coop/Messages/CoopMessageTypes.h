/*
 * Holds the protocol's limits, the message type and refusal codes, and plain structs for each
 * message body. Most structs use defaulted equality, so a read-back value can be compared field by
 * field with the one written. A snapshot gathers the host's shared state in one value: money,
 * items, each player with their craft, placed objects, two bit sets over the placed objects and
 * lift riders.
 */
#pragma once

// The contents of every co-op message as the game holds them in memory. The
// byte layout lives in CoopMessages.h.

#include "Game/Messages/Messages.h"
#include "Sound/System/SoundSystemGlobals.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Written into Hello as the default version.
inline constexpr uint32_t CoopProtocolVersion = 1;
// Byte limit for short strings: player names, spawn class names, message text and item code
// strings.
inline constexpr uint32_t CoopNameLimit = 1024;
// 8388608 bytes (8 MiB), the limit for each of a level's header text and level text in LevelStart.
inline constexpr uint32_t CoopLevelDataLimit = 8388608;
// A list announcing more entries than this is damaged.
inline constexpr uint32_t CoopListLimit = 65536;
inline constexpr uint32_t CoopMaxPlayers = 4;
// Voice ids read from a peer above this are clamped to it.
inline constexpr uint8_t CoopHighestVoiceId = 48;
// Bytes written by WriteCraftState: 1 player number, six 4-byte floats, three 1-byte direction and
// headings, a 4-byte timer, 1 flag byte, 1 weapon slot and a 4-byte life serial, 38 in all.
inline constexpr size_t CoopCraftStateWireSize = 38;
// Bytes written per snapshot object: 4 index, two 4-byte floats, four 1-byte direction and
// headings, two 4-byte floats and 1 flag byte, 25 in all.
inline constexpr size_t CoopSnapshotObjectWireSize = 25;

// The first byte of every message on the wire; Refuse sits apart at 0x80.
enum class ECoopMessage : uint8_t
{
    Hello = 1,
    Welcome = 2,
    PlayerList = 3,
    LevelStart = 4,
    CraftState = 5,
    Snapshot = 6,
    Spawns = 7,
    PlayerMessages = 8,
    TogglePause = 9,
    VoiceEvents = 10,
    Refuse = 0x80,
};

enum class ECoopRefuseReason : uint8_t
{
    OtherVersion = 1,
    GameFull = 2,
};

struct FCoopCraftState
{
    uint8_t PlayerNumber = 0;
    float X = 0.0f;
    float Y = 0.0f;
    float VelocityX = 0.0f;
    float VelocityY = 0.0f;
    float Thrust = 0.0f;
    float InertiaMagnitude = 0.0f;
    // Sent as a signed byte, so only -128 to 127 survives the trip.
    int32_t Direction = 0;
    // Sent as one unsigned byte, like TargetHeading; the default of 1 is what the reader keeps
    // when the byte is missing.
    int32_t Heading = 1;
    int32_t TargetHeading = 1;
    int32_t ThrustTimer = 0;
    // The three booleans share a single flag byte on the wire.
    bool bFireHeld = false;
    bool bThrustOn = false;
    bool bTouch = false;
    // Also kept at its default of 1 when a short message lacks the byte.
    uint8_t WeaponSlot = 1;
    int32_t LifeSerial = 0;

    bool operator==(const FCoopCraftState&) const = default;
};

struct FCoopPlayer
{
    uint8_t Number = 0;
    std::string Name;

    bool operator==(const FCoopPlayer&) const = default;
};

// Session header text and session level text that go with a level.
struct FCoopLevelData
{
    std::string HeaderText;
    std::string LevelText;

    bool operator==(const FCoopLevelData&) const = default;
};

struct FCoopLevelStart
{
    uint32_t Serial = 0;
    std::string LevelName;
    // Empty when no level texts go with the start; on the wire a presence bool comes before the
    // two strings.
    std::optional<FCoopLevelData> Data;
};

struct FCoopSnapshotItem
{
    uint32_t Id = 0;
    bool bIsCode = false;
    uint32_t CodePartId = 0;
    uint32_t CodePartCount = 0;
    std::string CodeString;

    bool operator==(const FCoopSnapshotItem&) const = default;
};

struct FCoopSnapshotPlayer
{
    FCoopCraftState Craft;
    std::string Name;
    float Energy = 0.0f;
    float EnergyMax = 0.0f;
    float Shield = 0.0f;
    float ShieldMax = 0.0f;
    // Downed and dead share one flag byte on the wire.
    bool bDowned = false;
    bool bDead = false;
    uint32_t PickupCount = 0;
    uint32_t SurprisePickupCount = 0;
    uint8_t SurpriseType = 0;
    // Sent as a nested list; if it is damaged, the whole snapshot is rejected.
    std::vector<float> Ammo;

    bool operator==(const FCoopSnapshotPlayer&) const = default;
};

struct FCoopSnapshotObject
{
    uint32_t PlacedIndex = 0;
    float X = 0.0f;
    float Y = 0.0f;
    // Direction and TurretDirection travel as raw bytes and get their sign back from the int8 cast
    // on reading.
    int8_t Direction = 0;
    uint8_t Heading = 0;
    uint8_t AimHeading = 0;
    int8_t TurretDirection = 0;
    float Energy = 0.0f;
    float Shield = 0.0f;
    bool bInvisible = false;
    bool bBlocked = false;

    bool operator==(const FCoopSnapshotObject&) const = default;
};

struct FCoopLiftRiders
{
    uint32_t LiftPlacedIndex = 0;
    // One byte, so it holds at most eight bits.
    uint8_t RiderMask = 0;

    bool operator==(const FCoopLiftRiders&) const = default;
};

struct FCoopSnapshot
{
    uint32_t Serial = 0;
    uint32_t WorldTimeMs = 0;
    bool bPaused = false;
    float Money = 0.0f;
    float TotalMoney = 0.0f;
    std::vector<FCoopSnapshotItem> Items;
    std::vector<FCoopSnapshotPlayer> Players;
    std::vector<FCoopSnapshotObject> Objects;
    // One flag per placed object of the host's level.
    std::vector<bool> Removed;
    // Sent as a bit set like Removed; after a read, the length is rounded up to a multiple of 8
    // with false flags.
    std::vector<bool> OnlyBase;
    std::vector<FCoopLiftRiders> LiftRiders;

    bool operator==(const FCoopSnapshot&) const = default;
};

struct FCoopSpawn
{
    uint32_t PlacedIndex = 0;
    std::string ClassName;
    float X = 0.0f;
    float Y = 0.0f;

    bool operator==(const FCoopSpawn&) const = default;
};
