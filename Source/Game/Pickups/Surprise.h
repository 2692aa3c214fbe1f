#pragma once

// Surprises: the bonus or malus in a surprise box. Taking one announces it
// with a voice, a banner and a pulsing icon; half a second later its effect
// starts, and when its time is over the effect is undone. Only one effect is
// in force at a time.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

class FMessageList;
struct FLevel;
struct FMotionProperties;
struct FMotionState;
struct FObject;
struct FPlacedObject;
struct FPlayerState;
struct FWorld;

enum ESurpriseType : uint32_t
{
    SurpriseNone = 0,
    SurpriseRandom = 1,
    SurpriseReverseCommands = 2,
    SurpriseTrap = 3,
    SurpriseWeaponJam = 4,
    SurpriseDarken = 5,
    SurpriseExtasy = 6,
    SurpriseLowSpeed = 7,
    SurprisePinball = 8,
    SurpriseBanana = 9,
    SurpriseBlockedMotor = 10,
    SurpriseDestroyAround = 11,
    SurpriseTouchAndDestroy = 12,
    SurpriseAutoShieldUp = 13,
    SurpriseInvisible = 14,
    SurpriseCircularFire = 15,
    SurpriseTimeWarp = 16,
    SurpriseReloadWeapons = 17,
    SurpriseInvulnerability = 18,
    SurpriseTripleFire = 19,
    SurpriseNop = 20,
};

// The "Surprise-type" name, already lower case; 0 for no match.
uint32_t FindSurpriseType(std::string_view Name);
// The type of a draw 0..135 of the weighted random surprise.
uint32_t RandomSurpriseType(int32_t Draw);
// Milliseconds; 1 for an instant surprise, 0 outside 2..20.
int32_t SurpriseDuration(uint32_t Type);

void StartSurprise(FWorld& World, FPlayerState& State, uint32_t Type, FMessageList& Messages);
// A surprise carried from a saved session; the item is kept with it.
void ResumeSurprise(FWorld& World, FPlayerState& State, uint32_t Type, const FPlacedObject& Item,
                    FMessageList& Messages);

// Every step for each player.
void UpdateSurprises(FWorld& World, FLevel& Level, std::span<FObject> Objects, FMotionState& Motion,
                     uint64_t PlacedIndex, FMotionProperties& Props, FPlayerState& State, FMessageList& Messages,
                     int32_t ElapsedMs);

// Nothing while another type is in force.
void ApplySurpriseEffect(FWorld& World, const FLevel& Level, std::span<FObject> Objects, FMotionState& Motion,
                         uint64_t PlacedIndex, FMotionProperties& Props, FPlayerState& State, uint32_t Type);
// Undoes the effect of Type when it is the one in force.
void EndEffect(uint32_t Type, FMotionState& Motion, FMotionProperties& Props, FPlayerState& State);
