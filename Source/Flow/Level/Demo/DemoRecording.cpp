/*
 * Loads the demo records from the archive and turns their time stamps into per-step lengths for
 * the replay.
 */
#include "Flow/Level/Demo/DemoRecording.h"

#include "Resources/Archive/ResourceArchive.h"

#include <algorithm>

std::expected<std::vector<FDemoRecord>, std::string> LoadDemoRecording(const FResourceArchive& Archive)
{
    const std::optional<std::vector<uint8_t>> Bytes = Archive.Read(DemoRecordingPath);
    if (!Bytes)
    {
        // A missing or unreadable file gives an error message instead of records.
        return std::unexpected(std::string(DemoRecordingPath) + " missing or truncated");
    }
    return ParseDemoRecording(*Bytes, DemoRecordingPath);
}

std::vector<uint32_t> BuildDemoStepTimes(const std::vector<FDemoRecord>& Records, std::vector<bool>* StepEnds)
{
    const size_t Count = Records.size();
    // Every step defaults to 10 ms; entries the loop never reaches keep that value.
    std::vector<uint32_t> Steps(Count, 10);
    if (StepEnds)
    {
        StepEnds->assign(Count, false);
    }
    if (Count == 0)
    {
        return Steps;
    }
    // Unsigned arithmetic throughout: a time that runs backwards wraps into a
    // huge gap, which still ends within the record count.
    uint32_t Previous = Records.front().Time - 10;
    size_t Index = 0;
    while (Index < Count)
    {
        const uint32_t Gap = Records[Index].Time - Previous;
        // Example: previous time 100 and record time 125 give a gap of 25. That makes three parts
        // of 10, 10 and 5 ms, filling this record's entry and the next two; Index then jumps by 3.
        // A gap of 0 gives a single step of 0 ms.
        const size_t Parts = std::max<size_t>(1, (static_cast<uint64_t>(Gap) + 9) / 10);
        for (size_t Part = 0; Part < Parts && Index + Part < Count; ++Part)
        {
            const uint64_t Spent = 10 * static_cast<uint64_t>(Part);
            Steps[Index + Part] = Gap > Spent ? static_cast<uint32_t>(std::min<uint64_t>(Gap - Spent, 10)) : 0;
        }
        Previous = Records[Index].Time;
        // The gap's last step is marked, cut off at the end of the list.
        if (StepEnds)
        {
            (*StepEnds)[std::min(Count, Index + Parts) - 1] = true;
        }
        Index += Parts;
    }
    return Steps;
}

size_t DemoRecordCount(const std::vector<FDemoRecord>& Records)
{
    return Records.size();
}
