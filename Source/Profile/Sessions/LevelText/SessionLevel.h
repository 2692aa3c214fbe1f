#pragma once

// The level state of a session as a level object text: every object the
// level is to start with, each with the values that differ from its class,
// and the items the player carries as "HAVE" lines of the player's block.
// The level loader reads the text in place of the level's own object file.

#include "Profile/Sessions/Store/Session.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FBlock;
struct FLevel;
struct FLiftGate;
struct FMotionState;
struct FObject;
struct FPlacedObject;
struct FPlayerState;

// The local player as the level loop describes it.
struct FSessionPlayer
{
    // -1 when there is no player.
    int64_t PlacedIndex = -1;
    // Level pixels.
    float X = 0.0f;
    float Y = 0.0f;
    // 0..23.
    int32_t Direction = 0;
    const FPlayerState* State = nullptr;
    const FMotionState* Motion = nullptr;
    int32_t TurnTimeout = 0;
};

// What an object block compares with the object's class.
struct FSavedObjectValues
{
    int32_t Direction = 0;
    float Energy = 0.0f;
    bool bHasEnergy = false;
    float Shield = 0.0f;
    bool bHasShield = false;
    float ShieldUpStep = 0.0f;
    bool bHasShieldUpStep = false;
    bool bInvisible = false;
    bool bHasInvisible = false;
    const FMotionState* Motion = nullptr;
    bool bMoving = false;
    int32_t TurnTimeout = 0;
    int32_t BankingLevel = 0;
};

std::string WriteSessionLevel(const FLevel& Level, std::span<const FObject> Objects,
                              std::span<const FLiftGate> LiftsAndGates, const FSessionPlayer& Player,
                              uint64_t DifficultyLevel);

// The head lines of one object block; the caller closes it with "]\n".
void WriteCreateObject(std::string& Text, const FLevel& Level, const FPlacedObject& Placed, float X, float Y,
                       const FSavedObjectValues& Values);

// A whole block for an item of the class at the position; nothing when the
// level does not know the class.
void WriteCarriedObject(std::string& Text, const FLevel& Level, std::string_view ClassName, float X, float Y,
                        std::optional<int32_t> ItemTimeout);

// The sub-block text of one child block of an object; nothing for children
// that are not saved.
void WriteTypeBlocks(std::string& Text, const FBlock& Child, const FBlock* ClassBlock, const FLiftGate* LiftGate,
                     std::optional<int32_t> ItemTimeout);

// Whether the class has an ADD Ammo child of the same name, count and maximum,
// which makes the object's own block unneeded. Names match exactly, except
// for the player's stock, whose names the world keeps in lower case.
enum class EAmmoNameMatch : uint8_t
{
    Exact,
    IgnoringCase,
};
bool ClassHasSameAmmo(const FBlock* ClassBlock, const FBlock& Ammo, EAmmoNameMatch NameMatch);

// The first child whose keyword and name equal the given ones in any case.
const FBlock* FindChildBlock(const FBlock& Block, std::string_view Keyword, std::string_view Name);
FBlock* FindChildBlock(FBlock& Block, std::string_view Keyword, std::string_view Name);

// The bytes of the session's ".3do" file.
std::optional<std::vector<uint8_t>> ReadSessionLevel(const FSession& Session);

// Gives every placed object the items its HAVE lines name (the nearest
// earlier object of that name still in the level), marks those removed, and
// returns the carried placed indices per placed object.
std::vector<std::vector<uint64_t>> AttachCarriedItems(FLevel& Level);
