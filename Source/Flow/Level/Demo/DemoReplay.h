#pragma once

// The replay's clock and records inside a running level: the frame's real
// time goes into a bank that pays the recorded step lengths, and each
// sub-step takes the record whose time the world has reached.

#include "Flow/Level/Demo/DemoRecording.h"

#include <cstdint>
#include <optional>
#include <vector>

// Input bits of a record: bit n stands for action n.
namespace DemoInput
{
inline constexpr uint32_t Fire = 0x2;
inline constexpr uint32_t Thrust = 0x4;
inline constexpr uint32_t NextWeapon = 0x100;
inline constexpr uint32_t Map = 0x400;
inline constexpr uint32_t CyclePanels = 0x4000;
inline constexpr uint32_t End = 0x8000;
inline constexpr uint32_t FirstWeapon = 0x10000;
inline constexpr uint32_t WeaponSlots = 9;
} // namespace DemoInput

struct FDemoReplay
{
    // Null when no demo plays; owned by the campaign loop.
    const std::vector<FDemoRecord>* Records = nullptr;
    std::vector<uint32_t> Steps;
    std::vector<bool> StepEnds;
    size_t StepIndex = 0;
    uint32_t BankMs = 0;
    size_t RecordIndex = 0;
    bool bRunning = false;
    // The length of the frame's last step that closed a record gap: the
    // elapsed time of the frame's scene animation while the demo plays.
    std::optional<uint32_t> RecordStepMs;
};

FDemoReplay StartDemoReplay(const std::vector<FDemoRecord>& Records);

// At a frame's start: the frame's time goes to the bank while recorded steps
// are left (ElapsedMs becomes 0 then).
void BeginDemoFrame(FDemoReplay& Replay, uint32_t& ElapsedMs);

enum class EDemoStep : uint8_t
{
    // Run a sub-step of this length.
    Recorded,
    // The bank cannot pay the next step: the frame's stepping ends.
    Wait,
    // Every recorded step is spent: ordinary 10-ms steps of real time follow.
    Spent,
};

struct FDemoStep
{
    EDemoStep Kind = EDemoStep::Spent;
    uint32_t LengthMs = 0;
};

FDemoStep NextDemoStep(FDemoReplay& Replay);

// The input bits of one sub-step: the next record's once the world time has
// reached it (the index then moves on, but never past the last record, which
// therefore applies again in every later sub-step), else 0.
uint32_t TakeDemoInput(FDemoReplay& Replay, uint32_t WorldTimeMs);

// The record applied last, whose position and direction pin the craft.
const FDemoRecord* AppliedDemoRecord(const FDemoReplay& Replay);

// Slot 1..9 of the lowest weapon bit, if any.
std::optional<uint32_t> DemoWeaponSlot(uint32_t Input);
