/*
 * Runs the demo clock. StartDemoReplay builds the step lengths, and at each frame BeginDemoFrame
 * banks the frame's time. NextDemoStep is then called until it returns Wait or Spent.
 * TakeDemoInput walks the records by world time, and AppliedDemoRecord reads back the one taken
 * last.
 */
#include "Flow/Level/Demo/DemoReplay.h"

#include <algorithm>

FDemoReplay StartDemoReplay(const std::vector<FDemoRecord>& Records)
{
    FDemoReplay Replay;
    // Only the address is kept, so Records must outlive the replay.
    Replay.Records = &Records;
    Replay.Steps = BuildDemoStepTimes(Records, &Replay.StepEnds);
    return Replay;
}

void BeginDemoFrame(FDemoReplay& Replay, uint32_t& ElapsedMs)
{
    Replay.bRunning = Replay.StepIndex < Replay.Steps.size();
    if (Replay.bRunning)
    {
        // While steps remain, the frame's real time goes to the bank and the frame sees none of
        // it; once the steps run out, ElapsedMs passes through unchanged.
        Replay.BankMs += ElapsedMs;
        ElapsedMs = 0;
    }
    // Cleared every frame, so only a gap closed during this frame sets it.
    Replay.RecordStepMs.reset();
}

FDemoStep NextDemoStep(FDemoReplay& Replay)
{
    if (Replay.StepIndex >= Replay.Steps.size())
    {
        return {EDemoStep::Spent, 0};
    }
    const uint32_t Length = Replay.Steps[Replay.StepIndex];
    // Example: with 7 ms in the bank and a 10-ms step next, it waits, and the 7 ms stays in the
    // bank for the next frame.
    if (Replay.BankMs < Length)
    {
        return {EDemoStep::Wait, 0};
    }
    Replay.BankMs -= Length;
    if (Replay.StepEnds[Replay.StepIndex])
    {
        Replay.RecordStepMs = Length;
    }
    ++Replay.StepIndex;
    return {EDemoStep::Recorded, Length};
}

uint32_t TakeDemoInput(FDemoReplay& Replay, uint32_t WorldTimeMs)
{
    if (!Replay.Records || Replay.Records->empty())
    {
        return 0;
    }
    const std::vector<FDemoRecord>& Records = *Replay.Records;
    const size_t Index = std::min(Replay.RecordIndex, Records.size() - 1);
    // Before the record's time, no input is given and the index stays where it is.
    if (WorldTimeMs < Records[Index].Time)
    {
        return 0;
    }
    Replay.RecordIndex = std::min(Records.size() - 1, Index + 1);
    return Records[Index].Input;
}

const FDemoRecord* AppliedDemoRecord(const FDemoReplay& Replay)
{
    // RecordIndex points one past the record taken last, so 0 means no record has been taken yet.
    if (!Replay.Records || Replay.RecordIndex < 1 || Replay.RecordIndex > Replay.Records->size())
    {
        return nullptr;
    }
    return &(*Replay.Records)[Replay.RecordIndex - 1];
}

std::optional<uint32_t> DemoWeaponSlot(uint32_t Input)
{
    for (uint32_t Slot = 1; Slot <= DemoInput::WeaponSlots; ++Slot)
    {
        // Weapon bits start at FirstWeapon, one per slot, so FirstWeapon shifted by 2 is slot 3;
        // the lowest set bit wins.
        if (Input & (DemoInput::FirstWeapon << (Slot - 1)))
        {
            return Slot;
        }
    }
    return std::nullopt;
}
