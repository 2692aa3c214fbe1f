#pragma once

// FX classes, spawning and stepping of attached FX and things, and the
// CREATE mechanism shared by FX, things and projectiles.

#include "Core/Vector2.h"
#include "Game/State/FxRecords.h"
#include "Game/State/WorldRecords.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FResourceArchive;
struct FLevel;
struct FObject;
struct FPlayerView;
struct FWorld;

// What the per-step updates of attached FX, things and live FX share.
struct FPassContext
{
    FWorld& World;
    int32_t ElapsedMs = 14;
    std::span<const FPlayerView> Players;
    std::span<FObject> Objects;
    const FLevel& Level;
    // 14 / elapsed.
    float TimeFactor = 1.0f;
    // Things created while the things list is being stepped.
    std::vector<FThing>& NewThings;
};

std::expected<void, std::string> LoadFxClass(FWorld& WorldState, const FLevel& Level, const FResourceArchive& Archive,
                                             std::string_view Name);
// Index of the first loaded FX class of exactly that name.
std::optional<uint64_t> FindFxClass(const FWorld& WorldState, std::string_view Name);

// Steps the animation by the class's own loop rule and keeps its sound placed.
void UpdateFxAnimation(FFx& Fx, const FFxClass& FxClass, int32_t ElapsedMs, bool bForceLoop);

// At most one FX at the contact point B of a body at A, picked by the side
// touched; only near the reference point R.
void SpawnBounceFx(FWorld& WorldState, const FImpactFxNames& Names, FVector2 A, FVector2 B, FVector2 R);

// Creates the things whose CREATE entries are due at Age.
void SpawnThing(FWorld& WorldState, const FLevel& Level, const std::vector<FCreateSpec>& Specs,
                std::vector<FCreateTimer>& Timers, int32_t Age, float X, float Y, float Altitude,
                std::vector<FThing>& Out);

// True when the attached FX is to be removed.
bool UpdateAttachedFx(FAttachedFx& Attached, FPassContext& Context);
// True when the thing has ended.
bool StepThing(FThing& Thing, FPassContext& Context);
