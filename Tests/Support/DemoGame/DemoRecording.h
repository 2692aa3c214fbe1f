#pragma once

// The recorded demo "cave\demo.3dr": the craft flies from its start over the
// cash, past the roller, firing now and then, and the last record ends the
// demo.

#include "Support/DemoGame/DemoEntrySet.h"

#include <cstdint>
#include <vector>

namespace DemoGame
{
struct FRecordedStep
{
    uint32_t Time = 0;
    uint32_t Input = 0;
    float X = 0;
    float Y = 0;
    int32_t Direction = 0;
};

std::vector<FRecordedStep> DemoSteps();

// The file: a record count, then 20 bytes a record.
std::vector<uint8_t> WriteDemoRecording(const std::vector<FRecordedStep>& Steps);

void AddDemoRecording(FEntrySet& Entries);
} // namespace DemoGame
