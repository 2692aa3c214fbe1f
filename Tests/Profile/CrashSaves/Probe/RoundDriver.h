#pragma once

// The rounds of one writer on one folder that lives across them, as a
// player's game folder does: each round starts a child that saves in a loop,
// kills it after a random delay and judges what it left; a last child then
// saves once to the end.

#include "Profile/CrashSaves/SaveJudge.h"
#include "Profile/CrashSaves/SaveVersions.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace CrashSaves
{
// What fails a writer's run. Each is counted only with a note of what was
// found, so that no run fails without saying why.
enum class EWriterFault : uint8_t
{
    // A kill left the save mixed, lost or torn.
    Mixed,
    Lost,
    Torn,
    // A save returned failure.
    FailedSave,
    // A kill left more entries outside the saves' layout than the writers'
    // steps can leave (LeftoverBound.h).
    OverBound,
    // Entries outside the layout after the last save.
    LeftAtEnd,
    // The run could not go on, or its last save did not end whole.
    Broken,
};

inline constexpr size_t WriterFaultKinds = 7;

struct FWriterRun
{
    ESaveWriter Writer = ESaveWriter::Settings;
    size_t Rounds = 0;
    std::array<size_t, SaveOutcomeCount> Outcomes{};
    size_t MaxLeftovers = 0;
    size_t FinalLeftovers = 0;
    double SaveMs = 0.0;
    std::array<size_t, WriterFaultKinds> Faults{};
    // The first few notes of each kind, in the order they were found.
    std::vector<std::string> Failures;

    size_t Count(EWriterFault Fault) const { return Faults[static_cast<size_t>(Fault)]; }
    bool Passed() const;
    // Counts the fault, and keeps the note while few of its kind are kept.
    void Note(EWriterFault Fault, std::string Text);
};

// Times the writer in a folder beside Folder, then drives its rounds in
// Folder, the kills' delays drawn from Random.
FWriterRun DriveWriter(ESaveWriter Writer, const std::filesystem::path& Folder, std::mt19937_64& Random, size_t Rounds);
} // namespace CrashSaves
