#pragma once

// The recorded demo replayed through the motion model: how closely each
// step lands on the next record, how long an unguided replay follows the
// recording, and how many pickups its path collects.

#include "Game/Level/Level.h"
#include "Game/Physics/Motion.h"
#include "Game/Terrain/TerrainCollision.h"
#include "Verify/Checks/CheckResults.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

class FResourceArchive;
struct FRecordedStep;

// The step length in ms of each record, as the demo replay cuts them.
using FDemoStepTimes = std::function<std::vector<uint32_t>(std::span<const FRecordedStep> Records)>;

// The demo level's player as the replay moves it: its terrain, its motion
// properties (friction thresholds at 0.001) and its starting motion state.
struct FDemoMotion
{
    FLevel Level;
    FTerrainCollision Terrain;
    FMotionProperties Props;
    FMotionState Start;
    uint64_t PlayerIndex = 0;
};

std::expected<FDemoMotion, std::string> SetUpDemoMotion(const FResourceArchive& Archive);

// One guided step: State put onto record I (moving as the records before it
// did, facing record I + 1's direction) and moved for Times[I] ms with record
// I's thrust and strafe. Where it ends is where record I + 1 should be.
FVector2 StepGuidedDemo(const FDemoMotion& Motion, FMotionState& State, std::span<const FRecordedStep> Records,
                        std::span<const uint32_t> Times, size_t I);

FCheckReport CheckDemoReplay(const FResourceArchive& Archive, const FDemoStepTimes& StepTimes);
// With the replay's own step lengths.
FCheckReport CheckDemoReplay(const FResourceArchive& Archive);
