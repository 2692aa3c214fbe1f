#pragma once

// The recorded demo: reading "cave\demo.3dr" and cutting its record times
// into the step lengths that the level step spends instead of real time.

#include "Tools/Demo/DemoJson.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

class FResourceArchive;

// One record: world time, input bits (bit n = action n), craft position and
// direction; the file stores exactly these 20 bytes.
using FDemoRecord = FRecordedStep;

inline constexpr std::string_view DemoRecordingPath = "cave\\demo.3dr";
inline constexpr std::string_view DemoLevelPath = "cave\\demo";

std::expected<std::vector<FDemoRecord>, std::string> LoadDemoRecording(const FResourceArchive& Archive);

// One step length per record: each record's time gap cut into 10-ms steps,
// the last one shorter; a long gap borrows the entries of the records after
// it. StepEnds, when given, gets one bit per step, set on a gap's last step.
std::vector<uint32_t> BuildDemoStepTimes(const std::vector<FDemoRecord>& Records, std::vector<bool>* StepEnds);

size_t DemoRecordCount(const std::vector<FDemoRecord>& Records);
