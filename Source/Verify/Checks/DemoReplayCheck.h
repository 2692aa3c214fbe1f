#pragma once

// The recorded demo replayed through the motion model: how closely each
// step lands on the next record, how long an unguided replay follows the
// recording, and how many pickups its path collects.

#include "Verify/Checks/CheckResults.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class FResourceArchive;
struct FRecordedStep;

// The step length in ms of each record, as the demo replay cuts them (the
// replay's own rule, handed in by the caller).
using FDemoStepTimes = std::function<std::vector<uint32_t>(std::span<const FRecordedStep> Records)>;

FCheckReport CheckDemoReplay(const FResourceArchive& Archive, const FDemoStepTimes& StepTimes);
