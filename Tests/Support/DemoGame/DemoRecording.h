#pragma once

// The recorded demo "cave\demo.3dr": the craft flies from its start over the
// cash and the cash chest, past the roller, firing now and then; at the end of
// its route it picks weapon 2, a few seconds later opens the map, a few
// seconds after that closes it, and soon after the last record ends the
// demo. The records are flown: each position is where the game's motion
// model takes the craft from the records before it, so a replay lands on
// every one.

#include "Support/DemoGame/DemoEntrySet.h"
#include "Tools/Demo/DemoJson.h"

#include <cstdint>
#include <vector>

class FResourceArchive;

namespace DemoGame
{
// Flown over the level "cave\demo" of Archive; empty when the level or its
// player does not load.
std::vector<FRecordedStep> FlyDemoSteps(const FResourceArchive& Archive);

// The file: a record count, then 20 bytes a record.
std::vector<uint8_t> WriteDemoRecording(const std::vector<FRecordedStep>& Steps);

// Flies the demo over the level that Entries already hold.
void AddDemoRecording(FEntrySet& Entries);
} // namespace DemoGame
